/*
 * Resolves colours, turns real coordinates into guarded pixels, implements the change-notifying
 * setters of pens, brushes and fonts, and builds the QFont that draws a TFont. A negative TColor
 * goes through ColorToRGB: first the application palette when one exists, then the fixed table,
 * then black. Each setter compares with the stored value and calls Changed only on a real change,
 * and Assign copies every field with at most one notification. ToQFont is where font heights
 * become pixel sizes, with EmPerCell converting cell heights.
 */
#include "platform/ui/Graphics.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vk {

namespace {

// The classic desktop colours, used when no application (and so no palette) exists yet.
constexpr TColor kClassic[31] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};

// Alpha is dropped; only red, green and blue are kept.
TColor FromRgb(QRgb rgb) { return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

// Maps a system-colour index to a palette role and group. It returns false when no application
// exists yet or the index has no role, which sends ColorToRGB to the table. Indexes 3 and 19 read
// the Inactive group and 17 the Disabled one; every other index reads Active.
bool PaletteColor(int index, TColor& out) {
    if (!QGuiApplication::instance()) return false;
    const QPalette pal = QGuiApplication::palette();
    using R = QPalette::ColorRole;
    R role;
    QPalette::ColorGroup group = QPalette::Active;
    switch (index) {
        case 0: role = R::Mid; break;                 // scroll bar
        case 2: case 13: case 29: role = R::Highlight; break;
        case 3: role = R::Highlight; group = QPalette::Inactive; break;
        case 4: case 30: role = R::Window; break;     // menu, menu bar
        case 5: role = R::Base; break;                // window
        case 6: case 21: role = R::Shadow; break;     // frame, dark 3D shadow
        case 7: role = R::WindowText; break;          // menu text
        case 8: role = R::Text; break;                // window text
        case 9: case 14: role = R::HighlightedText; break;
        case 12: role = R::Dark; break;               // MDI workspace
        case 15: role = R::Button; break;             // button face
        case 16: role = R::Dark; break;               // button shadow
        case 17: role = R::Text; group = QPalette::Disabled; break;
        case 18: role = R::ButtonText; break;
        case 19: role = R::HighlightedText; group = QPalette::Inactive; break;
        case 20: role = R::Light; break;              // button highlight
        case 22: role = R::Midlight; break;
        case 23: role = R::ToolTipText; break;
        case 24: role = R::ToolTipBase; break;
        case 26: role = R::Link; break;
        default: return false;  // desktop, borders, caption gradients: the classic colours
    }
    out = FromRgb(pal.color(group, role).rgb());
    return true;
}

// 2^28 = 268435456, the bound TruncPixel holds its results to, well inside int's range.
constexpr double kPixelLimit = 1 << 28;

}  // namespace

// Non-negative values are plain RGB and pass through. For a negative one the low byte is the
// index. With an application, 15 gives the palette's active Button colour; without one it gives
// kClassic[15]. Index 1 has no case in the switch, so it always comes from the table. Any index of
// 31 or more without a palette role gives black.
TColor ColorToRGB(TColor c) {
    if (c >= 0) return c;
    const int index = c & 0xFF;
    TColor out;
    if (PaletteColor(index, out)) return out;
    if (index < static_cast<int>(sizeof kClassic / sizeof kClassic[0])) return kClassic[index];
    return clBlack;
}

QColor ToQColor(TColor c) {
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& c) { return FromRgb(c.rgb()); }

int TruncPixel(double v) {
    if (std::isnan(v)) return 0;
    if (v >= kPixelLimit) return static_cast<int>(kPixelLimit);
    if (v <= -kPixelLimit) return -static_cast<int>(kPixelLimit);
    return static_cast<int>(v);
}

// Adds 0.5 and then cuts: 2.5 gives 3, 2.4 gives 2.
int RoundPixel(double v) { return std::isnan(v) ? 0 : TruncPixel(v + 0.5); }

// --- change notification ----------------------------------------------------------------------

void TGraphicsObject::Changed() {
    // Runs only when an owner set a handler. The protected copy constructor leaves OnChange empty,
    // so a copied pen, brush or font never notifies the original's owner.
    if (OnChange) OnChange(this);
}

void TPen::SetColor(TColor c) {
    if (c == color_) return;
    color_ = c;
    Changed();
}
void TPen::SetWidth(int w) {
    if (w == width_) return;
    width_ = w;
    Changed();
}
void TPen::SetStyle(TPenStyle s) {
    if (s == style_) return;
    style_ = s;
    Changed();
}
void TPen::SetMode(TPenMode m) {
    if (m == mode_) return;
    mode_ = m;
    Changed();
}
void TPen::Assign(const TPen& o) {
    if (&o == this) return;
    // When the settings already match, Assign stops here, so assigning an identical pen sends no
    // notification.
    if (o.color_ == color_ && o.width_ == width_ && o.style_ == style_ && o.mode_ == mode_) return;
    CopyFrom(o);
    Changed();
}

void TBrush::SetColor(TColor c) {
    // The same colour on a clear brush still goes through, so SetColor with the current colour
    // turns a clear brush solid and notifies.
    if (c == color_ && style_ != bsClear) return;
    color_ = c;
    if (style_ == bsClear) style_ = bsSolid;
    Changed();
}
void TBrush::SetStyle(TBrushStyle s) {
    if (s == style_) return;
    style_ = s;
    Changed();
}
void TBrush::SetPattern(const QImage* picture) {
    // A null or empty picture clears the pattern and notifies only if one was set. A real picture
    // is copied into a new shared image, so setting the same picture again still notifies.
    if (picture == nullptr || picture->isNull()) {
        if (!pattern_) return;
        pattern_.reset();
    } else {
        pattern_ = std::make_shared<const QImage>(picture->copy());
    }
    Changed();
}
void TBrush::Assign(const TBrush& o) {
    if (&o == this) return;
    // Patterns compare by pointer. Brushes that took theirs from one another by copy or Assign
    // share the image and compare equal; two separate SetPattern calls never do.
    if (o.color_ == color_ && o.style_ == style_ && o.pattern_ == pattern_) return;
    color_ = o.color_;
    style_ = o.style_;
    pattern_ = o.pattern_;
    Changed();
}

// Copies every setting without notifying; the copy constructor calls it directly, and Assign calls
// it after its own equality check.
void TFont::CopyFrom(const TFont& o) {
    name_ = o.name_;
    height_ = o.height_;
    color_ = o.color_;
    style_ = o.style_;
    charset_ = o.charset_;
    pitch_ = o.pitch_;
    orientation_ = o.orientation_;
    script_ = o.script_;
    weight_ = o.weight_;
}

int TFont::Size() const {
    // -MulDiv(Height, 72, 96): rounded to the nearest, halves away from zero.
    const long long n = -static_cast<long long>(height_) * 72;
    // C++ division cuts toward zero, so adding or subtracting half the divisor first rounds halves
    // away from zero. The default height -11 gives n = 792 and (792 + 48) / 96 = 8 points; -13
    // gives (936 + 48) / 96 = 10.
    const long long q = (n >= 0 ? n + ScreenPixelsPerInch / 2 : n - ScreenPixelsPerInch / 2) / ScreenPixelsPerInch;
    return static_cast<int>(q);
}

void TFont::SetName(const std::string& n) {
    if (n == name_) return;
    name_ = n;
    Changed();
}
void TFont::SetHeight(int h) {
    if (h == height_) return;
    height_ = h;
    Changed();
}
void TFont::SetSize(int points) {
    const long long n = static_cast<long long>(points) * ScreenPixelsPerInch;
    // The inverse of Size with the same rounding, 36 being half of 72. 8 points gives (768 + 36) /
    // 72 = 11, stored as height -11; 10 points gives 996 / 72 = 13, stored as -13.
    const long long q = (n >= 0 ? n + 36 : n - 36) / 72;
    SetHeight(static_cast<int>(-q));
}
void TFont::SetColor(TColor c) {
    if (c == color_) return;
    color_ = c;
    Changed();
}
void TFont::SetStyle(TFontStyles s) {
    // Bits outside the four styles are dropped before the comparison, so 0x13 is stored as fsBold
    // | fsItalic, and an unknown bit alone never notifies.
    s &= (fsBold | fsItalic | fsUnderline | fsStrikeOut);
    if (s == style_) return;
    style_ = s;
    Changed();
}
void TFont::SetCharset(int c) {
    if (c == charset_) return;
    charset_ = c;
    Changed();
}
void TFont::SetPitch(TFontPitch p) {
    if (p == pitch_) return;
    pitch_ = p;
    Changed();
}
void TFont::SetOrientation(int tenths) {
    if (tenths == orientation_) return;
    orientation_ = tenths;
    Changed();
}
void TFont::SetScript(bool on) {
    if (on == script_) return;
    script_ = on;
    Changed();
}
void TFont::SetWeight(int w) {
    // The clamp comes before the comparison: 1200 stores 1000, and setting 1200 while 1000 is
    // stored does not notify.
    w = std::clamp(w, 0, 1000);
    if (w == weight_) return;
    weight_ = w;
    Changed();
}
int TFont::DrawnWeight() const {
    if (weight_ != 0) return weight_;
    return HasStyle(fsBold) ? 700 : 400;
}
void TFont::Assign(const TFont& o) {
    if (&o == this) return;
    // All nine settings are compared; any difference copies them all and notifies once, not once
    // per field.
    if (o.name_ == name_ && o.height_ == height_ && o.color_ == color_ && o.style_ == style_ &&
        o.charset_ == charset_ && o.pitch_ == pitch_ && o.orientation_ == orientation_ && o.script_ == script_ &&
        o.weight_ == weight_)
        return;
    CopyFrom(o);
    Changed();
}

// --- Qt fonts ---------------------------------------------------------------------------------

namespace {

// Typefaces the windows name, and the metric-compatible faces installed on our machines
// (fonts-liberation2 and fonts-dejavu-core).
struct FontTwin {
    const char* name;
    const char* substitute;
};
constexpr FontTwin kFontTwins[] = {
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"Arial", "Liberation Sans"},            {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"}, {"Helvetica", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},      {"Courier", "Liberation Mono"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Tahoma", "DejaVu Sans"},               {"Verdana", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
};

// Character height of a face per pixel of cell height, for fonts given by their cell.
double EmPerCell(const QFont& base) {
    // If ascent plus descent measures 125 at pixel size 100, the ratio is 0.8, and a positive
    // height of 20 asks for a 16 px font. A cell of 1 or less gives 1.0 instead of dividing by a
    // near-zero measure.
    QFont probe(base);
    probe.setPixelSize(100);
    const QFontMetricsF fm(probe);
    const double cell = fm.ascent() + fm.descent();
    return cell > 1 ? 100.0 / cell : 1.0;
}

}  // namespace

QString FontSubstitute(const QString& name) {
    for (const FontTwin& t : kFontTwins) {
        // The match ignores case and the first entry in the table wins; an absent name gives an
        // empty QString.
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return QString::fromLatin1(t.substitute);
    }
    return {};
}

void InstallFontSubstitutes() {
    // Each table entry is registered with Qt's global substitution list under its name.
    for (const FontTwin& t : kFontTwins) QFont::insertSubstitution(QString::fromLatin1(t.name), QString::fromLatin1(t.substitute));
}

QFont ToQFont(const TFont& f) {
    QFont q;
    const QString name = QString::fromStdString(f.Name());
    // The named family comes first and the substitute second, so the named face is used when it is
    // installed and the substitute otherwise.
    QStringList families{name};
    const QString sub = FontSubstitute(name);
    if (!sub.isEmpty()) families << sub;
    // Script takes precedence over a fixed pitch, since only one style hint is set.
    if (f.Script()) q.setStyleHint(QFont::Cursive);
    else if (f.Pitch() == fpFixed) q.setStyleHint(QFont::TypeWriter);
    q.setFamilies(families);
    // The cell is measured on the face that will be drawn (bold, italic), which is the face
    // loaded anyway, rather than on the upright regular one.
    q.setWeight(static_cast<QFont::Weight>(std::clamp(f.DrawnWeight(), 1, 1000)));
    q.setItalic(f.HasStyle(fsItalic));
    int px;
    const int h = f.Height();
    // A negative height is the character height and maps straight to pixels. A positive one is the
    // whole cell and is scaled by EmPerCell measured on this q, which already carries the
    // families, weight and italic.
    if (h < 0) px = -h;
    else if (h == 0) px = 13;  // the default height of the desktop font
    else px = std::max(1, static_cast<int>(std::lround(h * EmPerCell(q))));
    // Whatever the height, the pixel size ends within 1..2000.
    q.setPixelSize(std::clamp(px, 1, 2000));
    q.setUnderline(f.HasStyle(fsUnderline));
    q.setStrikeOut(f.HasStyle(fsStrikeOut));
    q.setKerning(false);
    return q;
}

}  // namespace vk
