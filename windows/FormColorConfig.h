#pragma once
// TFormColorConfig ("Настройки оформления"): the two colour sets of the mimic, [OnColors] for
// a running section and [OffColors] for a stopped one, six line groups each, and the switch
// of edit mode. "Принять изменения" stores both sets in the settings file and recolours the
// mimic at once; a settings file that cannot be written is reported as an event. Each swatch
// takes the focus (Tab reaches it, a ring in the highlight colour marks it) and Space or Enter
// on it opens the colour dialog as a click does.
// TFormAbout: the about box; it fades in where the window system supports window opacity,
// else it simply shows. Window thread only.
#include <QFrame>

#include <array>
#include <functional>

#include "components/OutField.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

namespace vk::windows {

class TFormColorConfig : public TForm {
public:
    // `settings` gives the main window's settings file (null: nothing is stored).
    TFormColorConfig(QWidget* owner, std::function<vk::TIniFile*()> settings);

    std::array<TOutField*, 6> OutFieldOn{};   // OutFieldOn1 .. OutFieldOn6
    std::array<TOutField*, 6> OutFieldOff{};  // OutFieldOff1 .. OutFieldOff6
    TButton* ButApplyNewColors = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TButton* ButColorConfigOn = nullptr;
    TButton* ButColorConfigOff = nullptr;
    QFrame* FocusMark = nullptr;  // the focused swatch's ring, hidden while no swatch has the focus

    void FormShow();
    void OnColorConfigClick(TOutField* swatch);
    void ButApplyNewColorsClick();
    void ButColorConfigOnClick();
    void ButColorConfigOffClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::function<vk::TIniFile*()> settings_;
};

class TFormAbout : public TForm {
public:
    explicit TFormAbout(QWidget* owner);
    bool UseFade = false;
    int Alpha = 255;  // the window's opacity, 0..255, while it fades in
    TLabel* LabelShadow = nullptr;
    TLabel* LabelTitle = nullptr;
    TLabel* Memo1 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TTimer* TimerShow = nullptr;

    void FormShow();
    void TimerShowTimer();
    void FormResize() {}
};

}  // namespace vk::windows
