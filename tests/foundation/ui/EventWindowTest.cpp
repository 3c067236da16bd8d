// The event window "Внимание" offscreen: layout, colours by flag, the shared window against
// windows of their own, and hiding instead of closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include <cstdlib>

#include "support/GuiEnvironment.h"
#include "foundation/ui/ShowErr.h"
#include "platform/core/DateTime.h"
#include "platform/core/FloatFormat.h"

namespace {

TEventFIFO_Rec Event(const std::string& text, int flags) {
    TEventFIFO_Rec r;
    r.text = text;
    r.moment = vk::EncodeDateTime(2008, 3, 7, 14, 5, 9, 0);
    r.flags = flags;
    return r;
}

QColor Background(TShowErrorForm* f) { return f->Client()->palette().color(QPalette::Window); }

const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);

class EventWindow : public ::testing::Test {
protected:
    void SetUp() override { owner = new TForm(); }
    void TearDown() override {
        delete ShowErrorForm;
        delete owner;
    }
    std::vector<TShowErrorForm*> OwnWindows() const {
        std::vector<TShowErrorForm*> out;
        for (auto* f : owner->findChildren<TShowErrorForm*>(Qt::FindDirectChildrenOnly))
            if (f != ShowErrorForm) out.push_back(f);
        return out;
    }
    TForm* owner = nullptr;
};

}  // namespace

TEST_F(EventWindow, LayoutAndTexts) {
    TShowErrorForm* f = CreateShowErrorForm(nullptr);
    EXPECT_EQ(f->Caption(), "Внимание");
    EXPECT_EQ(f->ClientWidth(), 426);
    EXPECT_EQ(f->ClientHeight(), 164);
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(f->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(f->Label1->Caption(), "Время:");
    EXPECT_EQ(f->Label3->geometry(), QRect(6, 36, 414, 85));
    EXPECT_EQ(f->ButHide->geometry(), QRect(163, 130, 100, 25));
    EXPECT_EQ(f->ButHide->Caption(), "Закрыть");
    EXPECT_EQ(f->Label3->font().pixelSize(), 21);
    EXPECT_EQ(f->Timer1->Interval(), 10000u);
    EXPECT_FALSE(f->Visible());
}

TEST_F(EventWindow, FlagsChooseWindowAndColour) {
    struct Step {
        int flags;
        bool sharedVisible;
        QColor colour;
        size_t ownWindows;
    };
    const Step steps[] = {
        {0, false, kNavy, 0},    // logged only
        {68, false, kNavy, 0},   // logged only
        {129, true, kRed, 0},    // shared, red
        {1, true, kNavy, 0},     // shared again, navy
        {257, true, kNavy, 1},   // a window of its own
        {385, true, kNavy, 2},   // its own, red
    };
    for (const Step& s : steps) {
        ShowDrainedEvent(Event("Не могу подключиться к SQL серверу. " + std::to_string(s.flags), s.flags), owner);
        if (ShowErrorForm != nullptr) {
            EXPECT_EQ(ShowErrorForm->Visible(), s.sharedVisible) << s.flags;
            EXPECT_EQ(Background(ShowErrorForm), s.colour) << s.flags;
        } else {
            EXPECT_FALSE(s.sharedVisible) << s.flags;
        }
        EXPECT_EQ(OwnWindows().size(), s.ownWindows) << s.flags;
    }
    ASSERT_EQ(OwnWindows().size(), 2u);
    // The last own window is red and shows its own text; the shared one kept its text.
    TShowErrorForm* last = nullptr;
    for (auto* w : OwnWindows())
        if (w->Label3->Caption().find("385") != std::string::npos) last = w;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Background(last), kRed);
    EXPECT_NE(ShowErrorForm->Label3->Caption().find(" 1"), std::string::npos);
}

TEST_F(EventWindow, OwnWindowsLandNearTheirPoint) {
    for (int i = 0; i < 20; ++i) ShowDrainedEvent(Event("x", 257), owner);
    const auto wins = OwnWindows();
    ASSERT_EQ(wins.size(), 20u);
    double sumX = 0, sumY = 0;
    for (auto* w : wins) {
        // Six standard deviations: never outside unless the distribution is wrong.
        EXPECT_LT(std::abs(w->Left() - 320), 150);
        EXPECT_LT(std::abs(w->Top() - 200), 90);
        sumX += w->Left();
        sumY += w->Top();
    }
    EXPECT_NEAR(sumX / 20, 320, 30);
    EXPECT_NEAR(sumY / 20, 200, 20);
}

TEST_F(EventWindow, MomentTextAndHiding) {
    ShowDrainedEvent(Event("Порт не доступен", 1), owner);
    ASSERT_NE(ShowErrorForm, nullptr);
    EXPECT_EQ(ShowErrorForm->Label3->Caption(), "Порт не доступен");
    const std::string moment = ShowErrorForm->Label2->Caption();
    EXPECT_EQ(moment.substr(0, 3), "07 ");
    EXPECT_NE(moment.find("2008 в 14:05:09"), std::string::npos) << moment;
    QPointer<TShowErrorForm> keep(ShowErrorForm);
    ShowErrorForm->Close();  // closing only hides
    EXPECT_FALSE(keep.isNull());
    EXPECT_FALSE(keep->Visible());
    ShowDrainedEvent(Event("again", 1), owner);
    EXPECT_TRUE(keep->Visible());
    keep->ButHide->Click();
    EXPECT_FALSE(keep->Visible());
    keep->Timer1->Fire();  // a hidden window stays hidden
    EXPECT_FALSE(keep->Visible());
}

TEST_F(EventWindow, RenderedPicture) {
    ShowDrainedEvent(Event("Не могу подключиться к SQL серверу.", 1), owner);
    QApplication::processEvents();
    const QImage img = ShowErrorForm->grab().toImage();
    const char* out = std::getenv("VELSKAR_SCREENSHOT_DIR");
    if (out != nullptr) img.save(QString::fromUtf8(out) + "/event_window.png");
    // Navy around the text, white text pixels inside the message area.
    EXPECT_EQ(img.pixelColor(3, 3), kNavy);
    int white = 0;
    for (int y = 36; y < 121; ++y)
        for (int x = 6; x < 420; ++x)
            if (img.pixelColor(x, y) == QColor(255, 255, 255)) ++white;
    EXPECT_GT(white, 100);
}
