/*
 * Records each drawing call as a TCanvasOp instead of drawing it, so tests can read back the exact
 * geometry. Every primitive goes through Add, which copies the pen, brush, font, background mode,
 * origin and clip in force at that moment. Calls that move the pen update penPos_ only after Add,
 * so an op's From is the position before the call. Text is measured without a font: CharWidth per
 * code point and CharHeight per line. Pixels written by SetPixel are kept in a map so that Pixel
 * can read them back.
 */
#include "platform/ui/RecordingCanvas.h"

#include "platform/ui/Bitmap.h"

namespace vk {

namespace {

// Points become x, y pairs in order; for example {(1,2),(3,4)} gives {1,2,3,4}.
std::vector<int> Flatten(const std::vector<TPoint>& pts) {
    std::vector<int> out;
    out.reserve(pts.size() * 2);
    for (const TPoint& p : pts) {
        out.push_back(p.X);
        out.push_back(p.Y);
    }
    return out;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte Cyrillic
// letter counts once and TextWidth stays per character.
int CodePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// For example, TextOut at (10,20) with "ab" gives TextOut(10,20,"ab"). The comma before the text
// is written only when there are numbers before it.
std::string TCanvasOp::ToString() const {
    std::string s = Name + "(";
    for (size_t i = 0; i < Args.size(); ++i) {
        if (i) s += ",";
        s += std::to_string(Args[i]);
    }
    if (Name == "TextOut" || Name == "TextRect") {
        if (!Args.empty()) s += ",";
        s += "\"" + Text + "\"";
    }
    return s + ")";
}

std::vector<std::string> TRecordingCanvas::Log() const {
    std::vector<std::string> out;
    out.reserve(ops_.size());
    for (const TCanvasOp& op : ops_) out.push_back(op.ToString());
    return out;
}

std::vector<TCanvasOp> TRecordingCanvas::OpsNamed(const std::string& name) const {
    std::vector<TCanvasOp> out;
    for (const TCanvasOp& op : ops_)
        if (op.Name == name) out.push_back(op);
    return out;
}

// RealizeBrush runs before the brush is copied, so the op records the brush that is in force after
// that call.
void TRecordingCanvas::Add(const char* name, std::vector<int> args, std::string text) {
    RealizeBrush();
    TCanvasOp op;
    op.Name = name;
    op.Args = std::move(args);
    op.Text = std::move(text);
    op.From = penPos_;
    op.Pen.Assign(pen_);
    op.Brush.Assign(brush_);
    op.Font.Assign(font_);
    op.BkMode = bkMode_;
    op.Origin = Origin();
    op.Clip = ClipRect();
    ops_.push_back(std::move(op));
}

// Add comes first so the op's From holds the old pen position; swapping the two lines would record
// the target as From.
void TRecordingCanvas::MoveTo(int x, int y) {
    Add("MoveTo", {x, y});
    penPos_ = {x, y};
}
void TRecordingCanvas::LineTo(int x, int y) {
    Add("LineTo", {x, y});
    penPos_ = {x, y};
}
void TRecordingCanvas::Rectangle(int l, int t, int r, int b) { Add("Rectangle", {l, t, r, b}); }
void TRecordingCanvas::RoundRect(int l, int t, int r, int b, int w, int h) { Add("RoundRect", {l, t, r, b, w, h}); }
void TRecordingCanvas::Ellipse(int l, int t, int r, int b) { Add("Ellipse", {l, t, r, b}); }
void TRecordingCanvas::FillRect(const TRect& r) { Add("FillRect", {r.Left, r.Top, r.Right, r.Bottom}); }
void TRecordingCanvas::FrameRect(const TRect& r) { Add("FrameRect", {r.Left, r.Top, r.Right, r.Bottom}); }
void TRecordingCanvas::Polygon(const std::vector<TPoint>& pts) { Add("Polygon", Flatten(pts)); }
void TRecordingCanvas::Polyline(const std::vector<TPoint>& pts) { Add("Polyline", Flatten(pts)); }
void TRecordingCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Add("Arc", {x1, y1, x2, y2, x3, y3, x4, y4});
}
void TRecordingCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Add("Pie", {x1, y1, x2, y2, x3, y3, x4, y4});
}
void TRecordingCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    Add("Chord", {x1, y1, x2, y2, x3, y3, x4, y4});
}
void TRecordingCanvas::FloodFill(int x, int y, TColor color, TFillStyle style) {
    Add("FloodFill", {x, y, color, static_cast<int>(style)});
}
// The pen ends after the text: at (10,20), "abc" with CharWidth 7 moves it to (31,20).
void TRecordingCanvas::TextOut(int x, int y, const std::string& text) {
    Add("TextOut", {x, y}, text);
    penPos_ = {x + TextWidth(text), y};
}
void TRecordingCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    Add("TextRect", {r.Left, r.Top, r.Right, r.Bottom, x, y}, text);
}
int TRecordingCanvas::TextWidth(const std::string& text) { return CodePoints(text) * CharWidth; }
int TRecordingCanvas::TextHeight(const std::string&) { return CharHeight; }

// Only values written by SetPixel are known, and any other point gives clNone. Reading a pixel is
// not logged.
TColor TRecordingCanvas::Pixel(int x, int y) {
    auto it = pixels_.find({x, y});
    return it == pixels_.end() ? clNone : it->second;
}
void TRecordingCanvas::SetPixel(int x, int y, TColor c) {
    Add("SetPixel", {x, y, c});
    pixels_[{x, y}] = c;
}
// The source canvas is not read; only the two rectangles are recorded.
void TRecordingCanvas::CopyRect(const TRect& d, TCanvas&, const TRect& s) {
    Add("CopyRect", {d.Left, d.Top, d.Right, d.Bottom, s.Left, s.Top, s.Right, s.Bottom});
}
// Only the bitmap's width and height are logged, not its pixels.
void TRecordingCanvas::Draw(int x, int y, TBitmap& bitmap) { Add("Draw", {x, y, bitmap.Width(), bitmap.Height()}); }
void TRecordingCanvas::StretchDraw(const TRect& d, TBitmap& bitmap) {
    Add("StretchDraw", {d.Left, d.Top, d.Right, d.Bottom, bitmap.Width(), bitmap.Height()});
}

}  // namespace vk
