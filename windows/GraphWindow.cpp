/*
 * Runs a graph window whose charts share one time interval and cursor. Reload derives the interval
 * from the shift combo and date picker and resets every chart. It then fills the charts either
 * from the in-memory minute list, when there is no connection, or from rows read on a worker
 * thread. StepRowMoments spreads each row over a 10-second grid, and right-axis values are mapped
 * into left-axis units. While loadBusy_ is set, close, reload, zoom and print requests are held
 * and run by EndLoad. TimerUpdate drives forced reloads and incremental updates, and the axis
 * limits persist in ConfigFile.
 */
#include "windows/GraphWindow.h"

#include <QCloseEvent>
#include <QDate>
#include <QDateEdit>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "components/Arrow.h"
#include "foundation/Eventlog.h"
#include "foundation/Utils.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowThreadPost.h"
#include "windows/OperatorForms.h"
#include "windows/WebPrint.h"
#include "windows/EditModeWindows.h"
#include "windows/ElementRegistrations.h"
#include "windows/FormEditGraph.h"
#include "windows/GraphLegends.h"
#include "windows/LabelFonts.h"
#include "windows/WindowComponents.h"

namespace vk::windows {

namespace {
// Grid of 10 s between added points; a jump of more than 5 minutes between rows breaks the line
// when the gap rule is on.
constexpr int64_t StepMs = 10'000;
constexpr int64_t GapMs = 5 * 60'000;
constexpr int64_t MinuteMs = 60'000;
}  // namespace

// p is the last moment added. Each call adds the row's value at p and every 10 s after it, short
// of m, so a value holds the line until the next row. Example: p = 0, m = 25000 adds 0, 10000 and
// 20000 and leaves p = 20000. With no previous point, or with the gap rule and m - p = 400000,
// only m is added.
void StepRowMoments(int64_t& p, bool& hasPrevious, int64_t m, bool gapRule, const std::function<void(int64_t)>& add) {
    int64_t t = m;
    if (hasPrevious && !(gapRule && m - p > GapMs)) t = p;
    // A row older than the previous point (out of order) gives its one point at p.
    do {
        add(t);
        p = t;
        t += StepMs;
    } while (t < m);
    hasPrevious = true;
}

// Maps a right-axis value into left-axis units: RightYMin sits at the first left label, and one
// right step spans one left step. Example: v0 = 0, step 20, RightYMin 0, rstep 5, v = 10 gives 40.
// Degenerate scales give YMin; negative results become 0.
double RightToLeftAxis(const TLevelGraph& g, double v) {
    const double step = g.YLabelStep(), rstep = g.RightScaleStep();
    const double v0 = g.FirstYLabelValue();
    if (!(step > 0) || !(rstep > 0) || !std::isfinite(v0)) return g.YMin();
    const double r = v0 + (v - g.RightYMin()) * step / rstep;
    return r < 0 ? 0 : r;
}

// Inverse of RightToLeftAxis: with the same scales, 40 maps back to 10. Degenerate scales give one
// step below RightYMin, and negative results become 0.
double LeftToRightAxis(const TLevelGraph& g, double v) {
    const double step = g.YLabelStep(), rstep = g.RightScaleStep();
    const double v0 = g.FirstYLabelValue();
    if (!(step > 0) || !(rstep > 0) || !std::isfinite(v0)) return g.RightYMin() - g.RightScaleStep();
    const double r = g.RightYMin() + (v - v0) * rstep / step;
    return r < 0 ? 0 : r;
}

// Reads rows in time order into out: Moments holds one entry per row, and Values is row-major with
// Columns values per row. NULL or non-finite cells become NaN. If the query fails, out is left
// untouched and error is filled.
bool ReadPufDataRows(vk::TSqlConnection& c, vk::TDateTime from, vk::TDateTime to,
                     const std::vector<std::string>& columns, TGraphRows& out, std::string& error) {
    std::string sql = "select RecMoment";
    for (const auto& col : columns) sql += ", " + col;
    // Column names are pasted into the text; only the two moments are bound as parameters.
    sql += " from puf_data where RecMoment >= ? and RecMoment <= ? order by RecMoment";
    vk::TSqlResult r;
    if (!c.Query(sql, {vk::TSqlValue::Moment(from), vk::TSqlValue::Moment(to)}, r)) {
        error = c.LastError().Describe();
        return false;
    }
    out.Columns = columns.size();
    out.Moments.clear();
    out.Values.clear();
    out.Moments.reserve(r.RowCount());
    out.Values.reserve(r.RowCount() * columns.size());
    const double nan = std::nan("");
    for (size_t i = 0; i < r.RowCount(); ++i) {
        const auto& m = r.Cell(i, size_t(0));
        // Skipping the whole row, values included, keeps Values exactly Columns times as long as
        // Moments.
        if (m.IsNull()) continue;  // a row without a moment has no place on the time axis
        out.Moments.push_back(m.AsDateTime());
        for (size_t k = 0; k < columns.size(); ++k) {
            const auto& cell = r.Cell(i, k + 1);
            const double v = cell.IsNull() ? nan : cell.AsDouble(nan);
            out.Values.push_back(std::isfinite(v) ? v : nan);
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------------

TGraphWindow::TGraphWindow(QWidget* owner, TGraphDataSource source)
    : TForm(owner, fsMDIChild), source_(std::move(source)), reader_(vk::ui::WindowThreadPost()) {
    // A refused close is remembered and carried out by EndLoad.
    OnCloseQuery = [this](bool& canClose) {
        // Closing waits for the load that runs; the window closes when it ends.
        if (loadBusy_) {
            canClose = false;
            closePending_ = true;
        }
    };
    // Leaving or entering edit mode reapplies the component config through ApplyComponentConfig.
    RegisterEditModeWindow(this, [this] { ApplyComponentConfig(); });
}

TGraphWindow::~TGraphWindow() = default;

vk::TDateTime TGraphWindow::PickerDate() const {
    const QDate d = DateTimePicker1->date();
    // Only the picker's date is used, so the result has no time of day.
    return vk::EncodeDate(d.year(), d.month(), d.day());
}

void TGraphWindow::SetPickerDate(vk::TDateTime t) {
    const auto p = vk::DecodeDateTime(t);
    DateTimePicker1->setDate(QDate(p.year, p.month, p.day));
}

void TGraphWindow::BuildCommon(const std::string& title) {
    SetCaption(title);
    SetFont("Times New Roman", 16, true);
    SetFontColor(vk::clNavy);
    PanelTop = new TPanel(Client());
    PanelTop->SetName("PanelTop");
    PanelTop->SetHeight(41);
    PanelTop->SetAlign(alTop);
    PanelTopRight = new TPanel(PanelTop);
    PanelTopRight->SetName("PanelTopRight");
    PanelTopRight->SetWidth(215);
    PanelTopRight->SetAlign(alRight);
    PanelTopRight->SetBevelOuter(bvNone);
    ComboBox1 = new TComboBox(PanelTopRight);
    ComboBox1->SetName("ComboBox1");
    ComboBox1->SetStyle(csDropDownList);
    // Item indexes 0, 1 and 2 become ShiftKind 1, 2 and 3 in Reload; the third item means both
    // shifts.
    ComboBox1->SetItems({"Смена №1", "Смена №2", "Обе смены"});
    ComboBox1->SetFont("Times New Roman", 14, true);
    ComboBox1->SetBounds(4, 8, 105, 25);
    DateTimePicker1 = new QDateEdit(PanelTopRight);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat("dd.MM.yyyy");
    DateTimePicker1->setGeometry(112, 8, 99, 25);
    ButReload = new TBitBtn(PanelTop);
    ButReload->SetName("ButReload");
    ButReload->SetCaption("Обновить");
    // The reload button sits at a negative left, outside the panel's visible area; it is made the
    // default button, and its click runs ButReloadClick.
    ButReload->SetBounds(-100, 8, 75, 25);
    ButReload->SetDefault(true);
    ButReload->OnClick = [this] { ButReloadClick(); };

    WaitPanel = new TPanel(Client());
    WaitPanel->SetName("WaitPanel");
    WaitPanel->SetCaption("Дождитесь загрузки данных");
    WaitPanel->SetFont("Times New Roman", 24, true);
    WaitPanel->SetBounds(0, 0, 420, 60);
    WaitPanel->setCursor(Qt::WaitCursor);
    WaitPanel->SetVisible(false);

    // The update interval comes from the data source and is fixed when the window is built.
    TimerUpdate = new TTimer(this, source_.UpdateInterval);
    TimerUpdate->SetName("TimerUpdate");
    TimerUpdate->OnTimer = [this] { TimerUpdateTimer(); };

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
}

TLevelGraph* TGraphWindow::MakeChart(const std::string& name, QWidget* parent) {
    auto* g = new TLevelGraph(parent);
    g->SetName(name);
    g->SetGraphTop(20);
    g->SetGraphLeft(50);
    g->SetGraphSubWidth(40);
    g->SetGraphSubHeight(10);
    g->SetShowScaleY(true);
    g->SetShowScaleX(true);
    g->SetShowCursor(true);
    g->SetShowBorder(true);
    g->SetEnablePresentArray(true);
    vk::TPen border;
    border.SetWidth(2);
    g->SetBorderPen(border);
    g->SetGraphBackColor(vk::clWhite);
    // One data step is one minute (1/1440 of a day); X labels every 2 hours, which Reload changes
    // to 1 hour for a single shift.
    g->SetDataStep(1.0 / 1440);
    g->SetSecondStep(60);
    g->SetArraySize(3000);
    g->SetXLabelStep(2.0 / 24);
    g->SetMinXLabel(true);
    g->SetMaxXLabel(true);
    vk::TPen net;
    net.SetStyle(psDot);
    g->SetLabelNetPen(net);
    g->SetScaleXFormat("hh:mm");
    g->SetScaleYFormat("###0");
    g->SetBestNetLineCount(4);
    g->SetIniName(vk::ProgramDir() + "/GraphColors.INI");
    g->OnChange = [this](TLevelGraph* sender) { LevelGraphChange(sender); };
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // All charts share PopupMenu1; the menu opens at the pressed point.
    QObject::connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
        // The right press that asks for the menu has opened the scale dialog already; a window
        // without values menu (the tank levels) shows no empty one.
        if (RightPressOpensScaleDialog() || PopupMenu1->actions().isEmpty()) return;
        PopupMenu1->popup(g->mapToGlobal(p));
    });
    return g;
}

// To be called once Graphs is filled. It loads the saved limits, sets the picker to today and
// forces a reload on the next timer tick that gets past its connection check.
void TGraphWindow::FinishSetup() {
    for (int i = 0; i < MaxGraphs; ++i) Zoomed[i] = false;
    LoadLimits();
    SetPickerDate(vk::Date());
    ForceReload = true;
}

void TGraphWindow::LoadComponentLooks() {
    // In edit mode a click on a flow line or label opens its editor, and a right press on a
    // chart its scale dialog where the window offers one; outside it, only what this routine
    // hooked is unhooked again.
    auto route = [this](auto* e) { HookEditClick(e->OnClick, e, [this, e] { RouteElementClick(this, e); }); };
    // In edit mode, a label or flow-line click is routed to its editor; each arrow reloads its
    // config from ConfigFile and each label its font.
    for (QWidget* w : ComponentsOf(this)) {
        if (auto* arrow = dynamic_cast<TArrow*>(w)) {
            arrow->SetConfigName(ConfigFile);
            route(arrow);
            arrow->LoadConfig("");
        } else if (auto* label = dynamic_cast<TLabel*>(w)) {
            route(label);
            LoadFont(label);
        } else if (auto* chart = dynamic_cast<TLevelGraph*>(w)) {
            // Any earlier handler is dropped first, so outside edit mode a right press on a chart
            // does nothing.
            chart->OnMouseDown = nullptr;
            if (RightPressOpensScaleDialog())
                chart->OnMouseDown = [chart](TMouseButton, TShiftState shift, int, int) {
                    if ((shift & ssRight) != 0) EditGraphSettings(chart);
                };
        }
    }
}

bool TGraphWindow::RightPressOpensScaleDialog() const { return EditMode && ChartScaleDialogInEditMode(); }

int TGraphWindow::GraphCount() const {
    // Graphs ends at its first null entry or at MaxGraphs; the loops below stop at the first null.
    int n = 0;
    while (n < MaxGraphs && Graphs[n] != nullptr) ++n;
    return n;
}

void TGraphWindow::UpdateAll() {
    for (int i = 0; Graphs[i] != nullptr; ++i) Graphs[i]->UpdateChanges();
}

// --- limits ----------------------------------------------------------------------------------

std::string TGraphWindow::LimitsSection(int place) const { return Graphs[place]->Name() + "Limits"; }

namespace {
// A stored limit only when it is a finite number (and, for a step, above zero).
void ReadLimit(const vk::TIniFile& ini, const std::string& sec, const char* key, double current, bool step,
               const std::function<void(double)>& set) {
    // The current value is the default, so a missing key sets the chart to what it already has; a
    // stored step of 0 or a non-finite value is ignored.
    const double v = ini.ReadFloat(sec, key, current);
    if (!std::isfinite(v) || (step && !(v > 0))) return;
    set(v);
}
void WriteLimit(vk::TIniFile& ini, const std::string& sec, const char* key, double v, bool step) {
    if (!std::isfinite(v) || (step && !(v > 0))) return;
    ini.WriteFloat(sec, key, v);
}
}  // namespace

// Right-axis limits are read only for charts that WantRightLimits selects; the left ones are read
// for every chart.
void TGraphWindow::LoadLimits() {
    vk::TIniFile ini(ConfigFile);
    for (int i = 0; Graphs[i] != nullptr; ++i) {
        TLevelGraph* g = Graphs[i];
        const std::string sec = LimitsSection(i);
        ReadLimit(ini, sec, "YMin", g->YMin(), false, [g](double v) { g->SetYMin(v); });
        ReadLimit(ini, sec, "YMax", g->YMax(), false, [g](double v) { g->SetYMax(v); });
        ReadLimit(ini, sec, "YLabelStep", g->YLabelStep(), true, [g](double v) { g->SetYLabelStep(v); });
        if (!WantRightLimits(i)) continue;
        ReadLimit(ini, sec, "RightYMin", g->RightYMin(), false, [g](double v) { g->SetRightYMin(v); });
        ReadLimit(ini, sec, "RightYMax", g->RightYMax(), false, [g](double v) { g->SetRightYMax(v); });
        ReadLimit(ini, sec, "RightScaleStep", g->RightScaleStep(), true, [g](double v) { g->SetRightScaleStep(v); });
    }
}

// Rejected values are not written, so an earlier stored value stays; any exception while writing
// is swallowed and leaves the file partly written.
void TGraphWindow::SaveLimits() {
    try {
        vk::TIniFile ini(ConfigFile);
        for (int i = 0; Graphs[i] != nullptr; ++i) {
            TLevelGraph* g = Graphs[i];
            const std::string sec = LimitsSection(i);
            WriteLimit(ini, sec, "YMin", g->YMin(), false);
            WriteLimit(ini, sec, "YMax", g->YMax(), false);
            WriteLimit(ini, sec, "YLabelStep", g->YLabelStep(), true);
            if (!WantRightLimits(i)) continue;
            WriteLimit(ini, sec, "RightYMin", g->RightYMin(), false);
            WriteLimit(ini, sec, "RightYMax", g->RightYMax(), false);
            WriteLimit(ini, sec, "RightScaleStep", g->RightScaleStep(), true);
        }
    } catch (...) {
    }
}

// --- loading ---------------------------------------------------------------------------------

TCurveSource::TCurveSource(int place, int curve, const std::string& column, bool rightAxis)
    : Place(place), Curve(curve), Column(FindStateColumn(column)), RightAxis(rightAxis) {}

double TGraphWindow::MapRightValue(const TCurveSource& src, double v) const {
    return RightToLeftAxis(*Graphs[src.Place], v);
}

void TGraphWindow::AddAt(int64_t ms, const std::function<double(const TCurveSource&)>& value) {
    const vk::TDateTime t = vk::MsToDateTime(ms);
    // LastPointTime advances even for points outside the interval, so a later update starts after
    // them.
    LastPointTime = t;
    // Points outside the shown interval have no slot: a row before it (the update's lower bound
    // or the minute list's continuation) never lands in slot 0.
    if (ms < vk::DateTimeToMs(IntervalStart) || ms > vk::DateTimeToMs(IntervalStop)) return;
    for (const auto& src : Sources) {
        double v = value(src);
        if (!std::isfinite(v)) continue;
        if (src.RightAxis) v = MapRightValue(src, v);
        // A right-axis value that maps to a non-finite number is also dropped.
        if (std::isfinite(v)) Graphs[src.Place]->AddPoint(src.Curve, t, v, false);
    }
}

void TGraphWindow::FillRows(const TGraphRows& rows, bool gapRule) {
    int64_t p = 0;
    bool hasPrevious = false;
    for (size_t i = 0; i < rows.Moments.size(); ++i) {
        const int64_t m = vk::DateTimeToMs(rows.Moments[i]);
        StepRowMoments(p, hasPrevious, m, gapRule, [&](int64_t t) {
            // A source's column in the row is its index in Sources, which matches the column order
            // that StartRead sends.
            AddAt(t, [&](const TCurveSource& src) { return rows.At(i, size_t(&src - Sources.data())); });
        });
        // Charts repaint at row 0 and every RepaintRows rows, so a long read shows progress.
        if (i % RepaintRows == 0) UpdateAll();
    }
}

void TGraphWindow::FillFromStateList() {
    const std::vector<TMinuteRecord> list = source_.MinuteList ? source_.MinuteList() : std::vector<TMinuteRecord>{};
    const int64_t last = vk::DateTimeToMs(LastPointTime);
    // Continuing from LastPointTime: after a reload for an interval starting at 08:00, p =
    // 07:59:00, and a record at 08:00:30 adds 07:59:00 to 08:00:20 in 10 s steps, where AddAt
    // keeps only those from 08:00.
    int64_t p = last;
    bool hasPrevious = true;  // the list continues from the last point
    for (const auto& rec : list) {
        const int64_t m = vk::DateTimeToMs(rec.RecMoment);
        // Records not later than the last point are already drawn; the gap rule is always on here.
        if (m <= last) continue;
        StepRowMoments(p, hasPrevious, m, true, [&](int64_t t) {
            AddAt(t, [&](const TCurveSource& src) { return double(StateColumnValue(rec.Values, *src.Column)); });
        });
    }
    UpdateAll();
}

void TGraphWindow::ButReloadClick() {
    // Marks the load as the operator's, so its failure can go to the error box in ReadDone.
    operatorReload_ = true;
    Reload();
}

void TGraphWindow::Reload() {
    if (loadBusy_) {
        // Kept: it runs when the load that runs now ends.
        reloadPending_ = true;
        return;
    }
    // A forced reload is cleared even when the load fails or cannot start.
    ForceReload = false;
    int kind = ComboBox1->ItemIndex() + 1;
    if (kind < 1 || kind > 3) {
        kind = 3;
        ComboBox1->SetItemIndex(2);
    }
    ShiftKind = kind;
    // From here, every path must reach EndLoad; otherwise the window would stay busy and never
    // reload, zoom, print or close.
    loadBusy_ = true;
    loadByOperator_ = operatorReload_;
    operatorReload_ = false;
    try {
        ChosenDate = PickerDate();
        if (!ShiftInterval(ChosenDate, ShiftKind, IntervalStart, IntervalStop)) {
            EndLoad();
            return;
        }
        for (int i = 0; Graphs[i] != nullptr; ++i) {
            TLevelGraph* g = Graphs[i];
            g->SetXLabelStep(ShiftKind == 3 ? 2.0 / 24 : 1.0 / 24);
            // The new interval is set while acceptance is off and takes effect when it is switched
            // back on, before the data is reset.
            g->SetNewIntervalAccepted(false);
            g->SetNewStartTime(IntervalStart);
            g->SetNewStopTime(IntervalStop);
            if (CenterCursorOnReload()) g->SetNewCursorTime((IntervalStart + IntervalStop) / 2);
            g->SetNewIntervalAccepted(true);
            g->ResetData();
            g->CalcRegion();
        }
        // One minute before the start, so continuation from the minute list or a database update
        // begins at the interval.
        LastPointTime = IntervalStart - 1.0 / 1440;
        if (!source_.Connected || !source_.Connected()) {
            // Without a connection, the charts fill at once from the minute list, and the load
            // ends within this call.
            FillFromStateList();
            AfterFill();
            EndLoad();
            return;
        }
        WaitPanel->SetVisible(true);
        WaitPanel->raise();
        // From here the load ends in ReadDone, on the window thread.
        StartRead(IntervalStart, IntervalStop, true);
    } catch (const std::exception&) {
        EventPost(ReloadFailText(), 0);
        EndLoad();
    }
}

void TGraphWindow::CheckForUpdates() {
    // Returns at once while a load runs, for instance right after a timer reload that started a
    // database read.
    if (loadBusy_) return;
    loadBusy_ = true;
    try {
        if (source_.MinuteList) {
            const auto list = source_.MinuteList();
            // The minute list is used whenever its newest record is not older than the last point,
            // so the database is read only when the list falls short of it.
            if (!list.empty() && !(list.back().RecMoment < LastPointTime)) {
                FillFromStateList();
                AfterFill();
                EndLoad();
                return;
            }
        }
        if (UpdateTestsConnection() && (!source_.Connected || !source_.Connected())) {
            EndLoad();
            return;
        }
        // Never before the interval: an update after an empty reload starts at its start.
        StartRead(std::max(LastPointTime, IntervalStart), IntervalStop, false);
    } catch (const std::exception&) {
        EventPost(UpdateFailText(), 0);
        EndLoad();
    }
}

void TGraphWindow::StartRead(vk::TDateTime from, vk::TDateTime to, bool reload) {
    std::vector<std::string> columns;
    // Column order follows Sources, which FillRows relies on.
    for (const auto& s : Sources) columns.push_back(s.Column->Name);
    vk::TSqlConnectParams params;
    if (!source_.Params || !source_.Params(params)) {
        // Without connection parameters, the load ends synchronously as a failure.
        ReadDone(reload, false, "Нет подключения к базе данных.", std::make_shared<TGraphRows>());
        return;
    }
    auto read = source_.ReadRows;
    auto rows = std::make_shared<TGraphRows>();
    // The completion is dropped with the window (the reader joins its worker when it goes).
    const bool started = reader_.Read(
        params,
        [read, from, to, columns, rows](vk::TSqlConnection& c, std::string& error) {
            return read && read(c, from, to, columns, *rows, error);
        },
        [this, reload, rows](bool ok, const std::string& error) { ReadDone(reload, ok, error, rows); });
    // If no worker accepts the read, the completion is never queued, so the failure is reported
    // here.
    if (!started) ReadDone(reload, false, "no worker", rows);
}

void TGraphWindow::ReadDone(bool reload, bool ok, const std::string& error, std::shared_ptr<TGraphRows> rows) {
    // The operator's own reload that failed is answered in the default error box, once the
    // window is free again.
    const bool toBox = !ok && reload && loadByOperator_ && OperatorReloadFailureToBox();
    try {
        if (!ok) {
            if (!toBox) EventPost((reload ? ReloadFailText() : UpdateFailText()) + " " + error, 0);
        } else if (!rows->Moments.empty()) {
            FillRows(*rows, DatabaseGapRule());
            UpdateAll();
            if (YMaxFloor()) {
                for (int i = 0; Graphs[i] != nullptr; ++i)
                    if (!(Graphs[i]->YMax() >= 5)) Graphs[i]->SetYMax(5);
            }
            AfterFill();
        } else {
            // An empty read only repaints; AfterFill is not called.
            UpdateAll();
        }
    } catch (const std::exception&) {
        EventPost(reload ? ReloadFailText() : UpdateFailText(), 0);
    }
    EndLoad();
    if (toBox) vk::ui::SafeCall([error] { throw std::runtime_error(error); });
}

void TGraphWindow::EndLoad() {
    WaitPanel->SetVisible(false);
    // Cleared before the pending work, so a pending Reload can start and set it again.
    loadBusy_ = false;
    // What was asked for during the load runs now, in the order a user would expect: a close
    // ends everything; a reload before a zoom lays out the new data.
    if (closePending_) {
        closePending_ = false;
        reloadPending_ = false;
        printPending_ = false;
        zoomPending_ = -1;
        Close();
        return;
    }
    if (reloadPending_) {
        reloadPending_ = false;
        Reload();
    }
    // If the pending reload started a database read, the zoom and print stay pending and run at
    // the end of that load.
    if (zoomPending_ >= 0 && !loadBusy_) {
        const int ix = zoomPending_;
        zoomPending_ = -1;
        InverseZoom(ix);
    }
    if (printPending_ && !loadBusy_) {
        printPending_ = false;
        PrintGraphs();
    }
}

void TGraphWindow::TimerUpdateTimer() {
    // Guards against a tick arriving while the previous one still runs.
    if (TimerBusy) return;
    if (!TimerWithoutConnection() && !(source_.Connected && source_.Connected())) return;
    TimerBusy = true;
    try {
        ++TickCount;
        // The reload is forced only when TickCount equals ReloadTick exactly, once per count.
        if (TickCount == ReloadTick()) ForceReload = true;
        bool update = true;
        if (ForceReload) {
            Reload();
            update = UpdateAfterReloadTick();
        }
        const vk::TDateTime now = vk::Now();
        // Updates only while now is inside the shown interval and the last point is more than a
        // minute old.
        if (update && now > IntervalStart && now < IntervalStop && now - LastPointTime > 1.0 / 1440) CheckForUpdates();
    } catch (const std::exception&) {
        EventPost(TimerFailText(), 0);
    }
    TimerBusy = false;
}

// --- printing --------------------------------------------------------------------------------

bool TGraphWindow::SaveChartPicture(TLevelGraph* g, int width, int height, bool legends, const std::string& name,
                                    std::string& path, const std::function<void(std::vector<QRect>&)>& more) {
    std::string dir = TempDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    path = dir + name;
    // The chart renders into its bitmap at the given size; the legend, if wanted, is drawn over
    // it.
    g->ExportImage(width, height, true);
    // One entry per picture, empty when there is no legend, so PrintedLegends stays in picture
    // order; more can add boxes to that entry.
    PrintedLegends.push_back(legends ? DrawLegends(g, this) : std::vector<QRect>{});
    if (more) more(PrintedLegends.back());
    const bool ok = g->Bitmap().SaveToFile(path);
    g->UpdateChanges();  // the next paint draws at the control's size again
    return ok;
}

void TGraphWindow::PrintGraphs() {
    if (loadBusy_) {
        // Never on half-filled charts: printed when the load ends.
        printPending_ = true;
        return;
    }
    // The title and the chosen date in dd.mm.yyyy fill the template fields with these tags.
    std::vector<std::string> tags = {"QRLabelTitle", "QRLabelDate"};
    std::vector<std::string> values = {PrintTitle(), vk::FormatDateTime("dd.mm.yyyy", ChosenDate)};
    PrintedLegends.clear();
    // A page with pictures missing would print broken-picture marks: none is offered then.
    if (!PrintPictures(tags, values)) {
        vk::MessageBox("Не удалось записать рисунки графиков для печати в папку " + TempDir +
                           ". Проверьте, что папка существует и в неё можно писать.",
                       "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
        return;
    }
    ShowTemplate(TemplatePath(PrintTemplate()), tags, values);
}

// --- cursor and zoom -----------------------------------------------------------------------

void TGraphWindow::LevelGraphChange(TLevelGraph* sender) {
    // Every other chart takes the sender's cursor moment, so all charts point at the same moment.
    for (int i = 0; Graphs[i] != nullptr; ++i)
        if (Graphs[i] != sender) Graphs[i]->SetCursorTime(sender->CursorTime());
}

void TGraphWindow::InverseZoom(int ix) {
    // Indexes past the filled charts are ignored.
    if (ix < 0 || ix >= MaxGraphs || ix >= GraphCount()) return;
    if (loadBusy_) {
        zoomPending_ = ix;
        return;
    }
    try {
        if (Zoomed[ix])
            ShowAllGraphs();
        else
            ShowOneGraph(ix);
    } catch (const std::exception&) {
        EventPost("Ошибка в TFormGraphHS::InverseZoom( int ix )", 0);
    }
    // The zoom state flips even when showing failed with an exception.
    Zoomed[ix] = !Zoomed[ix];
}

void TGraphWindow::ShowOneGraph(int ix) {
    for (int i = 0; Graphs[i] != nullptr; ++i) {
        TLevelGraph* g = Graphs[i];
        if (i == ix) {
            // The chosen chart fills the client area and shows its time scale; the others are
            // hidden and unaligned.
            g->SetAlign(alClient);
            g->SetVisible(true);
            g->SetShowScaleX(true);
            g->SetGraphSubHeight(30);
        } else {
            g->SetVisible(false);
            g->SetShowScaleX(false);
            g->SetGraphSubHeight(10);
            g->SetAlign(alNone);
        }
    }
}

void TGraphWindow::ShowAllGraphs() {
    const int n = GraphCount();
    if (n == 0) return;
    // Example: client height 700, top panel 41 and 3 charts give (700 - 41 - 20) / 3 = 213 pixels
    // each.
    const int h = (ClientHeight() - PanelTop->Height() - 20) / n;
    for (int i = 0; i < n; ++i) {
        TLevelGraph* g = Graphs[i];
        g->SetVisible(true);
        const bool last = i == n - 1;
        g->SetShowScaleX(last);
        g->SetGraphSubHeight(last ? 30 : 10);
        if (!last) {
            // The height is set while unaligned, then the chart is aligned to the top; the last
            // chart takes the rest with its time scale.
            g->SetAlign(alNone);
            g->SetHeight(h);
            g->SetAlign(alTop);
        } else {
            g->SetAlign(alClient);
        }
    }
}

}  // namespace vk::windows
