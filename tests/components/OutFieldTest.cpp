// The output field: where its turned text lands, what it shows from creation and after value
// and mask changes, its appearance section, and what it looks like on screen.
#include <gtest/gtest.h>

#include <limits>

#include "support/ElementTestSupport.h"
#include "support/TempDir.h"
#include "components/OutField.h"
#include "platform/core/FloatFormat.h"
#include "platform/ui/RecordingCanvas.h"

using vktest::PaintProbe;

namespace {

class OutFieldTest : public ::testing::Test {
protected:
    void SetUp() override { vk::SetDecimalSeparator('.'); }
};

}  // namespace

TEST_F(OutFieldTest, TextCentredOnTheRotationCentre) {
    // Recording canvas: 7 pixels per character, CharHeight high; captions of 3 characters
    // are 21 wide.
    struct Case {
        int w, h, alpha;
        TQuorvantVAlign va;
        int charHeight;
        int x, y;
    };
    // For 21x113 at 900 the centre is (10.5, 56.5) and the anchor is (10.5 - 6.5, 56.5 + 10.5) =
    // (4, 67). At 450 on 60x60 the offset turns to about (-12.0, 2.8), which gives (17, 32).
    const Case cases[] = {
        {21, 113, 900, qv_VAlignCenter, 13, 4, 67},   // reads upwards, centred in the field
        {100, 40, 0, qv_VAlignCenter, 13, 39, 13},    // (trunc(cx - tw/2), trunc(cy - th/2))
        {100, 40, 1800, qv_VAlignCenter, 13, 60, 26}, // upside down
        {100, 40, -900, qv_VAlignCenter, 13, 56, 9},  // reads downwards
        {60, 60, 450, qv_VAlignCenter, 13, 17, 32},
        {100, 40, 0, qv_VAlignTop, 16, 39, 9},        // centre at y = th + 1 = 17
        {100, 40, 0, qv_VAlignBottom, 16, 39, 16},    // centre at y = H - th = 24
    };
    for (const Case& c : cases) {
        // Labels each failure with the case's size, angle and alignment, since all cases share one
        // test body.
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " alpha " << c.alpha << " valign " << int(c.va));
        PaintProbe<TOutField> f;
        f.SetBounds(0, 0, c.w, c.h);
        f.SetAlpha(c.alpha);
        f.SetVAlign(c.va);
        // The caption from creation is three characters, so at 7 pixels per character it is 21
        // wide, and every expected x depends on that.
        EXPECT_EQ(f.Caption(), "0.0");
        vk::TRecordingCanvas rc(c.w, c.h);
        rc.CharHeight = c.charHeight;
        f.PaintOn(rc);
        const auto texts = rc.OpsNamed("TextOut");
        // OpsNamed keeps only the text calls, so any frame or fill the field draws does not count
        // here.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].Args, (std::vector<int>{c.x, c.y}));
        // The drawn font's orientation carries the same tenths-of-degree angle as the field's
        // Alpha.
        EXPECT_EQ(texts[0].Font.Orientation(), c.alpha);
        // Text is drawn with a transparent background, so no text box covers the fill behind the
        // caption.
        EXPECT_EQ(texts[0].BkMode, vk::bkTransparent);
    }
}

// On a 50x20 field the caption "0.0" is 21 wide, so x = trunc(25 - 10.5) = 14. The log also fixes
// the order: the frame comes first, then the text.
TEST_F(OutFieldTest, FrameAndFillUnlessTransparentAndTheLogicalFont) {
    PaintProbe<TOutField> f;
    f.SetBounds(0, 0, 50, 20);
    vk::TBrush b;
    b.SetColor(vk::clAqua);
    f.SetBrush(&b);
    vk::TFont font;
    font.SetName("Arial");
    font.SetStyle(vk::fsBold | vk::fsItalic);
    font.SetColor(vk::clRed);
    f.SetFont(&font);
    f.SetHandWriting(true);
    vk::TRecordingCanvas rc(50, 20);
    f.PaintOn(rc);
    ASSERT_EQ(rc.Log(), (std::vector<std::string>{"Rectangle(0,0,50,20)", "TextOut(14,3,\"0.0\")"}));
    EXPECT_EQ(rc.Ops()[0].Brush.Color(), vk::clAqua);
    // The brush given to the field sets the fill, while the frame keeps the default black pen.
    EXPECT_EQ(rc.Ops()[0].Pen.Color(), vk::clBlack);
    const vk::TFont& used = rc.Ops()[1].Font;
    EXPECT_EQ(used.Name(), "Arial");
    EXPECT_EQ(used.Weight(), 600);  // bold draws between normal and bold
    EXPECT_TRUE(used.HasStyle(vk::fsItalic));
    // SetHandWriting(true) shows up as the Script flag on the font used for drawing.
    EXPECT_TRUE(used.Script());
    EXPECT_EQ(used.Color(), vk::clRed);
    EXPECT_EQ(f.Font()->Weight(), 0);  // the field's own font is left as given

    // A default-constructed font is drawn at weight 400, so an unset weight is mapped to normal
    // when painting.
    const vk::TFont plain;
    f.SetFont(&plain);
    // Transparent mode drops the Rectangle entirely: no frame and no fill, only the text.
    f.SetTransparent(true);
    rc.Clear();
    f.PaintOn(rc);
    ASSERT_EQ(rc.Log(), (std::vector<std::string>{"TextOut(14,3,\"0.0\")"}));
    EXPECT_EQ(rc.Ops()[0].Font.Weight(), 400);
}

TEST_F(OutFieldTest, CaptionFollowsTheValueNotTheMaskOnceAValueArrived) {
    TOutField f(nullptr);
    EXPECT_EQ(f.Caption(), "0.0");  // the formatted 0 from creation
    f.SetOutFormat("Секция 1");     // a fixed label shows its text before any value
    EXPECT_EQ(f.Caption(), "Секция 1");
    // Each '#' is a digit position and the text after the digits is kept as a literal, so 1.0
    // prints as "1 л/ч".
    f.SetOutFormat("###0 л/ч");
    f.SetOutValue(1.0);
    EXPECT_EQ(f.Caption(), "1 л/ч");
    f.SetOutFormat("###0.00");
    EXPECT_EQ(f.Caption(), "1 л/ч");  // the new mask waits for the next value
    f.SetOutValue(2.5);
    EXPECT_EQ(f.Caption(), "2.50");
    f.SetOutValue(std::numeric_limits<double>::quiet_NaN());  // shown as such, never a crash
    EXPECT_EQ(f.Caption(), "NAN");
    f.SetOutValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(f.Caption(), "INF");
}

// RedrawMark reports a pending repaint. Processing events clears it, and only a setter that
// changes something sets it again.
TEST_F(OutFieldTest, EqualValueDoesNotRedraw) {
    vktest::GreenHost host;
    auto* f = new TOutField(&host.parent);
    f->SetBounds(0, 0, 60, 20);
    host.Show();
    f->SetOutValue(3.0);
    QApplication::processEvents();
    ASSERT_FALSE(f->RedrawMark());
    f->SetOutValue(3.0);
    // Zero angle and centred alignment repeat what the field already has, so neither one asks for
    // a redraw.
    f->SetAlpha(0);
    f->SetVAlign(qv_VAlignCenter);
    EXPECT_FALSE(f->RedrawMark());
    f->SetConfigName("other.ini");  // stores only
    EXPECT_FALSE(f->RedrawMark());
    f->SetAlpha(900);
    EXPECT_TRUE(f->RedrawMark());
}

// SaveConfig writes a section named after the field, with keys in a fixed order and CRLF line
// ends. Colours are written as decimal integers, for example clYellow as 65535, and psDot is
// stored as 2.
TEST_F(OutFieldTest, AppearanceRoundTripKeepsTheMaskAndCopiesATagGroup) {
    vktest::TempDir dir;
    const std::string file = dir.file("FormMnemo.INI");
    TOutField a(nullptr), b(nullptr);
    a.SetName("OutField1");
    b.SetName("OutField2");
    a.SetConfigName(file);
    b.SetConfigName(file);
    vk::TPen pen;
    pen.SetColor(vk::clBtnFace);  // a system colour: stored negative
    pen.SetWidth(2);
    pen.SetStyle(vk::psDot);
    a.SetPen(&pen);
    vk::TFont font;
    font.SetName("Arial");
    font.SetSize(14);
    font.SetColor(vk::clBlue);
    a.SetFont(&font);
    vk::TBrush brush;
    brush.SetColor(vk::clYellow);
    a.SetBrush(&brush);
    a.SetOutFormat("#0.#%");
    ASSERT_TRUE(a.SaveConfig());
    const std::string text = vktest::ReadFileBytes(file);
    EXPECT_NE(text.find("[OutField1]\r\nPenWidth=2\r\nPenColor=-16777201\r\nPenStyle=2\r\nFontSize=14\r\n"
                        "FontColor=16711680\r\nFontName=Arial\r\nOutFormat=#0.#%\r\nBrushColor=65535\r\n"),
              std::string::npos)
        << text;

    // The operator edited OutField1; its Tag group takes its looks and stores them.
    EXPECT_TRUE(b.LoadConfig("OutField1"));
    ASSERT_TRUE(b.SaveConfig());
    EXPECT_EQ(b.Pen()->Color(), vk::clBtnFace);
    EXPECT_EQ(b.Pen()->Width(), 2);
    EXPECT_EQ(b.Pen()->Style(), vk::psDot);
    EXPECT_EQ(b.Font()->Name(), "Arial");
    EXPECT_EQ(b.Font()->Size(), 14);
    EXPECT_EQ(b.Font()->Color(), vk::clBlue);
    EXPECT_EQ(b.Brush()->Color(), vk::clYellow);
    EXPECT_EQ(b.OutFormat(), "###0.0");  // the mask is written, never read back
    TOutField c(nullptr);
    c.SetConfigName(file);
    c.SetName("OutField2");
    // An empty section argument reads the field's own section, here the one b just wrote.
    EXPECT_TRUE(c.LoadConfig(""));
    EXPECT_EQ(c.Brush()->Color(), vk::clYellow);
}

// Every value in the section is invalid: a negative width, a non-number, an out-of-range style, a
// zero size, an overflowing colour, an empty name and a non-integer. Each one is rejected on its
// own and the default stays, yet LoadConfig still returns true.
TEST_F(OutFieldTest, BadAppearanceValuesKeepTheCurrentOnes) {
    vktest::TempDir dir;
    const std::string file = dir.file("bad.ini");
    vktest::WriteFileBytes(file,
                           "[F]\r\nPenWidth=-5\r\nPenColor=abc\r\nPenStyle=99\r\nFontSize=0\r\n"
                           "FontColor=99999999999\r\nFontName=\r\nBrushColor=1e5\r\n");
    TOutField f(nullptr);
    f.SetConfigName(file);
    EXPECT_TRUE(f.LoadConfig("F"));
    EXPECT_EQ(f.Pen()->Width(), 1);
    EXPECT_EQ(f.Pen()->Color(), vk::clBlack);
    EXPECT_EQ(f.Pen()->Style(), vk::psSolid);
    EXPECT_EQ(f.Font()->Size(), 10);
    EXPECT_EQ(f.Font()->Color(), vk::clWindowText);
    EXPECT_EQ(f.Font()->Name(), "Times New Roman");
    EXPECT_EQ(f.Brush()->Color(), vk::clWhite);
}

// SaveConfig returns false both without a config name and when the target's directory does not
// exist.
TEST_F(OutFieldTest, FailedSaveIsReported) {
    vktest::TempDir dir;
    TOutField f(nullptr);
    f.SetName("F");
    EXPECT_FALSE(f.SaveConfig());  // no file named yet
    f.SetConfigName(dir.file("missing/F.ini"));
    EXPECT_FALSE(f.SaveConfig());
}

// The field covers x 10..89 and y 10..39. The frame is black at both corners, the default fill is
// white inside, and the green host shows just outside.
TEST_F(OutFieldTest, OnScreenFrameFillAndText) {
    vktest::GreenHost host(120, 60);
    auto* f = new TOutField(&host.parent);
    f->SetBounds(10, 10, 80, 30);
    f->SetOutFormat("###0.0 м3");
    f->SetOutValue(125.5);
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_outfield.png");
    EXPECT_EQ(vktest::Rgb(img, 10, 10), 0x000000u);  // frame
    EXPECT_EQ(vktest::Rgb(img, 89, 39), 0x000000u);
    EXPECT_EQ(vktest::Rgb(img, 12, 12), 0xFFFFFFu);  // fill
    EXPECT_EQ(vktest::Rgb(img, 9, 9), 0x00FF00u);    // the parent around it
    EXPECT_GT(vktest::CountDark(img, 20, 15, 80, 35), 20);  // the text
}

// A transparent field has no fill of its own, so shrinking the text only clears the old digits if
// the parent repaints underneath.
TEST_F(OutFieldTest, TransparentFieldNeverLeavesTheOldTextBehind) {
    vktest::GreenHost host(120, 60);
    auto* f = new TOutField(&host.parent);
    f->SetBounds(10, 10, 100, 30);
    f->SetTransparent(true);
    f->SetOutFormat("###0");
    f->SetOutValue(88888888);
    host.Show();
    QImage img = host.Shot();
    EXPECT_EQ(vktest::Rgb(img, 12, 12), 0x00FF00u);  // no fill, no frame
    EXPECT_EQ(vktest::Rgb(img, 10, 10), 0x00FF00u);
    ASSERT_GT(vktest::CountDark(img, 10, 10, 40, 40), 5);  // left digits drawn
    // The field's centre is at x = 10 + 50 = 60, so the single centred "1" lands in the 50..70
    // band.
    f->SetOutValue(1);
    QApplication::processEvents();
    img = host.Shot();
    vktest::SaveShot(img, "elements_outfield_transparent.png");
    EXPECT_EQ(vktest::CountDark(img, 10, 10, 40, 40), 0);  // nothing left of them
    EXPECT_GT(vktest::CountDark(img, 50, 10, 70, 40), 3);   // the new "1"
}

// On screen the field's vertical centre is near y = 10 + 56. Upward text 21 long therefore falls
// inside 40..90, and the band near the top edge stays empty.
TEST_F(OutFieldTest, UpwardTextOnScreen) {
    vktest::GreenHost host(60, 140);
    auto* f = new TOutField(&host.parent);
    f->SetBounds(10, 10, 21, 113);
    f->SetAlpha(900);
    f->SetOutFormat("Секция 1");
    host.Show();
    const QImage img = host.Shot();
    vktest::SaveShot(img, "elements_outfield_up.png");
    // The text stands in the middle of the field's height, not at its ends.
    EXPECT_GT(vktest::CountDark(img, 12, 40, 30, 90), 20);
    EXPECT_EQ(vktest::CountDark(img, 12, 12, 30, 25), 0);
}

// A zero width and a negative size must stay silent. The beep counter is unchanged, g's width
// reads back as 0, and nothing dark is drawn.
TEST_F(OutFieldTest, EmptyOrNegativeSizesDrawNothingAndNeverFail) {
    vktest::GreenHost host(60, 60);
    auto* f = new TOutField(&host.parent);
    auto* g = new TOutField(&host.parent);
    f->SetBounds(5, 5, 0, 20);
    g->SetBounds(5, 30, -10, -10);
    g->SetAlpha(900);
    const unsigned long beeps = vk::BeepCount();
    host.Show();
    f->SetOutValue(12);
    g->SetOutValue(12);
    QApplication::processEvents();
    EXPECT_EQ(vk::BeepCount(), beeps);
    EXPECT_EQ(g->Width(), 0);
    EXPECT_EQ(vktest::CountDark(host.Shot(), 0, 0, 60, 60), 0);
}
