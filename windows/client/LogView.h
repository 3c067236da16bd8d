#pragma once
// TFormLogView: the console's control log as the reception service stored it in puf_log, for
// one production day the operator picks, lines of one second in the order they were stored
// (RecMoment, then RecId: the service numbers the lines as it stores them, in the console's
// order). The main window's print action previews and prints the window's day (fitted to the
// page width, 1 mm side margins, "-<page>-" under each page).
//
// A reload reads the day on the window's database reader (a worker with a connection of its
// own, opened with the main connection's parameters) and fills the grid when the rows come back
// to the window thread; a silent server never holds the window. A print reads its day again the
// same way and previews the lines as stored at that moment, not the grid: the grid may never
// have been loaded, or lines may have come since. When that read fails the page holds no line
// and its title says the log could not be read, so no sheet passes for a day it does not hold.
// One read at a time: a reload or a print asked while one runs is kept and runs when it ends.
// Cost: one range read over the RecMoment index per reload or print, one row per line of the
// day.
#include <QTextDocument>

#include <memory>
#include <string>

#include "platform/core/DateTime.h"
#include "platform/core/DbReader.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Form.h"
#include "platform/ui/PagePrinter.h"
#include "platform/ui/Timer.h"
#include "windows/DbConnection.h"

namespace vk::client {

using vk::windows::TDbConnection;

// The log view's read of one production day: both bounds bound as values.
extern const char* const LogDaySql;

class TFormLogView : public TForm {
public:
    // Reads through `connection` (the main window's SQLConnection1).
    TFormLogView(QWidget* owner, TDbConnection* connection);

    bool Reloading = false;
    vk::TDateTime ShownDay = 0;
    vk::TDateTime DayStart = 0;
    vk::TDateTime DayEnd = 0;

    TPanel* PanelTop = nullptr;
    TLabel* LabelCaption = nullptr;
    TDateTimePicker* DateTimePicker1 = nullptr;
    TButton* ButReload = nullptr;
    TStringGrid* DBGridEh1 = nullptr;  // "Дата, время" | "Тест сообщения", one row per line
    TTimer* TimerRefresh = nullptr;    // 200 ms: the message column follows the width
    vk::ui::TPagePrinter PrintDBGridEh1;

    void PanelTopResize();
    void ButReloadClick() { Reload(); }
    void Reload();
    void TimerRefreshTimer();
    // The day a print reads: the day whose lines the grid holds (the last load that read
    // them), or before any load the picker's day.
    vk::TDateTime PrintedDay() const;
    // ActionPrintLog: reads PrintedDay's lines, then shows them in the print preview.
    void PrintPreview();
    // Whether a print's read runs.
    bool PrintReading() const { return printReading_; }
    // The page of the last print, as it was handed to the preview.
    QTextDocument PrintPage;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Starts the read of the lines of production day `day` into `rows`; false (nothing
    // started, `done` not called) when the database is not in use or the day has no bounds.
    bool ReadDay(vk::TDateTime day, std::shared_ptr<vk::TSqlResult> rows, vk::TDbReader::TReadDone done);
    // Puts the read lines of `day` into the grid; false when a line cannot be shown.
    bool ShowDayRows(const vk::TSqlResult& r, vk::TDateTime day);
    // The printed page of `day`: its lines from `rows`, or when `rows` is null (the read
    // failed) no line under a title that says so. False when a line cannot be shown.
    bool MakePrintPage(vk::TDateTime day, const vk::TSqlResult* rows);
    void PrintRead(bool ok, const vk::TSqlResult& rows, vk::TDateTime day);
    // After a reload or a print's read: runs what was asked meanwhile.
    void ReadDone();
    TDbConnection* connection_;
    bool reloadPending_ = false;
    bool printPending_ = false;
    bool printReading_ = false;
    vk::TDateTime gridDay_ = 0;  // the day whose lines the grid holds
    vk::TDbReader reader_;
};

}  // namespace vk::client
