#include "foundation/ui/ShowErr.h"

#include <QApplication>

#include <cmath>
#include <random>

#include "platform/ui/Glyphs.h"
#include "platform/ui/XDisplay.h"

QPointer<TShowErrorForm> ShowErrorForm;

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

    Label3 = new TLabel(Client());
    Label3->SetName("Label3");
    Label3->SetAutoSize(false);
    Label3->SetWordWrap(true);
    Label3->SetAlignment(taCenter);
    Label3->SetBounds(6, 36, 414, 85);
    Label3->SetFont("Times New Roman", -21, true);
    Label3->SetFontColor(vk::clWhite);
    Label3->SetCaption("Неизвестно где случилось непонятно что. Срочно примите меры.");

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
    form->Label3->SetCaption(text);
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
