// The action-bound panel, label and picture: they follow their action's caption, hint,
// enabled and visible settings, a click runs the action (or the window's own OnClick), and
// an action that goes away leaves them working.
#include <gtest/gtest.h>

#include <QTest>

#include "support/ElementTestSupport.h"
#include "components/ActionImage.h"
#include "components/ActionLabel.h"
#include "components/ActionPanel.h"
#include "components/ElementRegistry.h"

namespace {

template <class C>
class ActionControlTest : public ::testing::Test {};
using Controls = ::testing::Types<TActionPanel, TActionLabel, TActionImage>;
TYPED_TEST_SUITE(ActionControlTest, Controls);

std::string CaptionOf(TActionPanel* c) { return c->Caption(); }
std::string CaptionOf(TActionLabel* c) { return c->Caption(); }

}  // namespace

TYPED_TEST(ActionControlTest, FollowsTheActionAndRunsItOnClick) {
    vktest::GreenHost host;
    TAction action(&host.parent);
    action.SetCaption("&Мнемосхема");
    action.SetHint("Мнемосхема флотации");
    int runs = 0;
    action.OnExecute = [&] { ++runs; };
    auto* c = new TypeParam(&host.parent);
    c->SetBounds(10, 10, 120, 30);
    c->SetAction(&action);
    host.Show();
    if constexpr (!std::is_same_v<TypeParam, TActionImage>) {
        EXPECT_EQ(CaptionOf(c), "Мнемосхема");
    }
    EXPECT_EQ(c->Hint(), "Мнемосхема флотации");

    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, 1);

    action.SetCaption("Графики");
    if constexpr (!std::is_same_v<TypeParam, TActionImage>) {
        EXPECT_EQ(CaptionOf(c), "Графики");
    }

    action.SetEnabled(false);  // shows disabled, a click does nothing
    EXPECT_FALSE(c->Enabled());
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, 1);
    action.SetEnabled(true);
    EXPECT_TRUE(c->Enabled());

    action.SetVisible(false);
    EXPECT_FALSE(c->Visible());
    action.SetVisible(true);
    EXPECT_TRUE(c->Visible());

    // In edit mode the window's OnClick takes the click instead of the action.
    int routed = 0;
    c->OnClick = [&] { ++routed; };
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(routed, 1);
    EXPECT_EQ(runs, 1);
    c->OnClick = nullptr;
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(c->OnClick);  // the action never stays behind as the window's handler

    // A press that leaves the control before the release is no click.
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(300, 5));
    EXPECT_EQ(runs, 2);
}

TYPED_TEST(ActionControlTest, ActionGoneLeavesTheControlWorking) {
    vktest::GreenHost host;
    auto* action = new TAction(&host.parent);
    action->SetCaption("x");
    auto* c = new TypeParam(&host.parent);
    c->SetBounds(10, 10, 50, 20);
    c->SetAction(action);
    host.Show();
    delete action;
    EXPECT_EQ(c->Action(), nullptr);
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, 5));
    c->SetAction(nullptr);
}

TEST(ActionControls, RegisteredUnderTheirPage) {
    TActionPanel::Register();
    TActionLabel::Register();
    TActionImage::Register();
    for (const char* name : {"TActionPanel", "TActionLabel", "TActionImage"}) {
        SCOPED_TRACE(name);
        const auto* c = vk::elements::FindClass(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Page, "Senkar");
        QWidget host;
        EXPECT_NE(c->Create(&host), nullptr);
    }
}

TEST(ActionControls, PictureLooks) {
    vktest::GreenHost host(260, 80);
    TAction action(&host.parent);
    action.SetCaption("Мнемосхема");
    auto* image = new TActionImage(&host.parent);
    image->SetBounds(10, 10, 48, 48);
    QPixmap pic(32, 32);
    pic.fill(Qt::blue);
    image->SetPicture(pic);
    image->SetStretch(true);
    image->SetAction(&action);
    auto* label = new TActionLabel(&host.parent);
    label->SetBounds(70, 25, 100, 20);
    label->SetAction(&action);
    auto* panel = new TActionPanel(&host.parent);
    panel->SetBounds(180, 10, 70, 50);
    panel->SetColor(vk::clRed);
    panel->SetAction(&action);
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_action.png");
    EXPECT_EQ(vktest::Rgb(img, 30, 30), 0x0000FFu);  // the picture, stretched
    EXPECT_EQ(vktest::Rgb(img, 56, 56), 0x0000FFu);
    EXPECT_GT(vktest::CountDark(img, 70, 25, 170, 45), 10);  // the label's text
    EXPECT_EQ(vktest::Rgb(img, 185, 15), 0xFF0000u);  // the panel's colour
}
