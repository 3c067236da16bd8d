#pragma once
// TBitmap: an off-screen picture with its own canvas. New area is white when the picture
// grows, the old content stays at the top left. Pictures are saved as Windows bitmap files.
#include <string>

#include <QImage>

#include "platform/ui/Canvas.h"

namespace vk {

enum TPixelFormat : int { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // Each side is held between 0 and MaxSide, so no stored setting can ask for gigabytes.
    static constexpr int MaxSide = 16384;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int w) { SetSize(w, Height()); }
    void SetHeight(int h) { SetSize(Width(), h); }
    void SetSize(int w, int h);
    bool Empty() const { return image_.isNull(); }

    // With an alpha channel the picture is transparent where nothing was drawn (it starts and
    // grows so, and Clear makes it so again): copied to the screen, it shows what lies behind.
    void SetAlphaChannel(bool on);
    bool AlphaChannel() const { return alpha_; }
    // Transparent with an alpha channel, white without.
    void Clear();

    TCanvas* Canvas() { return &canvas_; }

    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat f) { pixelFormat_ = f; }

    // Drawn by TCanvas::Draw with the pixels of TransparentColor left out. clDefault takes
    // the colour of the bottom-left pixel.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool t) { transparent_ = t; }
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor c) { transparentColor_ = c; }
    TColor EffectiveTransparentColor();

    void Assign(const TBitmap& other);
    // Windows bitmap file (24 bits per pixel, 32 with pf32bit). False when it cannot be written.
    bool SaveToFile(const std::string& path);
    // Any picture file Qt reads (BMP, PNG...). False, the picture unchanged, when unreadable.
    bool LoadFromFile(const std::string& path);
    // PNG, for looking at pictures in tests and tools.
    bool SaveToPng(const std::string& path);

    // The picture for copying to the screen; ends the canvas's running painter first.
    const QImage& Image();

private:
    QImage image_;  // null while either side is 0
    int width_ = 0;
    int height_ = 0;
    TCanvas canvas_;
    TPixelFormat pixelFormat_ = pfDevice;
    bool transparent_ = false;
    TColor transparentColor_ = clDefault;
    bool alpha_ = false;
};

}  // namespace vk
