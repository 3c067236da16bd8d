#pragma once
// The event window "Внимание": an always-on-top tool window that shows one event with its
// moment, navy or (flag bit 7) red. One shared window takes the events of the drain; flag
// bit 8 gives an event a window of its own near (320, 200).
#include <QPointer>

#include <string>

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
    TBitBtn* ButHide;
    TTimer* Timer1;
    TTimer* TimerSpeak;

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
