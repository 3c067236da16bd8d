/*
 * Builds the set-point dialog in code and runs its mode logic. The constructor lays out one page
 * per section, each with a flotation panel and a flocculation panel. It records every mode box in
 * ModeBoxes by group and box, and every edit in Edits by kind and section; all later methods index
 * these arrays. FormShow copies the values through ValuesSource, sets the boxes through
 * SetBoxChecked so that ModeBoxClick keeps the flags in Values, and then writes the edits.
 * TimerUpdate keeps each edit's enabled state following the Ручной boxes, and ParseEdits serves
 * the derived ButSetClick.
 */
#include "windows/FormControlSetBase.h"

#include "foundation/ControlItems.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"

namespace vk::windows {

namespace {
// Both arrays are indexed by BoxAuto, BoxManual and BoxOff; the letter ends each box's name.
const char* const kBoxCaptions[3] = {"Автомат", "Ручной", "Отключено"};
const char* const kBoxLetters[3] = {"A", "R", "Z"};
constexpr TColor kNavyText = vk::clNavy;

// These two functions invert DialogModeGroup for section 0 or 1: group 3 (GroupFloc2) is 1*2+1,
// which gives section 1 and kind 1.
int GroupSection(int group) { return group % 2; }
int GroupKind(int group) { return group / 2; }  // GroupReagent or GroupFlocculant

// The font is set before the bounds, so the size hint, and with it the label's width, fits the
// bold text.
TLabel* MakeLabel(QWidget* parent, const std::string& caption, int left, int top, bool bold = false) {
    auto* l = new TLabel(parent);
    l->SetCaption(caption);
    l->SetFontColor(kNavyText);
    if (bold) l->SetFont("MS Sans Serif", -11, true);
    l->SetBounds(left, top, l->sizeHint().width(), l->sizeHint().height());
    return l;
}
}  // namespace

// value is written only on success; on refusal the caller's variable keeps what it held.
bool TryDialogStrToFloat(const std::string& text, double& value) {
    double v = 0;
    // The set points travel as float32 (console link, records): beyond its range a number
    // would turn into infinity there, so it is refused like text.
    if (!vk::TryStrToFloat(text, v) || !FitsFloat32(v)) return false;
    value = v;
    return true;
}

TFormControlSetBase::TFormControlSetBase(QWidget* owner, const std::string& sectionMark)
    : TForm(owner) {
    SetName("FormControlSet");
    SetCaption("Корректировка заданий");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetFontColor(kNavyText);
    SetClientSize(464, 468);

    PanelBottom = new TPanel(Client());
    PanelBottom->SetName("PanelBottom");
    PanelBottom->SetHeight(44);
    PanelBottom->SetAlign(alBottom);

    ButSet = new TBitBtn(PanelBottom);
    ButSet->SetName("ButSet");
    ButSet->SetKind(bkOK);
    ButSet->SetCaption("Установить");
    ButSet->SetBounds(120, 8, 110, 28);
    ButSet->OnClick = [this] { ButSetClick(); };

    BitBtn2 = new TBitBtn(PanelBottom);
    BitBtn2->SetName("BitBtn2");
    BitBtn2->SetKind(bkCancel);
    BitBtn2->SetCaption("Отменить");
    BitBtn2->SetBounds(240, 8, 110, 28);

    // Aligned to the client, the page control fills what the bottom-aligned panel leaves.
    PageControl1 = new TPageControl(Client());
    PageControl1->SetName("PageControl1");
    PageControl1->SetAlign(alClient);
    // Every section must exist before FormShow, UpdateEditsEnabled or ParseEdits runs, since they
    // index Edits and ModeBoxes without null checks.
    for (int j = 0; j < SectionCount; ++j) BuildSection(j, sectionMark);

    // Each tick reapplies UpdateEditsEnabled, so the edits follow the Ручной boxes shortly after
    // any change.
    TimerUpdate = new TTimer(this, 250);
    TimerUpdate->SetName("TimerUpdate");
    TimerUpdate->OnTimer = [this] { TimerUpdateTimer(); };

    OnShow = [this] { FormShow(); };
}

void TFormControlSetBase::BuildSection(int j, const std::string& sectionMark) {
    const std::string n = std::to_string(j + 1);
    // The '&' before the digit makes it the page's mnemonic.
    TTabSheet* sheet = PageControl1->AddPage("Секция &" + n);
    sheet->SetName("TabSheet" + n);
    sheet->setAutoFillBackground(true);
    vk::ui::ApplyBackground(sheet, j == 0 ? vk::clSilver : vk::clMoneyGreen);
    TabSheet[j] = sheet;

    // The lambda captures sheet and j by reference, which holds because it runs only within this
    // call; the heading panel leaves through headingOut into HeadingFlot or HeadingFloc.
    auto makePanel = [&](const std::string& name, int top, int height, const std::string& heading, TPanel*& headingOut) {
        auto* p = new TPanel(sheet);
        p->SetName(name);
        p->SetBevelOuter(bvRaised);
        p->SetBounds(6, top, 444, height);
        p->SetColor(j == 0 ? vk::clSilver : vk::clMoneyGreen);
        auto* h = new TPanel(p);
        h->SetName(name + "Heading");
        h->SetBevelOuter(bvLowered);
        h->SetColor(vk::clNavy);
        h->SetFont("MS Sans Serif", -13, true);
        h->SetFontColor(vk::clYellow);
        h->SetCaption(heading);
        h->SetBounds(6, 6, 432, 26);
        headingOut = h;
        MakeLabel(p, "Режим управления:", 12, 44, true);
        return p;
    };

    PanelFlot[j] = makePanel("PanelFlot" + n, 6, 236, "Ф Л О Т А Ц И Я   С Е К Ц И Я   " + sectionMark + n, HeadingFlot[j]);
    BuildModeRow(PanelFlot[j], DialogModeGroup(GroupReagent, j));
    MakeLabel(PanelFlot[j], "Реагент-собиратель:", 12, 74, true);
    BuildEditRow(PanelFlot[j], KindZRRS, j, 94, "- удельный расход:", "мл/т");
    BuildEditRow(PanelFlot[j], KindTRRS, j, 120, "- текущий расход:", "л/час");
    MakeLabel(PanelFlot[j], "Реагент-пенообразователь:", 12, 152, true);
    BuildEditRow(PanelFlot[j], KindZRRP, j, 172, "- удельный расход:", "мл/т");
    BuildEditRow(PanelFlot[j], KindTRRP, j, 198, "- текущий расход:", "л/час");

    PanelFloc[j] = makePanel("PanelFloc" + n, 248, 136, "Ф Л О К У Л Я Ц И Я   С Е К Ц И Я   " + sectionMark + n, HeadingFloc[j]);
    BuildModeRow(PanelFloc[j], DialogModeGroup(GroupFlocculant, j));
    BuildEditRow(PanelFloc[j], KindZRFL, j, 74, "- удельный расход:", "мл/т");
    BuildEditRow(PanelFloc[j], KindTRFL, j, 100, "- текущий расход:", "л/час");
}

void TFormControlSetBase::BuildModeRow(QWidget* panel, int group) {
    static const int lefts[3] = {160, 250, 336};
    for (int b = 0; b < 3; ++b) {
        auto* box = new TCheckBox(panel);
        // Each name is the mode item's DialogControl plus A, R or Z, which is what BoxByName
        // searches for.
        box->SetName(ModeItem(GroupKind(group), GroupSection(group)).DialogControl + std::string(kBoxLetters[b]));
        box->SetCaption(kBoxCaptions[b]);
        box->SetFontColor(kNavyText);
        box->SetBounds(lefts[b], 42, b == 2 ? 100 : 86, 20);
        // group and b are captured by value, so each of the twelve boxes reports its own place.
        box->OnClick = [this, group, b] { ModeBoxClick(group, b); };
        ModeBoxes[group][b] = box;
    }
}

TEdit* TFormControlSetBase::BuildEditRow(QWidget* panel, int kind, int j, int top, const std::string& caption,
                                         const std::string& unit) {
    MakeLabel(panel, caption, 28, top + 3);
    auto* e = new TEdit(panel);
    // The edit is named after its set-point item, so EditByName can find it by its form name.
    e->SetName(SetPointItem(kind, j).DialogControl);
    e->SetBounds(190, top, 96, 22);
    e->SetFontColor(kNavyText);
    MakeLabel(panel, unit, 294, top + 3);
    Edits[kind][j] = e;
    return e;
}

TEdit* TFormControlSetBase::EditByName(const std::string& name) const {
    // A linear search: null entries are skipped and the first match wins.
    for (auto& row : Edits)
        for (TEdit* e : row)
            if (e != nullptr && e->Name() == name) return e;
    return nullptr;
}

TCheckBox* TFormControlSetBase::BoxByName(const std::string& name) const {
    for (auto& row : ModeBoxes)
        for (TCheckBox* b : row)
            if (b != nullptr && b->Name() == name) return b;
    return nullptr;
}

void TFormControlSetBase::SetBoxChecked(int group, int box, bool checked) {
    TCheckBox* b = ModeBoxes[group][box];
    // Returning on no change ends the chain. A handler that unchecks the other boxes calls back
    // here, and an unchecked box's handler makes no further calls, so the recursion stops one
    // level down.
    if (b->Checked() == checked) return;
    b->SetChecked(checked);
    ModeBoxClick(group, box);
}

void TFormControlSetBase::ModeBoxClick(int group, int box) {
    const int j = GroupSection(group);
    const int kind = GroupKind(group);
    const bool checked = ModeBoxes[group][box]->Checked();
    // The group is marked whether the box was checked or unchecked, and whether the call came from
    // code or from a click.
    Touched[group] = true;
    switch (box) {
    // The flag follows the box both ways, but only a check unchecks the other two, whose handlers
    // then zero their flags. Example: checking Ручной while Автомат is checked leaves AutoFlag 0
    // and ManualFlag 1.
    case BoxAuto:
        Values.AutoFlag(kind, j) = checked ? 1 : 0;
        if (checked) {
            SetBoxChecked(group, BoxManual, false);
            SetBoxChecked(group, BoxOff, false);
        }
        break;
    case BoxManual:
        Values.ManualFlag(kind, j) = checked ? 1 : 0;
        if (checked) {
            SetBoxChecked(group, BoxAuto, false);
            SetBoxChecked(group, BoxOff, false);
        }
        break;
    // Отключено: a check zeroes both flags. An uncheck changes no flag, so unchecking it by hand
    // leaves all three boxes empty with both flags 0.
    default:
        if (checked) {
            Values.AutoFlag(kind, j) = 0;
            Values.ManualFlag(kind, j) = 0;
            SetBoxChecked(group, BoxAuto, false);
            SetBoxChecked(group, BoxManual, false);
        }
        break;
    }
}

void TFormControlSetBase::FormShow() {
    // Without ValuesSource the dialog opens on default-constructed values.
    Values = ValuesSource ? ValuesSource() : TStateValues{};
    // The boxes take the flags as received. Reading them back from Values instead would let the
    // handlers of the first box (which clear the other box's flag when its old check goes) decide
    // what the second box shows, so the opening would depend on the previous showing.
    const TStateValues received = Values;
    auto setGroup = [this, &received](int group) {
        const int j = GroupSection(group);
        const int kind = GroupKind(group);
        // Example: received AutoFlag 1 and ManualFlag 0 give Автомат checked and Ручной unchecked;
        // Отключено then compares 0 with 1 and stays unchecked. With both flags 0, only Отключено
        // ends up checked.
        SetBoxChecked(group, BoxAuto, received.AutoFlag(kind, j) != 0);
        SetBoxChecked(group, BoxManual, received.ManualFlag(kind, j) != 0);
        // Read after the two handlers before it have run.
        SetBoxChecked(group, BoxOff, Values.ManualFlag(kind, j) == Values.AutoFlag(kind, j));
    };
    auto setEdits = [this](std::initializer_list<int> kinds) {
        for (int kind : kinds)
            for (int j = 0; j < SectionCount; ++j)
                Edits[kind][j]->SetText(vk::FormatFloat("##0.####", Values.Pair(kind, j)));
    };
    setGroup(GroupFlot1);
    setGroup(GroupFlot2);
    setEdits({KindZRRS, KindTRRS, KindZRRP, KindTRRP});
    setGroup(GroupFloc1);
    setGroup(GroupFloc2);
    setEdits({KindZRFL, KindTRFL});
    // The SetBoxChecked calls above marked the groups, so the marks are cleared only after them.
    // From here on, Touched and each edit's Modified flag record only what the operator changes.
    for (bool& touched : Touched) touched = false;
    for (auto& row : Edits)
        for (TEdit* e : row) e->SetModified(false);
    // Runs at once rather than waiting for TimerUpdate's first tick.
    UpdateEditsEnabled();
}

void TFormControlSetBase::UpdateEditsEnabled() {
    for (int j = 0; j < SectionCount; ++j) {
        // Only the Ручной box decides. In manual mode the current-flow edits (TR...) are open and
        // the specific-consumption edits (ZR...) are closed; with Автомат, Отключено or no box
        // checked it is the reverse.
        const bool manualFlot = ModeBoxes[j == 0 ? GroupFlot1 : GroupFlot2][BoxManual]->Checked();
        Edits[KindTRRS][j]->SetEnabled(manualFlot);
        Edits[KindTRRP][j]->SetEnabled(manualFlot);
        Edits[KindZRRS][j]->SetEnabled(!manualFlot);
        Edits[KindZRRP][j]->SetEnabled(!manualFlot);
        const bool manualFloc = ModeBoxes[j == 0 ? GroupFloc1 : GroupFloc2][BoxManual]->Checked();
        Edits[KindTRFL][j]->SetEnabled(manualFloc);
        Edits[KindZRFL][j]->SetEnabled(!manualFloc);
    }
}

bool TFormControlSetBase::ParseEdits() {
    // Parsing goes kind by kind, both sections of each, so ZRRS2 is read before TRRS1. Numbers
    // parsed before a failure are already in Values.
    for (int kind : DialogKindOrder) {
        for (int j = 0; j < SectionCount; ++j) {
            double v = 0;
            if (!TryDialogStrToFloat(Edits[kind][j]->Text(), v)) {
                vk::MessageBox("Одно или несколько чисел указаны неверно.", "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
                // The bad field is put in front of the operator.
                PageControl1->SetActivePageIndex(j);
                // A disabled edit is not given the focus, but its page is shown all the same.
                if (Edits[kind][j]->isEnabled()) Edits[kind][j]->setFocus();
                return false;
            }
            // TryDialogStrToFloat has already checked the float32 range, so this narrowing cannot
            // yield infinity.
            Values.Pair(kind, j) = static_cast<float>(v);
        }
    }
    return true;
}

}  // namespace vk::windows
