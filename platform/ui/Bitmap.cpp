/*
 * TBitmap keeps a QImage together with a TCanvas that draws on it, and decides when the pixels are
 * replaced. Members that replace, convert or read the pixels first end the canvas's painter, so
 * the next drawing call begins a fresh painter on the current buffer. Each side is clamped to
 * 0..MaxSide, and a zero side leaves the image null. When the picture is resized, the old pixels
 * are copied to the top left of the new image. TCanvas::Draw and StretchDraw hand the finished
 * image, its transparency flag and its key colour to TCanvas::DrawImage.
 */
#include "platform/ui/Bitmap.h"

#include <QPainter>

#include <algorithm>

namespace vk {

TBitmap::TBitmap() { canvas_.SetDevice(&image_); }

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

TBitmap::~TBitmap() { canvas_.Release(); }

void TBitmap::SetSize(int w, int h) {
    w = std::clamp(w, 0, MaxSide);
    h = std::clamp(h, 0, MaxSide);
    // The comparison uses the clamped values, so SetSize(20000, 10) on a 16384 by 10 picture
    // changes nothing.
    if (w == Width() && h == Height()) return;
    // The painter is ended before image_ is replaced, because it is still bound to the old buffer.
    canvas_.Release();
    width_ = w;
    height_ = h;
    // width_ and height_ still record the request here, so SetSize(0, 5) gives Width 0, Height 5
    // and a null image.
    if (w == 0 || h == 0) {
        image_ = QImage();
        return;
    }
    QImage next(w, h, alpha_ ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The whole new image is filled first, so any area beyond the old size keeps this background.
    next.fill(alpha_ ? Qt::transparent : Qt::white);
    if (!image_.isNull()) {
        QPainter p(&next);
        // Source mode copies the old pixels and their alpha as they are, with no blending over the
        // fill.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, image_);
    }
    image_ = next;
}

void TBitmap::SetAlphaChannel(bool on) {
    if (on == alpha_) return;
    alpha_ = on;
    if (image_.isNull()) return;
    canvas_.Release();
    // Going from ARGB to RGB drops the alpha, and the pixels themselves are kept.
    image_ = image_.convertToFormat(alpha_ ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

void TBitmap::Clear() {
    if (image_.isNull()) return;
    canvas_.Release();
    image_.fill(alpha_ ? Qt::transparent : Qt::white);
}

TColor TBitmap::EffectiveTransparentColor() {
    // Only clDefault combined with a non-empty picture falls through to read the bottom-left
    // pixel.
    if (transparentColor_ != clDefault || image_.isNull()) return transparentColor_;
    canvas_.Release();
    const QRgb v = image_.pixel(0, image_.height() - 1);
    return RGBColor(qRed(v), qGreen(v), qBlue(v));
}

void TBitmap::Assign(const TBitmap& other) {
    if (&other == this) return;
    canvas_.Release();
    // copy() gives this bitmap its own buffer, so drawing on one bitmap's canvas leaves the other
    // bitmap as it was.
    image_ = other.image_.copy();
    width_ = other.width_;
    height_ = other.height_;
    pixelFormat_ = other.pixelFormat_;
    transparent_ = other.transparent_;
    transparentColor_ = other.transparentColor_;
    alpha_ = other.alpha_;
}

bool TBitmap::SaveToFile(const std::string& path) {
    if (image_.isNull()) return false;
    canvas_.Release();
    // Only pf32bit converts to a format that keeps alpha for the written file.
    const QImage out = pixelFormat_ == pf32bit ? image_.convertToFormat(QImage::Format_ARGB32)
                                               : image_.convertToFormat(QImage::Format_RGB32);
    return out.save(QString::fromStdString(path), "BMP");
}

bool TBitmap::SaveToPng(const std::string& path) {
    if (image_.isNull()) return false;
    canvas_.Release();
    return image_.save(QString::fromStdString(path), "PNG");
}

bool TBitmap::LoadFromFile(const std::string& path) {
    QImage loaded;
    if (!loaded.load(QString::fromStdString(path))) return false;
    // The file is converted to this bitmap's current alpha setting before the size check, which
    // leaves the old picture untouched when the check fails.
    loaded = loaded.convertToFormat(alpha_ ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (loaded.width() > MaxSide || loaded.height() > MaxSide) return false;
    canvas_.Release();
    image_ = loaded;
    width_ = loaded.width();
    height_ = loaded.height();
    return true;
}

const QImage& TBitmap::Image() {
    canvas_.Release();
    return image_;
}

// The canvas's drawing of a bitmap lives here, with the bitmap: the canvas unit needs nothing
// of the bitmap, so the two do not include each other.

void TCanvas::Draw(int x, int y, TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    // Image() ends the bitmap's own painter, so pixels drawn through its canvas are copied too.
    const QImage img = bitmap.Image();
    DrawImage({x, y, x + img.width(), y + img.height()}, img, {0, 0, img.width(), img.height()},
              bitmap.Transparent(), bitmap.EffectiveTransparentColor());
}

void TCanvas::StretchDraw(const TRect& dest, TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    const QImage img = bitmap.Image();
    // The whole source picture is scaled into dest.
    DrawImage(dest, img, {0, 0, img.width(), img.height()}, bitmap.Transparent(), bitmap.EffectiveTransparentColor());
}

}  // namespace vk
