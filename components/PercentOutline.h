#pragma once
// An outline of "x; y" lines in per cent of a control's width and height, as the polygon and
// the motor's stator keep it. A new list is parsed into a table of its own first: a list of
// more than MaxPoints lines or with a bad line is reported in a message box and the outline in
// use stays whole; fewer than 3 lines leave no outline.
#include <string>
#include <vector>

#include "platform/ui/Graphics.h"

struct TPercentOutline {
    static constexpr int MaxPoints = 100;
    static constexpr const char* TooManyPointsText = "Слишком большое количество точек!";
    static constexpr const char* BadPointText = "Правильно указываете координаты точек.\n\r";

    int Count = 0;
    double X[MaxPoints] = {};
    double Y[MaxPoints] = {};

    // With xFlip every x becomes 100 - x. False when a message was shown.
    bool Parse(const std::vector<std::string>& lines, bool xFlip);
    // The corners on a control of w x h pixels, cut toward zero.
    std::vector<vk::TPoint> ScreenPoints(int w, int h) const;
};
