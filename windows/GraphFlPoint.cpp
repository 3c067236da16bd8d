/*
 * Provides the always-on-top point window of a graph window. TGraphPointBase holds rows, each
 * tying a value field to a chart curve, plus a date-time footer and step buttons. A 100 ms timer
 * refreshes the rows from CursorChart's cursor while the owning graph window is the main window's
 * last shown child, and hides the point window otherwise. A subclass adds its rows with AddRow and
 * then the footer with AddFooter, and sets CursorChart, StepChart and Stepped. The step buttons
 * move every Stepped chart's cursor by StepChart's data step.
 */
#include "windows/GraphFlPoint.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QScreen>

#include <algorithm>

#include "platform/core/DateTime.h"
#include "windows/GraphWindow.h"

namespace vk::windows {

namespace {
const char* const ValueMask = "# ### ##0.0; ;  ";
}

TGraphPointBase::TGraphPointBase(TGraphWindow* owner, int clientWidth, int clientHeight)
    : TForm(owner, fsStayOnTop), GraphWindow(owner) {
    SetCaption("Текущая точка графика");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetClientSize(clientWidth, clientHeight);
    Timer1 = new TTimer(this, 100);
    Timer1->SetName("Timer1");
    Timer1->OnTimer = [this] { Timer1Timer(); };
    // Runs on each show, but PlaceClearOfBars moves the window only the first time.
    OnShow = [this] { PlaceClearOfBars(); };
}

void TGraphPointBase::keyPressEvent(QKeyEvent* e) {
    // Escape alone, or from the keypad, closes the window; Escape with any other modifier goes to
    // the base handler.
    if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        e->accept();
        Close();
        return;
    }
    TForm::keyPressEvent(e);
}

void TGraphPointBase::PlaceClearOfBars() {
    // Once-only, so later shows keep the window wherever it was moved.
    if (placedClear_) return;
    placedClear_ = true;
    // The frame's client area on the screen: below the menu and tool bar.
    QRect area;
    TForm* main = TForm::MainForm();
    // The MDI area is used only while the main window is visible; otherwise the primary screen's
    // available area is used.
    if (main != nullptr && main->MdiArea() != nullptr && main->isVisible())
        area = QRect(main->MdiArea()->mapToGlobal(QPoint(0, 0)), main->MdiArea()->size());
    else if (QScreen* sc = QGuiApplication::primaryScreen())
        area = sc->availableGeometry();
    // With no valid area the window stays put, and the flag already set means this is not retried.
    if (!area.isValid()) return;
    // frameGeometry includes the title bar; expandedTo covers a frame that is not yet sized.
    const QSize size = frameGeometry().size().expandedTo(this->size());
    int x = Left(), y = Top();
    // Without OwnPlace, the window goes to the top right of the area: 60 pixels in from the right
    // edge and 49 below the top.
    if (!OwnPlace) {
        constexpr int TitleStrip = 41, Margin = 8, ZoomButtons = 60;
        x = area.right() + 1 - size.width() - ZoomButtons;
        y = area.top() + TitleStrip + Margin;
    }
    // Clamped so the whole frame stays inside the area. For example, with an area from 0 to 1279
    // and a frame 400 wide, x is held within 0 .. 880.
    x = std::max(area.left(), std::min(x, area.right() + 1 - size.width()));
    y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
    move(x, y);
}

// ShowPointValues fills the rows in the order they were added. The caption sits 2 pixels below the
// field's top.
TOutField* TGraphPointBase::AddRow(const std::string& caption, const std::string& name, int y, int fieldLeft,
                                   TLevelGraph* chart, int curve, bool rightAxis) {
    auto* l = new TLabel(Client());
    l->SetFont("Arial", 13, false);
    l->SetCaption(caption);
    l->SetLeft(8);
    l->SetTop(y + 2);
    auto* f = new TOutField(Client());
    f->SetName(name);
    f->SetBounds(fieldLeft, y, 70, 18);
    f->SetOutFormat(ValueMask);
    vk::TPen pen;
    pen.SetWidth(3);
    // ShowPointValues replaces this pen with the curve's own pen on each tick.
    f->SetPen(&pen);
    Rows.push_back({f, chart, curve, rightAxis});
    return f;
}

void TGraphPointBase::AddFooter(int y) {
    const int right = ClientWidth();
    constexpr int FieldWidth = 155, ButtonsWidth = 96, Gap = 6;
    LabelDateTime = new TLabel(Client());
    LabelDateTime->SetName("LabelDateTime");
    LabelDateTime->SetFont("Arial", 13, true);
    LabelDateTime->SetCaption("Дата, время:");
    LabelDateTime->adjustSize();
    const int labelWidth = LabelDateTime->Width();
    // If the label, a gap and the field do not fit left of the field and buttons, the label takes
    // its own line and the field row moves down. The field's left is right - 256, for example 141
    // in a 397-wide window.
    if (8 + labelWidth + Gap > right - ButtonsWidth - FieldWidth - 5) {
        LabelDateTime->SetBounds(8, y, labelWidth, LabelDateTime->Height());
        y += LabelDateTime->Height() + 2;
    } else {
        LabelDateTime->SetBounds(8, y + 4, labelWidth, LabelDateTime->Height());
    }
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
    OutFieldDateTime->SetBounds(right - ButtonsWidth - FieldWidth - 5, y, FieldWidth, 24);
    ButGoLeft = new TSpeedButton(Client());
    ButGoLeft->SetName("ButGoLeft");
    ButGoLeft->SetCaption("◄");
    ButGoLeft->SetHint("На минуту назад");
    ButGoLeft->SetBounds(right - 94, y - 2, 42, 28);
    ButGoLeft->OnClick = [this] { ButGoLeftClick(); };
    ButGoRight = new TSpeedButton(Client());
    ButGoRight->SetName("ButGoRight");
    ButGoRight->SetCaption("►");
    ButGoRight->SetHint("На минуту вперед");
    ButGoRight->SetBounds(right - 48, y - 2, 42, 28);
    ButGoRight->OnClick = [this] { ButGoRightClick(); };
}

void TGraphPointBase::Timer1Timer() {
    if (!Visible() || GraphWindow == nullptr) return;
    // Refreshes only while its graph window is the last shown child; otherwise it hides, and stays
    // hidden until shown again, since the first check returns for hidden windows.
    if (GraphWindow->MainLastShownChild() == GraphWindow)
        ShowPointValues();
    else
        Hide();
}

void TGraphPointBase::ShowPointValues() {
    const vk::TDateTime t = CursorChart->CursorTime();
    for (const auto& r : Rows) {
        double v = r.Chart->GetPoint(r.Curve, t);
        // No value stays negative, which the mask shows blank.
        if (r.RightAxis && r.Chart->HasValue(r.Curve, t)) v = LeftToRightAxis(*r.Chart, v);
        r.Field->SetOutValue(v);
        r.Field->SetPen(r.Chart->GetGraphPen(r.Curve));
    }
    OutFieldDateTime->SetCaption(vk::FormatDateTime("dd.mm.yyyy hh:nn:ss", t));
}

void TGraphPointBase::Step(int direction) {
    // Whole milliseconds, so a step lands exactly on the interval's ends.
    const int64_t step = vk::DateTimeToMs(StepChart->DataStep());
    const int64_t t = vk::DateTimeToMs(StepChart->CursorTime()) + direction * step;
    // A step that would leave StartTime .. StopTime is ignored, so the cursor stops at either end;
    // for example, stepping right at the stop time does nothing.
    if (t < vk::DateTimeToMs(StepChart->StartTime()) || t > vk::DateTimeToMs(StepChart->StopTime())) return;
    // Every Stepped chart gets the same moment, which keeps curves in different charts aligned.
    for (TLevelGraph* g : Stepped) g->SetCursorTime(vk::MsToDateTime(t));
}

TFormGraphFLPoint::TFormGraphFLPoint(TGraphWindow* owner, TLevelGraph* flow, TLevelGraph* density,
                                     TLevelGraph* solids, TLevelGraph* collector, TLevelGraph* frother)
    : TGraphPointBase(owner, 397, 253) {
    SetName("FormGraphFLPoint");
    int y = 8;
    // Rows start at 8 and are 24 pixels apart. The seven rows bring y to 176, so the footer goes
    // at 188.
    auto row = [&](const char* caption, const char* name, TLevelGraph* chart, int curve, bool right) {
        TOutField* f = AddRow(caption, name, y, 318, chart, curve, right);
        y += 24;
        return f;
    };
    OutFieldRP = row("Расход пульпы, м3/ч:", "OutFieldRP", flow, 0, false);
    OutFieldPP = row("Плотность пульпы, г/л:", "OutFieldPP", density, 0, false);
    OutFieldWP = row("Нагрузка по твердому, т/ч:", "OutFieldWP", solids, 0, false);
    OutFieldRS0 = row("Текущий расход собирателя, л/ч:", "OutFieldRS0", collector, 0, false);
    // The collector and frother charts each give two rows: curve 0 as read, and curve 1 converted
    // to the right axis.
    OutFieldRS1 = row("Удельный расход собирателя, мл/т:", "OutFieldRS1", collector, 1, true);
    OutFieldRN0 = row("Текущий расход пенообразователя,  л/ч:", "OutFieldRN0", frother, 0, false);
    OutFieldRN1 = row("Удельный расход пенообразователя, мл/т:", "OutFieldRN1", frother, 1, true);
    AddFooter(y + 12);
    // The cursor is read from the flow chart, and steps are sized by the frother chart's data
    // step.
    CursorChart = flow;
    StepChart = frother;
    // Walks the owner's null-terminated Graphs list; each chart in it moves with the step buttons.
    for (int i = 0; owner->Graphs[i] != nullptr; ++i) Stepped.push_back(owner->Graphs[i]);
}

}  // namespace vk::windows
