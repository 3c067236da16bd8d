#pragma once
// TFormLogView: the console's control log as the reception service stored it in puf_log, for
// one production day the operator picks, lines of one second in the order they were stored
// (RecMoment, then RecId: the service numbers the lines as it stores them, in the console's
// order). The main window's print action previews and prints the grid (fitted to the page
// width, 1 mm side margins, "-<page>-" under each page).
//
// A reload reads the day on the window's database reader (a worker with a connection of its
// own, opened with the main connection's parameters) and fills the grid when the rows come back
// to the window thread; a silent server never holds the window. While it runs (Reloading) a
// second reload and the print preview are kept and run when it ends. Cost: one range read over
// the RecMoment index, one grid row per line of the day.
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
    // The grid as a printable page (texts escaped), titled with PrintedDay.
    std::string GridHtml() const;
    // The day the print names: the day whose lines the grid holds (the last load that read
    // them), or before any load the picker's day.
    vk::TDateTime PrintedDay() const;
    // ActionPrintLog: the print preview of the grid.
    void PrintPreview();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Puts the read lines of `day` into the grid; false when a line cannot be shown.
    bool ShowDayRows(const vk::TSqlResult& r, vk::TDateTime day);
    void ReloadDone();
    TDbConnection* connection_;
    bool reloadPending_ = false;
    bool printPending_ = false;
    vk::TDateTime gridDay_ = 0;  // the day whose lines the grid holds
    vk::TDbReader reader_;
};

}  // namespace vk::client
