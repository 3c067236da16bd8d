#pragma once
// The pattern the graph windows share: the interval choice (date and shift), the load of the
// chosen interval from `puf_data` or from the main window's minute list with the step and gap
// rule, the periodic update, the limits file, zoom and the cursor synchronisation. A window
// names its charts and curve sources; the rest is here.
//
// Threads: the database read runs on the window's database reader (vk::TDbReader) with a
// connection of its own (the SQL layer's one-connection-per-thread rule); the worker only
// fills a row block and hands it to the window thread, where the charts are fed. While a load runs (LoadBusy)
// nothing re-enters it: a reload asked for is kept and runs when the load ends, a zoom and a
// print are deferred to then, and closing the window waits for it; destroying the window joins the worker
// (its statements time out), and a result arriving after that is dropped with the window.
#include <QRect>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "components/LevelGraph.h"
#include "foundation/StateValues.h"
#include "platform/core/DateTime.h"
#include "platform/core/DbReader.h"
#include "platform/core/Sql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

class QDateEdit;
class QMenu;

namespace vk::windows {

// Minute values read for a graph window: one moment per row and, per row, one value per
// requested column (NaN for NULL or a value that is not a finite number).
struct TGraphRows {
    std::vector<vk::TDateTime> Moments;
    std::vector<double> Values;  // row-major, Columns values per row
    size_t Columns = 0;
    double At(size_t row, size_t column) const { return Values[row * Columns + column]; }
};

// The read through the SQL layer on an open connection (the window's reader keeps one).
bool ReadPufDataRows(vk::TSqlConnection& connection, vk::TDateTime from, vk::TDateTime to,
                     const std::vector<std::string>& columns, TGraphRows& out, std::string& error);

// Where a graph window takes its minute values from.
struct TGraphDataSource {
    // Whether the main window's database connection is open (window thread).
    std::function<bool()> Connected;
    // The connection parameters a read uses, taken on the window thread when a read starts;
    // false when there is no usable host.
    std::function<bool(vk::TSqlConnectParams& params)> Params;
    // Reads the rows of `puf_data` with from <= RecMoment <= to, ordered by moment, with the
    // given columns (names from the windows' own lists), on the connection the window's reader
    // keeps open with the parameters above. Runs on the reader's worker and touches nothing but
    // its arguments; false with the reason in `error`.
    std::function<bool(vk::TSqlConnection& connection, vk::TDateTime from, vk::TDateTime to,
                       const std::vector<std::string>& columns, TGraphRows& out, std::string& error)>
        ReadRows = ReadPufDataRows;
    // A copy of the minute records (oldest first); empty in the client.
    std::function<std::vector<TMinuteRecord>()> MinuteList;
    // The MDI child the main window showed last (the cursor-value windows follow it).
    std::function<TForm*()> LastShownChild;
    // The periodic update's interval in ms (client 31000, console 30000).
    unsigned UpdateInterval = 31000;
};


// The step and gap rule in whole milliseconds: the moments at which a row stamped `m` is added
// after the previous point `p`. The first row (hasPrevious false) gives the single point m;
// a later row starts at p, or at m when it lies more than 5 minutes after p and `gapRule` is
// set; points follow every 10 seconds while earlier than m. Calls add(t) for each; p and
// hasPrevious are updated.
void StepRowMoments(int64_t& p, bool& hasPrevious, int64_t m, bool gapRule, const std::function<void(int64_t)>& add);

// The right-axis value v as the chart's labelled scale places it: RightYMin stands beside the
// lowest labelled net line and each RightScaleStep one YLabelStep higher. Negative results are
// clipped to 0. Without a usable step the result is YMin (nothing is labelled).
double RightToLeftAxis(const TLevelGraph& g, double v);
// The inverse, for showing a stored point as the right-axis value it came from (negative
// results clipped to 0).
double LeftToRightAxis(const TLevelGraph& g, double v);

// One curve a window feeds: the chart place and curve, its state column, and whether the value
// is a right-axis value mapped onto the left axis. The column is named once: the database read
// selects the `puf_data` column of that name and the minute list gives the record's value of
// that column (StateColumnValue), so both fills draw the same quantity.
struct TCurveSource {
    // `column` must be the exact name of a state column that is no mode flag (the windows'
    // tables are constant; the graph window tests walk every curve of every window).
    TCurveSource(int place, int curve, const std::string& column, bool rightAxis);
    int Place;
    int Curve;
    const TStateColumn* Column;
    bool RightAxis;
};

class TGraphWindow : public TForm {
public:
    static constexpr int MaxGraphs = 10;
    // How many rows the fill feeds before the charts are repainted once (they fill visibly).
    static constexpr int RepaintRows = 60;

    TGraphWindow(QWidget* owner, TGraphDataSource source);
    ~TGraphWindow() override;

    // --- the title strip -------------------------------------------------------------------
    TPanel* PanelTop = nullptr;
    TPanel* PanelTopRight = nullptr;
    TComboBox* ComboBox1 = nullptr;   // "Смена №1", "Смена №2", "Обе смены"
    QDateEdit* DateTimePicker1 = nullptr;
    TBitBtn* ButReload = nullptr;     // never seen; Enter runs it
    TPanel* WaitPanel = nullptr;
    TTimer* TimerUpdate = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // --- state ---------------------------------------------------------------------------------
    bool TimerBusy = false;
    int ShiftKind = 3;
    bool ForceReload = true;
    vk::TDateTime ChosenDate = 0;
    vk::TDateTime IntervalStart = 0, IntervalStop = 0;
    vk::TDateTime LastPointTime = 0;
    TLevelGraph* Graphs[MaxGraphs + 1] = {};
    bool Zoomed[MaxGraphs] = {};
    int TickCount = 0;
    std::string ConfigFile;

    bool LoadBusy() const { return loadBusy_; }
    // The curves the window feeds, as its table names them.
    const std::vector<TCurveSource>& CurveSources() const { return Sources; }
    // The main window's last shown child (the cursor-value windows follow it).
    TForm* MainLastShownChild() const { return source_.LastShownChild ? source_.LastShownChild() : nullptr; }
    vk::TDateTime PickerDate() const;
    void SetPickerDate(vk::TDateTime d);

    // Loads the chosen interval (from the database when connected, else the minute list).
    // Asked for while a load runs, it is kept and runs when that load ends.
    void Reload();
    // Appends what is newer than LastPointTime.
    void CheckForUpdates();
    void TimerUpdateTimer();
    // The operator's reload (Enter, the reload button).
    void ButReloadClick();
    // The cursor of every other chart follows the sender's.
    void LevelGraphChange(TLevelGraph* sender);
    // Zoom: one chart alone, or all again; during a load it runs when the load ends.
    void InverseZoom(int ix);
    virtual void ShowAllGraphs();
    void ShowOneGraph(int ix);

    void LoadLimits();
    void SaveLimits();

    // Hooks or unhooks edit mode on the window's elements and charts and reloads their looks;
    // run when the window is built and again whenever edit mode is switched.
    virtual void ApplyComponentConfig() { LoadComponentLooks(); }

    // Fills the window's print template with its chart pictures and opens the print window
    // (client only: the console has no print actions). Asked for while a load runs, it runs
    // when the load ends, on the charts it filled; when a picture cannot be written the
    // operator is told once and no page is offered.
    void PrintGraphs();
    // The legend boxes drawn into each picture of the last print, by picture.
    std::vector<std::vector<QRect>> PrintedLegends;

protected:
    // What the windows differ in.
    virtual std::string LimitsSection(int place) const;
    virtual bool WantRightLimits(int place) const { return Graphs[place]->ShowRightScale(); }
    // The left-axis value a right-axis value of a curve is drawn at.
    virtual double MapRightValue(const TCurveSource& src, double v) const;
    // Whether a database fill breaks the curve over gaps of more than 5 minutes.
    virtual bool DatabaseGapRule() const { return true; }
    // The event texts of the three failures.
    virtual std::string ReloadFailText() const = 0;
    virtual std::string UpdateFailText() const = 0;
    virtual std::string TimerFailText() const = 0;
    // The timer's reload tick (the tick on which TickCount reaches it sets ForceReload).
    virtual int ReloadTick() const { return 4; }
    // Run after each fill (value fields at the cursor and the like).
    virtual void AfterFill() {}
    // The print template's file name, and the pictures and tags of a print (after the
    // pictures "QRLabelTitle" and "QRLabelDate" go first, then what the window adds); false
    // when a picture could not be written.
    virtual std::string PrintTemplate() const = 0;
    virtual bool PrintPictures(std::vector<std::string>& tags, std::vector<std::string>& values) = 0;
    virtual std::string PrintTitle() const = 0;
    // A chart's picture for printing, saved to TempDir/<name>; false when it cannot be written.
    // `more` draws what else belongs in the picture (after the legends) and adds its boxes.
    bool SaveChartPicture(TLevelGraph* g, int width, int height, bool legends, const std::string& name,
                          std::string& path, const std::function<void(std::vector<QRect>&)>& more = {});
    // The YMax floor after a database fill that found rows.
    virtual bool YMaxFloor() const { return true; }
    // Whether a reload puts the cursor in the middle of the new interval.
    virtual bool CenterCursorOnReload() const { return true; }
    // Whether the timer does anything while the database connection is closed.
    virtual bool TimerWithoutConnection() const { return true; }
    // Whether the update of a tick follows its forced reload on the same tick.
    virtual bool UpdateAfterReloadTick() const { return false; }
    // Whether a failed read of a reload the operator asked for goes to the default error box
    // (with the server's text) instead of the daily log; the timer's always goes to the log.
    virtual bool OperatorReloadFailureToBox() const { return false; }
    // Whether the periodic update reads only while the main window's database connection is
    // open; without the test it reads on its data connection whatever that state says.
    virtual bool UpdateTestsConnection() const { return true; }
    // Whether the window's charts offer their scale dialog in edit mode.
    virtual bool ChartScaleDialogInEditMode() const { return true; }
    // A right press on a chart opens its scale dialog now (edit mode), and so no values menu.
    bool RightPressOpensScaleDialog() const;

    // Builds the title strip, the wait panel, the timer and the pop-up menu; the subclass then
    // places its charts, fills Graphs and Sources, and runs FinishSetup.
    void BuildCommon(const std::string& title);
    void FinishSetup();
    // The looks of the window's flow lines (from ConfigFile) and the fonts of its labels.
    void LoadComponentLooks();
    // A chart with the design values the graph windows share.
    TLevelGraph* MakeChart(const std::string& name, QWidget* parent);

    void FillRows(const TGraphRows& rows, bool gapRule);
    void FillFromStateList();
    void AddAt(int64_t ms, const std::function<double(const TCurveSource&)>& value);
    void UpdateAll();

    TGraphDataSource source_;
    std::vector<TCurveSource> Sources;

private:
    void StartRead(vk::TDateTime from, vk::TDateTime to, bool reload);
    void ReadDone(bool reload, bool ok, const std::string& error, std::shared_ptr<TGraphRows> rows);
    void EndLoad();
    int GraphCount() const;

    bool loadBusy_ = false;
    bool reloadPending_ = false;
    bool closePending_ = false;
    bool printPending_ = false;
    bool operatorReload_ = false;  // the next reload is the operator's
    bool loadByOperator_ = false;  // the load that runs is the operator's reload
    int zoomPending_ = -1;
    vk::TDbReader reader_;
};

}  // namespace vk::windows
