#pragma once
// The event window "Внимание": an always-on-top tool window that shows one event with its
// moment, navy or (flag bit 7) red. One shared window takes the events of the drain; flag
// bit 8 gives an event a window of its own near (320, 200). The window keeps its place and
// size whatever the text: a text too long for Label3 at its font is shown whole at the largest
// smaller size that fits, down to a smallest readable size; past that Label3 scrolls.
#include <QPointer>

#include <string>

class QScrollArea;

#include "foundation/Eventlog.h"
#include "platform/core/DateTime.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

class TShowErrorForm : public TForm {
public:
    explicit TShowErrorForm(QWidget* owner);

    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    QScrollArea* Label3Area;  // Label3's place on the form; it scrolls a text too long to fit
    TBitBtn* ButHide;
    TTimer* Timer1;
    TTimer* TimerSpeak;

    // Label3 takes `text` at the largest size from its font's down to the smallest readable
    // at which it fits whole; at the smallest, a text that still does not fit scrolls.
    void SetEventText(const std::string& text);

    void ButHideClick();
    void FormClose(TCloseAction& action);
    void Timer1Timer();
};

// The shared window (created by WinMain after the main window; see CreateShowErrorForm).
extern QPointer<TShowErrorForm> ShowErrorForm;  // null again once the window is gone
// Creates the shared window, owned by `owner` (the main window, or null: the caller owns it).
TShowErrorForm* CreateShowErrorForm(QWidget* owner);

// Fills the window with one event and shows it on top.
void ShowEvent(TShowErrorForm* form, const std::string& text, vk::TDateTime moment, int flags);

// The window side of the event drain: events with bit 8 get a new window owned by `owner`
// at a normally distributed place around (320, 200); the others go to the shared window
// (created on first use when WinMain has not made it yet).
void ShowDrainedEvent(const TEventFIFO_Rec& rec, QWidget* owner);
// The hook DrainEvents takes, bound to the main window.
TEventShowHook EventShowHook(QWidget* owner);
