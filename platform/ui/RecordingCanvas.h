#pragma once
// TRecordingCanvas: a canvas that draws nothing and logs every primitive with its arguments
// and the pen, brush, font and background mode in force, so an element's geometry can be
// checked exactly. Text has fixed metrics: CharWidth pixels per character, CharHeight high.
// Given a size it stands for a picture of that size, so ClipRect and the origin and clip in
// force at each primitive are those a real picture would have.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Canvas.h"

namespace vk {

struct TCanvasOp {
    std::string Name;       // "LineTo", "Rectangle", "TextOut"...
    std::vector<int> Args;  // the call's numbers in call order (points as x, y pairs)
    std::string Text;       // TextOut and TextRect
    TPoint From;            // pen position before a LineTo
    TPen Pen;
    TBrush Brush;
    TFont Font;
    TBkMode BkMode = bkOpaque;
    TPoint Origin;          // the canvas's origin at the call
    TRect Clip;             // ClipRect() at the call, relative to that origin

    // "Name(a,b,...)" or "Name(a,b,\"text\")".
    std::string ToString() const;
};

class TRecordingCanvas : public TCanvas {
public:
    TRecordingCanvas() = default;
    TRecordingCanvas(int width, int height) : width_(width), height_(height) {}
    void SetSize(int width, int height) { width_ = width; height_ = height; }

    int CharWidth = 7;
    int CharHeight = 13;

    const std::vector<TCanvasOp>& Ops() const { return ops_; }
    std::vector<std::string> Log() const;  // ToString of every op, in order
    // Ops of one name only, e.g. every "LineTo".
    std::vector<TCanvasOp> OpsNamed(const std::string& name) const;
    void Clear() { ops_.clear(); }

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void FillRect(const TRect& r) override;
    void FrameRect(const TRect& r) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void Polyline(const std::vector<TPoint>& points) override;
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void FloodFill(int x, int y, TColor color, TFillStyle style) override;
    void TextOut(int x, int y, const std::string& text) override;
    void TextRect(const TRect& r, int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;
    TColor Pixel(int x, int y) override;
    void SetPixel(int x, int y, TColor c) override;
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect) override;
    void Draw(int x, int y, TBitmap& bitmap) override;
    void StretchDraw(const TRect& dest, TBitmap& bitmap) override;

protected:
    TPoint DeviceSize() const override { return {width_, height_}; }

private:
    void Add(const char* name, std::vector<int> args, std::string text = {});
    std::vector<TCanvasOp> ops_;
    std::map<std::pair<int, int>, TColor> pixels_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace vk
