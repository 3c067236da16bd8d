/*
 * Shows and prints one production day of the control log read from puf_log. Reload and
 * PrintPreview each start a read on reader_ through ReadDay, using the main connection's
 * parameters. The results come back to callbacks that either fill the grid (ShowDayRows) or build
 * an HTML page (MakePrintPage) and open the preview. Reloading and printReading_ allow only one
 * read at a time; a request made meanwhile sets a pending flag, and ReadDone runs it when the read
 * ends, the reload before the print. gridDay_ records which day the grid holds, so a print names
 * that day even after a failed reload.
 */
#include "windows/client/LogView.h"

#include <QEvent>
#include <QHeaderView>

#include <cmath>
#include <functional>
#include <memory>

#include "foundation/Eventlog.h"
#include "foundation/Utils.h"
#include "platform/ui/WindowThreadPost.h"

namespace vk::client {

// Ordering by RecId after RecMoment keeps the lines of one second in the order they were stored.
const char* const LogDaySql =
    "select RecMoment, NPP, Message from puf_log where RecMoment >= ? and RecMoment <= ? order by RecMoment, RecId";

// The reader is built with WindowThreadPost, so its done callbacks run on the window thread, where
// they may touch the grid and the page.
TFormLogView::TFormLogView(QWidget* owner, TDbConnection* connection)
    : TForm(owner, fsMDIChild), connection_(connection), reader_(vk::ui::WindowThreadPost()) {
    SetName("FormLogView");
    SetCaption("Журнал управления");
    SetFontColor(vk::clNavy);
    SetBorderIcons(0);
    PanelTop = new TPanel(Client());
    PanelTop->SetName("PanelTop");
    PanelTop->SetHeight(70);
    PanelTop->SetAlign(alTop);
    LabelCaption = new TLabel(PanelTop);
    LabelCaption->SetName("LabelCaption");
    LabelCaption->SetFont("MS Sans Serif", -19, true);
    LabelCaption->SetFontColor(vk::clNavy);
    LabelCaption->SetCaption("Журнал управления за");
    LabelCaption->SetTop(22);
    DateTimePicker1 = new TDateTimePicker(PanelTop, dtkDate);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->SetFont("MS Sans Serif", -16, true);
    DateTimePicker1->SetBounds(0, 20, 140, 28);
    ButReload = new TButton(PanelTop);
    ButReload->SetName("ButReload");
    ButReload->SetCaption("Обновить");
    ButReload->SetBounds(8, 22, 100, 26);
    ButReload->SetDefault(true);
    ButReload->OnClick = [this] { ButReloadClick(); };

    DBGridEh1 = new TStringGrid(Client());
    DBGridEh1->SetName("DBGridEh1");
    // The titles are the grid's heading row, which stays in view while the lines scroll.
    DBGridEh1->SetFixedCols(0);
    DBGridEh1->SetFixedRows(0);
    DBGridEh1->SetColCount(2);
    DBGridEh1->setRowCount(0);
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("Дата, время"), QStringLiteral("Тест сообщения")});
    DBGridEh1->horizontalHeader()->setVisible(true);
    DBGridEh1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DBGridEh1->SetColWidths(0, 155);
    DBGridEh1->SetColWidths(1, 618);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->SetAlign(alClient);

    TimerRefresh = new TTimer(this, 200);
    TimerRefresh->SetName("TimerRefresh");
    TimerRefresh->OnTimer = [this] { TimerRefreshTimer(); };
    // The caption and the picker stay centred in the panel, whatever resizes it.
    PanelTop->installEventFilter(this);

    PrintDBGridEh1.Footer = "-&[Page]-";
    PrintDBGridEh1.SetPageMargins(QMarginsF(1, 10, 1, 10));

    DateTimePicker1->SetDateTime(vk::Now());
    SetClientSize(900, 600);
}

void TFormLogView::PanelTopResize() {
    // Centres the caption and picker as one block with a 10 px gap; the button then sits 10 px to
    // the right of the picker. Example: panel 900, label 250, picker 140 gives (900-250-140-10)/2
    // = 250, so the label is at 250, the picker at 510 and the button at 660.
    const int left = (PanelTop->Width() - LabelCaption->Width() - DateTimePicker1->Width() - 10) / 2;
    LabelCaption->SetLeft(left);
    DateTimePicker1->SetLeft(left + LabelCaption->Width() + 10);
    ButReload->SetLeft(DateTimePicker1->Left() + DateTimePicker1->Width() + 10);
}

bool TFormLogView::eventFilter(QObject* o, QEvent* e) {
    if (o == PanelTop && e->type() == QEvent::Resize) vk::ui::SafeCall([this] { PanelTopResize(); });
    // The event still goes to TForm's filter, so watching the resize does not consume it.
    return TForm::eventFilter(o, e);
}

void TFormLogView::Reload() {
    // A reload asked while either kind of read runs is only remembered; several such requests
    // collapse into one later reload.
    if (Reloading || printReading_) {
        reloadPending_ = true;
        return;
    }
    Reloading = true;
    // The rows are shared because the read fills them after this call returns and the callback
    // reads them later.
    auto rows = std::make_shared<vk::TSqlResult>();
    auto fill = [this, rows](bool ok, const std::string&) {
        // On any failure the grid keeps its old lines. Reloading is cleared before ReadDone so
        // that a pending reload can start.
        if (!ok || !ShowDayRows(*rows, ShownDay)) EventPost("Ошибка в TFormLogView::Reload()", 0);
        Reloading = false;
        ReadDone();
    };
    try {
        // If the picker date or the interval throws, fill reports the error at once and clears
        // Reloading.
        ShownDay = DateTimePicker1->Date();
        ShiftInterval(ShownDay, 3, DayStart, DayEnd);
    } catch (...) {
        fill(false, "");
        return;
    }
    // When no read could start, done would never be called, so fill is called here to clear
    // Reloading and run pending work.
    if (!ReadDay(ShownDay, rows, fill)) fill(false, "");
}

bool TFormLogView::ReadDay(vk::TDateTime day, std::shared_ptr<vk::TSqlResult> rows, vk::TDbReader::TReadDone done) {
    vk::TDateTime from = 0, to = 0;
    try {
        ShiftInterval(day, 3, from, to);
    } catch (...) {
        return false;
    }
    // The main connection decides whether the database is in use; the read has its own.
    vk::TSqlConnectParams params;
    // connection_ only supplies parameters and tells whether the database is in use; the rows come
    // over reader_'s own connection.
    if (connection_ == nullptr || !connection_->Connected() || !connection_->ConnectParams(params)) return false;
    return reader_.Read(
        params,
        vk::TDbReader::QueryJob(LogDaySql, {vk::TSqlValue::Moment(from), vk::TSqlValue::Moment(to)}, std::move(rows)),
        std::move(done));
}

namespace {
// Calls `line` with the moment and the message of each read line, as the grid and the page show
// them (columns found once per read, not per cell). Throws when a line cannot be read.
void ForEachLine(const vk::TSqlResult& r, const std::function<void(size_t, std::string, std::string)>& line) {
    const int moment = r.ColumnIndex("RecMoment");
    const int message = r.ColumnIndex("Message");
    for (size_t i = 0; i < r.RowCount(); ++i)
        line(i, vk::FormatDateTime("dd.mm.yyyy hh:nn:ss", r.Cell(i, moment).AsDateTime()),
             r.Cell(i, message).AsString());
}
}  // namespace

bool TFormLogView::ShowDayRows(const vk::TSqlResult& r, vk::TDateTime day) {
    try {
        // Updates are held off while every cell is set, so the grid repaints once rather than per
        // cell.
        DBGridEh1->setUpdatesEnabled(false);
        DBGridEh1->setRowCount(static_cast<int>(r.RowCount()));
        gridDay_ = day;  // from here on the grid holds this day's lines
        ForEachLine(r, [this](size_t i, std::string moment, std::string message) {
            DBGridEh1->SetCells(0, static_cast<int>(i), moment);
            DBGridEh1->SetCells(1, static_cast<int>(i), message);
        });
        DBGridEh1->setUpdatesEnabled(true);
        return true;
    } catch (...) {
        // Updates are turned back on in the failure path as well, otherwise the grid would stop
        // repainting.
        DBGridEh1->setUpdatesEnabled(true);
        return false;
    }
}

void TFormLogView::ReadDone() {
    // The pending reload starts first. Because Reload sets Reloading before its read returns, a
    // pending print waits for that reload to end.
    if (reloadPending_) {
        reloadPending_ = false;
        Reload();
    }
    if (printPending_ && !Reloading) {
        printPending_ = false;
        PrintPreview();
    }
}

void TFormLogView::TimerRefreshTimer() {
    // The message column takes the width left after the first column and a 40 px margin, and
    // changes only when the difference exceeds 10 px. Example: width 900, first column 155 gives a
    // target of 705; against 618 the difference is 87, so the column becomes 705.
    const double target = DBGridEh1->Width() - DBGridEh1->ColWidths(0) - 40;
    if (std::abs(std::trunc(target - DBGridEh1->ColWidths(1))) > 10)
        DBGridEh1->SetColWidths(1, static_cast<int>(std::trunc(target)));
}

vk::TDateTime TFormLogView::PrintedDay() const {
    // A failed reload leaves the grid as it was: the print names the day of its lines. Before
    // the first load the grid holds no day yet: the one the picker shows.
    return gridDay_ != 0 ? gridDay_ : std::trunc(DateTimePicker1->Date());
}

bool TFormLogView::MakePrintPage(vk::TDateTime day, const vk::TSqlResult* rows) {
    const std::string date = vk::FormatDateTime("dd.mm.yyyy", day);
    const std::string title = rows != nullptr ? "Журнал управления за " + date
                                              : "Не удалось прочитать из базы данных журнал управления за " + date;
    std::string html =
        "<html><body style=\"font-family: 'Times New Roman'; font-size: 10pt;\">"
        "<p align=\"center\" style=\"font-size: 13pt; font-weight: bold;\">" +
        vk::ui::HtmlEscape(title) + "</p>";
    try {
        if (rows != nullptr) {
            html +=
                "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">"
                "<tr bgcolor=\"#c0c0c0\"><th width=\"20%\">" +
                vk::ui::HtmlEscape(vk::ui::StdStr(DBGridEh1->horizontalHeaderItem(0)->text())) + "</th><th>" +
                vk::ui::HtmlEscape(vk::ui::StdStr(DBGridEh1->horizontalHeaderItem(1)->text())) + "</th></tr>";
            ForEachLine(*rows, [&html](size_t, std::string moment, std::string message) {
                html +=
                    "<tr><td>" + vk::ui::HtmlEscape(moment) + "</td><td>" + vk::ui::HtmlEscape(message) + "</td></tr>";
            });
            html += "</table>";
        }
    } catch (...) {
        // On failure PrintPage is left unchanged; PrintRead then builds the page that says the
        // read failed.
        return false;
    }
    PrintPage.setHtml(vk::ui::QStr(html + "</body></html>"));
    PrintDBGridEh1.DocumentName = title;
    return true;
}

void TFormLogView::PrintPreview() {
    if (Reloading || printReading_) {
        // One read at a time: the print reads its day when the running read ends.
        printPending_ = true;
        return;
    }
    printReading_ = true;
    // The day is fixed when the print is asked and captured by value, so a later reload cannot
    // change which day is printed.
    const vk::TDateTime day = PrintedDay();
    auto rows = std::make_shared<vk::TSqlResult>();
    auto print = [this, rows, day](bool ok, const std::string&) { PrintRead(ok, *rows, day); };
    if (!ReadDay(day, rows, print)) print(false, "");
}

void TFormLogView::PrintRead(bool ok, const vk::TSqlResult& rows, vk::TDateTime day) {
    // Cleared before the preview and ReadDone, so a request kept during the read can start.
    printReading_ = false;
    // If the page with lines cannot be built, the failure page replaces it, so the preview always
    // opens with a page that matches its title.
    if (!(ok && MakePrintPage(day, &rows))) MakePrintPage(day, nullptr);
    PrintDBGridEh1.Preview(PrintPage, this);
    ReadDone();
}

}  // namespace vk::client
