#pragma once
// TCanvas: drawing on a Qt paint device with the pixel rules the plant elements' drawings are
// laid out for.
//  - a pen position: MoveTo sets it, LineTo draws up to the point without its last pixel;
//  - Rectangle, Ellipse, RoundRect, FillRect and FrameRect leave out their right and bottom
//    edge (the rectangle (0, 0, 10, 10) covers pixels 0..9);
//  - polygons fill alternately (even-odd), outlines are drawn with the pen;
//  - Arc, Pie and Chord are given by their bounding box and two radials, counter-clockwise;
//  - text is placed by its top-left corner; a font's Orientation turns it about that corner;
//  - the background mode follows the brush (solid: opaque, other styles: transparent) each
//    time the brush changes, and SetBkMode sets it directly until the next brush change;
//  - the pen's mode mixes pen and fills with what is there (XOR for cursor lines), on image
//    devices.
// Antialiasing is off. Coordinates are device pixels relative to the origin. Every primitive
// guards its own arithmetic and throws nothing.
#include <string>
#include <vector>

#include "platform/ui/Graphics.h"

class QImage;
class QPaintDevice;
class QPainter;

namespace vk {

class TBitmap;

enum TBkMode : int { bkOpaque, bkTransparent };
// How CopyRect and Draw mix the copied pixels with what is there.
enum TCopyMode : int { cmSrcCopy, cmSrcPaint, cmSrcAnd, cmSrcInvert, cmNotSrcCopy, cmBlackness, cmWhiteness };
// What FloodFill fills: the area bounded by a colour, or the area that has a colour.
enum TFillStyle : int { fsSurface, fsBorder };

class TCanvas {
public:
    TCanvas();  // not bound: draws nothing until SetDevice
    explicit TCanvas(QImage* image);
    explicit TCanvas(QPaintDevice* device);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Bind to an image (pixels and pen modes available) or to any paint device.
    void SetDevice(QImage* image);
    void SetDevice(QPaintDevice* device);
    // Ends the running painter; the next primitive starts a new one. Call before the device
    // is resized, read by other code or destroyed.
    void Release();

    // Drawing relative to a point of the device, clipped to a rectangle given in the same
    // relative coordinates (a windowless element painting on its parent's picture).
    virtual void SetOrigin(int x, int y);
    TPoint Origin() const { return origin_; }
    virtual void SetClipRect(const TRect& r);
    virtual void ClearClipRect();
    // The area drawing can reach, relative to the origin.
    TRect ClipRect() const;

    TPen* Pen() { return &pen_; }
    TBrush* Brush() { return &brush_; }
    TFont* Font() { return &font_; }
    const TPen* Pen() const { return &pen_; }
    const TBrush* Brush() const { return &brush_; }
    const TFont* Font() const { return &font_; }

    TBkMode BkMode() const { return bkMode_; }
    void SetBkMode(TBkMode m) { RealizeBrush(); bkMode_ = m; }
    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode m) { copyMode_ = m; }

    TPoint PenPos() const { return penPos_; }
    void SetPenPos(TPoint p) { penPos_ = p; }

    virtual void MoveTo(int x, int y);
    virtual void LineTo(int x, int y);
    virtual void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    virtual void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH);
    virtual void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    virtual void FillRect(const TRect& r);   // brush only
    virtual void FrameRect(const TRect& r);  // one pixel in the brush colour
    virtual void Polygon(const std::vector<TPoint>& points);
    virtual void Polyline(const std::vector<TPoint>& points);
    // Box (x1, y1)-(x2, y2); the curve runs counter-clockwise from the radial through
    // (x3, y3) to the radial through (x4, y4); equal radials give the whole ellipse.
    virtual void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    virtual void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    virtual void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // Fills with the brush's colour, from (x, y), the 4-connected area up to pixels of `color`
    // (fsBorder) or the area of pixels of `color` (fsSurface), inside the clip rectangle. Only
    // pictures have pixels to test: on other devices it draws nothing.
    virtual void FloodFill(int x, int y, TColor color, TFillStyle style);

    virtual void TextOut(int x, int y, const std::string& text);
    // Text at (x, y), clipped to r; an opaque background fills the whole of r first.
    virtual void TextRect(const TRect& r, int x, int y, const std::string& text);
    virtual int TextWidth(const std::string& text);
    virtual int TextHeight(const std::string& text);

    // clNone outside the device or on a device without pixels.
    virtual TColor Pixel(int x, int y);
    virtual void SetPixel(int x, int y, TColor c);

    virtual void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);
    // Draw and StretchDraw are defined in Bitmap.cpp, beside the bitmap they read.
    virtual void Draw(int x, int y, TBitmap& bitmap);
    virtual void StretchDraw(const TRect& dest, TBitmap& bitmap);

protected:
    // Width and height of what is drawn on; (0, 0) when unbound.
    virtual TPoint DeviceSize() const;
    // Applies a brush change when the brush is next used, not at each of its settings.
    void RealizeBrush();
    void ObjectChanged(TGraphicsObject* sender);

    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint penPos_;
    TBkMode bkMode_ = bkOpaque;
    TCopyMode copyMode_ = cmSrcCopy;
    bool brushDirty_ = false;

private:
    QPainter* Begin();  // the painter, started on demand; nullptr when nothing to draw on
    // The start of a figure in a box (Rectangle, Ellipse, RoundRect): the painter, and `box`
    // normalised; nullptr when the pen does nothing, there is nothing to draw on, or the box
    // is empty.
    QPainter* BeginBoxFigure(int left, int top, int right, int bottom, TRect& box);
    // The same, with the painter set for an outlined, brush-filled figure (Ellipse, RoundRect).
    QPainter* BeginFilledFigure(int left, int top, int right, int bottom, TRect& box);
    void ApplyMode(QPainter* p, bool forText);
    void PixelLine(QPainter* p, int x0, int y0, int x1, int y1, bool lastPixel);
    void StrokeOutline(QPainter* p, const std::vector<TPoint>& pts, bool closed);
    void ArcShape(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void DrawImage(const TRect& dest, const QImage& src, const TRect& srcRect, bool transparent, TColor key);
    bool HasDrawingPen() const;

    QPaintDevice* device_ = nullptr;
    QImage* image_ = nullptr;
    QPainter* painter_ = nullptr;
    TPoint origin_;
    bool clipped_ = false;
    TRect clip_;
};

}  // namespace vk
