/*
 * Implements the non-window half of the trend chart. The setters each either repaint, mark the
 * picture stale or only store. The file also holds a random-walk demo filler, the plot geometry
 * with the value, time and screen mappings built on it, and the automatic value limits with label
 * step and format. The mappings read the Plot*, XScale and YScale fields that CalcRegion fills, so
 * CalcRegion must run first. CheckAutoLimits moves yMin_ and yMax_, so the geometry must be
 * computed again after it.
 */
#include "components/LevelGraph.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>

#include "components/ElementRegistry.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Canvas.h"

using vk::TCanvas;
using vk::TDateTime;
using vk::TPen;
using vk::TruncPixel;

TLevelGraph::TLevelGraph(QWidget* owner) : TWindowedElement(owner) {
    resize(400, 100);
    setFocusPolicy(Qt::StrongFocus);
    for (TPen* p : {&borderPen_, &cursorPen_, &labelNetPen_, &secondNetPen_, &winLimitsPen_}) Own(*p);
    Own(xScaleFont_);
    Own(yScaleFont_);
    // The legend font shows at the next paint: a change through the object itself repaints
    // nothing, as for the other properties that only store.
    legendFont_.OnChange = [this](vk::TGraphicsObject*) { MarkStale(); };
    for (TPen& p : graphPens_) Own(p);
    // The per-curve scale factors start at 1 and their limits at 0.
    std::fill(std::begin(multiScaleK_), std::end(multiScaleK_), 1.0);
    std::fill(std::begin(multiScaleLo_), std::end(multiScaleLo_), 0.0);
    std::fill(std::begin(multiScaleHi_), std::end(multiScaleHi_), 0.0);
}

TLevelGraph::~TLevelGraph() {
    // Pens are written only when a pens file is named.
    if (!iniName_.empty()) SaveToIni();
}

void TLevelGraph::Register() { vk::elements::RegisterElement<TLevelGraph>(); }

// --- setters ------------------------------------------------------------------------------

void TLevelGraph::AssignFont(vk::TFont& own, const vk::TFont& f) {
    // Assigning a font to itself is skipped before the copy.
    if (&own == &f) return;
    CopyStyle(own, &f);
    // The legend font has no change handler of its own, but a new legend font shows at once.
    if (&own == &legendFont_) UpdateChanges();
}

TPen* TLevelGraph::GetGraphPen(int curve) {
    // An out-of-range curve falls back twice: curve 20 with CurrentGraph 3 gives pen 3, and with
    // CurrentGraph 99 it gives pen 0, so a valid pen always comes back.
    if (curve < 0 || curve >= MaxGraphs) curve = currentGraph_;
    if (curve < 0 || curve >= MaxGraphs) curve = 0;
    return &graphPens_[curve];
}

void TLevelGraph::SetDemoData(bool v) {
    // Turning demo data on fills the store and turning it off empties it; the repaint below runs
    // even for an unchanged value.
    if (v != demoData_) {
        demoData_ = v;
        if (v)
            LoadDemoData();
        else
            ResetData();
    }
    UpdateChanges();
}

void TLevelGraph::SetTransparent(bool v) {
    // The picture's transparency follows only an actual change; Set has already repainted.
    if (!Set(transparent_, v)) return;
    SetTransparentPicture(v);
}

void TLevelGraph::SetStartTime(TDateTime t) {
    // The interval's ends only mark the picture stale, while the step setters below repaint at
    // once.
    if (t == store_.StartTime()) return;
    store_.SetStartTime(t);
    MarkStale();
}

void TLevelGraph::SetStopTime(TDateTime t) {
    if (t == store_.StopTime()) return;
    store_.SetStopTime(t);
    MarkStale();
}

void TLevelGraph::SetSecondStep(int seconds) {
    if (seconds == store_.SecondStep()) return;
    store_.SetSecondStep(seconds);
    UpdateChanges();
}

void TLevelGraph::SetDataStep(TDateTime days) {
    if (days == store_.DataStep()) return;
    store_.SetDataStep(days);
    UpdateChanges();
}

// Shows a warning box carrying the field's number; nothing is stored.
void TLevelGraph::ReadOnlyNotice(int which) {
    vk::MessageBox("Это поле только для чтения " + std::to_string(which) + ".", "Справка", vk::MB_OK | vk::MB_ICONWARNING);
}

void TLevelGraph::SetIntervalSize(int) { ReadOnlyNotice(1); }
void TLevelGraph::SetIntervalPointCount(int) { ReadOnlyNotice(2); }
void TLevelGraph::SetDetectedYMin(double) { ReadOnlyNotice(3); }
void TLevelGraph::SetDetectedYMax(double) { ReadOnlyNotice(4); }

void TLevelGraph::SetNewStopTime(TDateTime t) {
    if (!vk::SetProperty(newStopTime_, t)) return;
    // A new proposed stop or cursor time withdraws an earlier acceptance, so the interval has to
    // be accepted again.
    newIntervalAccepted_ = false;
    MarkStale();
}

void TLevelGraph::SetNewCursorTime(TDateTime t) {
    if (!vk::SetProperty(newCursorTime_, t)) return;
    newIntervalAccepted_ = false;
    MarkStale();
}

void TLevelGraph::SetNewIntervalAccepted(bool v) {
    if (!vk::SetProperty(newIntervalAccepted_, v)) return;
    MarkStale();
    // Accepting copies the proposed cursor and start times straight in, start before stop, and
    // SetStopTime marks the picture stale only if the stop moved. Withdrawing copies nothing.
    if (!v) return;
    cursorTime_ = newCursorTime_;
    store_.SetStartTime(newStartTime_);
    SetStopTime(newStopTime_);
}

void TLevelGraph::SetArraySize(int v) {
    // An unchanged value returns before the range check; a value outside 10..3000 shows an error
    // box and keeps the old size.
    if (v == arraySize_) return;
    if (v < 10 || v > 3000) {
        vk::MessageBox("Допускаются целые числа в диапазоне от 10 до 3000", "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
        return;
    }
    arraySize_ = v;
    UpdateChanges();
}

void TLevelGraph::SetLegendStrings(const std::vector<std::string>& lines) {
    Set(legendStrings_, lines);
}

void TLevelGraph::SetCursorTime(TDateTime t) {
    if (!vk::SetProperty(cursorTime_, t)) return;
    // Only a current picture may be mended in bands: anything else changed since the last whole
    // paint must show too. A picture with see-through parts is drawn whole: a copied band cannot
    // clear them.
    if (RedrawMark() || stale_ || !showCursor_ || cursorX_ < 0 || underLines_.Empty() || TransparentPicture()) {
        UpdateChanges();
        return;
    }
    const int x = TruncPixel(TimeToScreenX(cursorTime_));
    // A move that lands on the same pixel column draws nothing.
    if (x == cursorX_) return;
    const vk::TRect old = CursorBand(cursorX_), now = CursorBand(x);
    // cursorX_ must hold the new column before RedrawBand runs, because it draws the line at
    // cursorX_. The old band therefore gets only the picture under it, unless the two bands
    // overlap.
    cursorX_ = x;
    // Old band first: where the two overlap, the new band's lines are drawn last.
    for (const vk::TRect& band : {old, now}) {
        RedrawBand(band);
        update(QRect(band.Left, band.Top, band.Right - band.Left, band.Bottom - band.Top));
    }
}

void TLevelGraph::SetIniName(const std::string& name) {
    if (name == iniName_) return;
    iniName_ = name;
    // An empty name is stored without loading, and the destructor then saves nothing.
    if (!iniName_.empty()) LoadFromIni();
}

// --- demo data ----------------------------------------------------------------------------

void TLevelGraph::LoadDemoData() {
    // Each curve gets a random walk. It starts near r/2 (the middle only when YMin is 0) with a
    // standard deviation of a sixth of the range. Its step lies near r/n with a deviation of an
    // eighth of that step. For 0..100 with 100 points: start about 50, step about 1.
    const double r = yMax_ - yMin_;
    const int n = store_.IntervalPointCount();
    // Fewer than 10 points, or a step that is not positive, fills nothing.
    if (n < 10 || DataStep() <= 0) return;
    const double dv = r / n;
    std::mt19937 random(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    const int curves = std::min(graphCount_, MaxGraphs);
    for (int i = 0; i < curves; ++i) {
        double v = std::normal_distribution<double>(r * 0.5, std::fabs(r) / 6)(random);
        double d = std::normal_distribution<double>(dv, std::fabs(dv) * 0.125)(random);
        // Steps past the store's last slot would be dropped anyway: at most MaxSlots of them.
        for (int k = 0; k < MaxSlots; ++k) {
            const TDateTime t = StartTime() + k * DataStep();
            if (!(t < StopTime())) break;
            AddPoint(i, t, v, false);
            v += d;
            // The step is added twice per slot and reversed between the two additions when the
            // walk leaves the range. That slot's walk then returns to where it was: 99.5 with step
            // 1 goes to 100.5, flips, and comes back to 99.5.
            if (v > yMax_ || v < yMin_) d = -d;
            v += d;
        }
    }
}

// --- geometry -----------------------------------------------------------------------------

void TLevelGraph::CalcRegion() {
    // The slot count is recomputed first; the plot box then comes from the picture's size, not the
    // control's.
    store_.CalcSlotCount();
    PlotLeft = graphLeft_;
    PlotTop = graphTop_;
    PlotRight = Bitmap().Width() - graphSubWidth_;
    PlotBottom = Bitmap().Height() - graphSubHeight_;
    // The edges are inclusive pixels: a picture 400 wide with left 30 and sub-width 30 gives right
    // 370 and width 341, and 100 points then give XScale 3.41.
    PlotWidth = double(PlotRight) - PlotLeft + 1;
    PlotHeight = double(PlotBottom) - PlotTop + 1;
    YRange = yMax_ - yMin_;
    const int n = store_.IntervalPointCount();
    XScale = n > 0 ? PlotWidth / n : 0;
    // A zero point count or an empty or inverted range gives a scale of 0, which the inverse
    // mappings answer with 0.
    YScale = YRange > 0 ? PlotHeight / YRange : 0;
    if (!std::isfinite(YScale)) {
        // A range too small (or too large) for any picture: no value scale.
        vk::MessageBeep();
        YScale = 0;
    }
    XNetStart = CalcStartNetPoint(StartTime(), xLabelStep_);
}

double TLevelGraph::CalcStartNetPoint(double a, double step) {
    // A zero step or start gives 0. Otherwise the result is the nearest multiple of step above a.
    // It is strictly above for positive a (7 or 6 with step 2 give 8) and at or above for negative
    // a (-7 gives -6, -6 stays -6).
    if (step <= 0 || a == 0) return 0;
    const double e = std::trunc(a / step);
    const double r = a > 0 ? step * (e + 1) : step * e;
    return std::isfinite(r) ? r : 0;
}

double TLevelGraph::ScreenToY(double y) const { return YScale > 0 ? (PlotBottom - y) / YScale : 0; }

double TLevelGraph::ScreenToIX(double x) const { return XScale > 0 ? (x - PlotLeft) / XScale : 0; }

TDateTime TLevelGraph::ScreenToTime(double x) const {
    // Index times SecondStep is seconds from the start, and dividing by 86400 turns them into
    // days. A result that is not finite beeps and falls back to the current time.
    const TDateTime t = StartTime() + ScreenToIX(x) * SecondStep() / 86400.0;
    if (std::isfinite(t)) return t;
    vk::MessageBeep();
    return vk::Now();
}

double TLevelGraph::TranslateVal(double v, double lo, double hi, double outLo, double outHi) {
    // Clamps to outLo..outHi and maps linearly in between: 5 in 0..10 onto 0..100 gives 50, and an
    // empty input range gives outLo.
    if (v <= lo) return outLo;
    if (v >= hi) return outHi;
    if (hi - lo == 0) return outLo;
    const double r = outLo + (v - lo) * (outHi - outLo) / (hi - lo);
    return std::isfinite(r) ? r : 0;
}

// --- automatic limits ---------------------------------------------------------------------

void TLevelGraph::CheckDeltaY() {
    // Widens a range that is too narrow around its midpoint: 10..12 with MinDeltaY 10 becomes
    // 6..16. MinDeltaY 0 turns the check off.
    if (minDeltaY_ > 0 && yMax_ - yMin_ < minDeltaY_) {
        const double m = yMin_ + (yMax_ - yMin_) * 0.5;
        yMin_ = m - minDeltaY_ * 0.5;
        yMax_ = m + minDeltaY_ * 0.5;
    }
}

void TLevelGraph::CheckAutoLimits() {
    // O(16 x 3000) slot reads at most.
    double lo = 0, hi = 0;
    bool found = false;
    // Samples are finite (the store refuses others); the limits hold them within +-1e307, so
    // that the range and its widenings below stay finite even for samples near the largest double.
    constexpr double kValueSpan = 1e307;
    const auto take = [&](double v) {
        v = std::clamp(v, -kValueSpan, kValueSpan);
        if (!found) {
            lo = hi = v;
            found = true;
        } else {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    const int curves = std::clamp(graphCount_, 0, MaxGraphs), slotCount = store_.UsedSlots();
    for (int i = 0; i < curves; ++i)
        for (const TLevelSlot* s_ = store_.Curve(i), *end = s_ + slotCount; s_ < end; ++s_) {
            const TLevelSlot& s = *s_;
            // With EnablePresentArray on, empty slots are skipped; with it off, their Minimum
            // counts too. A slot with a range also adds its Maximum.
            if (enablePresentArray_ && !s.HasValue) continue;
            take(s.Minimum);
            if (s.HasRange) take(s.Maximum);
        }

    if (autoYMin_) yMin_ = lo;
    if (autoYMax_) yMax_ = hi;
    CheckDeltaY();
    double range = yMax_ - yMin_;
    // A range under 0.001 is opened by 15% of |YMax| on each automatic side; at YMax 0 it becomes
    // YMin..YMin+1.
    if (range < 0.001) {
        if (yMax_ != 0) {
            const double d = std::fabs(yMax_) * 0.15;
            if (autoYMin_) yMin_ -= d;
            if (autoYMax_) yMax_ += d;
            range = yMax_ - yMin_;
        } else {
            yMax_ = yMin_ + 1;
            hi = yMax_;
            range = 1;
        }
    }
    // The padding is 15% of the range, but it is added to the data limits lo and hi rather than to
    // the current YMin and YMax. PositiveY then floors the low limit at 0.
    const double pad = range * 0.15;
    lo -= pad;
    hi += pad;
    if (positiveY_ && lo < 0) lo = 0;
    if (autoYMin_) yMin_ = lo;
    if (autoYMax_) yMax_ = hi;
    CheckDeltaY();
    if (!autoYScale_) return;

    range = yMax_ - yMin_;
    if (range <= 0) range = 0.01;
    if (!std::isfinite(range)) throw std::range_error("value range not finite");
    // e is half a power of ten one decade below the range, and k counts the whole e in range/n. A
    // range of 130 with 4 lines gives g 2, e 5, per 32.5, k 6 and a step of 30.
    const double g = std::trunc(std::log10(range));
    const int n = bestNetLineCount_ > 2 ? bestNetLineCount_ : 5;
    const double per = range / n;
    const double e = 0.5 * std::pow(10.0, g - 1);
    const double k = std::trunc(per / e);
    if (k != 0) {
        yLabelStep_ = k * e;
    } else {
        // When no whole e fits and the range is under 3e, the range is widened and the step
        // becomes e. For range 0.013: e 0.005, per 0.00325, w 0.45, so both automatic sides open
        // by 0.00225 in total.
        if (range / e < 3) {
            const double w = 1.1 - per / e;
            if (autoYMin_ && autoYMax_) {
                yMin_ -= w * e * 0.5;
                yMax_ += w * e * 0.5;
                if (positiveY_ && yMin_ < 0) {
                    yMax_ -= yMin_;
                    yMin_ = 0;
                }
            } else if (autoYMax_) {
                yMax_ += w * e;
            } else if (autoYMin_) {
                yMin_ -= w * e;
            }
        }
        yLabelStep_ = e;
    }
    CheckDeltaY();
    range = yMax_ - yMin_;
    // A range still smaller than one step is widened by a step on each automatic side.
    if (range / yLabelStep_ < 1) {
        if (autoYMin_ && autoYMax_) {
            yMin_ -= yLabelStep_;
            yMax_ += yLabelStep_;
        } else {
            if (autoYMax_) yMax_ += yLabelStep_;
            if (autoYMin_) yMin_ -= yLabelStep_;
        }
    }
    // The mask is chosen from the range before that last widening: a range of 5 gives "#0.0", and
    // 0.3 gives "#0.000".
    if (autoYScaleFormat_) {
        const char* mask = "###0";
        if (range < 10.1) mask = "#0.0";
        if (range < 2.1) mask = "#0.00";
        if (range < 0.5) mask = "#0.000";
        scaleYFormat_ = mask;
    }
}
