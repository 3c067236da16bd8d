#include "foundation/ui/ShowErr.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/ui/Glyphs.h"
#include "platform/ui/XDisplay.h"

QPointer<TShowErrorForm> ShowErrorForm;

namespace {

// The event text's designed size, and the smallest it is shrunk to: 13 px bold Times (10 pt on
// the 96 dpi screens of the control room, the size of the smallest text elsewhere on the
// operators' screens) still reads whole from the operator's chair; smaller, an alarm would have
// to be leaned over. A text too long even at 13 px scrolls instead.
constexpr int kTextPx = 21;
constexpr int kSmallestTextPx = 13;

// The size `text` takes word-wrapped to `width` in `font`, as a label lays it out with `flags`
// (a word wider than the width sticks out, so the width can exceed it).
QSize TextBlock(const QFont& font, const QString& text, int width, int flags) {
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 1 << 20), flags | Qt::TextWordWrap, text).size();
}

}  // namespace

TShowErrorForm::TShowErrorForm(QWidget* owner) : TForm(owner) {
    SetName("ShowErrorForm");
    SetCaption("Внимание");
    SetBorderIcons(0);
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesktopCenter);
    SetFont("Times New Roman", -16, true);
    SetFontColor(vk::clWhite);
    SetColor(vk::clNavy);
    SetBorderStyle(bsToolWindow);
    SetClientSize(426, 164);

    Label1 = new TLabel(Client());
    Label1->SetName("Label1");
    Label1->SetLeft(16);
    Label1->SetTop(11);
    Label1->SetCaption("Время:");

    Label2 = new TLabel(Client());
    Label2->SetName("Label2");
    Label2->SetLeft(80);
    Label2->SetTop(13);
    Label2->SetCaption("");

    // Label3 lies in a frameless, see-through area at its designed place, which scrolls only a
    // text too long for it at the smallest size. The keyboard stays on "Закрыть".
    Label3Area = new QScrollArea(Client());
    Label3Area->setObjectName("Label3Area");
    Label3Area->setGeometry(6, 36, 414, 85);
    Label3Area->setFrameShape(QFrame::NoFrame);
    Label3Area->setFocusPolicy(Qt::NoFocus);
    Label3Area->setWidgetResizable(false);
    Label3Area->viewport()->setAutoFillBackground(false);
    Label3 = new TLabel(Client());
    Label3->SetName("Label3");
    Label3->SetAutoSize(false);
    Label3->SetWordWrap(true);
    Label3->SetAlignment(taCenter);
    Label3->SetBounds(0, 0, 414, 85);
    Label3->SetFont("Times New Roman", -kTextPx, true);
    Label3->SetFontColor(vk::clWhite);
    Label3Area->setWidget(Label3);
    Label3->SetTransparent(true);  // the area gave it a background of its own
    SetEventText("Неизвестно где случилось непонятно что. Срочно примите меры.");

    ButHide = new TBitBtn(Client());
    ButHide->SetName("ButHide");
    ButHide->SetBounds(163, 130, 100, 25);
    ButHide->SetCaption("Закрыть");
    ButHide->SetDefault(true);
    ButHide->SetFont("Times New Roman", -16, true);
    ButHide->SetFontColor(vk::clNavy);
    ButHide->SetGlyph(vk::ui::GlyphCross(14));
    ButHide->OnClick = [this] { ButHideClick(); };

    Timer1 = new TTimer(this, 10000);
    Timer1->SetName("Timer1");
    Timer1->OnTimer = [this] { Timer1Timer(); };
    // Present on the form but with no effect: nothing speaks here.
    TimerSpeak = new TTimer(this, 33000);
    TimerSpeak->SetName("TimerSpeak");

    OnClose = [this](TCloseAction& a) { FormClose(a); };
}

void TShowErrorForm::SetEventText(const std::string& text) {
    Label3->SetCaption(text);
    const QString shown = Label3->text();
    const int flags = static_cast<int>(Label3->alignment());
    const QSize area = Label3Area->size();
    QFont font = Label3->font();
    // Cost: at most 9 layouts of the text (21 px down to 13 px), once per shown event.
    QSize need;
    for (int px = kTextPx; px >= kSmallestTextPx; --px) {
        font.setPixelSize(px);
        need = TextBlock(font, shown, area.width(), flags);
        if (need.width() <= area.width() && need.height() <= area.height()) break;
    }
    Label3->setFont(font);
    Label3Area->horizontalScrollBar()->setValue(0);
    Label3Area->verticalScrollBar()->setValue(0);
    if (need.width() <= area.width() && need.height() <= area.height()) {
        Label3->resize(area);
        return;
    }
    // Still too long at the smallest size: the label grows to the whole text and scrolls, the
    // lines a scroll bar's width narrower.
    const int width = area.width() - Label3Area->verticalScrollBar()->sizeHint().width();
    need = TextBlock(font, shown, width, flags);
    Label3->resize(std::max(width, need.width()), need.height());
}

void TShowErrorForm::ButHideClick() { Hide(); }

void TShowErrorForm::FormClose(TCloseAction& action) { action = caHide; }

void TShowErrorForm::Timer1Timer() {
    // Lifted above the other windows, but the keyboard stays where the operator is typing: an
    // Enter meant for a dialog must not press "Закрыть" here.
    if (Visible()) raise();
}

TShowErrorForm* CreateShowErrorForm(QWidget* owner) {
    ShowErrorForm = new TShowErrorForm(owner);
    return ShowErrorForm;
}

void ShowEvent(TShowErrorForm* form, const std::string& text, vk::TDateTime moment, int flags) {
    if (form == nullptr) return;
    // An alarm must reach a blanked screen: wake the saver and keep it off for the rest of the
    // session (on X; nothing to do without it).
    vk::ui::StopScreenSaving();
    const TColor back = (flags & 128) != 0 ? vk::clRed : vk::clNavy;
    form->SetColor(back);
    form->SetEventText(text);
    form->Label2->SetCaption(vk::FormatDateTime("dd mmm yyyy в hh:nn:ss", moment));
    // On top in any case; the keyboard only when this program has it: an alarm of the service
    // must not take the operator's keys from the client he is typing in.
    if (QApplication::activeWindow() != nullptr)
        form->Show();
    else
        form->ShowWithoutActivating();
}

namespace {

int NormalPixel(double mean, double deviation) {
    static std::mt19937 gen{std::random_device{}()};
    std::normal_distribution<double> d(mean, deviation);
    const double v = d(gen);
    return static_cast<int>(std::trunc(v));
}

}  // namespace

void ShowDrainedEvent(const TEventFIFO_Rec& rec, QWidget* owner) {
    if ((rec.flags & 1) == 0) return;
    if ((rec.flags & 256) != 0) {
        auto* form = new TShowErrorForm(owner);
        ShowEvent(form, rec.text, rec.moment, rec.flags);
        form->SetLeft(NormalPixel(320, 25));
        form->SetTop(NormalPixel(200, 15));
        return;
    }
    if (ShowErrorForm == nullptr) CreateShowErrorForm(owner);
    ShowEvent(ShowErrorForm, rec.text, rec.moment, rec.flags);
}

TEventShowHook EventShowHook(QWidget* owner) {
    return [owner](const TEventFIFO_Rec& rec) { ShowDrainedEvent(rec, owner); };
}
