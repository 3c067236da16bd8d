// The event window "Внимание" offscreen: layout, colours by flag, the shared window against
// windows of their own, and hiding instead of closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "support/GuiEnvironment.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "foundation/ui/ShowErr.h"
#include "platform/core/Cp1251.h"
#include "platform/core/DateTime.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Process.h"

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
    EXPECT_EQ(f->Label3Area->geometry(), QRect(6, 36, 414, 85));
    EXPECT_EQ(f->Label3->size(), QSize(414, 85));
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
    // Each window of its own is placed at a point drawn for it: left about 320 with a spread
    // (standard deviation) of 25 pixels, top about 200 with 15. Over 200 windows the bounds
    // below are about six standard errors wide or more: never crossed unless the placing is wrong,
    // and windows piled at one point, or the two spreads swapped, cross them.
    constexpr int kWindows = 200;
    for (int i = 0; i < kWindows; ++i) ShowDrainedEvent(Event("x", 257), owner);
    const auto wins = OwnWindows();
    ASSERT_EQ(wins.size(), static_cast<size_t>(kWindows));
    struct Axis {
        const char* name;
        std::function<int(TShowErrorForm*)> at;
        double mean, spread;
    };
    const Axis axes[] = {{"left", [](TShowErrorForm* w) { return w->Left(); }, 320, 25},
                         {"top", [](TShowErrorForm* w) { return w->Top(); }, 200, 15}};
    for (const Axis& a : axes) {
        SCOPED_TRACE(a.name);
        double sum = 0, sumSquares = 0;
        for (auto* w : wins) {
            const double v = a.at(w);
            EXPECT_LT(std::abs(v - a.mean), 6 * a.spread);
            sum += v;
            sumSquares += v * v;
        }
        const double mean = sum / kWindows;
        const double spread = std::sqrt((sumSquares - kWindows * mean * mean) / (kWindows - 1));
        EXPECT_NEAR(mean, a.mean, 6 * a.spread / std::sqrt(kWindows));
        EXPECT_GT(spread, 0.7 * a.spread);
        EXPECT_LT(spread, 1.4 * a.spread);
    }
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

// A long text (a database error with the server's own words) is shown whole, at the largest
// size from the designed 21 px down that fits Label3, in a window that keeps its place and
// size; a text too long even at the smallest readable size scrolls. The daily log keeps the
// whole text in any case.
TEST_F(EventWindow, ALongTextIsShownWholeInAWindowThatKeepsItsPlaceAndSize) {
    const std::string server =
        "Нет связи с сервером базы данных: задания операторов не передаются на ПУФ. [2013] Lost "
        "connection to server at 'handshake: reading initial communication packet', system error: 104";
    const std::string rejected =
        "Строка журнала 2008-03-07 14:05:09 отклонена базой данных: [1406] Data too long for column "
        "'Text' at row 1. Строка остается на ПУФ и будет передана снова в следующем цикле приема; "
        "проверьте размер столбца таблицы puf_log.";
    std::string screenful;
    for (int i = 0; i < 3; ++i) screenful += server + " " + rejected + " ";
    struct Case {
        const char* what;
        std::string text;
        bool smaller, scrolls;
    };
    const Case cases[] = {
        {"short", "Порт не доступен", false, false},
        {"server error", server, true, false},
        {"a longer server error", rejected, true, false},
        {"a screenful", screenful, true, true},
    };
    vktest::TempDir dir;
    vk::SetProgramPathForTests(dir.file("Velskar_service"));
    ShowDrainedEvent(Event("Порт не доступен", 1), owner);
    QApplication::processEvents();
    const QRect place = ShowErrorForm->geometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEventFIFO ring(10);
        ASSERT_TRUE(ring.Push(c.text.c_str(), 1));
        DrainEvents(ring, true, EventShowHook(owner));
        QApplication::processEvents();
        TShowErrorForm* f = ShowErrorForm;
        EXPECT_EQ(f->geometry(), place);
        EXPECT_EQ(f->ClientWidth(), 426);
        EXPECT_EQ(f->ClientHeight(), 164);
        EXPECT_EQ(f->Label3Area->geometry(), QRect(6, 36, 414, 85));
        EXPECT_EQ(f->Label3->Caption(), c.text);

        QFont font = f->Label3->font();
        const int px = font.pixelSize();
        if (c.smaller) EXPECT_LT(px, 21); else EXPECT_EQ(px, 21);
        EXPECT_GE(px, 13);
        // Whole: the label holds every wrapped line of the text, and shows all of it unless it
        // scrolls.
        const int flags = static_cast<int>(f->Label3->alignment()) | Qt::TextWordWrap;
        auto need = [&](const QFont& q, int width) {
            return QFontMetrics(q).boundingRect(QRect(0, 0, width, 1 << 20), flags, QString::fromStdString(c.text));
        };
        const QRect used = need(font, f->Label3->width());
        EXPECT_LE(used.width(), f->Label3->width());
        EXPECT_LE(used.height(), f->Label3->height());
        EXPECT_EQ(f->Label3Area->verticalScrollBar()->isVisible(), c.scrolls);
        if (!c.scrolls) {
            EXPECT_EQ(QRect(f->Label3->mapTo(f->Client(), QPoint(0, 0)), f->Label3->size()), QRect(6, 36, 414, 85));
            // The largest such size: one pixel more does not fit.
            if (c.smaller) {
                font.setPixelSize(px + 1);
                const QRect bigger = need(font, 414);
                EXPECT_TRUE(bigger.height() > 85 || bigger.width() > 414);
            }
        }
        // No line is cut at the bottom of the text's area: no text pixel on its last row.
        const QImage img = f->grab().toImage();
        vktest::SaveShot(img, (std::string("event_window_") + std::to_string(&c - cases) + ".png").c_str());
        if (!c.scrolls) {
            int white = 0;
            for (int x = 6; x < 420; ++x) white += img.pixelColor(x, 36 + 84) == QColor(255, 255, 255);
            EXPECT_EQ(white, 0);
        }
        // The daily log has the whole text.
        const std::string log = vk::Cp1251ToUtf8(vktest::ReadFileBytes(DailyLogFileName(vk::Now())));
        EXPECT_NE(log.find(" | " + c.text + "\r\n"), std::string::npos);
    }
    vk::SetProgramPathForTests("");
}
