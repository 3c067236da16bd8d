#pragma once
// The drawing objects of the window layer: colours, points and rectangles, pens, brushes and
// fonts. A pen, brush or font calls its OnChange after every change that alters it, so the
// element that owns it can mark its picture for redrawing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Color.h"

class QColor;
class QFont;
class QImage;
class QString;

namespace vk {

// --- colours ------------------------------------------------------------------------------

// A system colour becomes the desktop palette's colour (0x00BBGGRR); any other value is
// returned unchanged.
TColor ColorToRGB(TColor c);
// The low 24 bits of ColorToRGB as an opaque Qt colour.
QColor ToQColor(TColor c);
TColor FromQColor(const QColor& c);

// --- geometry -----------------------------------------------------------------------------

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and Bottom lie outside the area: the rectangle (0, 0, 10, 10) covers pixels 0..9.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(int x, int y) { return {x, y}; }
inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }

// A real coordinate turned into a pixel by cutting toward zero, guarded: NaN gives 0 and
// anything beyond the drawable range is held at its edge, so no stored setting can make a
// conversion overflow.
int TruncPixel(double v);
// The same, adding 0.5 first (for the drawings that round).
int RoundPixel(double v);

// --- pens, brushes, fonts -----------------------------------------------------------------

class TGraphicsObject {
public:
    virtual ~TGraphicsObject() = default;
    // Called after every change of the object's settings, with the object as sender.
    std::function<void(TGraphicsObject* sender)> OnChange;

protected:
    TGraphicsObject() = default;
    // A copy takes the settings only; the change handler stays with its owner.
    TGraphicsObject(const TGraphicsObject&) {}
    TGraphicsObject& operator=(const TGraphicsObject&) { return *this; }
    void Changed();
};

// Ordinals as stored in appearance files.
enum TPenStyle : int { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// Raster mix of the pen (and of the fills drawn while it is selected).
enum TPenMode : int {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

class TPen : public TGraphicsObject {
public:
    TPen() = default;
    TPen(const TPen& other) : TGraphicsObject(other) { CopyFrom(other); }
    TPen& operator=(const TPen& other) { Assign(other); return *this; }

    TColor Color() const { return color_; }
    int Width() const { return width_; }
    TPenStyle Style() const { return style_; }
    TPenMode Mode() const { return mode_; }
    void SetColor(TColor c);
    void SetWidth(int w);  // below 1 draws as 1: a width of 0 in a looks file still shows its line
    void SetStyle(TPenStyle s);
    void SetMode(TPenMode m);
    void Assign(const TPen& other);  // copies the settings, one notification when they differ

private:
    void CopyFrom(const TPen& o) { color_ = o.color_; width_ = o.width_; style_ = o.style_; mode_ = o.mode_; }
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

enum TBrushStyle : int { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
public:
    TBrush() = default;
    TBrush(const TBrush& other) : TGraphicsObject(other) { color_ = other.color_; style_ = other.style_; pattern_ = other.pattern_; }
    TBrush& operator=(const TBrush& other) { Assign(other); return *this; }

    TColor Color() const { return color_; }
    TBrushStyle Style() const { return style_; }
    // Setting a colour makes a clear brush solid again: a colour chosen for a fill shows.
    void SetColor(TColor c);
    void SetStyle(TBrushStyle s);
    // A picture that fills in place of the colour and style (tiled); null for none. The brush
    // keeps its own copy of the picture.
    const std::shared_ptr<const QImage>& Pattern() const { return pattern_; }
    void SetPattern(const QImage* picture);
    void Assign(const TBrush& other);

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    std::shared_ptr<const QImage> pattern_;
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
enum TFontPitch : int { fpDefault, fpVariable, fpFixed };
constexpr int DEFAULT_CHARSET = 1;
constexpr int RUSSIAN_CHARSET = 204;

// Screen resolution the font sizes are counted in, whatever the screen reports: 96 dots per inch,
// the one the forms and the looks files' point sizes were laid out for.
constexpr int ScreenPixelsPerInch = 96;

class TFont : public TGraphicsObject {
public:
    TFont() = default;
    TFont(const TFont& other) : TGraphicsObject(other) { CopyFrom(other); }
    TFont& operator=(const TFont& other) { Assign(other); return *this; }

    const std::string& Name() const { return name_; }
    // Height in pixels: negative counts the character height without the internal leading (what
    // a point size gives: Height = -Size * 96 / 72), positive the whole cell; 0 the default.
    int Height() const { return height_; }
    int Size() const;  // points: -Height * 72 / 96, rounded
    TColor Color() const { return color_; }
    TFontStyles Style() const { return style_; }
    bool HasStyle(TFontStyle s) const { return (style_ & s) != 0; }
    int Charset() const { return charset_; }
    TFontPitch Pitch() const { return pitch_; }
    // Angle of the text's baseline in tenths of a degree, counter-clockwise; the text turns
    // about its top-left corner.
    int Orientation() const { return orientation_; }
    // Ask for a script (handwriting) typeface.
    bool Script() const { return script_; }
    // Stroke weight, 1 (thin) to 1000, 400 normal, 700 bold; 0 (the default) follows fsBold.
    // Drawing code that asks for an in-between weight (600) sets it here.
    int Weight() const { return weight_; }
    // The weight drawn: Weight, or 700/400 by fsBold when it is 0.
    int DrawnWeight() const;

    void SetName(const std::string& n);
    void SetHeight(int h);
    void SetSize(int points);
    void SetColor(TColor c);
    void SetStyle(TFontStyles s);
    void SetCharset(int c);
    void SetPitch(TFontPitch p);
    void SetOrientation(int tenths);
    void SetScript(bool on);
    void SetWeight(int w);  // held within 0..1000
    void Assign(const TFont& other);

private:
    void CopyFrom(const TFont& o);
    std::string name_ = "MS Sans Serif";
    int height_ = -11;  // 8 points
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
    int charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    int orientation_ = 0;
    bool script_ = false;
    int weight_ = 0;
};

// The one font path of the layer, for widgets and canvases alike.
//
// The installed metric-compatible face for a typeface the windows name ("Arial", "MS Sans
// Serif", "Times New Roman", "Courier New", "Tahoma", "Verdana" ...), empty when there is none.
QString FontSubstitute(const QString& name);
// Registers every substitute with Qt, so fonts named anywhere resolve the same way.
void InstallFontSubstitutes();
// The Qt font that draws a TFont: the typeface, or its substitute, at the pixel size the height
// asks for. Orientation is left to the canvas.
QFont ToQFont(const TFont& f);

}  // namespace vk
