#include "windows/GraphFlPoint.h"

#include "platform/core/DateTime.h"
#include "windows/FlotGraph.h"
#include "windows/GraphWindow.h"

namespace vk::windows {

namespace {
const char* const ValueMask = "# ### ##0.0; ;  ";
}

TFormGraphFLPoint::TFormGraphFLPoint(TFormFlotGraph* owner) : TForm(owner, fsStayOnTop), GraphWindow(owner) {
    SetName("FormGraphFLPoint");
    SetCaption("Текущая точка графика");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetClientSize(397, 253);
    struct Row {
        const char* caption;
        TOutField** field;
        const char* name;
    };
    const Row rows[] = {
        {"Расход пульпы, м3/ч:", &OutFieldRP, "OutFieldRP"},
        {"Плотность пульпы, г/л:", &OutFieldPP, "OutFieldPP"},
        {"Нагрузка по твердому, т/ч:", &OutFieldWP, "OutFieldWP"},
        {"Текущий расход собирателя, л/ч:", &OutFieldRS0, "OutFieldRS0"},
        {"Удельный расход собирателя, мл/т:", &OutFieldRS1, "OutFieldRS1"},
        {"Текущий расход пенообразователя,  л/ч:", &OutFieldRN0, "OutFieldRN0"},
        {"Удельный расход пенообразователя, мл/т:", &OutFieldRN1, "OutFieldRN1"},
    };
    int y = 8;
    for (const auto& r : rows) {
        auto* l = new TLabel(Client());
        l->SetFont("Arial", 13, false);
        l->SetCaption(r.caption);
        l->SetLeft(8);
        l->SetTop(y + 2);
        auto* f = new TOutField(Client());
        f->SetName(r.name);
        f->SetBounds(318, y, 70, 18);
        f->SetOutFormat(ValueMask);
        vk::TPen pen;
        pen.SetWidth(3);
        f->SetPen(&pen);
        *r.field = f;
        y += 24;
    }
    auto* l = new TLabel(Client());
    l->SetFont("Arial", 13, true);
    l->SetCaption("Дата, время:");
    l->SetBounds(8, y + 14, 100, 18);
    OutFieldDateTime = new TLabel(Client());
    OutFieldDateTime->SetName("OutFieldDateTime");
    OutFieldDateTime->SetAutoSize(false);
    OutFieldDateTime->SetTransparent(false);
    OutFieldDateTime->SetColor(vk::clWhite);
    OutFieldDateTime->SetFont("Arial", 14, true);
    OutFieldDateTime->SetFontColor(vk::clNavy);
    OutFieldDateTime->setFrameStyle(QFrame::Box);
    OutFieldDateTime->setLineWidth(3);
    OutFieldDateTime->SetAlignment(taCenter);
    OutFieldDateTime->SetBounds(120, y + 10, 155, 24);
    ButGoLeft = new TSpeedButton(Client());
    ButGoLeft->SetName("ButGoLeft");
    ButGoLeft->SetCaption("◄");
    ButGoLeft->SetHint("На минуту назад");
    ButGoLeft->SetBounds(290, y + 8, 44, 28);
    ButGoLeft->OnClick = [this] { ButGoLeftClick(); };
    ButGoRight = new TSpeedButton(Client());
    ButGoRight->SetName("ButGoRight");
    ButGoRight->SetCaption("►");
    ButGoRight->SetHint("На минуту вперед");
    ButGoRight->SetBounds(342, y + 8, 44, 28);
    ButGoRight->OnClick = [this] { ButGoRightClick(); };
    Timer1 = new TTimer(this, 100);
    Timer1->SetName("Timer1");
    Timer1->OnTimer = [this] { Timer1Timer(); };
}

void TFormGraphFLPoint::Timer1Timer() {
    if (!Visible() || GraphWindow == nullptr) return;
    if (GraphWindow->MainLastShownChild() == GraphWindow)
        ShowPointValues();
    else
        Hide();
}

void TFormGraphFLPoint::ShowPointValues() {
    TFormFlotGraph* w = GraphWindow;
    const vk::TDateTime t = w->LevelGraphRP->CursorTime();
    struct Direct {
        TOutField* field;
        TLevelGraph* chart;
    };
    const Direct direct[] = {{OutFieldRP, w->LevelGraphRP}, {OutFieldPP, w->LevelGraphPP}, {OutFieldWP, w->LevelGraphWP},
                             {OutFieldRS0, w->LevelGraphRS}, {OutFieldRN0, w->LevelGraphRN}};
    for (const auto& d : direct) {
        d.field->SetOutValue(d.chart->GetPoint(0, t));
        d.field->SetPen(d.chart->GetGraphPen(0));
    }
    const Direct mapped[] = {{OutFieldRN1, w->LevelGraphRN}, {OutFieldRS1, w->LevelGraphRS}};
    for (const auto& d : mapped) {
        double v = d.chart->GetPoint(1, t);
        // No value stays negative: the mask shows it blank.
        if (d.chart->HasValue(1, t)) v = LeftToRightAxis(*d.chart, v);
        d.field->SetOutValue(v);
        d.field->SetPen(d.chart->GetGraphPen(1));
    }
    OutFieldDateTime->SetCaption(vk::FormatDateTime("dd.mm.yyyy hh:nn:ss", t));
}

void TFormGraphFLPoint::ButGoLeftClick() {
    TLevelGraph* g = GraphWindow->LevelGraphRN;
    const vk::TDateTime t = g->CursorTime() - g->DataStep();
    if (t < g->StartTime() - 1e-9) return;
    for (int i = 0; GraphWindow->Graphs[i] != nullptr; ++i) GraphWindow->Graphs[i]->SetCursorTime(t);
}

void TFormGraphFLPoint::ButGoRightClick() {
    TLevelGraph* g = GraphWindow->LevelGraphRN;
    const vk::TDateTime t = g->CursorTime() + g->DataStep();
    if (t > g->StopTime() + 1e-9) return;
    for (int i = 0; GraphWindow->Graphs[i] != nullptr; ++i) GraphWindow->Graphs[i]->SetCursorTime(t);
}

}  // namespace vk::windows
