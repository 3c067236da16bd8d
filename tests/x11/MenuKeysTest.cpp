// A main window's menu bar by keyboard on a real X server, the keys pressed as the operator
// presses them: F10 or a lone Alt puts the keyboard on the bar with its first title marked at
// once; Left and Right move the mark, Down opens the marked title's menu, Escape closes the menu
// and then leaves the bar. Built once for each program's main window (see MainWindowMenu.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <string>

#include "MainWindowMenu.h"
#include "OtherProgram.h"
#include "platform/ui/XDisplay.h"
#include "support/GuiEnvironment.h"
#include "support/GuiWait.h"
#include "support/Screenshot.h"

using namespace std::chrono_literals;

namespace {

// Whether the screen shows the title of `a` on the bar marked: most of its place is in the
// highlight colour.
bool Marked(QMenuBar* bar, QAction* a) {
    const QRect place = bar->actionGeometry(a);
    const QPoint at = bar->mapToGlobal(place.topLeft());
    const QImage picture = bar->screen()->grabWindow(0, at.x(), at.y(), place.width(), place.height()).toImage();
    const QRgb highlight = bar->palette().color(QPalette::Highlight).rgb() & 0xFFFFFF;
    int lit = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) lit += (picture.pixel(x, y) & 0xFFFFFF) == highlight;
    return lit * 2 > place.width() * place.height();
}

// Waits until the screen shows the title of `a` marked (or, with `marked` false, unmarked).
bool ShownMarked(QMenuBar* bar, QAction* a, bool marked = true) {
    return vktest::PumpUntil([&] { return Marked(bar, a) == marked; }, 5s);
}

TEST(MainWindowMenu, F10AndALoneAltPutTheKeyboardOnTheMenuBar) {
    ASSERT_TRUE(vk::ui::OnXDisplay()) << "not on an X server";
    vktest::TempDir dir;
    auto form = MakeMainWindow(dir);
    form->Show();
    ASSERT_TRUE(vktest::PumpUntil([&] { return QApplication::activeWindow() == form.get(); }, 10s));
    QMenuBar* bar = form->MainMenu1->Bar();
    const QList<QAction*> titles = bar->actions();
    ASSERT_GE(titles.size(), 2);
    // The bar with `title` marked and the keyboard on it (none: no title marked).
    auto onBar = [&](QAction* title) {
        return vktest::PumpUntil([&] { return bar->activeAction() == title && (title == nullptr || bar->hasFocus()); },
                                 5s);
    };
    struct Case {
        const char* name;
        const char* key;  // the X key name
        const char* shot;
    };
    const Case cases[] = {
        {"F10", "F10", "x11_menu_f10.png"},
        {"a lone Alt", "Alt_L", "x11_menu_alt.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vktest::TypeKey(c.key));
        EXPECT_TRUE(onBar(titles[0])) << "marked: "
                                      << (bar->activeAction() ? bar->activeAction()->text().toStdString() : "none");
        EXPECT_TRUE(ShownMarked(bar, titles[0]));
        EXPECT_TRUE(ShownMarked(bar, titles[1], false));
        vktest::SaveShot(form->screen()->grabWindow(0), c.shot);
        ASSERT_TRUE(vktest::TypeKey("Right"));
        EXPECT_TRUE(onBar(titles[1]));
        EXPECT_TRUE(ShownMarked(bar, titles[1]));
        EXPECT_TRUE(ShownMarked(bar, titles[0], false));
        ASSERT_TRUE(vktest::TypeKey("Left"));
        EXPECT_TRUE(onBar(titles[0]));
        ASSERT_TRUE(vktest::TypeKey("Down"));
        EXPECT_TRUE(vktest::PumpUntil([&] { return QApplication::activePopupWidget() == titles[0]->menu(); }, 5s));
        ASSERT_TRUE(vktest::TypeKey("Escape"));
        EXPECT_TRUE(vktest::PumpUntil([] { return QApplication::activePopupWidget() == nullptr; }, 5s));
        EXPECT_TRUE(onBar(titles[0]));
        ASSERT_TRUE(vktest::TypeKey("Escape"));
        EXPECT_TRUE(onBar(nullptr));
        EXPECT_TRUE(ShownMarked(bar, titles[0], false));
        EXPECT_EQ(QApplication::activeWindow(), form.get());
        // Off the bar: Down opens no menu.
        ASSERT_TRUE(vktest::TypeKey("Down"));
        vktest::PumpUntil([] { return false; }, 300ms);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(bar->activeAction(), nullptr);
    }
}

}  // namespace
