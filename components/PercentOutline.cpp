/*
 * Turns "x; y" lines into the per cent table and back into pixel corners. Parse checks every line
 * into local arrays before copying, so a failure leaves X, Y and Count as they were.
 */
#include "components/PercentOutline.h"

#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"

bool TPercentOutline::Parse(const std::vector<std::string>& lines, bool xFlip) {
    const size_t n = lines.size();
    // Fewer than 3 lines empty the outline and still count as success.
    if (n < 3) {
        Count = 0;
        return true;
    }
    if (n > static_cast<size_t>(MaxPoints)) {
        vk::MessageBox(TooManyPointsText, "Ошибка", vk::MB_ICONERROR);
        return false;
    }
    double xs[MaxPoints], ys[MaxPoints];
    for (size_t i = 0; i < n; ++i) {
        const std::string& line = lines[i];
        const size_t p = line.find(';');
        double x = 0, y = 0;
        // A line needs text before its first ';' and a number after it, and both parts must
        // convert.
        if (p == std::string::npos || p == 0 || !vk::TryStrToFloat(line.substr(0, p), x) ||
            !vk::TryStrToFloat(line.substr(p + 1), y)) {
            vk::MessageBox(BadPointText, "Ошибка", vk::MB_ICONERROR);
            return false;
        }
        xs[i] = xFlip ? 100 - x : x;
        ys[i] = y;
    }
    for (size_t i = 0; i < n; ++i) {
        X[i] = xs[i];
        Y[i] = ys[i];
    }
    Count = static_cast<int>(n);
    return true;
}

std::vector<vk::TPoint> TPercentOutline::ScreenPoints(int w, int h) const {
    std::vector<vk::TPoint> points(Count);
    // Cut toward zero: x 50 on a 101-pixel width gives 50.5, drawn at 50.
    for (int i = 0; i < Count; ++i) points[i] = {vk::TruncPixel(w * X[i] * 0.01), vk::TruncPixel(h * Y[i] * 0.01)};
    return points;
}
