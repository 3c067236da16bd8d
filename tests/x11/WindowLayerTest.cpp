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
    static bool FocusArrives(QWidget* w) { return vktest::PumpUntil([w] { return HasFocus(w); }, 5s); }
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

// The event window comes back to the front every 10 s while it is up; the keyboard stays in the
// window the operator went back to, so the next F-key or Enter is that window's, not the
// alarm's "Закрыть".
TEST_F(NoWindowManager, TheEventWindowComesForwardWithoutTakingTheKeyboard) {
    TForm main;
    main.SetBounds(0, 0, 400, 300);
    main.Show();
    ASSERT_TRUE(FocusArrives(&main));
    ShowEvent(CreateShowErrorForm(&main), "Нет связи с ПУФ", vk::Now(), 1);
    ASSERT_TRUE(FocusArrives(ShowErrorForm));
    main.activateWindow();  // the operator clicks the main window and goes on working
    ASSERT_TRUE(FocusArrives(&main));
    ShowErrorForm->Timer1Timer();
    vktest::PumpUntil([] { return false; }, 300ms);  // whatever the server does with it
    EXPECT_TRUE(HasFocus(&main)) << "focus on X window " << vk::ui::InputFocusWindow();
    EXPECT_TRUE(vk::ui::WindowViewable(ShowErrorForm->winId()));
    delete ShowErrorForm;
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

// An event shown while screen saving is on wakes the screen and keeps it awake: the time-out is
// 0 afterwards, and stays so. Screen saving already off is left as it is.
TEST_F(NoWindowManager, AShownEventSwitchesScreenSavingOff) {
    struct Case {
        const char* name;
        int timeoutBefore;
        int flags;
        int timeoutAfter;
    };
    const Case cases[] = {
        {"shown event, saver on", 600, 1, 0},
        {"red event, saver on", 5, 129, 0},
        {"shown event, saver off", 0, 1, 0},
    };
    TForm main;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vk::ui::SetScreenSaverTimeout(c.timeoutBefore));
        ASSERT_EQ(vk::ui::ScreenSaverTimeout(), c.timeoutBefore);
        ShowDrainedEvent(TEventFIFO_Rec{"Нет связи с ПУФ", vk::Now(), 0, c.flags}, &main);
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
