#pragma once
// TFormMnemo: the mimic diagram of the two flotation sections. Every 500 ms it shows the
// received process values in its output fields and cones, each doser's mode as a coloured
// text, blinks "Сбой связи" while the link is stale, and recolours whole line groups by
// whether a section runs ([OnColors] / [OffColors]). In edit mode its flow lines, labels and
// output fields open the element editors. The looks saved while editing are applied when the
// window is made and again at every switch of edit mode.
//
// The drawing is laid out on a design grid of DesignWidth x DesignHeight and scaled, with its
// fonts, to the window's client area (keeping proportions, centred).
//
// Tag groups: base + section index (0, 1); 500 pulp, 600 collector, 700 frother,
// 800 concentrate, 900 tailings, 1000 flocculant.
// Window thread only; the values come as a copy of the block the receiving thread writes.
#include <functional>
#include <map>
#include <string>

#include <QRect>

#include "components/Arrow.h"
#include "components/ConusBox.h"
#include "components/OutField.h"
#include "components/Poligon.h"
#include "components/Valve.h"
#include "foundation/StateValues.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

namespace vk::windows {

// The elements of one flotation section that the value update and the recolouring write, as
// the section builder made them.
struct TMnemoSection {
    // Values: density, pulp flow, solids load; collector and frother flows and specific
    // consumptions; flocculant flow and specific consumption.
    TOutField *PLF = nullptr, *RVF = nullptr, *RGF = nullptr;
    TOutField *TRRS = nullptr, *ZRRS = nullptr, *TRRP = nullptr, *ZRRP = nullptr;
    TOutField *TRFL = nullptr, *ZRFL = nullptr;
    // The modes: collector and frother (OutField_P_mode<n>), flocculant (OutField_F_mode<n>).
    TOutField *ModeP = nullptr, *ModeF = nullptr;
    // What manual mode hides with the specific-consumption fields.
    TLabel *LabelZRRS = nullptr, *LabelZRRP = nullptr, *LabelZRFL = nullptr;
    TArrow* ArrowZRRP[2] = {nullptr, nullptr};
    TArrow* ArrowZRFL[2] = {nullptr, nullptr};
    // The pulp feed cone, coloured with the section's pulp lines.
    TConusBox* Pulp = nullptr;
};

// The concentrate tanks: the common one and one per section, each with its level field.
struct TMnemoTanks {
    TConusBox* Common = nullptr;
    TOutField* CommonLevel = nullptr;
    TConusBox* Section[2] = {nullptr, nullptr};
    TOutField* SectionLevel[2] = {nullptr, nullptr};
};

class TFormMnemo : public TForm {
public:
    static constexpr int DesignWidth = 1400;
    static constexpr int DesignHeight = 900;

    // `values` and `linkAlive` are where the window reads the values and the link state (the
    // main window gives its own; empty: the test sets the sources itself).
    TFormMnemo(QWidget* owner, std::function<TStateValues()> values, std::function<bool()> linkAlive = {});

    std::string ConfigFile;
    bool SectionRunning[2] = {false, false};

    // Where the window reads the values and the link state from.
    std::function<TStateValues()> ValuesSource;
    std::function<bool()> LinkAlive;
    // A section's state changed on a not-forced recolouring (the console logs it).
    std::function<void(int sectionIndex, bool running)> OnSectionChange;

    static std::string ModeText(bool automatic, bool manual);
    static TColor ModeBrushColor(bool automatic, bool manual);
    static TColor ModeFontColor(bool automatic, bool manual);

    void UpdateSectionColors(bool forced);
    void WireElements();
    void RouteElementClick(QWidget* sender);
    // The 500 ms update; a failure becomes an event, never a box over the operator's screen.
    void TimerUpdateTimer();
    // The update's body, for a given moment (the link panel blinks by its second).
    void UpdateFromValues(const TStateValues& v, bool linkAlive, vk::TDateTime now);

    // Components by name (null when the form has none of that name).
    template <class T>
    T* Find(const std::string& name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : dynamic_cast<T*>(it->second);
    }

    TPanel* PanelLinkError = nullptr;
    TTimer* TimerUpdate = nullptr;
    TMnemoSection Sections[2];
    TMnemoTanks Tanks;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // Places a created component on the design grid and keeps it by name.
    template <class T>
    T* Place(T* w, const std::string& name, int x, int y, int width, int height);
    TLabel* AddLabel(QWidget* parent, const std::string& name, const std::string& caption, int x, int y,
                     int fontPx = 16, TColor color = vk::clYellow);
    TOutField* AddField(const std::string& name, const std::string& mask, int x, int y, int w, int h = 26);
    TArrow* AddLine(const std::string& name, int tag, int x1, int y1, int x2, int y2, int width = 4);
    TValve* AddValve(const std::string& name, int tag, int x, int y, bool vertical);
    TMnemoSection BuildSection(int s, int y0);
    TMnemoTanks BuildTanks();
    void ScaleToClient();
    // The colours of section s's groups for its last known state, and the concentrate tanks'.
    void ApplySectionColors(int s);
    void ApplyTankColors();
    // A font shown at another size than the scaling gives (chosen in an editor or loaded from
    // a saved look) becomes the size the window scales from, so a resize keeps it.
    void AdoptFontSizes();
    int ScaledFontPx(double designPx) const;

    struct TDesign {
        QRect rect;
        double fontPx = 0;  // at the design size of the window; 0: the font is not scaled
    };
    std::map<QWidget*, TDesign> design_;
    std::map<std::string, QWidget*> byName_;
    double scale_ = 1.0;
};

}  // namespace vk::windows
