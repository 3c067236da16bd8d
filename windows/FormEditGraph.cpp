/*
 * Builds the scale dialog of a trend chart in code and moves its settings between the dialog and a
 * TLevelGraph. In the main group, each of the minimum, maximum and step edits has an Автомат box
 * that hides the edit while checked. In the right group, one box shows or hides both right-scale
 * edits. EditGraphSettings is the way in: it builds the dialog, calls Fill, shows it modally,
 * calls Apply only after OK, and deletes it.
 */
#include "windows/FormEditGraph.h"

#include <utility>

#include "components/LevelGraph.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/ui/Application.h"
#include "windows/WindowComponents.h"

namespace vk::windows {

namespace {

TLabel* FieldCaption(QWidget* parent, const char* text, int x, int y) {
    auto* l = new TLabel(parent);
    l->SetCaption(text);
    // The caption sits 3 below the top of the edit on its row.
    l->SetBounds(x, y + 3, 90, 20);
    return l;
}

TEdit* NumberEdit(QWidget* parent, const char* name, int x, int y) {
    auto* e = new TEdit(parent);
    e->SetName(name);
    e->SetBounds(x, y, 110, 24);
    return e;
}

}  // namespace

TFormEditGraph::TFormEditGraph(QWidget* owner) : TForm(owner) {
    SetName("FormEditGraph");
    SetCaption("Параметры шкалы графика");
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetFontColor(vk::clNavy);
    SetClientSize(330, 300);

    GroupMain = new TGroupBox(Client());
    GroupMain->SetCaption("Основная шкала:");
    GroupMain->SetBounds(8, 8, 314, 120);
    FieldCaption(GroupMain, "Минимум:", 10, 24);
    EditYMin = NumberEdit(GroupMain, "EditYMin", 100, 24);
    CheckBoxAutoYMin = new TCheckBox(GroupMain);
    CheckBoxAutoYMin->SetCaption("Автомат");
    CheckBoxAutoYMin->SetBounds(220, 26, 90, 20);
    FieldCaption(GroupMain, "Максимум:", 10, 56);
    EditYMax = NumberEdit(GroupMain, "EditYMax", 100, 56);
    CheckBoxAutoYMax = new TCheckBox(GroupMain);
    CheckBoxAutoYMax->SetCaption("Автомат");
    CheckBoxAutoYMax->SetBounds(220, 58, 90, 20);
    FieldCaption(GroupMain, "Шаг шкалы:", 10, 88);
    EditYLabelStep = NumberEdit(GroupMain, "EditYLabelStep", 100, 88);
    CheckBoxAutoYScale = new TCheckBox(GroupMain);
    CheckBoxAutoYScale->SetCaption("Автомат");
    CheckBoxAutoYScale->SetBounds(220, 90, 90, 20);

    GroupRight = new TGroupBox(Client());
    GroupRight->SetCaption("Шкала справа:");
    GroupRight->SetBounds(8, 136, 314, 114);
    CheckBoxShowRightScale = new TCheckBox(GroupRight);
    CheckBoxShowRightScale->SetCaption("Отображать шкалу справа");
    CheckBoxShowRightScale->SetBounds(10, 22, 290, 20);
    FieldCaption(GroupRight, "Минимум:", 10, 50);
    EditRightYMin = NumberEdit(GroupRight, "EditRightYMin", 100, 50);
    FieldCaption(GroupRight, "Шаг шкалы:", 10, 82);
    EditRightScaleStep = NumberEdit(GroupRight, "EditRightScaleStep", 100, 82);

    BitBtn1 = new TBitBtn(Client());
    BitBtn1->SetKind(bkOK);
    BitBtn1->SetCaption("Установить");
    BitBtn1->SetBounds(60, 262, 100, 28);
    BitBtn2 = new TBitBtn(Client());
    BitBtn2->SetKind(bkCancel);
    BitBtn2->SetCaption("Отменить");
    BitBtn2->SetBounds(170, 262, 100, 28);

    CheckBoxAutoYMin->OnClick = [this] { CheckBoxAutoYMinClick(); };
    CheckBoxAutoYMax->OnClick = [this] { CheckBoxAutoYMaxClick(); };
    CheckBoxAutoYScale->OnClick = [this] { CheckBoxAutoYScaleClick(); };
    CheckBoxShowRightScale->OnClick = [this] { CheckBoxShowRightScaleClick(); };
}

void TFormEditGraph::Fill(const TLevelGraph& graph) {
    // Setting a box from code counts as its click, as the handlers expect.
    CheckBoxAutoYMin->SetChecked(graph.AutoYMin());
    CheckBoxAutoYMinClick();
    CheckBoxAutoYMax->SetChecked(graph.AutoYMax());
    CheckBoxAutoYMaxClick();
    CheckBoxAutoYScale->SetChecked(graph.AutoYScale());
    CheckBoxAutoYScaleClick();
    CheckBoxShowRightScale->SetChecked(graph.ShowRightScale());
    CheckBoxShowRightScaleClick();
    // The numbers are written whether their edits are shown or hidden. Example: with Автомат
    // checked for the minimum, EditYMin is hidden yet holds YMin, and Apply sets that value back.
    EditYMin->SetText(vk::FloatToStr(graph.YMin()));
    EditYMax->SetText(vk::FloatToStr(graph.YMax()));
    EditYLabelStep->SetText(vk::FloatToStr(graph.YLabelStep()));
    EditRightYMin->SetText(vk::FloatToStr(graph.RightYMin()));
    EditRightScaleStep->SetText(vk::FloatToStr(graph.RightScaleStep()));
}

bool TFormEditGraph::Apply(TLevelGraph& graph) const {
    // Each edit is paired with its setter through a member-function pointer; the array's order is
    // the order Apply sets values and fails in.
    const std::pair<TEdit*, void (TLevelGraph::*)(double)> numbers[] = {
        {EditYMin, &TLevelGraph::SetYMin},
        {EditYMax, &TLevelGraph::SetYMax},
        {EditYLabelStep, &TLevelGraph::SetYLabelStep},
        {EditRightYMin, &TLevelGraph::SetRightYMin},
        {EditRightScaleStep, &TLevelGraph::SetRightScaleStep},
    };
    for (const auto& [edit, set] : numbers) {
        // In the locale's number format only, as Fill wrote it: in a ',' locale "0.5" is wrong.
        double v = 0;
        // Hidden edits are parsed as well.
        if (!vk::TryStrToFloat(edit->Text(), v)) return false;
        (graph.*set)(v);
    }
    // The switches are set only after all five numbers have parsed, so a failure leaves the
    // chart's switches unchanged.
    graph.SetAutoYMin(CheckBoxAutoYMin->Checked());
    graph.SetAutoYMax(CheckBoxAutoYMax->Checked());
    graph.SetAutoYScale(CheckBoxAutoYScale->Checked());
    graph.SetShowRightScale(CheckBoxShowRightScale->Checked());
    return true;
}

void EditGraphSettings(TLevelGraph* graph) {
    // Nothing opens unless ExactlyAs accepts the pointer as exactly a TLevelGraph.
    if (ExactlyAs<TLevelGraph>(graph) == nullptr) return;
    // The dialog is owned by the main form for poOwnerFormCenter but deleted below, so each call
    // builds a fresh dialog that Fill loads anew.
    auto* dialog = new TFormEditGraph(TForm::MainForm());
    dialog->Fill(*graph);
    // Apply runs only after OK, and Cancel leaves the chart as it was. The message appears after
    // the dialog has closed.
    if (dialog->ShowModal() == mrOk && !dialog->Apply(*graph))
        vk::ui::ShowMessageBox("Правильно вводите числа.", "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
    delete dialog;
}

}  // namespace vk::windows
