#pragma once
// TFormSvodTable: the summary table of the two flotation sections for a chosen date: pulp
// (m3), solids (t), collector, frother and flocculant (l) for shift 1, shift 2, the production
// day and the month to its end, per section and for both. The database sums the minute records
// of puf_data (hourly rates) over hour-aligned intervals; the [CONST] factors turn the sums into
// totals. One window for the whole run; the console's copy has a lower block, reads with the
// parameters of the console's only connection and does not print.
//
// A load reads its four one-row results on the window's database reader (a worker with a
// connection of its own, opened with the data connection's parameters), so a silent server
// never holds the window; the rows come back to the window thread, where the cells are set.
// While a load runs (LoadBusy) nothing re-enters it: a reload or a print asked for then is kept
// and runs when the load ends. A row whose read fails never shows figures of another day: when
// its cells show a different day they are emptied; a row of the same day keeps the figures last
// read. Either way the status line under the table names the rows that failed, until a load
// reads them all (the daily-log event stays); a print carries that line under the table, so a
// page never passes an unread day off as a day without production. A load that could not read
// a row it asked the server for is run again on the next timer tick, so the table fills by
// itself once the server answers. Cost: four range sums over the RecMoment index, at most a
// month (44640 rows) each.
#include <functional>
#include <string>
#include <vector>

#include "components/OutField.h"
#include "foundation/Config.h"
#include "platform/core/DateTime.h"
#include "platform/core/DbReader.h"
#include "platform/core/Sql.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"
#include "windows/DbConnection.h"

namespace vk::windows {

// The start of the hour of `t` and the last second of it, computed from the whole second of the
// moment (07:00:00 stored as 06:59:59.9999 is still 07:00:00).
vk::TDateTime HourStart(vk::TDateTime t);
vk::TDateTime HourEnd(vk::TDateTime t);

// One row's query: the ten sums of the two sections, each with its factor, over the minute
// records from the start of `start`'s hour to the end of `stop`'s hour (both moments bound).
// False, with the reason, when a factor is not a finite number.
bool SummaryRowQuery(const TConfig& config, vk::TDateTime start, vk::TDateTime stop, std::string& sql,
                     vk::TSqlParams& params, std::string& error);

// The value cells' mask: one decimal, blanks between thousands, a trailing blank; zero as two
// blanks.
inline constexpr const char* SummaryCellMask = "# ### ##0.0 ;-# ### ##0.0 ;  ;";
inline constexpr int SummaryCellTag = 2004;

class TFormSvodTable : public TForm {
public:
    // `data` is the connection whose parameters the loads' own connection takes (the client's
    // SQLConnectionUpdate, the console's SQLConnection1); `mainConnection` is the main window's
    // SQLConnection1, whose state the timer goes by. `console` makes the console's copy (block 528 high, no print).
    TFormSvodTable(QWidget* owner, TDbConnection* data, TDbConnection* mainConnection, bool console);

    // --- components ---
    TPanel* PanelTop = nullptr;
    TLabel* Label1 = nullptr;
    TDateTimePicker* DateTimePicker1 = nullptr;
    TPanel* PanelLeft = nullptr;
    TPanel* PanelRight = nullptr;
    TPanel* PanelDown = nullptr;
    TPanel* PanelCenter = nullptr;
    TPanel* WaitPanel = nullptr;
    TButton* ButReload = nullptr;
    TTimer* TimerUpdate = nullptr;  // 27000 ms
    TLabel* LabelStatus = nullptr;  // under the table: the rows the last load could not read
    // Every output field of the table (captions and values) in component order.
    std::vector<TOutField*> Components;
    // The cell of that name, or null.
    TOutField* Cell(const std::string& name) const;

    // --- state, in the window's order ---
    int32_t BlockHeight = 538;
    int32_t BlockWidth = 838;
    bool TimerBusy = false;
    bool LoadBusy = false;
    bool ForceReload = true;
    vk::TDateTime ChosenDate = 0;
    vk::TDateTime IntervalStart = 0;
    vk::TDateTime IntervalStop = 0;
    vk::TDateTime LastLoadTime = 0;
    int32_t TickCount = 0;
    const bool Console;

    // The clock the timer rules and the picker's start read (tests set it).
    std::function<vk::TDateTime()> Clock = [] { return vk::Now(); };

    void FormCreate();
    void FormResize();
    void ButReloadClick() { Reload(); }
    void TimerUpdateTimer();
    // Starts the load of the four rows for the picker's date (kept for later while one runs).
    void Reload();
    // Fills PrintWebTable.html with the date and every value cell and shows it (client only).
    void PrintTable();
    // The tags and values PrintTable hands over: "QRLabelDate" first, then the value cells,
    // then "LabelStatus" with the status line (empty when the load read every row). A template
    // without that placeholder prints without the line.
    void PrintTags(std::vector<std::string>& tags, std::vector<std::string>& values) const;

private:
    void BuildTable();
    TOutField* AddField(QWidget* parent, const std::string& name, int l, int t, int w, int h, TColor brush,
                        const std::string& mask, int tag);
    // The cells of one row from its one-row result.
    void ShowSummaryRow(int row, const vk::TSqlResult& result);
    // A row that could not be read: emptied unless its cells show the chosen day.
    void RowNotRead(int row);
    // The status line after a load: the rows that could not be read, or nothing.
    void ShowLoadStatus(const std::vector<int>& failedRows);
    void LoadDone();
    TDbConnection* data_;
    TDbConnection* main_;
    bool reloadPending_ = false;
    bool printPending_ = false;
    // The last load asked the server for a row and got no answer: the next tick loads again.
    bool readFailed_ = false;
    // The day each row's cells show (0: none yet).
    vk::TDateTime rowDay_[4] = {0, 0, 0, 0};
    vk::TDbReader reader_;
};

}  // namespace vk::windows
