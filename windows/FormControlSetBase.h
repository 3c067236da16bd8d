#pragma once
// The set-point dialog "Корректировка заданий" as both operator programs show it: per
// flotation section a page with the mode boxes of the collector and frother dosers and of the
// flocculant doser, and the edits of the specific consumptions (ZR..., ml/t) and set flows
// (TR..., l/h). What "Установить" does differs: the network client builds one insert into
// control_vector, the console writes a control-log line and applies the values itself; each
// program derives its own TFormControlSet from this form and writes ButSetClick.
//
// Setting a box's check state from code (SetBoxChecked) runs its click handler when the state
// changes, as an operator's click does. Two things rely on that order of events. A checked box
// unchecks the other two of its group through their handlers, which clear their flags, so a
// group's flags in Values always match its boxes: the console applies those flags, the client
// sends the mode the boxes show, and both are what the operator saw. FormShow sets "Автомат",
// "Ручной", then "Отключено" from the flags the first two handlers left, so a doser received
// with both flags set opens as "Ручной" (FormShow then clears the Touched marks they set).
#include <functional>
#include <string>

#include "foundation/StateValues.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

namespace vk::windows {

// Mode groups of the dialog: flotation section 1 and 2, flocculant section 1 and 2.
enum : int { GroupFlot1 = 0, GroupFlot2 = 1, GroupFloc1 = 2, GroupFloc2 = 3 };
constexpr int ModeGroupCount = 4;
// The dialog's group of a doser's mode (TModeGroup) in section j.
constexpr int DialogModeGroup(int modeGroup, int j) { return modeGroup * 2 + j; }
// The boxes of a group.
enum : int { BoxAuto = 0, BoxManual = 1, BoxOff = 2 };

// The edit kinds in the order the dialog parses and writes them.
constexpr int DialogKindOrder[6] = {KindZRRS, KindTRRS, KindZRRP, KindTRRP, KindZRFL, KindTRFL};

// Reads a number an operator types, in the locale's number format (the decimal separator the
// operators see everywhere else): the whole trimmed text must be a finite number within float32's range (the set points
// travel as float32); infinity, NaN and out-of-range numbers are refused like text.
bool TryDialogStrToFloat(const std::string& text, double& value);

class TFormControlSetBase : public TForm {
public:
    // `sectionMark` goes before the section digit in the panel headings ("" in the client,
    // "№" in the console).
    TFormControlSetBase(QWidget* owner, const std::string& sectionMark);

    // --- state ---
    // A copy of the main window's values taken at show; its mode bytes hold the dialog's
    // current choice, its set-point pairs the numbers parsed at "Установить".
    TStateValues Values;
    // A mode box of the group was clicked since the dialog opened.
    bool Touched[ModeGroupCount] = {};
    // Where FormShow copies the values from (the main window's GetStateValues).
    std::function<TStateValues()> ValuesSource;

    // --- controls ---
    TPanel* PanelBottom = nullptr;
    TBitBtn* ButSet = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet[SectionCount] = {};
    TPanel* PanelFlot[SectionCount] = {};
    TPanel* PanelFloc[SectionCount] = {};
    TPanel* HeadingFlot[SectionCount] = {};
    TPanel* HeadingFloc[SectionCount] = {};
    // Mode boxes by group and box: CheckBoxControlF1A ... CheckBoxControlFL2Z.
    TCheckBox* ModeBoxes[ModeGroupCount][3] = {};
    // Edits by TSetKind and section index: EditTRRS1 ... EditZRFL2.
    TEdit* Edits[6][SectionCount] = {};
    TTimer* TimerUpdate = nullptr;

    // By name, as the form names them ("EditTRRS1", "CheckBoxControlFL2Z"); null when unknown.
    TEdit* EditByName(const std::string& name) const;
    TCheckBox* BoxByName(const std::string& name) const;

    // --- handlers ---
    void FormShow();
    // A click on a mode box (the twelve handlers CheckBoxControlF1AClick ... share it).
    void ModeBoxClick(int group, int box);
    // Sets a box from code: when the state changes, its click handler runs.
    void SetBoxChecked(int group, int box, bool checked);
    void UpdateEditsEnabled();
    void TimerUpdateTimer() { UpdateEditsEnabled(); }
    virtual void ButSetClick() = 0;

    // Step one of "Установить": parses the twelve edits into Values in the order ZRRS1,
    // ZRRS2, TRRS1, TRRS2, ZRRP1, ZRRP2, TRRP1, TRRP2, ZRFL1, ZRFL2, TRFL1, TRFL2. At the
    // first edit that is not a finite number it shows "Одно или несколько чисел указаны
    // неверно.", brings that edit to the front and stops; the edits from there on keep their values from the opening. False when an
    // edit failed.
    bool ParseEdits();

private:
    void BuildSection(int j, const std::string& sectionMark);
    void BuildModeRow(QWidget* panel, int group);
    TEdit* BuildEditRow(QWidget* panel, int kind, int j, int top, const std::string& caption, const std::string& unit);
};

}  // namespace vk::windows
