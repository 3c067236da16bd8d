// The window layer on a real X server without a window manager (the programs' own X session):
// nobody but the programs moves the keyboard focus, sizes a maximised window or wakes the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <memory>

#include "OtherProgram.h"
#include "support/GuiEnvironment.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "support/GuiWait.h"
#include "foundation/ui/ShowErr.h"
#include "platform/core/DateTime.h"
#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/ui/Form.h"
#include "platform/ui/PagePrinter.h"
#include "platform/ui/XDisplay.h"

using namespace std::chrono_literals;

namespace {

std::string Text(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

class NoWindowManager : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vk::ui::OnXDisplay()) << "not on an X server"; }
    // The X server's keyboard focus is in `w` (and Qt knows it).
    static bool HasFocus(QWidget* w) {
        return vk::ui::InputFocusWindow() == w->winId() && QApplication::activeWindow() == w;
    }
    // Waits for the focus to reach `w`; the limit only ends a test whose focus went elsewhere.
    static bool FocusArrives(QWidget* w) {
        return vktest::PumpUntil([w] { return HasFocus(w); }, 5s);
    }
};

// Each window that takes the keyboard from the main window gives it back when it goes: the
// modal forms (set point, about, settings), the non-modal ones (cursor values, the event
// window) and the message boxes.
TEST_F(NoWindowManager, AClosedWindowGivesTheKeyboardBack) {
    TForm main;
    main.SetBounds(0, 0, 400, 300);
    main.Show();
    ASSERT_TRUE(FocusArrives(&main));
    // Runs `open` (which returns when the window is gone) while `whileUp` acts on the window that
    // has taken the keyboard.
    auto run = [&](const std::function<void()>& open, const std::function<void(QWidget*)>& whileUp) {
        bool tookFocus = false;
        QTimer::singleShot(0, [&] {
            tookFocus = vktest::PumpUntil(
                [&] {
                    QWidget* w = QApplication::activeWindow();
                    return w != nullptr && w != &main && HasFocus(w);
                },
                5s);
            whileUp(QApplication::activeWindow());
        });
        open();
        EXPECT_TRUE(tookFocus);
    };
    auto modalForm = [&](const std::function<void(TForm&)>& close) {
        TForm dialog(&main);
        dialog.SetBorderStyle(bsDialog);
        dialog.SetClientSize(200, 100);
        run([&] { dialog.ShowModal(); }, [&](QWidget*) { close(dialog); });
    };
    auto stayOnTop = [&](const std::function<void(TForm&)>& close) {
        TForm window(&main);
        window.SetFormStyle(fsStayOnTop);
        window.SetBorderStyle(bsToolWindow);
        window.SetClientSize(200, 100);
        bool closed = false;
        run([&] {
            window.Show();
            vktest::PumpUntil([&] { return closed; }, 10s);
        }, [&](QWidget*) {
            close(window);
            closed = true;
        });
    };
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"modal form, modal result", [&] { modalForm([](TForm& d) { d.SetModalResult(mrOk); }); }},
        {"modal form, closed", [&] { modalForm([](TForm& d) { d.Close(); }); }},
        {"window on top, hidden", [&] { stayOnTop([](TForm& w) { w.Hide(); }); }},
        {"window on top, closed", [&] { stayOnTop([](TForm& w) { w.Close(); }); }},
        {"event window, its button",
         [&] {
             run([&] { ShowEvent(CreateShowErrorForm(&main), "Тревога", vk::Now(), 1);
                       vktest::PumpUntil([] { return !ShowErrorForm->Visible(); }, 10s); },
                 [&](QWidget*) { ShowErrorForm->ButHide->Click(); });
             delete ShowErrorForm;
         }},
        {"message box",
         [&] {
             run([] { vk::ui::ShowMessageBox("Текст", "Внимание", vk::MB_OK); },
                 [](QWidget* box) {
                     if (auto* d = qobject_cast<QDialog*>(box)) d->accept();
                 });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        EXPECT_TRUE(FocusArrives(&main)) << "focus on X window " << vk::ui::InputFocusWindow();
    }
}

// The event window comes back to the front every 10 s while it is up, over this program's
// windows and another program's alike; the keyboard stays in the window the operator went back
// to, so the next F-key or Enter is that window's, not the alarm's "Закрыть".
TEST_F(NoWindowManager, TheEventWindowComesForwardWithoutTakingTheKeyboard) {
    TForm main;
    main.SetBounds(0, 0, 400, 300);
    main.Show();
    ASSERT_TRUE(FocusArrives(&main));
    ShowEvent(CreateShowErrorForm(&main), "Нет связи с ПУФ", vk::Now(), 1);
    ASSERT_TRUE(FocusArrives(ShowErrorForm));
    const unsigned long alarm = ShowErrorForm->winId();
    // The operator goes back to the main window, which comes over the alarm.
    main.activateWindow();
    main.raise();
    ASSERT_TRUE(FocusArrives(&main));
    ASSERT_TRUE(vktest::PumpUntil([&] { return vk::ui::StackedAbove(main.winId(), alarm); }, 5s));
    ShowErrorForm->Timer1Timer();
    vktest::PumpUntil([] { return false; }, 300ms);  // whatever the server does with it
    EXPECT_TRUE(HasFocus(&main)) << "focus on X window " << vk::ui::InputFocusWindow();
    EXPECT_TRUE(vk::ui::StackedAbove(alarm, main.winId()));

    // Another program comes up over everything with the keyboard; the alarm comes over it and
    // leaves it the keyboard.
    vktest::TOtherProgram other;
    ASSERT_NE(other.Window(), 0u);
    ASSERT_TRUE(vk::ui::StackedAbove(other.Window(), alarm));
    ShowErrorForm->Timer1Timer();
    vktest::PumpUntil([] { return false; }, 300ms);
    EXPECT_TRUE(vk::ui::StackedAbove(alarm, other.Window()));
    EXPECT_EQ(vk::ui::InputFocusWindow(), other.Window());
    EXPECT_TRUE(vktest::TypeKey("F2"));
    EXPECT_TRUE(other.Reports("key F2"));
    vktest::SaveShot(main.screen()->grabWindow(0), "x11_alarm_over_other_program.png");
    delete ShowErrorForm;
}

// The service puts up an alarm over the client the operator types in (without taking the
// keyboard); he puts it away with the mouse, which gives the alarm the keyboard for that click.
// The keyboard goes back to the client, not to the service's main window under it nor to no
// window, and his next key reaches the client; so too when the release comes before the X server
// has told the service that the press gave it the keyboard (a quick click). Where the client's
// window is gone by then, the keyboard goes to the window of this program that had it before.
TEST_F(NoWindowManager, AnAlarmClosedWithTheMouseGivesTheKeyboardBackToTheOtherProgram) {
    TForm main;  // the service's main window: it had the keyboard once, at its start
    main.SetBounds(0, 0, 400, 300);
    main.Show();
    ASSERT_TRUE(FocusArrives(&main));
    struct Case {
        const char* name;
        bool slowClick;
        bool otherStays;
    };
    const Case cases[] = {
        {"slow click, the client on screen", true, true},
        {"quick click, the client on screen", false, true},
        {"quick click, the client gone", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto other = std::make_unique<vktest::TOtherProgram>();
        ASSERT_NE(other->Window(), 0u);
        ASSERT_TRUE(vktest::PumpUntil([] { return QApplication::activeWindow() == nullptr; }, 5s));
        ShowEvent(CreateShowErrorForm(nullptr), "Нет связи с сервером базы данных", vk::Now(), 1);
        ASSERT_TRUE(vktest::PumpUntil([] { return vk::ui::WindowViewable(ShowErrorForm->winId()); }, 5s));
        vktest::PumpUntil([] { return false; }, 300ms);  // painted, for the picture
        ASSERT_EQ(vk::ui::InputFocusWindow(), other->Window());
        vktest::SaveShot(main.screen()->grabWindow(0), "x11_alarm_over_client.png");
        if (!c.otherStays) other.reset();  // its window goes while the alarm is up
        TBitBtn* button = ShowErrorForm->ButHide;
        const QPoint at = button->mapToGlobal(button->rect().center());
        if (c.slowClick) {
            ASSERT_TRUE(vktest::PressAt(at.x(), at.y()));
            EXPECT_TRUE(FocusArrives(ShowErrorForm));
            ASSERT_TRUE(vktest::ReleaseButton());
        } else {
            ASSERT_TRUE(vktest::ClickAt(at.x(), at.y()));
        }
        ASSERT_TRUE(vktest::PumpUntil([] { return !ShowErrorForm->Visible(); }, 5s));
        if (c.otherStays) {
            vktest::ExpectKeyboardBackIn(*other);
        } else {
            EXPECT_TRUE(FocusArrives(&main)) << "focus on X window " << vk::ui::InputFocusWindow();
        }
        delete ShowErrorForm;
    }
}

// A window that comes up over another program's and takes the keyboard from it, without a click
// (the service started again while the operator types in the client, its window not hidden at
// start), gives it back when it leaves the operator's way: hidden, closed or sent behind the
// others. The keyboard goes to the window that had it, even where another window has come over
// that one meanwhile; where that window is gone by then, or no window had it, to the topmost
// window still on screen. The next key lands there.
TEST_F(NoWindowManager, AWindowThatCameUpWithTheKeyboardGivesItBackWhenItGoes) {
    enum class Way { Hide, Close, SendToBack };
    enum class Before { Other, OtherCovered, OtherGone, NoWindow };
    struct Case {
        const char* name;
        Way way;
        Before before;
    };
    const Case cases[] = {
        {"hidden", Way::Hide, Before::Other},
        {"closed", Way::Close, Before::Other},
        {"sent behind", Way::SendToBack, Before::Other},
        {"hidden, another window over the one that had it", Way::Hide, Before::OtherCovered},
        {"sent behind, another window over the one that had it", Way::SendToBack, Before::OtherCovered},
        {"hidden, the window that had it gone", Way::Hide, Before::OtherGone},
        {"sent behind, the window that had it gone", Way::SendToBack, Before::OtherGone},
        {"closed, no window had it", Way::Close, Before::NoWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vktest::TOtherProgram lower;  // stays on screen under the one that has the keyboard
        ASSERT_NE(lower.Window(), 0u);
        auto upper = std::make_unique<vktest::TOtherProgram>();
        ASSERT_NE(upper->Window(), 0u);
        ASSERT_TRUE(vktest::PumpUntil([] { return QApplication::activeWindow() == nullptr; }, 5s));
        if (c.before == Before::NoWindow) {
            ASSERT_TRUE(vk::ui::SetInputFocus(0));
        }
        TForm window;
        window.SetCaption("Служба");
        window.SetBounds(100, 100, 400, 300);
        window.Show();
        ASSERT_TRUE(FocusArrives(&window));
        vktest::TOtherProgram* expected = upper.get();
        if (c.before == Before::OtherGone) {
            upper.reset();  // its window goes while ours is up
            expected = &lower;
        }
        if (c.before == Before::OtherCovered) {
            // The other program's lower window comes to the top while ours is up.
            lower.Send("raise");
            ASSERT_TRUE(vktest::PumpUntil([&] { return vk::ui::StackedAbove(lower.Window(), window.winId()); }, 5s));
            ASSERT_TRUE(vk::ui::StackedAbove(lower.Window(), upper->Window()));
        }
        switch (c.way) {
        case Way::Hide: window.Hide(); break;
        case Way::Close: window.Close(); break;
        case Way::SendToBack: window.SendToBack(); break;
        }
        vktest::ExpectKeyboardBackIn(*expected);
    }
}

// The keyboard moved on from a window of ours before this program heard of it (the operator
// clicked in another program just as the window went): it stays where it went, and does not go
// back to the program the window took it from.
TEST_F(NoWindowManager, AKeyboardThatMovedOnMeanwhileStaysWhereItWent) {
    vktest::TOtherProgram elsewhere;
    ASSERT_NE(elsewhere.Window(), 0u);
    vktest::TOtherProgram before;  // had the keyboard when ours came up
    ASSERT_NE(before.Window(), 0u);
    ASSERT_TRUE(vktest::PumpUntil([] { return QApplication::activeWindow() == nullptr; }, 5s));
    TForm window;
    window.SetBounds(100, 100, 400, 300);
    window.Show();
    ASSERT_TRUE(FocusArrives(&window));
    ASSERT_TRUE(vk::ui::SetInputFocus(elsewhere.Window()));
    window.Hide();
    vktest::PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(vk::ui::InputFocusWindow(), elsewhere.Window());
}

// Another program has the keyboard (the operator types in the client while the service puts up
// an alarm): a window shown or hidden here never takes it from there. The other program's
// window is stood in for by no window at all: the keyboard on X window 0.
TEST_F(NoWindowManager, AnotherProgramKeepsTheKeyboard) {
    TForm main;
    main.SetBounds(0, 0, 400, 300);
    main.Show();
    ASSERT_TRUE(FocusArrives(&main));
    auto elsewhere = [] {
        EXPECT_TRUE(vk::ui::SetInputFocus(0));
        return vktest::PumpUntil([] { return QApplication::activeWindow() == nullptr; }, 5s);
    };
    auto stillElsewhere = [] {
        vktest::PumpUntil([] { return false; }, 300ms);  // whatever the server does with it
        return vk::ui::InputFocusWindow() == 0;
    };

    // An alarm while the keyboard is elsewhere: on screen, the keyboard stays.
    ASSERT_TRUE(elsewhere());
    ShowEvent(CreateShowErrorForm(&main), "Нет связи с сервером базы данных", vk::Now(), 1);
    EXPECT_TRUE(vk::ui::WindowViewable(ShowErrorForm->winId()));
    EXPECT_TRUE(stillElsewhere()) << "focus on X window " << vk::ui::InputFocusWindow();
    // Put away with the mouse: nothing here had the keyboard, nothing takes it.
    ShowErrorForm->ButHide->Click();
    EXPECT_TRUE(stillElsewhere()) << "focus on X window " << vk::ui::InputFocusWindow();

    // An alarm while this program has the keyboard takes it; the operator goes to another
    // program; the alarm put away there leaves the keyboard where he is.
    main.activateWindow();
    ASSERT_TRUE(FocusArrives(&main));
    ShowEvent(ShowErrorForm, "Нет связи с ПУФ", vk::Now(), 1);
    ASSERT_TRUE(FocusArrives(ShowErrorForm));
    ASSERT_TRUE(elsewhere());
    ShowErrorForm->Hide();
    EXPECT_TRUE(stillElsewhere()) << "focus on X window " << vk::ui::InputFocusWindow();
    delete ShowErrorForm;
}

// An event shown while screen saving is on wakes the screen (a saver that runs stops) and keeps
// it awake: the time-out is 0 afterwards, and stays so. Screen saving already off is left as it
// is.
TEST_F(NoWindowManager, AShownEventSwitchesScreenSavingOff) {
    struct Case {
        const char* name;
        int timeoutBefore;
        bool saverRunning;
        int flags;
        int timeoutAfter;
    };
    const Case cases[] = {
        {"shown event, saver running", 600, true, 1, 0},
        {"red event, saver running", 5, true, 129, 0},
        {"shown event, saver on, not running", 600, false, 1, 0},
        {"shown event, saver off", 0, false, 1, 0},
    };
    TForm main;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vk::ui::SetScreenSaverTimeout(c.timeoutBefore));
        ASSERT_EQ(vk::ui::ScreenSaverTimeout(), c.timeoutBefore);
        if (c.saverRunning) {
            ASSERT_TRUE(vk::ui::ActivateScreenSaver());
        }
        ASSERT_EQ(vk::ui::ScreenSaverOn(), c.saverRunning);
        ShowDrainedEvent(TEventFIFO_Rec{"Нет связи с ПУФ", vk::Now(), 0, c.flags}, &main);
        EXPECT_FALSE(vk::ui::ScreenSaverOn());
        EXPECT_EQ(vk::ui::ScreenSaverTimeout(), c.timeoutAfter);
        EXPECT_TRUE(ShowErrorForm->Visible());
        delete ShowErrorForm;
    }
    // An event that is only logged leaves the screen saver alone.
    ASSERT_TRUE(vk::ui::SetScreenSaverTimeout(600));
    ShowDrainedEvent(TEventFIFO_Rec{"Скрытый режим", vk::Now(), 0, 0}, &main);
    EXPECT_EQ(vk::ui::ScreenSaverTimeout(), 600);
    vk::ui::SetScreenSaverTimeout(0);
}

// The print preview opens over the whole of the screen's available area (no window manager
// maximises it), so its pages are shown at a readable size.
TEST_F(NoWindowManager, PrintPreviewFillsTheScreen) {
    vktest::TempDir dir;
    vk::SetProgramPathForTests(dir.file("Velskar"));
    vk::ui::TPagePrinter printer;
    printer.SetPdfOnlyForTests(true);
    QTextDocument doc;
    doc.setHtml("<h1>Сводная таблица</h1><p>Строка</p>");
    QRect shown;
    double zoom = 0;
    QTimer::singleShot(0, [&] {
        QPrintPreviewDialog* d = nullptr;
        vktest::PumpUntil([&] {
            d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            return d != nullptr && HasFocus(d);
        }, 5s);
        if (d == nullptr) return;
        vktest::PumpUntil([] { return false; }, 300ms);  // the pages are laid out
        shown = d->frameGeometry();
        if (auto* w = d->findChild<QPrintPreviewWidget*>()) zoom = w->zoomFactor();
        vktest::SaveShot(d->screen()->grabWindow(0), "x11_print_preview.png");
        d->reject();
    });
    printer.Preview(doc, nullptr);
    EXPECT_EQ(Text(shown), Text(QGuiApplication::primaryScreen()->availableGeometry()));
    EXPECT_GT(zoom, 0.3);
}

}  // namespace
