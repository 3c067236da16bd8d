/*
 * Holds the spectrum's state and its input handling: the data arrays kept at Size, the view window
 * and cursor held to channels, the automatic Y limits and step, demo data, the text form of picks,
 * and mouse, key and wheel input. Changes reach the screen through StyleChanged, which recomputes
 * the limits and then marks the control for redrawing; each owned pen, brush and font calls it on
 * change. A cursor move redraws first and fires OnCursorMove afterwards.
 */
#include "components/Spectr.h"

#include <QFocusEvent>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <random>

#include "components/ElementRegistry.h"
#include "platform/core/FloatFormat.h"

TSpectr::TSpectr(QWidget* owner) : TWindowedElement(owner) {
    brush_.SetColor(vk::clGray);
    scalePen_.SetWidth(2);
    spBrush_.SetColor(vk::clYellow);
    spBackBrush_.SetColor(vk::clNavy);
    pic0Brush_.SetColor(vk::clRed);
    pic1Brush_.SetColor(vk::clMaroon);
    cursorPen_.SetColor(vk::clWhite);
    spPen_.SetColor(vk::clYellow);
    netPen_.SetColor(vk::clWhite);
    for (vk::TGraphicsObject* o : std::initializer_list<vk::TGraphicsObject*>{
             &scalePen_, &netPen_, &brush_, &spBrush_, &spBackBrush_, &pic0Brush_, &pic1Brush_, &cursorPen_, &spPen_,
             &scaleYFont_, &scaleXFont_, &leftLimitPen_, &rightLimitPen_})
        OwnStyle(*o);
    setFocusPolicy(Qt::ClickFocus);
    // Arrows, characters and all keys: Enter and Escape on a focused spectrum are its own.
    SetWantAllKeys(true);
    SetBounds(0, 0, 210, 100);
    // Sizes both arrays and the paint buffers for the default 512 channels.
    InitArrays();
}

void TSpectr::StyleChanged(vk::TGraphicsObject*) {
    CheckAutoLimits();
    UpdateChanges();
}

void TSpectr::InitArrays() {
    SpectrData.assign(size_, 0.0);
    EnergyData.clear();
    KeepArrays();
    // The point buffer of the paints: room for the most points a paint draws at once.
    points_.clear();
    // Shrinking first lets a smaller Size give memory back; 2 * Size + 2 holds two points per
    // channel in histogram mode plus the two base corners.
    points_.shrink_to_fit();
    points_.reserve(2 * static_cast<size_t>(size_) + 2);
    energyRise_.clear();
    energyRise_.shrink_to_fit();
    energyRise_.reserve(size_);
    ResetSpectr();
}

void TSpectr::KeepArrays() {
    const size_t n = static_cast<size_t>(size_);
    if (SpectrData.size() != n) SpectrData.resize(n, 0.0);
    if (EnergyData.size() == n) return;
    // Energies already present are kept and only new channels get the default scale: with Size
    // 512, channel 256 gets 1.75.
    const size_t had = std::min(EnergyData.size(), n);
    EnergyData.resize(n);
    for (size_t i = had; i < n; ++i) EnergyData[i] = double(i) * 3.5 / size_;
}

void TSpectr::ResetSpectr() {
    std::fill(SpectrData.begin(), SpectrData.end(), 0.0);
    viewWindowSum_ = 0;
    picList_.clear();
}

void TSpectr::SetSize(int n) {
    // Zero, negative, above MaxSize or unchanged sizes leave everything as it is.
    if (n <= 0 || n > MaxSize || n == size_) return;
    size_ = n;
    InitArrays();
    // The window and the cursor must name channels of the new store before anything reads.
    if (rightViewLimit_ > size_ - 1 || rightViewLimit_ < 0) rightViewLimit_ = size_ - 1;
    if (leftViewLimit_ >= rightViewLimit_ || leftViewLimit_ < 0) leftViewLimit_ = 0;
    cursorPosition_ = Channel(cursorPosition_);
    StyleChanged();
}

void TSpectr::FireCursorMove() {
    if (!OnCursorMove) return;
    try {
        OnCursorMove(this);
    } catch (...) {
        // the handler's failure is its own; the cursor stays moved
    }
}

void TSpectr::SetCursorPosition(int c) {
    c = Channel(c);
    // An unchanged channel neither redraws nor fires the event.
    if (c == cursorPosition_) return;
    cursorPosition_ = c;
    StyleChanged();
    FireCursorMove();
}

void TSpectr::CursorRule() {
    // A cursor outside the window jumps to its middle: window 100 .. 300 puts it at 200.
    if (cursorPosition_ < leftViewLimit_ || cursorPosition_ > rightViewLimit_)
        SetCursorPosition((leftViewLimit_ + rightViewLimit_) / 2);
    SetRedrawMark(true);
    Invalidate();
}

void TSpectr::SetLeftViewLimit(int v) {
    if (v == leftViewLimit_) return;
    // A left limit at or beyond the right limit, outside the store or negative falls back to 0.
    leftViewLimit_ = v >= rightViewLimit_ || v >= size_ || v < 0 ? 0 : v;
    CursorRule();
}

void TSpectr::SetRightViewLimit(int v) {
    if (v == rightViewLimit_) return;
    // A right limit of 10 or less, not above the left limit or beyond the last channel becomes the
    // last channel.
    rightViewLimit_ = leftViewLimit_ >= v || v <= 10 || v > size_ - 1 ? size_ - 1 : v;
    CursorRule();
}

void TSpectr::CheckAutoLimits() {
    KeepArrays();
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    const int l = Channel(leftViewLimit_), r = Channel(rightViewLimit_);
    for (int i = l; i <= r; ++i) {
        const double v = SpectrData[i];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    // Only samples that are not numbers leave lo at HUGE_VAL and hi at -HUGE_VAL.
    if (hi < lo) lo = hi = 0;  // nothing but samples that are no numbers
    double d = hi - lo;
    // A flat window, or a span that is not a number, gets a range of 10.
    if (!(d >= 0.001)) {
        hi = lo + 10;
        d = 10;
    }
    // Pads 15 per cent of the span on each side and never lets the lower limit go below 0.
    const double pad = 0.15 * d;
    lo -= pad;
    hi += pad;
    if (lo < 0) lo = 0;
    if (autoYMin_ && std::isfinite(lo)) yMin_ = lo;
    if (autoYMax_ && std::isfinite(hi)) yMax_ = hi;
    if (!autoYScale_) return;
    double range = yMax_ - yMin_;
    if (!std::isfinite(range)) return;
    if (range <= 0) range = 0.01;
    // The step is a multiple of half a power of ten: range 57.5 gives unit 5 and k 2, step 10;
    // range 1 gives unit 0.5 and k 0, so step 0.5 and YMax raised to YMin + 0.55.
    const double unit = 0.5 * std::pow(10.0, std::trunc(std::log10(range)));
    const double k = std::trunc(0.2 * range / unit);
    if (k == 0 && unit > 0) {
        scaleYStep_ = unit;
        if (yMax_ < yMin_ + 1.1 * unit) yMax_ = yMin_ + 1.1 * unit;
    } else if (k * unit > 0) {
        scaleYStep_ = k * unit;
    }
    range = yMax_ - yMin_;
    // Fewer decimals for wider ranges: a range of 3 gets two decimals.
    scaleYFormat_ = "###0";
    if (range < 10.1) scaleYFormat_ = "#0.0";
    if (range < 2.1) scaleYFormat_ = "#0.00";
    if (range < 0.5) scaleYFormat_ = "#0.000";
}

void TSpectr::SetDemoData(bool on) {
    if (on == demoData_) return;
    demoData_ = on;
    StyleChanged();
    ResetSpectr();
    if (!on) return;
    KeepArrays();
    // Seeded from the clock, so each demo differs.
    std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Two Gaussian peaks at 35 and 65 per cent of the channels with widths of 5 and 6.25 per cent:
    // for 512 channels, centres 179 and 332, widths 25 and 32.
    const int c1 = static_cast<int>(0.35 * size_), c2 = static_cast<int>(0.65 * size_);
    const int s1 = static_cast<int>(0.05 * size_), s2 = static_cast<int>(0.0625 * size_);
    std::normal_distribution<double> g1(c1, s1 > 0 ? s1 : 1), g2(c2, s2 > 0 ? s2 : 1);
    std::uniform_int_distribution<int> any(0, size_ - 1);
    const auto add = [this](double at) {
        const double k = std::trunc(at);
        // Samples falling at channel 0 or beyond the last channel are dropped.
        if (k > 0 && k < size_) SpectrData[static_cast<int>(k)] += 1;
    };
    for (int i = 0; i < 3000; ++i) {
        add(g1(random));
        add(g2(random));
        // One count at a random channel every tenth round gives 300 background counts.
        if (i % 10 == 0) SpectrData[any(random)] += 1;
    }
    // Each peak is recorded as a pick line, such as 154[179]204 for 512 channels.
    picList_.push_back(std::to_string(c1 - s1) + "[" + std::to_string(c1) + "]" + std::to_string(c1 + s1));
    picList_.push_back(std::to_string(c2 - s2) + "[" + std::to_string(c2) + "]" + std::to_string(c2 + s2));
}

// --- picks ------------------------------------------------------------------------------

bool TSpectr::PickLCR(int n, int& left, int& centre, int& right) const {
    if (n < 0 || n >= PickCount()) return false;
    const std::string& s = picList_[n];
    const size_t p1 = s.find('['), p2 = s.find(']');
    // A missing bracket, an empty left part or a centre shorter than two characters returns false
    // with the outputs untouched.
    if (p1 == std::string::npos || p2 == std::string::npos || p1 < 1 || p2 <= p1) return false;
    if (p2 - p1 - 1 < 2 || s.size() - p1 - 1 < 2) return false;
    int l = 0, c = 0, r = 0;
    if (!vk::TryStrToInt(s.substr(0, p1), l) || !vk::TryStrToInt(s.substr(p1 + 1, p2 - p1 - 1), c) ||
        !vk::TryStrToInt(s.substr(p2 + 1), r))
        return false;
    left = l;
    centre = c;
    right = r;
    return true;
}

int TSpectr::PickLeft(int n) const {
    int l = 0, c = 0, r = 0;
    // -1 when the pick line cannot be read.
    return PickLCR(n, l, c, r) ? l : -1;
}

int TSpectr::PickRight(int n) const {
    int l = 0, c = 0, r = 0;
    return PickLCR(n, l, c, r) ? r : -1;
}

int TSpectr::PointInPick(double x) const {
    // Returns the 1-based number of the first PickTable record whose range holds x, or 0; an empty
    // pick list answers 0 without looking at the table.
    if (picList_.empty()) return 0;
    const int n = std::min<int>(static_cast<int>(PickTable.size()), MaxPicks);
    for (int i = 0; i < n; ++i)
        if (PickTable[i].Left <= x && x <= PickTable[i].Right) return i + 1;
    return 0;
}

void TSpectr::UpdatePickList() {
    picList_.clear();
    // Only the first MaxPicks records are listed.
    const int n = std::min<int>(static_cast<int>(PickTable.size()), MaxPicks);
    for (int i = 0; i < n; ++i) {
        const TSpectrPick& p = PickTable[i];
        picList_.push_back(vk::FloatToStr(p.Left) + "[" + vk::FloatToStr(p.Centre) + "]" + vk::FloatToStr(p.Right));
    }
}

void TSpectr::SortPickList() {
    // Records are swapped only while the earlier centre is larger by 1 or more.
    if (PickTable.size() < 2) return;
    // Centres less than 1 apart count as equal: an insertion sort keeps their order.
    for (size_t i = 1; i < PickTable.size(); ++i)
        for (size_t j = i; j > 0 && PickTable[j - 1].Centre - PickTable[j].Centre >= 1; --j)
            std::swap(PickTable[j - 1], PickTable[j]);
    UpdatePickList();
}

bool TSpectr::ErasePick(int n) {
    // An index outside the table returns false and changes nothing.
    if (n < 0 || n >= static_cast<int>(PickTable.size())) return false;
    PickTable.erase(PickTable.begin() + n);
    UpdatePickList();
    return true;
}

// --- input ------------------------------------------------------------------------------

void TSpectr::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft || (button == mbRight && moveOnRightClick_)) {
        // The channel comes from the geometry of the last CalcRegion.
        vk::ui::SafeCall([&] { SetCursorPosition(static_cast<int>(ScreenToIndex(x))); });
        setFocus();
    }
    TWindowedElement::MouseDown(button, shift, x, y);
}

void TSpectr::KeyDown(int& key, TShiftState shift) {
    // 37 and 39 are the left and right arrow key codes; the cursor stops at the first and last
    // channels.
    if (key == 37 || key == 39) {
        if (key == 37 && cursorPosition_ > 0) SetCursorPosition(cursorPosition_ - 1);
        if (key == 39 && cursorPosition_ < size_ - 1) SetCursorPosition(cursorPosition_ + 1);
        setFocus();
        // Clearing the key keeps the base class from handling it.
        key = 0;
        return;
    }
    TWindowedElement::KeyDown(key, shift);
}

void TSpectr::wheelEvent(QWheelEvent* e) {
    // The wheel is counted only while OnCursorMove is set; the owner reads and resets
    // WheelCounter.
    if (OnCursorMove) wheelCounter_ += e->angleDelta().y();
    if (OnMouseWheel) {
        try {
            OnMouseWheel(this);
        } catch (...) {
            // the handler's failure stays with it
        }
    }
    // Accepting keeps the wheel from reaching the parent.
    e->accept();
}

void TSpectr::focusInEvent(QFocusEvent* e) {
    hasFocus_ = true;
    TWindowedElement::focusInEvent(e);
}

void TSpectr::focusOutEvent(QFocusEvent* e) {
    hasFocus_ = false;
    TWindowedElement::focusOutEvent(e);
}

void TSpectr::resizeEvent(QResizeEvent* e) {
    TWindowedElement::resizeEvent(e);
    // A new size changes the plot area, so the limits are recomputed and the control is redrawn.
    StyleChanged();
}

void TSpectr::Register() {
    vk::elements::RegisterComponents("ZEDA", vk::ui::ExactClassName(typeid(TSpectr)),
                                     [](QWidget* owner) { return new TSpectr(owner); });
}
