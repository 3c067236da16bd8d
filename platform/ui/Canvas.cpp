/*
 * TCanvas draws on a QImage or another QPaintDevice through one QPainter. Begin creates that
 * painter on first use, and it lives until Release. Changing the device, origin or clip releases
 * the painter, so the next Begin rebuilds it with the new translation and clip. Callers pass
 * logical coordinates, which are offset by the origin, and ClipRect gives the visible logical
 * area. One-pixel lines are stepped in PixelLine, which writes 32-bit image pixels directly where
 * it can. Wider pens, fills, shapes, text and images go through the painter, with the pen mode
 * mapped to Qt raster operations. Brush changes mark a dirty flag, and each drawing call runs
 * RealizeBrush first to derive the background mode.
 */
#include "platform/ui/Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vk {

namespace {

// Shapes further out than this are held at it: far beyond any picture, well inside what the
// rasteriser's arithmetic takes.
constexpr int64_t kCoordLimit = 1 << 24;
// Pen widths above this are capped before being passed to Qt.
constexpr int kMaxPenWidth = 10000;

// C clamps in 64 bits first, so narrowing to int cannot overflow.
int C(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit)); }

// Floor of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Dash patterns of one-pixel styled pens, in pixels: on, off, on, off...
struct Dashes {
    // n is the count of used entries in len, and 0 means a solid line.
    int n;
    int len[6];
};
Dashes PatternOf(TPenStyle s) {
    switch (s) {
        case psDash: return {2, {18, 6}};
        case psDot: return {2, {3, 3}};
        case psDashDot: return {4, {9, 6, 3, 6}};
        case psDashDotDot: return {6, {9, 3, 3, 3, 3, 3}};
        // Styles without a pattern (solid, clear, inside-frame) get n = 0 and draw solid.
        default: return {0, {}};
    }
}
// i counts pixels from the line's start point, so the pattern restarts at each segment. For psDash
// the total is 24: i = 20 gives pos 20, which is past the first 18, so index 1 is reached and that
// pixel is off.
bool PatternOn(const Dashes& d, int64_t i) {
    if (d.n == 0) return true;
    int total = 0;
    for (int k = 0; k < d.n; ++k) total += d.len[k];
    // PixelLine only passes i >= 0, so pos is never negative.
    int64_t pos = i % total;
    for (int k = 0; k < d.n; ++k) {
        if (pos < d.len[k]) return k % 2 == 0;
        pos -= d.len[k];
    }
    return true;
}

// Any mode not listed, pmNop among them, draws with plain SourceOver.
QPainter::CompositionMode PenComposition(TPenMode m) {
    using M = QPainter::CompositionMode;
    switch (m) {
        case pmBlack: return M::RasterOp_ClearDestination;
        case pmWhite: return M::RasterOp_SetDestination;
        case pmNot: return M::RasterOp_NotDestination;
        case pmNotCopy: return M::RasterOp_NotSource;
        case pmMergePenNot: return M::RasterOp_SourceOrNotDestination;
        case pmMaskPenNot: return M::RasterOp_SourceAndNotDestination;
        case pmMergeNotPen: return M::RasterOp_NotSourceOrDestination;
        case pmMaskNotPen: return M::RasterOp_NotSourceAndDestination;
        case pmMerge: return M::RasterOp_SourceOrDestination;
        case pmNotMerge: return M::RasterOp_NotSourceAndNotDestination;
        case pmMask: return M::RasterOp_SourceAndDestination;
        case pmNotMask: return M::RasterOp_NotSourceOrNotDestination;
        case pmXor: return M::RasterOp_SourceXorDestination;
        case pmNotXor: return M::RasterOp_NotSourceXorDestination;
        default: return M::CompositionMode_SourceOver;
    }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle s) {
    switch (s) {
        case bsSolid: return Qt::SolidPattern;
        case bsHorizontal: return Qt::HorPattern;
        case bsVertical: return Qt::VerPattern;
        case bsFDiagonal: return Qt::FDiagPattern;
        case bsBDiagonal: return Qt::BDiagPattern;
        case bsCross: return Qt::CrossPattern;
        case bsDiagCross: return Qt::DiagCrossPattern;
        // bsClear and any unlisted style give no fill.
        default: return Qt::NoBrush;
    }
}

QBrush ToQBrush(const TBrush& b) {
    // A pattern image takes the place of the colour and style.
    if (b.Pattern()) return QBrush(*b.Pattern());
    return QBrush(ToQColor(b.Color()), QtBrushStyle(b.Style()));
}

// The corners are swapped into order and clamped. For example, (10, 5, 2, 8) becomes (2, 5, 10,
// 8).
TRect Normalized(int l, int t, int r, int b) {
    return {C(std::min(l, r)), C(std::min(t, b)), C(std::max(l, r)), C(std::max(t, b))};
}

// Width is Right - Left, so Right and Bottom are exclusive.
QRect QtRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

}  // namespace

TCanvas::TCanvas() {
    // All three objects report here, but ObjectChanged acts only on the brush.
    pen_.OnChange = [this](TGraphicsObject* s) { ObjectChanged(s); };
    brush_.OnChange = [this](TGraphicsObject* s) { ObjectChanged(s); };
    font_.OnChange = [this](TGraphicsObject* s) { ObjectChanged(s); };
}

// This delegates to the default constructor so the change hooks are installed before the device is
// set.
TCanvas::TCanvas(QImage* image) : TCanvas() { SetDevice(image); }
TCanvas::TCanvas(QPaintDevice* device) : TCanvas() { SetDevice(device); }

TCanvas::~TCanvas() { Release(); }

// Setting image_ as well as device_ enables the image-only paths: direct pixel writes, raster
// mixes, Pixel, FloodFill and being a CopyRect source.
void TCanvas::SetDevice(QImage* image) {
    Release();
    image_ = image;
    device_ = image;
}

void TCanvas::SetDevice(QPaintDevice* device) {
    Release();
    image_ = nullptr;
    device_ = device;
}

void TCanvas::Release() {
    // With no painter this returns at once, so repeated calls do nothing.
    if (!painter_) return;
    if (painter_->isActive()) painter_->end();
    delete painter_;
    painter_ = nullptr;
}

void TCanvas::SetOrigin(int x, int y) {
    // The origin only takes effect as the painter's translation in Begin, so the current painter
    // must be dropped.
    Release();
    origin_ = {x, y};
}

void TCanvas::SetClipRect(const TRect& r) {
    Release();
    clipped_ = true;
    // The clip is kept in logical coordinates and applied after the translation in Begin.
    clip_ = Normalized(r.Left, r.Top, r.Right, r.Bottom);
}

void TCanvas::ClearClipRect() {
    Release();
    clipped_ = false;
}

TPoint TCanvas::DeviceSize() const {
    if (!device_) return {};
    // An image answers directly; other devices through their metrics.
    if (image_) return {image_->width(), image_->height()};
    return {device_->width(), device_->height()};
}

TRect TCanvas::ClipRect() const {
    const TPoint size = DeviceSize();
    if (size.X <= 0 && size.Y <= 0) return {};
    // The device area is shifted into logical coordinates. For example, with a 100 by 50 device
    // and origin (10, 0) it is (-10, 0, 90, 50).
    TRect dev{-origin_.X, -origin_.Y, size.X - origin_.X, size.Y - origin_.Y};
    if (!clipped_) return dev;
    // If the clip misses the device, Left can exceed Right. The callers' range tests then reject
    // every point.
    return {std::max(dev.Left, clip_.Left), std::max(dev.Top, clip_.Top), std::min(dev.Right, clip_.Right),
            std::min(dev.Bottom, clip_.Bottom)};
}

void TCanvas::ObjectChanged(TGraphicsObject* sender) {
    if (sender == &brush_) brushDirty_ = true;
}

void TCanvas::RealizeBrush() {
    if (!brushDirty_) return;
    brushDirty_ = false;
    // Only a solid brush makes the background opaque. That decides whether dash gaps and text
    // backgrounds are painted.
    bkMode_ = brush_.Style() == bsSolid ? bkOpaque : bkTransparent;
}

QPainter* TCanvas::Begin() {
    // Callers treat nullptr as "draw nothing": no device, a zero-sized or null image, or a failed
    // begin.
    if (painter_) return painter_;
    if (!device_ || device_->width() <= 0 || device_->height() <= 0) return nullptr;
    if (image_ && image_->isNull()) return nullptr;
    auto* p = new QPainter;
    if (!p->begin(device_)) {
        delete p;
        return nullptr;
    }
    // Antialiasing is off, so shapes land on whole pixels.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->translate(origin_.X, origin_.Y);
    // The clip is set after translate, so it is interpreted in logical coordinates like clip_.
    if (clipped_) p->setClipRect(QtRect(clip_));
    painter_ = p;
    return p;
}

void TCanvas::ApplyMode(QPainter* p, bool forText) {
    // Raster mixes exist only on image devices; elsewhere the pen copies.
    if (forText || !image_) p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    else p->setCompositionMode(PenComposition(pen_.Mode()));
}

bool TCanvas::HasDrawingPen() const { return pen_.Style() != psClear; }

// One-pixel lines are stepped here rather than left to the rasteriser, so that every line
// covers a fixed set of pixels: from the start point up to, and without, the end point, the
// minor coordinate rounded at each step. The plant elements' drawings are laid out in pixels on
// that rule: joined segments meet without a doubled corner (which an inverting pen would wipe
// out), and outlines end where the element's coordinates say. Only the part inside
// the clip rectangle is walked, so a line of any length costs at most the picture's size.
void TCanvas::PixelLine(QPainter* p, int x0, int y0, int x1, int y1, bool lastPixel) {
    if (pen_.Style() == psClear) return;
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    // n is the number of steps along the major axis. Without lastPixel the end point is left out:
    // (0,0)-(3,1) gives n = 3 and draws i = 0..2.
    const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    const int64_t last = lastPixel ? n : n - 1;
    // A zero-length line draws one pixel only when lastPixel is set.
    if (last < 0) return;
    const TRect cl = ClipRect();
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t s = xMajor ? (dx >= 0 ? 1 : -1) : (dy >= 0 ? 1 : -1);
    const int64_t m0 = xMajor ? x0 : y0;
    // lo..hi is the clip's inclusive range on the major axis.
    const int64_t lo = xMajor ? cl.Left : cl.Top, hi = xMajor ? cl.Right - 1 : cl.Bottom - 1;
    int64_t iFrom, iTo;
    // i is limited to steps whose major coordinate lies in the clip. For example, x0 = -5 running
    // right with Left = 0 gives iFrom = 5. The minor coordinate is tested per pixel further down.
    if (s > 0) {
        iFrom = std::max<int64_t>(0, lo - m0);
        iTo = std::min<int64_t>(last, hi - m0);
    } else {
        iFrom = std::max<int64_t>(0, m0 - hi);
        iTo = std::min<int64_t>(last, m0 - lo);
    }
    // Patterns only apply to pens of width 1 or less, and wider pens step solid.
    const Dashes dashes = pen_.Width() <= 1 ? PatternOf(pen_.Style()) : Dashes{0, {}};
    // Gap pixels are drawn in the brush colour only while the background is opaque.
    const bool gaps = dashes.n > 0 && bkMode_ == bkOpaque;
    // On our own 32-bit pictures the pixels are mixed and written in place: a chart's
    // thousands of short segments then cost no painter state changes.
    uint32_t* bits = nullptr;
    qsizetype stride = 0;
    if (image_ && (image_->format() == QImage::Format_RGB32 || image_->format() == QImage::Format_ARGB32)) {
        if (!image_->isDetached()) Release();  // the painter must not keep drawing into a shared buffer
        bits = reinterpret_cast<uint32_t*>(image_->bits());
        // The stride is in pixels, since each pixel is 4 bytes.
        stride = image_->bytesPerLine() / 4;
    }
    const uint32_t penRgb = static_cast<uint32_t>(ColorToRGB(pen_.Color()));
    const uint32_t gapRgb = static_cast<uint32_t>(ColorToRGB(brush_.Color()));
    // The pen mode is applied bitwise to the RGB bits, and the result is always fully opaque.
    const auto mix = [mode = pen_.Mode()](uint32_t bgr, uint32_t dst) -> uint32_t {
        // TColor is 0x00BBGGRR, the picture 0xAARRGGBB.
        const uint32_t src = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
        dst &= 0xFFFFFF;
        uint32_t r;
        switch (mode) {
            case pmBlack: r = 0; break;
            case pmWhite: r = 0xFFFFFF; break;
            case pmNot: r = ~dst; break;
            case pmNotCopy: r = ~src; break;
            case pmMergePenNot: r = src | ~dst; break;
            case pmMaskPenNot: r = src & ~dst; break;
            case pmMergeNotPen: r = ~src | dst; break;
            case pmMaskNotPen: r = ~src & dst; break;
            case pmMerge: r = src | dst; break;
            case pmNotMerge: r = ~(src | dst); break;
            case pmMask: r = src & dst; break;
            case pmNotMask: r = ~(src & dst); break;
            case pmXor: r = src ^ dst; break;
            case pmNotXor: r = ~(src ^ dst); break;
            case pmNop: r = dst; break;
            default: r = src; break;
        }
        return 0xFF000000u | (r & 0xFFFFFF);
    };
    // This path needs an axis-parallel line, a solid pattern and direct pixel access.
    if (bits && dashes.n == 0 && (dx == 0 || dy == 0)) {
        // A solid run along a column or a row (a chart's vertical strokes): the same pixels as
        // the stepping below, without its division per pixel.
        const int64_t fixed = xMajor ? y0 : x0;
        // If the unchanging coordinate is outside the clip, no pixel of the run is visible.
        if (xMajor ? (fixed < cl.Top || fixed >= cl.Bottom) : (fixed < cl.Left || fixed >= cl.Right)) return;
        const int64_t step = xMajor ? s : s * stride;
        // Adding the origin turns logical coordinates into buffer coordinates.
        uint32_t* px = xMajor ? &bits[(fixed + origin_.Y) * stride + (m0 + s * iFrom + origin_.X)]
                              : &bits[(m0 + s * iFrom + origin_.Y) * stride + (fixed + origin_.X)];
        for (int64_t i = iFrom; i <= iTo; ++i, px += step) *px = mix(penRgb, *px);
        return;
    }
    QPolygon on, off;
    for (int64_t i = iFrom; i <= iTo; ++i) {
        int64_t x, y;
        if (n == 0) {
            x = x0;
            y = y0;
        } else if (xMajor) {
            x = x0 + s * i;
            // This rounds i * dy / n, with halves going up. For (0,0)-(4,1), i = 1 gives
            // floor(6/8) = 0, and i = 2 gives floor(8/8) = 1.
            y = y0 + FloorDiv(2 * i * dy + n, 2 * n);
        } else {
            y = y0 + s * i;
            x = x0 + FloorDiv(2 * i * dx + n, 2 * n);
        }
        // The minor coordinate can still leave the clip even when the major one is inside.
        if (x < cl.Left || x >= cl.Right || y < cl.Top || y >= cl.Bottom) continue;
        const bool ink = PatternOn(dashes, i);
        if (!ink && !gaps) continue;
        if (bits) {
            uint32_t& px = bits[(y + origin_.Y) * stride + (x + origin_.X)];
            px = mix(ink ? penRgb : gapRgb, px);
        } else if (ink) {
            on << QPoint(int(x), int(y));
        } else {
            off << QPoint(int(x), int(y));
        }
    }
    // On non-image devices or other formats, the pixels are collected and drawn in two batches
    // through the painter instead.
    if (bits) return;
    ApplyMode(p, false);
    p->setBrush(Qt::NoBrush);
    if (!on.isEmpty()) {
        p->setPen(QPen(ToQColor(pen_.Color()), 1));
        p->drawPoints(on);
    }
    if (!off.isEmpty()) {
        p->setPen(QPen(ToQColor(brush_.Color()), 1));
        p->drawPoints(off);
    }
}

// Outline of a figure with the pen: one-pixel pens step each edge, wider pens stroke the
// path through the pixel centres with round joins (centred on the figure's edge).
void TCanvas::StrokeOutline(QPainter* p, const std::vector<TPoint>& pts, bool closed) {
    // Fewer than two points draw nothing.
    if (!HasDrawingPen() || pts.size() < 2) return;
    const size_t n = pts.size();
    if (pen_.Width() <= 1) {
        // Each segment leaves out its end point, so a shared vertex is drawn once. An open
        // polyline's final point is not drawn. A closed outline ends back on the already drawn
        // first point.
        for (size_t i = 0; i + 1 < n; ++i) PixelLine(p, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, false);
        if (closed) PixelLine(p, pts[n - 1].X, pts[n - 1].Y, pts[0].X, pts[0].Y, false);
        return;
    }
    QPainterPath path;
    // Adding 0.5 moves the path to pixel centres, so a wide stroke spreads evenly around the
    // figure's edge.
    path.moveTo(C(pts[0].X) + 0.5, C(pts[0].Y) + 0.5);
    for (size_t i = 1; i < n; ++i) path.lineTo(C(pts[i].X) + 0.5, C(pts[i].Y) + 0.5);
    if (closed) path.closeSubpath();
    QPen qp(ToQColor(pen_.Color()), std::min(pen_.Width(), kMaxPenWidth), Qt::SolidLine, Qt::RoundCap,
            Qt::RoundJoin);
    ApplyMode(p, false);
    p->strokePath(path, qp);
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
    RealizeBrush();
    const TPoint from = penPos_;
    // The pen position moves even when nothing is drawn (pmNop, or no painter).
    penPos_ = {x, y};
    if (pen_.Mode() == pmNop) return;
    QPainter* p = Begin();
    if (!p) return;
    StrokeOutline(p, {from, {x, y}}, false);
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    RealizeBrush();
    if (pen_.Mode() == pmNop) return;
    QPainter* p = Begin();
    if (!p) return;
    StrokeOutline(p, points, false);
}

QPainter* TCanvas::BeginBoxFigure(int left, int top, int right, int bottom, TRect& box) {
    RealizeBrush();
    if (pen_.Mode() == pmNop) return nullptr;
    QPainter* p = Begin();
    if (!p) return nullptr;
    // The box is only filled in when a painter exists, and callers use it only when nullptr is not
    // returned.
    box = Normalized(left, top, right, bottom);
    // A box less than one pixel wide or high draws nothing.
    if (box.Right - box.Left < 1 || box.Bottom - box.Top < 1) return nullptr;
    return p;
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    TRect r;
    QPainter* p = BeginBoxFigure(left, top, right, bottom, r);
    if (!p) return;
    const bool pen = HasDrawingPen();
    if (brush_.Style() != bsClear) {
        // Without a pen the fill leaves out the right and bottom pixel rows too, where the
        // outline would lie: a box keeps the size its coordinates give with or without its pen,
        // and boxes laid side by side do not overlap.
        const TRect f = pen ? r : TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1};
        ApplyMode(p, false);
        p->fillRect(QtRect(f), ToQBrush(brush_));
    }
    if (!pen) return;
    if (pen_.Width() <= 1) {
        // The outline runs on the inner border pixels, at Right - 1 and Bottom - 1, so it stays
        // within the box.
        StrokeOutline(p, {{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}},
                      true);
        return;
    }
    const int w = std::min(pen_.Width(), kMaxPenWidth);
    // With psInsideFrame the path is inset by half the width, so the stroke stays inside the box.
    // For w = 4 and box 0..20 the path is (2, 2, 16, 16), and the stroke covers 0..20.
    QRectF path = pen_.Style() == psInsideFrame
                      ? QRectF(r.Left + w / 2.0, r.Top + w / 2.0, r.Right - r.Left - w, r.Bottom - r.Top - w)
                      : QRectF(r.Left + 0.5, r.Top + 0.5, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
    QPainterPath pp;
    pp.addRect(path);
    ApplyMode(p, false);
    p->strokePath(pp, QPen(ToQColor(pen_.Color()), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
}

void TCanvas::FillRect(const TRect& rect) {
    RealizeBrush();
    QPainter* p = Begin();
    // Neither pmNop nor the pen style is checked, and only bsClear skips the fill.
    if (!p || brush_.Style() == bsClear) return;
    const TRect r = Normalized(rect.Left, rect.Top, rect.Right, rect.Bottom);
    // Fills copy whatever the pen's mode: a background is cleared even while the pen inverts.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(QtRect(r), ToQBrush(brush_));
}

void TCanvas::FrameRect(const TRect& rect) {
    RealizeBrush();
    QPainter* p = Begin();
    if (!p || brush_.Style() == bsClear) return;
    const TRect r = Normalized(rect.Left, rect.Top, rect.Right, rect.Bottom);
    if (r.Right - r.Left < 1 || r.Bottom - r.Top < 1) return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QColor c = ToQColor(brush_.Color());
    // Four one-pixel strips are filled in the brush colour. The brush pattern and style are not
    // used.
    p->fillRect(QRect(r.Left, r.Top, r.Right - r.Left, 1), c);
    p->fillRect(QRect(r.Left, r.Bottom - 1, r.Right - r.Left, 1), c);
    p->fillRect(QRect(r.Left, r.Top, 1, r.Bottom - r.Top), c);
    p->fillRect(QRect(r.Right - 1, r.Top, 1, r.Bottom - r.Top), c);
}

namespace {

QPen ShapePen(const TPen& pen) {
    if (pen.Style() == psClear) return QPen(Qt::NoPen);
    const int w = std::min(pen.Width(), kMaxPenWidth);
    // A one-pixel pen is cosmetic, and its dashes come from Qt's own patterns, not from PatternOf.
    if (w <= 1) {
        Qt::PenStyle s = Qt::SolidLine;
        switch (pen.Style()) {
            case psDash: s = Qt::DashLine; break;
            case psDot: s = Qt::DotLine; break;
            case psDashDot: s = Qt::DashDotLine; break;
            case psDashDotDot: s = Qt::DashDotDotLine; break;
            default: break;
        }
        QPen q(ToQColor(pen.Color()), 1, s);
        q.setCosmetic(true);
        return q;
    }
    return QPen(ToQColor(pen.Color()), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The outline path of a one-pixel pen runs through the centres of the box's border pixels,
// so the figure covers left..right-1 and top..bottom-1.
QRectF ShapeBox(const TRect& r, const TPen& pen) {
    double inset = 0.5;
    // Otherwise the 0.5 inset puts the path on border pixel centres.
    if (pen.Style() == psInsideFrame && pen.Width() > 1) inset = std::min(pen.Width(), kMaxPenWidth) / 2.0;
    return QRectF(r.Left + inset, r.Top + inset, r.Right - r.Left - 2 * inset, r.Bottom - r.Top - 2 * inset);
}

}  // namespace

QPainter* TCanvas::BeginFilledFigure(int left, int top, int right, int bottom, TRect& box) {
    QPainter* p = BeginBoxFigure(left, top, right, bottom, box);
    if (!p) return nullptr;
    // The pen and brush are set on the painter, so Ellipse and RoundRect both draw the outline and
    // the fill with them.
    ApplyMode(p, false);
    p->setPen(ShapePen(pen_));
    p->setBrush(ToQBrush(brush_));
    return p;
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    TRect r;
    QPainter* p = BeginFilledFigure(left, top, right, bottom, r);
    if (!p) return;
    p->drawEllipse(ShapeBox(r, pen_));
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) {
    TRect r;
    QPainter* p = BeginFilledFigure(left, top, right, bottom, r);
    if (!p) return;
    // Each corner radius is half the given size, limited to half the box. For example, cornerW =
    // 30 on a box 20 wide gives rx = 10.
    const double rx = std::clamp(std::abs(double(cornerW)) / 2.0, 0.0, (r.Right - r.Left) / 2.0);
    const double ry = std::clamp(std::abs(double(cornerH)) / 2.0, 0.0, (r.Bottom - r.Top) / 2.0);
    p->drawRoundedRect(ShapeBox(r, pen_), rx, ry, Qt::AbsoluteSize);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    RealizeBrush();
    // Two points only draw an outline, and a fill needs at least three.
    if (pen_.Mode() == pmNop || points.size() < 2) return;
    QPainter* p = Begin();
    if (!p) return;
    if (brush_.Style() != bsClear && points.size() >= 3) {
        QPolygon poly;
        poly.reserve(int(points.size()));
        for (const TPoint& pt : points) poly << QPoint(C(pt.X), C(pt.Y));
        ApplyMode(p, false);
        p->setPen(Qt::NoPen);
        p->setBrush(ToQBrush(brush_));
        // Under the odd-even rule, self-overlapping parts of the polygon alternate between filled
        // and empty.
        p->drawPolygon(poly, Qt::OddEvenFill);
    }
    // The outline is drawn after the fill, so it lies on top.
    StrokeOutline(p, points, true);
}

// kind: 0 arc, 1 pie, 2 chord.
void TCanvas::ArcShape(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    RealizeBrush();
    if (pen_.Mode() == pmNop) return;
    QPainter* p = Begin();
    if (!p) return;
    const TRect r = Normalized(x1, y1, x2, y2);
    const double a = (r.Right - r.Left) / 2.0, b = (r.Bottom - r.Top) / 2.0;
    // A radius under half a pixel draws nothing.
    if (a < 0.5 || b < 0.5) return;
    const double cx = (double(r.Left) + r.Right) / 2.0, cy = (double(r.Top) + r.Bottom) / 2.0;
    // A radial meets the ellipse where the stretched circle's angle is atan2(dy / b, dx / a);
    // Qt's arc angles are those circle angles, counter-clockwise on screen.
    auto angleOf = [&](int x, int y) {
        // dy is flipped because screen y grows downward.
        const double dx = x - cx, dy = cy - y;
        // A point at the centre gives no direction, so it is taken as angle 0.
        if (dx == 0 && dy == 0) return 0.0;
        return std::atan2(dy / b, dx / a) * 180.0 / M_PI;
    };
    const double start = angleOf(x3, y3);
    // The span is brought into (0, 360], and equal start and end points give the full ellipse. For
    // example, start 90 and end 0 give -90, which becomes 270, running counter-clockwise.
    double span = angleOf(x4, y4) - start;
    while (span <= 0) span += 360.0;
    while (span > 360.0) span -= 360.0;
    // Qt takes arc angles in sixteenths of a degree.
    const int s16 = static_cast<int>(std::lround(start * 16)), span16 = static_cast<int>(std::lround(span * 16));
    ApplyMode(p, false);
    p->setPen(ShapePen(pen_));
    const QRectF box = ShapeBox(r, pen_);
    if (kind == 0) {
        p->setBrush(Qt::NoBrush);
        p->drawArc(box, s16, span16);
        return;
    }
    p->setBrush(ToQBrush(brush_));
    if (kind == 1) p->drawPie(box, s16, span16);
    else p->drawChord(box, s16, span16);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    ArcShape(0, x1, y1, x2, y2, x3, y3, x4, y4);
}
void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    ArcShape(1, x1, y1, x2, y2, x3, y3, x4, y4);
}
void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    ArcShape(2, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    RealizeBrush();
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QFont qf = ToQFont(font_);
    const QFontMetrics fm(qf);
    const int w = fm.horizontalAdvance(s);
    // The pen position advances by the text's width even when nothing is drawn.
    penPos_ = {x + w, y};
    QPainter* p = Begin();
    if (!p || s.isEmpty()) return;
    p->save();
    ApplyMode(p, true);
    p->translate(C(x), C(y));
    // Orientation is in tenths of a degree counter-clockwise. Qt rotates clockwise for positive
    // angles, so the value is negated: 900 gives rotate(-90), and the text runs upward.
    if (font_.Orientation() % 3600 != 0) p->rotate(-(font_.Orientation() % 3600) / 10.0);
    // The background box is the advance width by the font height, rotated with the text.
    if (bkMode_ == bkOpaque) p->fillRect(QRect(0, 0, w, fm.height()), ToQColor(brush_.Color()));
    p->setFont(qf);
    p->setPen(ToQColor(font_.Color()));
    // y is the top of the text, so the baseline is placed at the ascent.
    p->drawText(0, fm.ascent(), s);
    p->restore();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
    RealizeBrush();
    QPainter* p = Begin();
    if (!p) return;
    const TRect r = Normalized(rect.Left, rect.Top, rect.Right, rect.Bottom);
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QFont qf = ToQFont(font_);
    const QFontMetrics fm(qf);
    p->save();
    ApplyMode(p, true);
    // IntersectClip keeps the canvas clip and narrows it to rect, and restore() undoes this.
    p->setClipRect(QtRect(r), Qt::IntersectClip);
    if (bkMode_ == bkOpaque) p->fillRect(QtRect(r), ToQColor(brush_.Color()));
    p->translate(C(x), C(y));
    if (font_.Orientation() % 3600 != 0) p->rotate(-(font_.Orientation() % 3600) / 10.0);
    p->setFont(qf);
    p->setPen(ToQColor(font_.Color()));
    p->drawText(0, fm.ascent(), s);
    p->restore();
}

int TCanvas::TextWidth(const std::string& text) {
    return QFontMetrics(ToQFont(font_)).horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

// The height depends only on the font, not on the text.
int TCanvas::TextHeight(const std::string&) { return QFontMetrics(ToQFont(font_)).height(); }

TColor TCanvas::Pixel(int x, int y) {
    // Pixels can only be read from image devices, and clNone is returned outside the clip.
    if (!image_ || image_->isNull()) return clNone;
    const TRect cl = ClipRect();
    if (x < cl.Left || x >= cl.Right || y < cl.Top || y >= cl.Bottom) return clNone;
    const QRgb v = image_->pixel(x + origin_.X, y + origin_.Y);
    return RGBColor(qRed(v), qGreen(v), qBlue(v));
}

void TCanvas::SetPixel(int x, int y, TColor c) {
    QPainter* p = Begin();
    if (!p) return;
    const TRect cl = ClipRect();
    if (x < cl.Left || x >= cl.Right || y < cl.Top || y >= cl.Bottom) return;
    // The pen mode is ignored here, so the colour is always copied.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setPen(QPen(ToQColor(c), 1));
    p->drawPoint(x, y);
}

void TCanvas::DrawImage(const TRect& dest, const QImage& src, const TRect& srcRect, bool transparent, TColor key) {
    QPainter* p = Begin();
    if (!p || src.isNull()) return;
    const TRect d = Normalized(dest.Left, dest.Top, dest.Right, dest.Bottom);
    if (d.Right - d.Left < 1 || d.Bottom - d.Top < 1) return;
    using M = QPainter::CompositionMode;
    // These two modes fill dest without using the source at all.
    if (copyMode_ == cmBlackness || copyMode_ == cmWhiteness) {
        p->setCompositionMode(M::CompositionMode_SourceOver);
        p->fillRect(QtRect(d), copyMode_ == cmBlackness ? Qt::black : Qt::white);
        return;
    }
    // Only srcRect is copied. That copy is the one made ARGB and keyed, so src itself is left
    // unchanged.
    QImage img = src.copy(QtRect(srcRect));
    if (transparent) {
        // Pixels of the key colour let the destination show through.
        img = img.convertToFormat(QImage::Format_ARGB32);
        // Only RGB is compared, so the key matches whatever alpha the pixel has.
        const QRgb k = ToQColor(key).rgb() & 0xFFFFFF;
        for (int yy = 0; yy < img.height(); ++yy) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(yy));
            for (int xx = 0; xx < img.width(); ++xx)
                if ((line[xx] & 0xFFFFFF) == k) line[xx] = 0;
        }
    }
    M mode = M::CompositionMode_SourceOver;
    // Raster copy modes apply only on image devices and only to non-transparent draws.
    if (image_ && !transparent) {
        switch (copyMode_) {
            case cmSrcPaint: mode = M::RasterOp_SourceOrDestination; break;
            case cmSrcAnd: mode = M::RasterOp_SourceAndDestination; break;
            case cmSrcInvert: mode = M::RasterOp_SourceXorDestination; break;
            case cmNotSrcCopy: mode = M::RasterOp_NotSource; break;
            default: break;
        }
    }
    p->setCompositionMode(mode);
    // If d and the copied part differ in size, drawImage scales the part to d.
    p->drawImage(QtRect(d), img);
}

void TCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
    RealizeBrush();
    // The pixels are tested in place, so only 32-bit images are filled.
    if (!image_ || image_->isNull()) return;
    if (image_->format() != QImage::Format_RGB32 && image_->format() != QImage::Format_ARGB32) return;
    const TRect cl = ClipRect();
    if (x < cl.Left || x >= cl.Right || y < cl.Top || y >= cl.Bottom) return;
    Release();  // the pixels are tested and written in place
    auto* bits = reinterpret_cast<uint32_t*>(image_->bits());
    const qsizetype stride = image_->bytesPerLine() / 4;
    const auto argb = [](TColor c) {
        const uint32_t bgr = static_cast<uint32_t>(ColorToRGB(c));
        return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    };
    const uint32_t key = argb(color) & 0xFFFFFF;
    // The fill uses the brush colour only, with no pattern and no pen mode.
    const uint32_t fill = argb(brush_.Color());
    const int w = cl.Right - cl.Left, h = cl.Bottom - cl.Top;
    // done marks the pixels filled so far, over the clip area. Without it, a fill colour equal to
    // the key would keep pixels fillable, and the loop would never end.
    std::vector<bool> done(static_cast<size_t>(w) * static_cast<size_t>(h), false);
    const auto at = [&](int px, int py) -> uint32_t& { return bits[(py + origin_.Y) * stride + (px + origin_.X)]; };
    const auto fillable = [&](int px, int py) {
        if (done[static_cast<size_t>(py - cl.Top) * w + (px - cl.Left)]) return false;
        const bool isKey = (at(px, py) & 0xFFFFFF) == key;
        return style == fsBorder ? !isKey : isKey;
    };
    // Scan lines: each popped seed fills its run and queues the runs above and below.
    std::vector<TPoint> seeds{{x, y}};
    while (!seeds.empty()) {
        const TPoint s = seeds.back();
        seeds.pop_back();
        if (!fillable(s.X, s.Y)) continue;
        int l = s.X, r = s.X;
        while (l > cl.Left && fillable(l - 1, s.Y)) --l;
        while (r + 1 < cl.Right && fillable(r + 1, s.Y)) ++r;
        for (int px = l; px <= r; ++px) {
            done[static_cast<size_t>(s.Y - cl.Top) * w + (px - cl.Left)] = true;
            at(px, s.Y) = fill;
        }
        for (int ny : {s.Y - 1, s.Y + 1}) {
            if (ny < cl.Top || ny >= cl.Bottom) continue;
            for (int px = l; px <= r; ++px)
                if (fillable(px, ny) && (px == l || !fillable(px - 1, ny))) seeds.push_back({px, ny});
        }
    }
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) {
    // Only an image canvas can be a source.
    if (!source.image_ || source.image_->isNull()) return;
    const TRect s = Normalized(sourceRect.Left, sourceRect.Top, sourceRect.Right, sourceRect.Bottom);
    // The source rectangle is in the source's logical coordinates, so the source origin turns it
    // into buffer coordinates.
    const TRect sd{s.Left + source.origin_.X, s.Top + source.origin_.Y, s.Right + source.origin_.X,
                   s.Bottom + source.origin_.Y};
    if (sd.Right - sd.Left < 1 || sd.Bottom - sd.Top < 1) return;
    // A copy first, so a canvas can copy within its own picture.
    const QImage part = source.image_->copy(QtRect(sd));
    // Drawing goes through DrawImage, so this canvas's copy mode, clip and origin apply.
    DrawImage(dest, part, {0, 0, part.width(), part.height()}, false, clNone);
}

}  // namespace vk
