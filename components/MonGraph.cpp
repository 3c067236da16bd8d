/*
 * Implements the trend monitor's time mapping, slot store and Y-range logic. The start and stop
 * setters recompute intervalSize_ through CalcIntervalSize, which also picks the time-label step.
 * Slot writes are checked by ValidSlot and then passed to CheckLimits, which widens the automatic
 * range. The Y-range setters rerun SelectYStep to choose the net step. The cursor setters keep
 * cursorX_, absCursorSecond_ and cursorTime_ in step with each other. Most setters end with
 * UpdateChanges, and several also call Change, which raises OnChange.
 */
#include "components/MonGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "components/ElementRegistry.h"

using vk::TDateTime;

namespace {

// A whole number of seconds held inside the int range.
int ClampSeconds(double v) {
    // NaN gives 0; the cast truncates toward zero, so 3.7 gives 3 and -3.7 gives -3.
    if (std::isnan(v)) return 0;
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

TMonGraph::TMonGraph(QWidget* owner) : TWindowedElement(owner) {
    // Fields directly: the control is not shown yet, so nothing repaints.
    for (int i = 0; i < MaxGraphs; ++i) {
        paintNums_[i] = i;
        graphVisible_[i] = true;
    }
    cursorPen_.SetMode(vk::pmNotXor);
    Own(netPen_);
    Own(scaleFont_);
    Own(cursorPen_);
    Own(borderPen_);
    SetBounds(0, 0, 210, 100);
    // The interval starts one day before now. With the default intervalSize_ of 720 the stop lands
    // 719 s later, so CalcIntervalSize gives 720 back. ResetGraphics then allocates the first
    // graphCount_ curves and gives pens 0..5 their colours.
    StoreStart(vk::Now() - 1);
    cursorTime_ = startDateTime_;
    StoreStop(IndexToTime(intervalSize_ - 1));
    CalcIntervalSize();
    ResetGraphics();
}

// --- time and slots ---------------------------------------------------------------------

TDateTime TMonGraph::IndexToTime(int second) const { return startDateTime_ + second / 86400.0; }

// Adding 0.5 before truncating rounds positive offsets to the nearest second, e.g. 59.6 s gives
// 60.
int TMonGraph::TimeToIndex(TDateTime t) const { return ClampSeconds((t - startDateTime_) * 86400 + 0.5); }

int TMonGraph::IndexToX(int second) const {
    // Scales a second to a slot, e.g. second 1800 of a 3600 s interval with GraphSize 720 gives
    // slot 360.
    return ClampSeconds(static_cast<double>(second) * graphSize_ / intervalSize_ + 0.5);
}

void TMonGraph::CalcIntervalSize() {
    // A stop before the start is a one-second interval: the slot mapping divides by it.
    const int n = TimeToIndex(stopDateTime_);
    // For example, a stop 719 s after the start gives 720. INT_MAX is kept as it is so that adding
    // 1 cannot overflow, and a negative offset gives 1.
    intervalSize_ = n < std::numeric_limits<int>::max() && n >= 0 ? n + 1 : (n < 0 ? 1 : n);
    SelectTimeStep();
}

void TMonGraph::SelectTimeStep() {
    static const int steps[] = {10,    20,    30,    60,    120,    300,    600,    1200,    1800,    3600,   7200,
                                14400, 21600, 28800, 43200, 86400, 172800, 432000, 864000, 1296000, 2592000};
    // About 4 labels are wanted for intervals up to 300 s and 6 for longer ones. For 3600 s, 600
    // gives exactly 6. On a tie the strict < below keeps the smaller step.
    const double wanted = intervalSize_ <= 300 ? 4 : 6;
    int best = steps[0];
    double bestDiff = std::abs(double(intervalSize_) / best - wanted);
    for (int s : steps) {
        const double d = std::abs(double(intervalSize_) / s - wanted);
        if (d < bestDiff) {
            best = s;
            bestDiff = d;
        }
    }
    timeStep_ = best;
    timeFormat_ = "hh:nn:ss";
    // The format coarsens with the step, e.g. 600 s gives "hh:nn" and 86400 s gives "dd.mm".
    if (timeStep_ > 30) timeFormat_ = "hh:nn";
    if (timeStep_ > 7200) timeFormat_ = "dd.mm hh:nn";
    if (timeStep_ >= 86400) timeFormat_ = "dd.mm";
    const vk::DateTimeParts p = vk::DecodeDateTime(startDateTime_);
    TDateTime yearStart = 0;
    if (!vk::TryEncodeDateTime(p.year, 1, 1, 0, 0, 0, 0, yearStart)) yearStart = startDateTime_;
    const double secs = std::trunc((startDateTime_ - yearStart) * 86400 + 0.5);
    // Labels are aligned to multiples of the step counted from the start of the year. For example,
    // a start 100 s into the year with a 60 s step gives 100 mod 60 = 40, so the first label falls
    // 20 s in. An exactly aligned start gives a full step, not 0.
    firstLabel_ = timeStep_ - static_cast<int>(std::fmod(secs, timeStep_));
}

void TMonGraph::StoreStart(TDateTime t) {
    startDateTime_ = t;
    startDate_ = std::trunc(t);
    startTime_ = t - std::trunc(t);
}

void TMonGraph::StoreStop(TDateTime t) {
    stopDateTime_ = t;
    stopDate_ = std::trunc(t);
    stopTime_ = t - std::trunc(t);
}

void TMonGraph::SetStartDateTime(TDateTime t) {
    // Non-finite times are refused; any manual change clears realInterval_.
    if (!std::isfinite(t) || t == startDateTime_) return;
    StoreStart(t);
    CalcIntervalSize();
    realInterval_ = false;
    UpdateChanges();
}

void TMonGraph::SetStopDateTime(TDateTime t) {
    if (!std::isfinite(t) || t == stopDateTime_) return;
    StoreStop(t);
    CalcIntervalSize();
    realInterval_ = false;
    UpdateChanges();
}

void TMonGraph::SetStartDate(TDateTime d) {
    if (d == startDate_) return;
    // This replaces the day and keeps the current time of day.
    SetStartDateTime(std::trunc(d) + (startDateTime_ - std::trunc(startDateTime_)));
}

void TMonGraph::SetStartTime(TDateTime t) {
    if (t == startTime_) return;
    // This replaces the time of day and keeps the current day.
    SetStartDateTime(std::trunc(startDateTime_) + (t - std::trunc(t)));
}

void TMonGraph::SetStopDate(TDateTime d) {
    if (d == stopDate_) return;
    SetStopDateTime(std::trunc(d) + (stopDateTime_ - std::trunc(stopDateTime_)));
}

void TMonGraph::SetStopTime(TDateTime t) {
    if (t == stopTime_) return;
    SetStopDateTime(std::trunc(stopDateTime_) + (t - std::trunc(t)));
}

void TMonGraph::SetIntervalSize(int n) {
    if (n < 1 || n == intervalSize_) return;
    // Storing n before the call keeps it even when SetStopDateTime returns early because the stop
    // has not changed.
    intervalSize_ = n;
    SetStopDateTime(IndexToTime(n - 1));
    intervalSize_ = n;  // the stop time rounds back to the same count
    SelectTimeStep();
    realInterval_ = false;
    UpdateChanges();
}

void TMonGraph::SetRealInterval(bool on) {
    // Only switching on has an effect: the size is recomputed from the stored stop time. A false
    // is ignored.
    if (!on || realInterval_) return;
    CalcIntervalSize();
    realInterval_ = true;
    UpdateChanges();
}

// --- sizes and curves -------------------------------------------------------------------

void TMonGraph::SetGraphCount(int v) {
    // Changing the count resets every curve's slots and the current curve.
    if (v < 1 || v > MaxGraphs || v == graphCount_) return;
    graphCount_ = v;
    ResetGraphics();
    Change();
    UpdateChanges();
}

void TMonGraph::SetGraphSize(int v) {
    // Slot GraphSize itself is a valid slot of the data operations: it must fit the store.
    if (v < 3 || v > MaxSlots - 1 || v == graphSize_) return;
    graphSize_ = v;
    ResetGraphics();
    Change();
    UpdateChanges();
}

void TMonGraph::ResetGraphics() {
    static const TColor colours[] = {vk::clYellow, vk::clGreen, vk::clBlue, vk::clLime, vk::clBlack, vk::clNavy};
    for (int i = 0; i < graphCount_; ++i) {
        // The default colours go only to curves 0..5, and only on the first reset, so later resets
        // keep pens the caller has set.
        if (firstReset_ && i < 6) pens_[i].SetColor(colours[i]);
        Curve& c = curves_[i];
        // Each curve gets MaxSlots entries once; later resets only zero the first graphSize_ of
        // them.
        if (c.data.empty()) {
            c.data.assign(MaxSlots, 0.0);
            c.dataM.assign(MaxSlots, 0.0);
            c.alarm.assign(MaxSlots, 0);
            c.present.assign(MaxSlots, 0);
        }
        std::fill_n(c.data.begin(), graphSize_, 0.0);
        std::fill_n(c.dataM.begin(), graphSize_, 0.0);
        std::fill_n(c.alarm.begin(), graphSize_, 0);
        std::fill_n(c.present.begin(), graphSize_, 0);
    }
    firstReset_ = false;
    // This goes back to curve 0 because a smaller GraphCount may no longer contain the old current
    // curve.
    currentGraph_ = 0;
}

bool TMonGraph::ResetGraphData(int graph, bool repaint) {
    if (graph < 0 || graph >= graphCount_) return false;
    Curve& c = curves_[graph];
    std::fill_n(c.data.begin(), graphSize_, 0.0);
    std::fill_n(c.dataM.begin(), graphSize_, 0.0);
    std::fill_n(c.alarm.begin(), graphSize_, 0);
    std::fill_n(c.present.begin(), graphSize_, 0);
    // The automatic limits restart at 0, so the following CheckLimits calls rebuild them from 0
    // outward.
    autoYMin_ = autoYMax_ = 0;
    if (repaint) UpdateChanges();
    return true;
}

bool TMonGraph::SetGraphData(const std::vector<double>& values, int graph) {
    // Fewer than GraphSize values are refused; any values past GraphSize are ignored.
    if (graph < 0 || graph >= graphCount_ || static_cast<int>(values.size()) < graphSize_) return false;
    std::copy_n(values.begin(), graphSize_, curves_[graph].data.begin());
    Change();
    UpdateChanges();
    return true;
}

bool TMonGraph::SetGraphDataM(const std::vector<double>& values, int graph) {
    if (graph < 0 || graph >= graphCount_ || static_cast<int>(values.size()) < graphSize_) return false;
    std::copy_n(values.begin(), graphSize_, curves_[graph].dataM.begin());
    UpdateChanges();
    Change();
    return true;
}

void TMonGraph::ShowGraph(int graph) {
    // Visibility is bounded by MaxGraphs, not GraphCount, so curves beyond the count keep their
    // flags.
    if (graph < 0 || graph >= MaxGraphs) return;
    graphVisible_[graph] = true;
    UpdateChanges();
}

void TMonGraph::HideGraph(int graph) {
    if (graph < 0 || graph >= MaxGraphs) return;
    graphVisible_[graph] = false;
    UpdateChanges();
}

bool TMonGraph::IsGraphVisible(int graph) const { return graph >= 0 && graph < MaxGraphs && graphVisible_[graph]; }

bool TMonGraph::SetPaintNums(const std::vector<int>& numbers) {
    // Every number is validated before anything is copied, so a refusal leaves the old order.
    if (static_cast<int>(numbers.size()) < graphCount_) return false;
    for (int i = 0; i < graphCount_; ++i)
        if (numbers[i] < 0 || numbers[i] >= graphCount_) return false;
    std::copy_n(numbers.begin(), graphCount_, paintNums_);
    return true;
}

void TMonGraph::SetNetPen(const vk::TPen* p) {
    // A null pen or the control's own pen leaves netPen_ as it is, but a repaint is still
    // requested.
    if (p != nullptr && p != &netPen_) netPen_.Assign(*p);
    UpdateChanges();
}

void TMonGraph::SetCurrentGraphPen(const vk::TPen* p) {
    if (p == nullptr) return;
    pens_[currentGraph_].Assign(*p);
    UpdateChanges();
}

// --- readings ---------------------------------------------------------------------------

void TMonGraph::AddPoint(int slot, int graph, double value, bool alarm) {
    // A zero reading is dropped because 0 marks an empty slot. For example, 5 then 3 gives a low
    // of 3 and a high of 5, and a later 8 raises the high to 8. The alarm mark takes the latest
    // sample's flag.
    if (value == 0 || !ValidSlot(graph, slot)) return;
    Curve& c = curves_[graph];
    c.alarm[slot] = alarm;
    c.present[slot] = 1;
    double v = c.data[slot], m = c.dataM[slot];
    if (v == 0) {
        v = value;
    } else if (m != 0) {
        if (value > m) m = value;
        if (value < v) v = value;
    } else if (value < v) {
        m = v;
        v = value;
    } else if (value > v) {
        m = value;
    }
    c.data[slot] = v;
    c.dataM[slot] = m;
    CheckLimits(graph, slot);
}

void TMonGraph::SetPoint(int slot, int graph, double value, double valueM, bool alarm) {
    // Unlike AddPoint, both values are written as given, zeros included.
    if (!ValidSlot(graph, slot)) return;
    Curve& c = curves_[graph];
    c.data[slot] = value;
    c.dataM[slot] = valueM;
    c.alarm[slot] = alarm;
    c.present[slot] = 1;
    CheckLimits(graph, slot);
}

void TMonGraph::GetPoint(int slot, int graph, double& value, double& valueM, bool& alarm) const {
    // For an invalid slot the outputs are left untouched, so the caller must initialise them.
    if (!ValidSlot(graph, slot)) return;
    const Curve& c = curves_[graph];
    value = c.data[slot];
    valueM = c.dataM[slot];
    alarm = c.alarm[slot] != 0;
}

double TMonGraph::GetGraphPoint(int graph, int slot) const { return ValidSlot(graph, slot) ? curves_[graph].data[slot] : 0.0; }
double TMonGraph::GetGraphPointM(int graph, int slot) const { return ValidSlot(graph, slot) ? curves_[graph].dataM[slot] : 0.0; }
bool TMonGraph::IsAlarm(int graph, int slot) const { return ValidSlot(graph, slot) && curves_[graph].alarm[slot] != 0; }
bool TMonGraph::IsPresent(int graph, int slot) const { return ValidSlot(graph, slot) && curves_[graph].present[slot] != 0; }

void TMonGraph::CheckLimits(int graph, int slot) {
    if (!ValidSlot(graph, slot)) return;
    const Curve& c = curves_[graph];
    // With the present array on, slots that were never written do not move the limits.
    if (enablePresentArray_ && c.present[slot] == 0) return;
    const double v = c.data[slot], m = c.dataM[slot];
    if (v < autoYMin_) {
        // The new low is v - v/10, e.g. v = 50 gives 45; a high value below that pulls it down
        // further.
        autoYMin_ = v - v / 10;
        if (m < autoYMin_) autoYMin_ = m - v / 10;
    }
    // The high reading is checked on its own: a second, higher reading in a slot whose low
    // one is already on the scale must lift the scale too.
    if (v > autoYMax_) autoYMax_ = 1.1 * v;
    if (m > autoYMax_) autoYMax_ = 1.1 * m;
    // The range is kept at least 0.0001 wide.
    if (autoYMax_ - autoYMin_ < 0.0001) autoYMax_ = autoYMin_ + 0.0001;
    // Only with KeepAutoLimits does the visible range follow. yMin_ is assigned directly, while
    // SetYMax reruns SelectYStep and repaints.
    if (!keepAutoLimits_) return;
    if (enableAutoYMin_ && yMin_ != autoYMin_) yMin_ = autoYMin_;
    if (yMax_ != autoYMax_) SetYMax(autoYMax_);
}

// --- value range ------------------------------------------------------------------------

void TMonGraph::SetYMin(double v) {
    if (v == yMin_) return;
    yMin_ = v;
    SelectYStep();
    UpdateChanges();
}

void TMonGraph::SetYMax(double v) {
    if (v == yMax_) return;
    yMax_ = v;
    SelectYStep();
    UpdateChanges();
}

void TMonGraph::SetYLabelOptimum(int v) {
    if (v == yLabelOptimum_) return;
    yLabelOptimum_ = v;
    SelectYStep();
    UpdateChanges();
}

void TMonGraph::SelectYStep() {
    static const double steps[] = {0.00001, 0.00002, 0.00005, 0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01,
                                   0.02,    0.05,    0.1,     0.2,    0.5,    1,      2,     5,     10,    20,
                                   50,      100,     200,     500,    1000,   2000,   5000,  10000};
    const double range = yMax_ - yMin_;
    // Written this way, the test also stops on a NaN range.
    if (!(range >= 0.00001)) return;
    // For example, a range of 0..32768 with 5 wanted labels gives a target of 6553.6, so the step
    // is 10000. A target above every entry keeps 10000.
    const double target = yLabelOptimum_ == 0 ? range * 0.5 : range / yLabelOptimum_;
    double step = 10000;
    for (double s : steps) {
        if (s >= target) {
            step = s;
            break;
        }
    }
    SetNetDY(step);
}

void TMonGraph::SetAutoYLimit(bool on) {
    // Switching off, or switching on when already on, only stores the flag.
    if (!on || autoYLimit_) {
        autoYLimit_ = on;
        return;
    }
    autoYLimit_ = true;
    double lo = 1e300, hi = -1e300;
    for (int g = 0; g < graphCount_; ++g) {
        const Curve& c = curves_[g];
        for (int j = 0; j < graphSize_; ++j) {
            // The scan covers both values of slots 0..GraphSize-1 on every curve, including empty
            // zeros unless the present array is on.
            if (enablePresentArray_ && c.present[j] == 0) continue;
            lo = std::min({lo, c.data[j], c.dataM[j]});
            hi = std::max({hi, c.data[j], c.dataM[j]});
        }
    }
    autoYMin_ = lo;
    autoYMax_ = hi;
    SelectYStep();
    // hi still at its start value means no slot was scanned, so the range falls back to 0..1.
    if (hi == -1e300) {
        autoYMin_ = 0;
        autoYMax_ = 1;
        SetYMax(1);
        SetYMin(0);
    } else {
        // yMin_ is assigned before SetYMax, so the step SetYMax selects already uses the new lower
        // limit.
        yMin_ = autoYMin_;
        SetYMax(autoYMax_);
    }
}

void TMonGraph::SetDemoData(bool on) {
    if (on == demoData_) return;
    demoData_ = on;
    for (int i = 0; i < graphCount_; ++i) {
        // Curve i starts at 2000 + i and moves by 100 + 10i per slot, turning back at YMin or
        // YMax; switching off zeroes the same slots. Only the low values are touched.
        double value = 2000 + i, step = 100 + 10 * i;
        for (int j = 0; j < graphSize_; ++j) {
            value += step;
            if (value > yMax_ || value < yMin_) {
                step = -step;
                value += step;
            }
            curves_[i].data[j] = on ? value : 0;
        }
    }
    Change();
    UpdateChanges();
}

void TMonGraph::SetCursorY(double v) {
    // The cursor's Y is the current curve's low value in the cursor slot.
    if (!ValidSlot(currentGraph_, cursorX_)) return;
    double& d = curves_[currentGraph_].data[cursorX_];
    if (d == v) return;
    d = v;
    Change();
    UpdateChanges();
}

// --- cursor and input -------------------------------------------------------------------

void TMonGraph::SetAbsCursorSecond(int s) {
    // The second is held within 0..IntervalSize-1, and the slot and the time are derived from it.
    s = std::clamp(s, 0, intervalSize_ - 1);
    if (s == absCursorSecond_) return;
    absCursorSecond_ = s;
    cursorX_ = IndexToX(s);
    cursorTime_ = IndexToTime(s);
    CursorMoved();
}

void TMonGraph::SetCursorX(int x) {
    if (x < 0 || x > graphSize_ || x == cursorX_) return;
    cursorX_ = x;
    // For example, x 360 of 720 in a 3600 s interval gives second 1800. SetAbsCursorSecond then
    // recomputes cursorX_ from that second, so rounding can shift it.
    SetAbsCursorSecond(ClampSeconds(static_cast<double>(x) * intervalSize_ / graphSize_ + 0.5));
    CursorMoved();
}

void TMonGraph::SetCursorTime(TDateTime t) {
    if (!std::isfinite(t) || t == cursorTime_) return;
    // If the second changes, SetAbsCursorSecond replaces t with that second's exact time; if the
    // second is unchanged, t stays as given.
    cursorTime_ = t;
    SetAbsCursorSecond(TimeToIndex(t));
}

void TMonGraph::MouseDown(TMouseButton button, TShiftState, int x, int) {
    if (button != mbLeft) return;
    vk::ui::SafeCall([&] {
        SetCursorX(ScreenToX(x));
        Change();
    });
}

void TMonGraph::KeyDown(int& key, TShiftState shift) {
    TWindowedElement::KeyDown(key, shift);
    // 37 and 39 are the left and right arrow key codes. At either end of the interval they raise
    // the scroll events instead of moving the cursor. Any other key returns before Change, so only
    // handled arrows are consumed.
    if (key == 37) {
        if (absCursorSecond_ > 0) SetAbsCursorSecond(absCursorSecond_ - 1);
        else if (OnLeftScroll) OnLeftScroll(this);
    } else if (key == 39) {
        if (absCursorSecond_ < intervalSize_ - 1) SetAbsCursorSecond(absCursorSecond_ + 1);
        else if (OnRightScroll) OnRightScroll(this);
    } else {
        return;
    }
    Change();
    key = 0;
}

void TMonGraph::Register() {
    // The factory lets the registry create the control for its owner widget.
    vk::elements::RegisterComponents("ZEDA", vk::ui::ExactClassName(typeid(TMonGraph)),
                                     [](QWidget* owner) { return new TMonGraph(owner); });
}
