#include "foundation/FlyAverage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/Hooks.h"

TFlyAverage::TFlyAverage(void* /*owner*/) {
    Reset();
}

void TFlyAverage::Reset() {
    ring_.assign(static_cast<size_t>(Size), 0.0);
    Accepted = false;
    ValCount = 0;
    WriteIndex = 0;
    ReadIndex = 0;
    Average = 0;
    TotalSum = 0;
}

void TFlyAverage::SetSize(int32_t n) {
    if (n == Size) return;
    if (n >= 1) {
        Size = n;
        Reset();
        return;
    }
    vk::MessageBox("Нельзя устанавливать размер среднего менше чем 2.", "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
}

void TFlyAverage::SetNewData(double x) {
    NewData = x;
    Accepted = false;
}

void TFlyAverage::SetAccepted(bool b) {
    if (b && !Accepted) {
        Add(NewData);
        Accepted = true;
    }
}

void TFlyAverage::SetReadIndex(int32_t i) {
    if (i == ReadIndex) return;
    if (i < 0 || i >= Size) {
        vk::MessageBox("Индекс чтения должен быть в пределах от 0 до Size.", "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
        return;
    }
    ReadIndex = i;
}

double TFlyAverage::GetReadVal() const {
    if (ring_.empty() || ReadIndex < 0 || ReadIndex >= static_cast<int32_t>(ring_.size())) return 0;
    return ring_[static_cast<size_t>(ReadIndex)];
}

void TFlyAverage::SetSigma(double x) {
    if (x == -1) Sigma = CalcSKO();
}

double TFlyAverage::Add(double x) {
    if (ring_.empty()) return 0;
    if (!std::isfinite(x)) throw std::invalid_argument("TFlyAverage::Add: not a finite number");
    if (ValCount == 0) {
        Average = x;
        TotalSum = x;
        ValCount = 1;
        ring_[0] = x;
        WriteIndex = Size == 1 ? 0 : 1;
    } else {
        if (ValCount < Size) {
            ring_[static_cast<size_t>(WriteIndex)] = x;
            TotalSum += x;
            ValCount += 1;
        } else {
            const double oldest = ring_[static_cast<size_t>(WriteIndex)];
            ring_[static_cast<size_t>(WriteIndex)] = x;
            TotalSum = TotalSum - oldest + x;
            // The sum keeps the rounding of every value it held: one that dwarfs what stays (a
            // mistyped calibration point of 1E23) would leave its rounding behind for good.
            if (Dwarfs(oldest, x)) TotalSum = SumOfRing();
        }
        WriteIndex += 1;
        if (WriteIndex >= Size) {
            WriteIndex = 0;
            // Rounding drift ends at every wrap: O(Size) once per Size values, O(1) a value.
            TotalSum = SumOfRing();
        }
        Average = TotalSum / ValCount;
    }
    Sigma = std::sqrt(std::fabs(TotalSum));
    return Average;
}

bool TFlyAverage::Dwarfs(double leaving, double entering) const {
    // Below this ratio what a leaving value's rounding leaves in the sum stays under 1E-13 of
    // the values around it; above it the sum is taken again from the ring, O(Size) once for
    // each such value.
    constexpr double kDwarfRatio = 1024;
    return std::fabs(leaving) > kDwarfRatio * std::max(std::fabs(entering), std::fabs(TotalSum));
}

double TFlyAverage::SumOfRing() const {
    double sum = 0;
    for (int32_t i = 0; i < ValCount; ++i) sum += ring_[static_cast<size_t>(i)];
    return sum;
}

double TFlyAverage::CalcSKO() const {
    if (ValCount < 6) return 0;
    double mean = 0;
    for (int32_t i = 0; i < ValCount; ++i) mean += ring_[static_cast<size_t>(i)];
    mean /= ValCount;
    double s = 0;
    for (int32_t i = 0; i < ValCount; ++i) {
        const double d = ring_[static_cast<size_t>(i)] - mean;
        s += d * d;
    }
    return std::sqrt(std::fabs(s / (ValCount - 1)));
}
