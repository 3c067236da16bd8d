// One font path: a control and a canvas given the same font pick the same installed face at the
// same size, and their texts cover the same pixels. Heights as the forms and looks files give
// them: negative = character height in pixels, positive = cell height in pixels, Size in points at 96 per inch.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include <string>

#include "support/GuiEnvironment.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

using namespace vk;

namespace {

const std::string kSample = "Расход 12,5 м3/ч Wy";

// The smallest rectangle holding the pixels darker than mid grey.
QRect Ink(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) r |= QRect(x, y, 1, 1);
    return r;
}

QImage CanvasText(const TFont& font, int w, int h) {
    TBitmap b(w, h);
    TCanvas* c = b.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect({0, 0, w, h});
    c->Font()->Assign(font);
    c->SetBkMode(bkTransparent);
    c->TextOut(0, 0, kSample);
    return b.Image().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(FontPath, LabelAndCanvasRenderTheSame) {
    struct Case {
        std::string name;
        int height;  // TFont::Height
        bool bold;
        const char* face;
    };
    const Case cases[] = {
        {"MS Sans Serif", -11, false, "Liberation Sans"},
        {"Arial", -19, true, "Liberation Sans"},
        {"Times New Roman", -16, true, "Liberation Serif"},
        {"Courier New", -16, false, "Liberation Mono"},
        {"Tahoma", -13, false, "DejaVu Sans"},
        {"Verdana", -12, false, "DejaVu Sans"},
        {"Times New Roman", 20, false, "Liberation Serif"},  // a cell height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.height));
        TFont font;
        font.SetName(c.name);
        font.SetHeight(c.height);
        font.SetStyle(c.bold ? TFontStyles(fsBold) : 0u);
        font.SetColor(clBlack);

        TForm form;
        form.SetColor(clWhite);
        auto* label = new TLabel(form.Client());
        label->SetFont(font);
        label->SetCaption(kSample);
        form.SetClientSize(label->width() + 10, label->height() + 10);
        form.Show();

        const QFont canvasFont = ToQFont(font);
        EXPECT_EQ(QFontInfo(label->font()).family().toStdString(), c.face);
        EXPECT_EQ(QFontInfo(canvasFont).family().toStdString(), c.face);
        const QFontMetrics lm(label->font());
        const QFontMetrics cm(canvasFont);
        if (c.height < 0) {
            EXPECT_EQ(QFontInfo(label->font()).pixelSize(), -c.height);
        } else {
            EXPECT_NEAR(lm.ascent() + lm.descent(), c.height, 1);
        }
        EXPECT_EQ(lm.height(), cm.height());
        EXPECT_EQ(lm.horizontalAdvance(QString::fromStdString(kSample)), cm.horizontalAdvance(QString::fromStdString(kSample)));

        // The pixels: the label's text and the canvas's text of the same font cover the same area.
        const QImage shown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = CanvasText(font, shown.width(), shown.height());
        const QRect a = Ink(shown), b = Ink(drawn);
        ASSERT_FALSE(a.isEmpty());
        EXPECT_EQ(a, b);
    }
}

// The widget call with name and height reads the height the same way as TFont.
TEST(FontPath, NameAndHeightCallMatchesTheFontObject) {
    for (const int h : {-16, 16}) {
        SCOPED_TRACE(h);
        TForm form;
        auto* a = new TLabel(form.Client());
        auto* b = new TLabel(form.Client());
        a->SetFont("Times New Roman", h, true);
        TFont f;
        f.SetName("Times New Roman");
        f.SetHeight(h);
        f.SetStyle(fsBold);
        b->SetFont(f);
        EXPECT_EQ(a->font(), b->font());
        EXPECT_EQ(a->font(), ToQFont(f));
    }
}
