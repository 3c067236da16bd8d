// Mouse events on the layer's controls, pressed on real offscreen widgets: OnClick on the release
// inside the control it was pressed on, OnMouseDown/Move/Up with button, shift state and
// position, OnDblClick, each control taking its own events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "support/GuiEnvironment.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Image.h"

namespace {

// Logs what a control reports, in order.
template <class C>
void Record(C* c, std::vector<std::string>& log) {
    c->OnClick = [&log] { log.push_back("click"); };
    c->OnDblClick = [&log] { log.push_back("dblclick"); };
    c->OnMouseDown = [&log](TMouseButton b, TShiftState s, int x, int y) {
        log.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    c->OnMouseUp = [&log](TMouseButton b, TShiftState s, int x, int y) {
        log.push_back("up " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    c->OnMouseMove = [&log](TShiftState s, int x, int y) {
        log.push_back("move " + std::to_string(s) + " " + std::to_string(x) + "," + std::to_string(y));
    };
}

// A mouse event as the window system delivers it to the widget under the mouse.
void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : " | ") + s;
    return out;
}

struct Fixture {
    TForm form;
    std::vector<std::string> log;
    Fixture() {
        form.SetClientSize(300, 200);
        form.Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // A shown control on the form whose events go to the log.
    template <class C>
    C* Add(int left, int top, int width, int height) {
        auto* c = new C(form.Client());
        c->SetBounds(left, top, width, height);
        c->show();
        Record(c, log);
        return c;
    }
};

}  // namespace

// The order the handlers rely on: press, then on release inside the control the click before the
// release's handler; a release outside gives no click.
TEST(Mouse, ClickComesOnTheReleaseInside) {
    Fixture f;
    auto* label = new TLabel(f.form.Client());
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 100, 30);
    label->show();
    std::vector<std::string> log;
    Record(label, log);

    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    EXPECT_EQ(Join(log), "down 0 8 5,6");  // mbLeft, ssLeft: nothing clicked yet
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(7, 8));
    EXPECT_EQ(Join(log), "down 0 8 5,6 | click | up 0 0 7,8");

    log.clear();
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(150, 8));  // dragged off
    EXPECT_EQ(Join(log), "down 0 8 5,6 | up 0 0 150,8");
}

TEST(Mouse, ButtonsAndShiftState) {
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        std::string expected;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::ShiftModifier, "down 0 9 3,4 | click | up 0 1 3,4"},
        {Qt::RightButton, Qt::ControlModifier, "down 1 20 3,4 | up 1 4 3,4"},
        {Qt::MiddleButton, Qt::AltModifier, "down 2 34 3,4 | up 2 2 3,4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Fixture f;
        auto* shape = f.Add<TShape>(10, 10, 50, 50);
        QTest::mouseClick(shape, c.button, c.mods, QPoint(3, 4));
        EXPECT_EQ(Join(f.log), c.expected);
    }
}

TEST(Mouse, DoubleClick) {
    Fixture f;
    auto* panel = f.Add<TPanel>(10, 10, 100, 50);
    const auto& log = f.log;
    // A double click reaches a widget as press, release, double click (in place of the second
    // press), release.
    const QPoint at(20, 20);
    Send(panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
    Send(panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    Send(panel, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, at);
    Send(panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    // One click for the first press and release; the second press reports ssDouble, and its
    // release clicks no more.
    EXPECT_EQ(Join(log), "down 0 8 20,20 | click | up 0 0 20,20 | dblclick | down 0 72 20,20 | up 0 0 20,20");
}

TEST(Mouse, MoveIsReportedWithAndWithoutAButtonDown) {
    Fixture f;
    auto* panel = f.Add<TPanel>(10, 10, 100, 50);
    const auto& log = f.log;
    Send(panel, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(30, 20));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "move 0 30,20");
    // While the left button is held, the shift state says so.
    Send(panel, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(40, 25));
    EXPECT_EQ(log.back(), "move 8 40,25");
}

// A click on a label lying on a panel belongs to the label alone.
TEST(Mouse, TheControlUnderTheMouseTakesIt) {
    Fixture f;
    auto* panel = new TPanel(f.form.Client());
    panel->SetBounds(0, 0, 200, 100);
    auto* label = new TLabel(panel);
    label->SetCaption("Поток");
    label->SetLeft(10);
    label->SetTop(10);
    panel->show();
    int panelClicks = 0, labelClicks = 0;
    panel->OnClick = [&] { ++panelClicks; };
    label->OnClick = [&] { ++labelClicks; };
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(labelClicks, 1);
    EXPECT_EQ(panelClicks, 0);
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(150, 80));
    EXPECT_EQ(panelClicks, 1);
}

// Buttons and check boxes click once per press and release, with the mouse handlers as well.
TEST(Mouse, ButtonsClickOnce) {
    Fixture f;
    auto* button = new TButton(f.form.Client());
    button->SetBounds(10, 10, 75, 25);
    auto* check = new TCheckBox(f.form.Client());
    check->SetBounds(10, 50, 100, 20);
    check->SetCaption("Ручной");
    button->show();
    check->show();
    std::vector<std::string> buttonLog, checkLog;
    Record(button, buttonLog);
    Record(check, checkLog);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(Join(buttonLog), "down 0 8 5,5 | click | up 0 0 5,5");
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_EQ(Join(checkLog), "down 0 8 5,10 | click | up 0 0 5,10");
    EXPECT_TRUE(check->Checked());
}

// No handler's exception crosses the event loop.
TEST(Mouse, AThrowingHandlerIsContained) {
    Fixture f;
    auto* shape = new TShape(f.form.Client());
    shape->SetBounds(0, 0, 20, 20);
    shape->show();
    int ups = 0;
    std::string shown;
    vk::ui::SetMessageBoxInterceptor([&](const std::string& t, const std::string&, unsigned) {
        shown = t;
        return 1;
    });
    shape->OnMouseDown = [](TMouseButton, TShiftState, int, int) { throw std::runtime_error("сбой курсора"); };
    shape->OnMouseUp = [&](TMouseButton, TShiftState, int, int) { ++ups; };
    QTest::mouseClick(shape, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    vk::ui::SetMessageBoxInterceptor(nullptr);
    EXPECT_EQ(shown, "сбой курсора");
    EXPECT_EQ(ups, 1);
}

// A picture clicks on the release as well.
TEST(Mouse, ImageClicksOnRelease) {
    Fixture f;
    auto* image = f.Add<TImage>(0, 0, 40, 40);
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(Join(f.log), "down 0 8 5,5");
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(Join(f.log), "down 0 8 5,5 | click | up 0 0 5,5");
}
