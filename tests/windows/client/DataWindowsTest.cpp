// The windows that read stored rows: the summary table over puf_data, the control-log view over
// puf_log and the database browser, against the private test database.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "GuiMain.h"
#include "foundation/Config.h"
#include "platform/core/FloatFormat.h"
#include "foundation/Utils.h"
#include "service/ServiceEngine.h"
#include "support/ConsolePeer.h"
#include "support/Events.h"
#include "support/ElementTestSupport.h"
#include "support/Pty.h"
#include "support/Screenshot.h"
#include "support/GuiWait.h"
#include "support/Screenshot.h"
#include "support/SilentServer.h"
#include "support/TempDir.h"
#include "support/TestDb.h"
#include "support/Wait.h"
#include "windows/SvodTable.h"
#include "windows/WebPrint.h"
#include "windows/client/BaseView.h"
#include "windows/client/LogView.h"

using namespace vk::windows;
using vk::client::TFormBaseView;
using vk::client::TFormLogView;

namespace {

class DataWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vktest::TestDbConfigured());
        vktest::ResetTestDb();
        vktest::DrainEventTexts();
        for (double* k : {AppConfig.KVF, AppConfig.KGF, AppConfig.KVRRS, AppConfig.KVRRP, AppConfig.KVRRFL})
            k[0] = k[1] = 1.0 / 60;
        SetConnectionParam("HostName", vktest::TestDbHostSetting(), db);
        SetConnectionParam("User_Name", "fnvr_llxcqk", db);
        SetConnectionParam("Password", "", db);
        ASSERT_TRUE(db.Open()) << db.LastErrorText();
    }
    // `count` minute rows from `first` ("yyyy-mm-dd hh:nn:ss") with the given column values.
    static void Seed(const std::string& first, int count, const std::string& columns, const std::string& values) {
        vktest::AdminExec("use velskar; insert into puf_data (RecMoment, " + columns + ") select '" + first +
                          "' + interval seq minute, " + values + " from seq_0_to_" + std::to_string(count - 1));
    }
    TDbConnection db;
};

// The loads run off the window thread: these wait for the rows to come back.
void Loaded(TFormSvodTable& t) { ASSERT_TRUE(vktest::PumpUntil([&] { return !t.LoadBusy; })); }
void Loaded(TFormLogView& v) { ASSERT_TRUE(vktest::PumpUntil([&] { return !v.Reloading; })); }
void Loaded(TFormBaseView& b) { ASSERT_TRUE(vktest::PumpUntil([&] { return !b.Loading(); })); }

// The control log's page as its print handed it to the preview: the title line and the lines
// of its table (moment, message), the heading row left out.
struct TLogPage {
    int previews = 0;
    std::string title;
    bool table = false;
    std::vector<std::pair<std::string, std::string>> lines;
};
TLogPage ReadLogPage(const QTextDocument& doc) {
    TLogPage page;
    page.title = doc.begin().text().toStdString();
    const auto cellText = [](QTextTable* t, int row, int col) {
        QTextCursor c = t->cellAt(row, col).firstCursorPosition();
        c.setPosition(t->cellAt(row, col).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return c.selectedText().toStdString();
    };
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) {
            page.table = true;
            for (int row = 1; row < t->rows(); ++row) page.lines.emplace_back(cellText(t, row, 0), cellText(t, row, 1));
        }
    return page;
}
// Asks the log view's print and waits for its preview; the page it was given. With `shot`, the
// preview's first page is saved as that picture (when pictures are asked for).
TLogPage PrintLog(TFormLogView& v, const std::string& shot = "") {
    TLogPage page;
    const auto dialog = v.PrintDBGridEh1.PreviewDialog;
    v.PrintDBGridEh1.PreviewDialog = [&](QPrinter& printer, QWidget*, const std::function<void(QPrinter*)>& paint) {
        const int previews = page.previews + 1;
        page = ReadLogPage(v.PrintPage);
        page.previews = previews;
        if (!shot.empty() && std::getenv("VELSKAR_SCREENSHOT_DIR") != nullptr) {
            QPrintPreviewWidget preview(&printer);
            QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&paint](QPrinter* p) { paint(p); });
            preview.resize(800, 1000);
            preview.show();
            preview.fitToWidth();
            preview.updatePreview();
            vktest::SaveShot(preview.grab(), shot.c_str());
        }
        return false;
    };
    v.PrintPreview();
    EXPECT_TRUE(vktest::PumpUntil([&] { return page.previews > 0 && !v.PrintReading(); }));
    v.PrintDBGridEh1.PreviewDialog = dialog;
    return page;
}

double Value(const TFormSvodTable& t, const std::string& cell) {
    const TOutField* f = t.Cell(cell);
    EXPECT_NE(f, nullptr) << cell;
    return f == nullptr ? NAN : f->OutValue();
}

TEST(SummaryQuery, HourBoundsComeFromWholeSeconds) {
    struct Case {
        const char* name;
        vk::TDateTime start, stop;
        const char* from;
        const char* to;
    } cases[] = {
        {"on the hour", vk::EncodeDateTime(2026, 3, 15, 7, 0, 0, 0), vk::EncodeDateTime(2026, 3, 15, 18, 59, 59, 0),
         "2026-03-15 07:00:00", "2026-03-15 18:59:59"},
        {"a hair before the hour", vk::EncodeDateTime(2026, 3, 15, 7, 0, 0, 0) - 0.0002 / 86400.0,
         vk::EncodeDateTime(2026, 3, 16, 6, 59, 59, 0), "2026-03-15 07:00:00", "2026-03-16 06:59:59"},
        {"inside the hours", vk::EncodeDateTime(2026, 3, 15, 7, 30, 10, 0),
         vk::EncodeDateTime(2026, 3, 15, 18, 15, 0, 0), "2026-03-15 07:00:00", "2026-03-15 18:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string sql, error;
        vk::TSqlParams params;
        ASSERT_TRUE(SummaryRowQuery(TConfig(), c.start, c.stop, sql, params, error));
        ASSERT_EQ(params.size(), 2u);
        EXPECT_EQ(params[0].AsString(), c.from);
        EXPECT_EQ(params[1].AsString(), c.to);
        EXPECT_NE(sql.find("0.0166666666666667*sum(RVF1) as VF1, "), std::string::npos) << sql;
        EXPECT_NE(sql.find("*sum(TRFL2) as VRFL2\r\nfrom puf_data \r\nwhere RecMoment >= ? and RecMoment <= ?"),
                  std::string::npos)
            << sql;
    }
}

TEST(SummaryQuery, NonFiniteFactorIsRefusedWithItsName) {
    TConfig c;
    c.KVRRP[1] = std::nan("");
    std::string sql, error;
    vk::TSqlParams params;
    EXPECT_FALSE(SummaryRowQuery(c, 1, 2, sql, params, error));
    EXPECT_EQ(error, "коэффициент KVRRP секции 2 не является числом");
}

TEST_F(DataWindows, SummaryTableRowsFromSeededMinutes) {
    // Shift 1 of 15.03: 720 minutes at 600 m3/h in section 1 only; shift 2: 60 minutes at 120.
    Seed("2026-03-15 07:00:00", 720, "RVF1, RGF1, TRRS1, TRRP1, TRFL1", "600, 30, 6, 12, 3");
    Seed("2026-03-15 19:00:00", 60, "RVF1, RVF2", "120, 60");
    // Before the day and the month: must not count.
    Seed("2026-03-01 06:00:00", 60, "RVF1", "999");
    TFormSvodTable t(nullptr, &db, &db, false);
    t.DateTimePicker1->SetDateTime(vk::EncodeDateTime(2026, 3, 15, 10, 0, 0, 0));
    t.Reload();
    Loaded(t);
    EXPECT_TRUE(vktest::DrainEventTexts().empty());
    EXPECT_DOUBLE_EQ(t.ChosenDate, vk::EncodeDate(2026, 3, 15));
    EXPECT_NEAR(Value(t, "OutFieldL1VF1"), 7200, 1e-6);
    EXPECT_NEAR(Value(t, "OutFieldL1GF1"), 360, 1e-6);
    EXPECT_NEAR(Value(t, "OutFieldL1VRFL1"), 36, 1e-6);
    // A section without rows shows blanks, and the total is the other section's.
    EXPECT_EQ(Value(t, "OutFieldL1VF2"), 0);
    EXPECT_EQ(t.Cell("OutFieldL1VF2")->Caption(), "  ");
    EXPECT_NEAR(Value(t, "OutFieldL1VFSUM"), 7200, 1e-6);
    EXPECT_EQ(t.Cell("OutFieldL1VFSUM")->Caption(), vk::FormatFloat(SummaryCellMask, 7200));
    EXPECT_NE(t.Cell("OutFieldL1VFSUM")->Caption().find("7 200.0 "), std::string::npos);
    EXPECT_NEAR(Value(t, "OutFieldL2VF1"), 120, 1e-6);
    EXPECT_NEAR(Value(t, "OutFieldL2VFSUM"), 180, 1e-6);
    EXPECT_NEAR(Value(t, "OutFieldL3VF1"), 7320, 1e-6);
    // The month starts with the production day of the 1st at 07:00: the 06:00 hour is out.
    EXPECT_NEAR(Value(t, "OutFieldL4VF1"), 7320, 1e-6);
    EXPECT_DOUBLE_EQ(t.IntervalStart, vk::EncodeDateTime(2026, 3, 1, 7, 0, 0, 0));
    EXPECT_FALSE(t.LoadBusy);
    EXPECT_FALSE(t.WaitPanel->Visible());
}

TEST_F(DataWindows, SummaryTableOnTheFirstOfAMonthAndItsHourWidening) {
    // 06:30-06:59 of 01.03 lie before the day; 07:10..07:59 after the start inside its hour.
    Seed("2026-03-01 06:30:00", 30, "RVF2", "60");
    Seed("2026-03-01 07:10:00", 50, "RVF2", "60");
    Seed("2026-03-02 06:59:00", 1, "RVF2", "60");
    Seed("2026-03-02 07:00:00", 1, "RVF2", "6000");
    TFormSvodTable t(nullptr, &db, &db, true);
    EXPECT_EQ(t.BlockHeight, 528);
    t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 1));
    t.Reload();
    Loaded(t);
    EXPECT_NEAR(Value(t, "OutFieldL3VF2"), 51, 1e-6);
    EXPECT_NEAR(Value(t, "OutFieldL4VF2"), Value(t, "OutFieldL3VF2"), 1e-9);
    EXPECT_NEAR(Value(t, "OutFieldL4VFSUM"), 51, 1e-6);
}

TEST_F(DataWindows, SummaryRowWithABadFactorKeepsItsValuesAndSaysWhy) {
    Seed("2026-03-15 07:00:00", 60, "RVF1", "60");
    TFormSvodTable t(nullptr, &db, &db, false);
    t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    t.Reload();
    Loaded(t);
    ASSERT_NEAR(Value(t, "OutFieldL1VF1"), 60, 1e-9);
    vktest::DrainEventTexts();
    AppConfig.KVF[0] = INFINITY;
    vktest::AdminExec("update velskar.puf_data set RVF1 = 120");
    t.Reload();
    Loaded(t);
    EXPECT_NEAR(Value(t, "OutFieldL1VF1"), 60, 1e-9);
    const auto events = vktest::DrainEventTexts();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], "Ошибка загрузки данных в сводную таблицу: коэффициент KVF секции 1 не является числом.");
}

TEST_F(DataWindows, SummaryTimerRules) {
    TFormSvodTable t(nullptr, &db, &db, false);
    vk::TDateTime now = vk::EncodeDateTime(2026, 3, 15, 12, 0, 0, 0);
    t.Clock = [&now] { return now; };
    t.LastLoadTime = now;
    t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 10));  // a past day
    int loads = 0;
    auto tick = [&] {
        const vk::TDateTime before = t.LastLoadTime;
        t.TimerUpdateTimer();
        Loaded(t);
        if (t.LastLoadTime != before || (loads == 0 && !t.ForceReload)) ++loads;
    };
    // First tick: forced by construction; second: forced again; then never for a past day.
    tick();
    EXPECT_EQ(loads, 1);
    now += vk::EncodeTime(0, 0, 27, 0);
    tick();
    EXPECT_EQ(loads, 2);
    for (int i = 0; i < 5; ++i) {
        now += vk::EncodeTime(0, 0, 27, 0);
        tick();
    }
    EXPECT_EQ(loads, 2);
    // Today: reloaded on the first tick that finds more than a minute since the last load.
    t.DateTimePicker1->SetDateTime(now);
    t.ButReloadClick();
    Loaded(t);
    t.LastLoadTime = now;  // as if the timer had loaded it
    const vk::TDateTime last = t.LastLoadTime;
    now += vk::EncodeTime(0, 0, 27, 0);
    tick();
    now += vk::EncodeTime(0, 0, 27, 0);
    tick();
    EXPECT_EQ(t.LastLoadTime, last);
    now += vk::EncodeTime(0, 0, 27, 0);
    tick();
    EXPECT_EQ(t.LastLoadTime, now);
    // A closed main connection: the timer does nothing at all.
    TDbConnection closed;
    TFormSvodTable idle(nullptr, &db, &closed, false);
    idle.TimerUpdateTimer();
    EXPECT_EQ(idle.TickCount, 0);
    EXPECT_TRUE(idle.ForceReload);
}

TEST_F(DataWindows, SummaryPrintListsEveryValueCellAfterTheDate) {
    TFormSvodTable t(nullptr, &db, &db, false);
    t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    t.Reload();
    Loaded(t);
    std::vector<std::string> tags, values;
    t.PrintTags(tags, values);
    ASSERT_EQ(tags.size(), 62u);
    EXPECT_EQ(tags[0], "QRLabelDate");
    EXPECT_EQ(values[0], "15.03.2026");
    EXPECT_EQ(tags[1], "OutFieldL1VF1");
    EXPECT_EQ(tags[6], "OutFieldL1VF2");
    EXPECT_EQ(tags[11], "OutFieldL1VFSUM");
    EXPECT_EQ(tags[60], "OutFieldL4VRFLSUM");
    // Last the status line under the table, empty after a load that read every row.
    EXPECT_EQ(tags[61], "LabelStatus");
    EXPECT_EQ(values[61], "");
    // The shipped template names every tag.
    const std::string page = vktest::ReadFileBytes(std::string(std::getenv("VELSKAR_SOURCE_DIR")) +
                                                   "/Template/PrintWebTable.html");
    for (const auto& tag : tags) EXPECT_NE(page.find(tag), std::string::npos) << tag;
}

TEST_F(DataWindows, SummaryTablePrintsToPdfEndToEnd) {
    Seed("2026-03-15 07:00:00", 720, "RVF1", "600");
    vktest::TempDir dir;
    const vktest::CurrentFolder here(dir.path());
    TemplateDir = std::string(std::getenv("VELSKAR_SOURCE_DIR")) + "/Template";
    TFormWebPrint print(nullptr);
    FormWebPrint = &print;
    const std::string pdf = dir.file("table.pdf");
    print.Printer.PrintDialog = [&pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(vk::ui::QStr(pdf));
        return true;
    };
    TFormSvodTable t(nullptr, &db, &db, false);
    t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    t.Reload();
    BoxRecorder boxes;  // where a print without a printer went
    Loaded(t);
    QTimer::singleShot(0, &print, [&print] {
        print.ButPrint->Click();
        print.ButClose->Click();
    });
    t.PrintTable();
    FormWebPrint = nullptr;
    const std::string text = print.CppWebBrowser1->toPlainText().toStdString();
    EXPECT_NE(text.find("Таблица сводных параметров процесса флотации за 15.03.2026"), std::string::npos) << text;
    EXPECT_NE(text.find("7 200.0"), std::string::npos);
    EXPECT_EQ(text.find("OutField"), std::string::npos) << "a cell tag was left unfilled";
    const std::string bytes = vktest::ReadFileBytes(pdf);
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    // The console's copy does not print.
    TFormSvodTable console(nullptr, &db, &db, true);
    FormWebPrint = &print;
    const int before = print.PageNumber;
    console.PrintTable();
    FormWebPrint = nullptr;
    EXPECT_EQ(print.PageNumber, before);
}

TEST_F(DataWindows, LogViewShowsOneProductionDayInStoredOrder) {
    // Lines of one second come in the order they were stored, whatever their NPP (the
    // milliseconds of the service's clock) says.
    vktest::AdminExec(
        "insert into velskar.puf_log (RecMoment, NPP, Message) values "
        "('2026-03-15 06:59:59', 0, 'вчерашняя'), ('2026-03-15 08:00:00', 900, 'вторая <b>'),"
        "('2026-03-15 08:00:00', 100, 'третья'), ('2026-03-15 07:00:00', 5, 'первая'),"
        "('2026-03-16 06:59:59', 0, 'последняя'), ('2026-03-16 07:00:00', 0, 'завтрашняя')");
    TFormLogView v(nullptr, &db);
    v.DateTimePicker1->SetDateTime(vk::EncodeDateTime(2026, 3, 15, 23, 0, 0, 0));
    v.Reload();
    Loaded(v);
    ASSERT_EQ(v.DBGridEh1->RowCount(), 4);
    const char* expected[4][2] = {{"15.03.2026 07:00:00", "первая"},
                                  {"15.03.2026 08:00:00", "вторая <b>"},
                                  {"15.03.2026 08:00:00", "третья"},
                                  {"16.03.2026 06:59:59", "последняя"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v.DBGridEh1->Cells(0, i), expected[i][0]);
        EXPECT_EQ(v.DBGridEh1->Cells(1, i), expected[i][1]);
    }
    // On paper a message is its text, never markup.
    const TLogPage page = PrintLog(v);
    ASSERT_EQ(page.lines.size(), 4u);
    EXPECT_EQ(page.lines[1].second, "вторая <b>");
    // A window whose connection was never opened: its read fails as an event, and the window is
    // free again.
    TDbConnection closed;
    TFormLogView broken(nullptr, &closed);
    broken.Reload();
    EXPECT_EQ(vktest::DrainEventTexts(), std::vector<std::string>{"Ошибка в TFormLogView::Reload()"});
    EXPECT_FALSE(broken.Reloading);
}

TEST_F(DataWindows, LogViewShowsLinesOfOneSecondInTheOrderTheServiceStoredThem) {
    // Eight console lines of one second, copied by the reception service itself (one a cycle,
    // each with the milliseconds of its own clock as NPP), come back in the console's order.
    vktest::Pty pty;
    vktest::ConsolePeer console;
    for (int i = 1; i <= 8; ++i)
        console.AddLogLine(std::to_string(1000 + i), "2026-03-15 08:00:00", "строка " + std::to_string(i));
    console.ServeSerial(pty.MasterFd());
    TServiceEngine service;
    TServiceSettings s;
    s.HostName = vktest::TestDbHostSetting();
    s.port_name = pty.SlavePath();
    s.port_speed = 38400;
    service.SetSettings(s);
    ASSERT_TRUE(service.StartReception());
    const bool copied = vktest::WaitFor([&] { return console.LogCount() == 0; }, std::chrono::seconds(60));
    service.StopRequested = true;
    vktest::WaitFor([&] { return service.StopReception(); }, std::chrono::seconds(30));
    console.Stop();
    ASSERT_TRUE(copied);
    TFormLogView v(nullptr, &db);
    v.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    v.Reload();
    Loaded(v);
    ASSERT_EQ(v.DBGridEh1->RowCount(), 8);
    std::string order;
    for (int i = 0; i < 8; ++i) order += v.DBGridEh1->Cells(1, i).substr(std::string("строка ").size());
    EXPECT_EQ(order, "12345678") << "NPP " << vktest::AdminScalar(
        "select group_concat(NPP order by RecId) from velskar.puf_log");
    // The print lists them in the same order.
    const TLogPage page = PrintLog(v);
    ASSERT_EQ(page.lines.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(page.lines[i].second, "строка " + std::to_string(i + 1)) << i;
}

TEST_F(DataWindows, LogViewEnterReloadsAndPreviewPrintsPagesWithItsMargins) {
    vktest::AdminExec("use velskar; insert into puf_log (RecMoment, NPP, Message) select '2026-03-15 08:00:00' + "
                      "interval seq second, 0, concat('строка ', seq) from seq_0_to_199");
    TFormLogView v(nullptr, &db);
    v.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    v.Show();
    QApplication::setActiveWindow(&v);
    v.DateTimePicker1->setFocus();
    QTest::keyClick(v.DateTimePicker1, Qt::Key_Return);
    Loaded(v);
    EXPECT_EQ(v.DBGridEh1->RowCount(), 200);
    int pages = 0;
    QMarginsF margins;
    bool previewed = false;
    v.PrintDBGridEh1.PreviewDialog = [&](QPrinter& p, QWidget*, const std::function<void(QPrinter*)>& paint) {
        previewed = true;
        margins = p.pageLayout().margins(QPageLayout::Millimeter);
        vktest::TempDir dir;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(vk::ui::QStr(dir.file("log.pdf")));
        paint(&p);
        const std::string pdf = vktest::ReadFileBytes(dir.file("log.pdf"));
        if (const char* shots = std::getenv("VELSKAR_SHOTS")) vktest::WriteFileBytes(std::string(shots) + "/log.pdf", pdf);
        for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
            if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
        return true;
    };
    BoxRecorder boxes;  // where a print without a printer went
    v.PrintPreview();
    ASSERT_TRUE(vktest::PumpUntil([&] { return previewed; }));
    EXPECT_GE(pages, 3);
    // Narrow at the sides, so the long lines keep to one row (set when the window was made,
    // before the printer was).
    EXPECT_EQ(margins, QMarginsF(1, 10, 1, 10));
}

TEST_F(DataWindows, EnterInTheDatePickersLoads) {
    Seed("2026-03-15 07:00:00", 60, "RVF1", "60");
    TFormSvodTable t(nullptr, &db, &db, false);
    t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    t.Show();
    QApplication::setActiveWindow(&t);
    t.DateTimePicker1->setFocus();
    QTest::keyClick(t.DateTimePicker1, Qt::Key_Return);
    Loaded(t);
    EXPECT_NEAR(Value(t, "OutFieldL1VF1"), 60, 1e-9);
    TFormBaseView b(nullptr, &db);
    b.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    b.DateTimePicker3->SetDateTime(vk::EncodeDate(2026, 3, 15));
    b.Show();
    QApplication::setActiveWindow(&b);
    b.DateTimePicker4->setFocus();
    QTest::keyClick(b.DateTimePicker4, Qt::Key_Return);
    Loaded(b);
    EXPECT_EQ(b.DBGridEh1->RowCount(), 60);
}

TEST_F(DataWindows, BrowserShowsTheChosenInterval) {
    Seed("2026-03-15 00:00:00", 1440, "RVF1, F1AR, F2RFL", "450.5, 1, 0");
    Seed("2026-03-16 00:00:00", 10, "RVF1", "1");
    TFormBaseView b(nullptr, &db);
    // The default times take the whole days.
    b.DateTimePicker1->SetDateTime(vk::EncodeDateTime(2026, 3, 15, 13, 0, 0, 0));
    b.DateTimePicker3->SetDateTime(vk::EncodeDateTime(2026, 3, 15, 9, 0, 0, 0));
    b.ButLoadClick();
    Loaded(b);
    ASSERT_EQ(b.DBGridEh1->RowCount(), 1440);
    EXPECT_EQ(b.DBGridEh1->verticalHeaderItem(0)->text().toStdString(), "15.03.2026 00:00:00");
    EXPECT_EQ(b.DBGridEh1->verticalHeaderItem(1439)->text().toStdString(), "15.03.2026 23:59:00");
    EXPECT_EQ(b.DBGridEh1->horizontalHeaderItem(0)->text().toStdString(), "PLF1");
    EXPECT_EQ(b.DBGridEh1->horizontalHeaderItem(35)->text().toStdString(), "ZRFL2");
    EXPECT_EQ(b.DBGridEh1->Cells(1, 0), "450.5");
    EXPECT_EQ(b.DBGridEh1->item(0, 7)->checkState(), Qt::Checked);     // F1AR
    EXPECT_EQ(b.DBGridEh1->item(0, 28)->checkState(), Qt::Unchecked);  // F2RFL
    // An end before the start shows an empty grid.
    b.DateTimePicker3->SetDateTime(vk::EncodeDate(2026, 3, 14));
    b.ButLoadClick();
    Loaded(b);
    EXPECT_EQ(b.DBGridEh1->RowCount(), 0);
}

// Every value cell of the table is empty (a zero shows as two blanks), on screen and in the
// print's values.
void ExpectNoFigures(const TFormSvodTable& t) {
    std::vector<std::string> tags, values;
    t.PrintTags(tags, values);
    for (size_t i = 1; i < tags.size(); ++i) {
        if (tags[i].rfind("OutField", 0) != 0) continue;  // the status line
        SCOPED_TRACE(tags[i]);
        EXPECT_EQ(Value(t, tags[i]), 0);
        EXPECT_EQ(values[i], "  ");
    }
}

// A reload of another day whose reads fail never leaves the day before's totals under the new
// date: the rows are emptied and the status line under the table names them, the daily-log
// event stays; a failed refresh of the same day keeps its figures and says so; a load that
// reads every row clears the line.
TEST_F(DataWindows, SummaryFailedReloadOfAnotherDayShowsNoFiguresOfTheDayBefore) {
    Seed("2026-03-15 07:00:00", 60, "RVF1, TRFL2", "600, 60");
    Seed("2026-03-16 07:00:00", 60, "RVF1", "120");
    std::unique_ptr<vktest::TSilentServer> peer;
    TDbConnection viaPeer;
    SetConnectionParam("User_Name", "fnvr_llxcqk", viaPeer);
    SetConnectionParam("Password", "", viaPeer);
    auto newPeer = [&] {
        peer = std::make_unique<vktest::TSilentServer>(vktest::TestDbPort());
        SetConnectionParam("HostName", peer->HostSetting(), viaPeer);
    };
    newPeer();
    const std::string rows = ": Смена 1, Смена 2, За сутки, С начала месяца.";
    struct Case {
        const char* name;
        std::function<void()> breakReads, mendReads;
        size_t rowEvents;  // "Ошибка загрузки данных в сводную таблицу." once per row read and failed
    } cases[] = {
        {"the server went away", [&] { peer.reset(); }, newPeer, 4},
        {"the server refuses the read",
         [] { vktest::AdminExec("rename table velskar.puf_data to velskar.puf_data_away"); },
         [] { vktest::AdminExec("rename table velskar.puf_data_away to velskar.puf_data"); }, 4},
        {"a factor that is not a number", [] { AppConfig.KGF[1] = NAN; }, [] { AppConfig.KGF[1] = 1.0 / 60; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormSvodTable t(nullptr, &viaPeer, &viaPeer, false);
        t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
        t.Reload();
        Loaded(t);
        ASSERT_NEAR(Value(t, "OutFieldL1VF1"), 600, 1e-9);
        EXPECT_FALSE(t.LabelStatus->Visible());
        vktest::DrainEventTexts();

        c.breakReads();
        t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 16));
        t.Reload();
        Loaded(t);
        EXPECT_DOUBLE_EQ(t.ChosenDate, vk::EncodeDate(2026, 3, 16));
        ExpectNoFigures(t);
        EXPECT_TRUE(t.LabelStatus->Visible());
        EXPECT_EQ(t.LabelStatus->Caption(), "Не удалось прочитать из базы данных за 16.03.2026" + rows);
        const auto events = vktest::DrainEventTexts();
        EXPECT_EQ(std::count(events.begin(), events.end(), "Ошибка загрузки данных в сводную таблицу."),
                  static_cast<long>(c.rowEvents));
        EXPECT_FALSE(events.empty());
        if (&c == &cases[0]) {
            t.resize(1100, 720);
            t.Show();
            vk::ui::ProcessMessages();
            vktest::SaveShot(t.grab(), "svod_failed_reload.png");
        }

        c.mendReads();
        t.Reload();
        Loaded(t);
        EXPECT_NEAR(Value(t, "OutFieldL1VF1"), 120, 1e-9);
        EXPECT_FALSE(t.LabelStatus->Visible());

        // The same day again: its figures stay, and the line says they were not read now.
        c.breakReads();
        t.Reload();
        Loaded(t);
        EXPECT_NEAR(Value(t, "OutFieldL1VF1"), 120, 1e-9);
        EXPECT_EQ(t.LabelStatus->Caption(), "Не удалось прочитать из базы данных за 16.03.2026" + rows);
        c.mendReads();
        vktest::DrainEventTexts();
    }
}

// A print asked for while the table loads comes out when the load ends, with its figures.
TEST_F(DataWindows, SummaryPrintAskedDuringALoadComesOutWithItsFigures) {
    Seed("2026-03-15 07:00:00", 720, "RVF1", "600");
    vktest::TempDir dir;
    const vktest::CurrentFolder here(dir.path());
    TemplateDir = std::string(std::getenv("VELSKAR_SOURCE_DIR")) + "/Template";
    vktest::TSilentServer peer(vktest::TestDbPort());
    TDbConnection viaPeer;
    SetConnectionParam("HostName", peer.HostSetting(), viaPeer);
    SetConnectionParam("User_Name", "fnvr_llxcqk", viaPeer);
    SetConnectionParam("Password", "", viaPeer);
    TFormWebPrint print(nullptr);
    FormWebPrint = &print;
    int shown = 0;
    std::string firstCell;
    print.OnShow = [&] {
        ++shown;
        firstCell = print.ValueList.size() > 1 ? print.ValueList[1] : "";
        QTimer::singleShot(0, &print, [&print] { print.ButClose->Click(); });
    };
    TFormSvodTable t(nullptr, &viaPeer, &viaPeer, false);
    t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    peer.SetSilent(true);
    t.Reload();
    ASSERT_TRUE(t.LoadBusy);
    t.PrintTable();
    EXPECT_EQ(shown, 0) << "never on cells being refilled";
    peer.SetSilent(false);
    EXPECT_TRUE(vktest::PumpUntil([&] { return shown == 1 && !t.LoadBusy; }));
    FormWebPrint = nullptr;
    EXPECT_EQ(firstCell, vk::FormatFloat(SummaryCellMask, 7200));
    EXPECT_EQ(print.ValueList.at(0), "15.03.2026");
}

// The database stalls while the operator picks another day and asks for a print: the print
// waits for the load, the load fails, and the page says so under the table (a blank table alone
// would read as a day with nothing produced). Once the server answers, the next timer tick reads
// the day again by itself, and the next page has no line. A template without the line's
// placeholder still prints.
TEST_F(DataWindows, SummaryPrintAfterAFailedReadCarriesTheLineAndTheDayFillsWhenTheServerAnswers) {
    Seed("2026-03-15 07:00:00", 60, "RVF1", "600");
    Seed("2026-03-16 07:00:00", 60, "RVF1", "120");
    vktest::TempDir dir;
    const vktest::CurrentFolder here(dir.path());
    TemplateDir = std::string(std::getenv("VELSKAR_SOURCE_DIR")) + "/Template";
    vktest::TSilentServer peer(vktest::TestDbPort());
    TDbConnection viaPeer;  // the table's data connection; the main one (db) stays open
    SetConnectionParam("HostName", peer.HostSetting(), viaPeer);
    SetConnectionParam("User_Name", "fnvr_llxcqk", viaPeer);
    SetConnectionParam("Password", "", viaPeer);

    // Each page also goes to a PDF file of its own (beside the screenshots when they are kept).
    const char* shots = std::getenv("VELSKAR_SCREENSHOT_DIR");
    const std::filesystem::path pdfDir = shots != nullptr ? std::filesystem::path(shots) : dir.path();
    std::string pdf;
    TFormWebPrint print(nullptr);
    FormWebPrint = &print;
    print.Printer.PrintDialog = [&pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(vk::ui::QStr(pdf));
        return true;
    };
    int shown = 0;
    std::string page;  // the text of the page shown last
    const char* shot = nullptr;
    print.OnShow = [&] {
        ++shown;
        pdf = (pdfDir / ("svod_print_" + std::to_string(shown) + ".pdf")).string();
        print.resize(1100, 700);
        QTimer::singleShot(0, &print, [&] {
            page = print.CppWebBrowser1->toPlainText().toStdString();
            if (shot != nullptr) vktest::SaveShot(print.grab(), shot);
            print.ButPrint->Click();
            print.ButClose->Click();
        });
    };
    BoxRecorder boxes;  // where each print went

    TFormSvodTable t(nullptr, &viaPeer, &db, false);
    vk::TDateTime now = vk::EncodeDateTime(2026, 4, 20, 12, 0, 0, 0);  // both days lie in the past
    t.Clock = [&now] { return now; };
    t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    auto tick = [&] {
        now += vk::EncodeTime(0, 0, 27, 0);
        t.TimerUpdateTimer();
        Loaded(t);
    };
    tick();  // the first two ticks load whatever day is shown
    tick();
    ASSERT_NEAR(Value(t, "OutFieldL1VF1"), 600, 1e-9);
    tick();  // and later ones leave a past day alone
    ASSERT_EQ(t.LastLoadTime, now - vk::EncodeTime(0, 0, 27, 0));

    // The server stops answering; the operator picks 16.03, presses Enter and prints.
    peer.SetSilent(true);
    t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 16));
    t.ButReloadClick();
    t.PrintTable();
    EXPECT_EQ(shown, 0) << "the print waits for the load";
    shot = "svod_print_failed_read.png";
    ASSERT_TRUE(vktest::PumpUntil([&] { return shown == 1 && !t.LoadBusy; }));
    const std::string line =
        "Не удалось прочитать из базы данных за 16.03.2026: Смена 1, Смена 2, За сутки, С начала месяца.";
    EXPECT_EQ(t.LabelStatus->Caption(), line);
    ExpectNoFigures(t);
    EXPECT_NE(page.find("Таблица сводных параметров процесса флотации за 16.03.2026"), std::string::npos) << page;
    const size_t at = page.find(line);
    ASSERT_NE(at, std::string::npos) << page;
    EXPECT_GT(at, page.rfind("Всего")) << "under the table";
    EXPECT_EQ(page.find("LabelStatus"), std::string::npos);
    EXPECT_EQ(vktest::ReadFileBytes(pdf).rfind("%PDF", 0), 0u);

    // The server answers again: the next tick reads 16.03 by itself.
    peer.SetSilent(false);
    tick();
    EXPECT_NEAR(Value(t, "OutFieldL1VF1"), 120, 1e-9);
    EXPECT_FALSE(t.LabelStatus->Visible());
    shot = "svod_print_after_the_server_answered.png";
    t.PrintTable();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(page.find("Не удалось"), std::string::npos) << page;
    EXPECT_EQ(page.find("LabelStatus"), std::string::npos) << page;
    EXPECT_NE(page.find("120.0"), std::string::npos) << page;
    // And the ticks after a good read leave the past day alone again.
    const vk::TDateTime loaded = t.LastLoadTime;
    tick();
    EXPECT_EQ(t.LastLoadTime, loaded);

    // An older template without the placeholder prints all the same.
    std::string templ = vktest::ReadFileBytes(TemplateDir + "/PrintWebTable.html");
    const size_t placeholder = templ.find("LabelStatus");
    ASSERT_NE(placeholder, std::string::npos);
    templ.erase(placeholder, std::string("LabelStatus").size());
    std::filesystem::create_directory(dir.file("old"));
    vktest::WriteFileBytes(dir.file("old/PrintWebTable.html"), templ);
    TemplateDir = dir.file("old");
    shot = nullptr;
    t.PrintTable();
    EXPECT_EQ(shown, 3);
    EXPECT_NE(page.find("120.0"), std::string::npos) << page;
    FormWebPrint = nullptr;
}

// After a failed reload of another day the control log's grid keeps its lines, and its print
// reads and names the day of those lines; a reload that reads the new day makes that one printed.
TEST_F(DataWindows, LogViewPrintNamesTheDayWhoseLinesAreInTheGrid) {
    vktest::AdminExec("insert into velskar.puf_log (RecMoment, NPP, Message) values ('2026-03-15 08:00:00', 0, 'x')");
    TFormLogView v(nullptr, &db);
    v.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    v.Reload();
    Loaded(v);
    ASSERT_EQ(v.DBGridEh1->RowCount(), 1);
    vktest::AdminExec("rename table velskar.puf_log to velskar.puf_log_away");
    v.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 16));
    v.Reload();
    Loaded(v);
    vktest::AdminExec("rename table velskar.puf_log_away to velskar.puf_log");
    EXPECT_EQ(vktest::DrainEventTexts(), std::vector<std::string>{"Ошибка в TFormLogView::Reload()"});
    EXPECT_EQ(v.DBGridEh1->RowCount(), 1);
    TLogPage page = PrintLog(v);
    EXPECT_EQ(page.title, "Журнал управления за 15.03.2026");
    EXPECT_EQ(page.lines, (std::vector<std::pair<std::string, std::string>>{{"15.03.2026 08:00:00", "x"}}));
    v.Reload();
    Loaded(v);
    EXPECT_EQ(v.DBGridEh1->RowCount(), 0);
    page = PrintLog(v);
    EXPECT_EQ(page.title, "Журнал управления за 16.03.2026");
    EXPECT_TRUE(page.table);
    EXPECT_TRUE(page.lines.empty());
}

// A print holds its day's lines as stored when it is asked, whatever the grid holds: before the
// window was ever loaded, and after lines came in since its load. When that read fails the page
// holds no line and its title says the log was not read, never that it is the day's log.
TEST_F(DataWindows, LogViewPrintReadsItsDayAsStoredWhenPrinted) {
    vktest::AdminExec(
        "use velskar; insert into puf_log (RecMoment, NPP, Message) select '2026-03-15 07:00:00' + "
        "interval seq hour, 0, concat('строка ', seq + 1) from seq_0_to_11");
    // Lines of the days around it.
    vktest::AdminExec(
        "insert into velskar.puf_log (RecMoment, NPP, Message) values "
        "('2026-03-15 06:59:59', 0, 'вчерашняя'), ('2026-03-16 07:00:00', 0, 'завтрашняя')");
    const std::string title = "Журнал управления за 15.03.2026";
    const std::string unread = "Не удалось прочитать из базы данных журнал управления за 15.03.2026";
    struct Case {
        const char* name;
        std::function<void(TFormLogView&)> before;  // what happens to the window and the log first
        std::function<void()> after;                // puts the database back
        bool database;                              // whether the client uses the database
        std::string title;
        int lines;  // -1: no table
    } cases[] = {
        {"never loaded", [](TFormLogView&) {}, [] {}, true, title, 12},
        {"a line stored after the load",
         [](TFormLogView& v) {
             v.Reload();
             Loaded(v);
             ASSERT_EQ(v.DBGridEh1->RowCount(), 12);
             vktest::AdminExec(
                 "insert into velskar.puf_log (RecMoment, NPP, Message) values "
                 "('2026-03-16 06:00:00', 0, 'строка 13')");
         },
         [] { vktest::AdminExec("delete from velskar.puf_log where Message = 'строка 13'"); }, true, title, 13},
        {"loaded, then the read fails",
         [](TFormLogView& v) {
             v.Reload();
             Loaded(v);
             vktest::AdminExec("rename table velskar.puf_log to velskar.puf_log_away");
         },
         [] { vktest::AdminExec("rename table velskar.puf_log_away to velskar.puf_log"); }, true, unread, -1},
        {"no database in use", [](TFormLogView&) {}, [] {}, false, unread, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDbConnection closed;
        TFormLogView v(nullptr, c.database ? &db : &closed);
        v.DateTimePicker1->SetDateTime(vk::EncodeDateTime(2026, 3, 15, 12, 0, 0, 0));
        c.before(v);
        const TLogPage page = PrintLog(v, "log_print_" + std::to_string(&c - cases) + ".png");
        c.after();
        EXPECT_EQ(page.previews, 1);
        EXPECT_EQ(page.title, c.title);
        EXPECT_EQ(v.PrintDBGridEh1.DocumentName, c.title);
        EXPECT_EQ(page.table, c.lines >= 0);
        EXPECT_EQ(static_cast<int>(page.lines.size()), std::max(c.lines, 0));
        for (int i = 0; i < std::min(c.lines, static_cast<int>(page.lines.size())); ++i)
            EXPECT_EQ(page.lines[i].second, "строка " + std::to_string(i + 1)) << i;
        EXPECT_TRUE(vktest::DrainEventTexts().empty());
    }
}

// A server that stops answering (a loopback peer in front of the test database that holds
// every byte) never holds the window thread: a zero-timer fires while each window's read is in
// flight, and when the peer lets the bytes through again the rows arrive by themselves.
TEST_F(DataWindows, ASilentServerLeavesEveryReadingWindowFreeAndTheRowsComeWhenItAnswers) {
    Seed("2026-03-15 07:00:00", 60, "RVF1", "60");
    vktest::AdminExec("insert into velskar.puf_log (RecMoment, NPP, Message) values ('2026-03-15 08:00:00', 0, 'x')");
    vktest::TSilentServer peer(vktest::TestDbPort());
    TDbConnection viaPeer;
    SetConnectionParam("HostName", peer.HostSetting(), viaPeer);
    SetConnectionParam("User_Name", "fnvr_llxcqk", viaPeer);
    SetConnectionParam("Password", "", viaPeer);
    ASSERT_TRUE(viaPeer.Open()) << viaPeer.LastErrorText();

    TFormSvodTable t(nullptr, &viaPeer, &viaPeer, false);
    t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    TFormLogView v(nullptr, &viaPeer);
    v.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    TFormBaseView b(nullptr, &viaPeer);
    b.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    b.DateTimePicker3->SetDateTime(vk::EncodeDate(2026, 3, 15));
    TFormLogView p(nullptr, &viaPeer);
    p.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    TLogPage printed;
    p.PrintDBGridEh1.PreviewDialog = [&](QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) {
        const int previews = printed.previews + 1;
        printed = ReadLogPage(p.PrintPage);
        printed.previews = previews;
        return false;
    };
    struct Case {
        const char* name;
        std::function<void()> start;
        std::function<bool()> busy;
        std::function<bool()> shown;
    } cases[] = {
        {"summary table", [&] { t.Reload(); }, [&] { return t.LoadBusy; },
         [&] { return std::abs(Value(t, "OutFieldL1VF1") - 60) < 1e-9; }},
        {"control log", [&] { v.Reload(); }, [&] { return v.Reloading; },
         [&] { return v.DBGridEh1->RowCount() == 1 && v.DBGridEh1->Cells(1, 0) == "x"; }},
        {"browser", [&] { b.ButLoadClick(); }, [&] { return b.Loading(); },
         [&] { return b.DBGridEh1->RowCount() == 60; }},
        {"control log print", [&] { p.PrintPreview(); }, [&] { return p.PrintReading(); },
         [&] { return printed.previews == 2 && printed.lines.size() == 1 && printed.lines[0].second == "x"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.SetSilent(true);
        c.start();
        EXPECT_TRUE(vktest::WindowThreadFreeWhile(c.busy));
        c.start();  // asked again during the read: kept, never nested
        EXPECT_TRUE(c.busy());
        peer.SetSilent(false);
        ASSERT_TRUE(vktest::PumpUntil([&] { return !c.busy(); }));
        EXPECT_TRUE(c.shown());
    }
    EXPECT_TRUE(vktest::DrainEventTexts().empty());
}

}  // namespace

namespace {
// Where `part` lies in the picture of `top`.
QRect Within(QWidget* part, QWidget* top) { return QRect(part->mapTo(top, QPoint(0, 0)), part->size()); }
// The pixels of `r` in `colour`, as a share of its area.
double Share(const QImage& img, const QRect& r, TColor colour) {
    const QRgb rgb = vk::ToQColor(colour).rgb() & 0xFFFFFF;
    return double(vktest::CountColour(img, r.left(), r.top(), r.right() + 1, r.bottom() + 1, rgb)) /
           (r.width() * r.height());
}
// The pixels of `r` that are navy text (its smoothed edges included), left and right of the middle.
std::pair<int, int> NavyText(const QImage& img, const QRect& r) {
    std::pair<int, int> n{0, 0};
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.blue() > 90 && c.red() < 90 && c.green() < 90) ++(x < r.center().x() ? n.first : n.second);
        }
    return n;
}

// The summary table as the operator sees it: its block centred in the window, the header and
// row captions on silver, each section's cells on cream and the totals on yellow, each value cell
// under its column's header and beside its line's caption, values right-aligned in navy and a
// zero left blank.
TEST_F(DataWindows, SummaryTableShowsItsCaptionsAndCellsInTheirColours) {
    Seed("2026-03-15 07:00:00", 720, "RVF1, RGF1, TRRS1, TRRP1, TRFL1", "600, 30, 6, 12, 3");
    Seed("2026-03-15 19:00:00", 720, "RVF1, RVF2, RGF1, RGF2, TRRS2, TRFL2", "1234.5, 60, 41, 3, 8, 1");
    TFormSvodTable t(nullptr, &db, &db, false);
    t.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    t.resize(1100, 720);
    t.Show();
    t.Reload();
    Loaded(t);
    vk::ui::ProcessMessages();
    const QImage img = t.grab().toImage();
    vktest::SaveShot(img, "svod.png");

    EXPECT_EQ(t.Caption(), "Таблица сводных параметров процесса флотации");
    EXPECT_EQ(t.Label1->Caption(), "Таблица сводных параметров процесса флотации за");
    const QRect block = Within(t.PanelCenter, &t);
    EXPECT_EQ(block.width(), 838);
    EXPECT_LE(std::abs(block.left() - (t.Client()->width() - 838) / 2), 1);
    EXPECT_LE(std::abs(block.top() - Within(t.Client(), &t).top() - (t.Client()->height() - 538) / 2), 1);

    // Every caption the table shows, in component order.
    std::vector<std::string> captions;
    for (TOutField* f : t.Components)
        if (f->Tag != SummaryCellTag) captions.push_back(f->Caption());
    std::vector<std::string> expected{"Параметры:", "Переработано исходной пульпы", "м3", "Т", "Расход реагентов, л",
                                      "Cобиратель", "Пенообра-", "зователь", "Расход", "флокулянта, л"};
    for (const char* row : {"Смена 1", "Смена 2", "За сутки", "С начала"}) {
        expected.push_back(row);
        if (std::string(row) == "С начала") expected.push_back("месяца");
        for (const char* line : {"Секция 1", "Секция 2", "Всего"}) expected.push_back(line);
    }
    EXPECT_EQ(captions, expected);

    const char* rows[4] = {"L1", "L2", "L3", "L4"};
    const char* lines[3] = {"1", "2", "SUM"};
    const std::pair<const char*, const char*> columns[5] = {
        {"VF", "OutFieldHdrVF"}, {"GF", "OutFieldHdrGF"}, {"VRRS", "OutFieldHdrVRRS"},
        {"VRRP", "OutFieldHdrVRRP1"}, {"VRFL", "OutFieldHdrVRFL2"}};
    for (TOutField* f : t.Components) {
        SCOPED_TRACE(f->Name());
        const bool value = f->Tag == SummaryCellTag;
        const bool total = f->Name().size() > 3 && f->Name().compare(f->Name().size() - 3, 3, "SUM") == 0;
        const TColor colour = !value ? vk::clSilver : total ? vk::clYellow : vk::clCream;
        EXPECT_GT(Share(img, Within(f, &t), colour), 0.5);
    }
    for (const char* row : rows)
        for (int line = 0; line < 3; ++line) {
            const TOutField* caption = t.Cell(std::string("OutFieldCap") + row + lines[line]);
            ASSERT_NE(caption, nullptr) << row << lines[line];
            for (const auto& [column, header] : columns) {
                const std::string name = std::string("OutField") + row + column + lines[line];
                SCOPED_TRACE(name);
                TOutField* cell = t.Cell(name);
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->y(), caption->y());
                EXPECT_EQ(cell->x(), t.Cell(header)->x());
            }
        }
    // 7 200.0 m3 of shift 1 in navy across the middle of its cell (a field centres its text
    // whatever its alignment); section 2 had nothing in shift 1: blank.
    EXPECT_NE(t.Cell("OutFieldL1VF1")->Caption().find("7 200.0 "), std::string::npos);
    const auto [valueLeft, valueRight] = NavyText(img, Within(t.Cell("OutFieldL1VF1"), &t));
    EXPECT_GT(valueLeft, 30);
    EXPECT_GT(valueRight, 30);
    EXPECT_EQ(t.Cell("OutFieldL1VF2")->Caption(), "  ");
    const auto [blankLeft, blankRight] = NavyText(img, Within(t.Cell("OutFieldL1VF2"), &t));
    EXPECT_EQ(blankLeft + blankRight, 0);
}

// The control log: its title and day centred over the grid, the two columns with their titles,
// the message column following the window's width, the lines of the day in navy.
TEST_F(DataWindows, LogViewShowsItsDayInTwoColumnsThatFollowTheWidth) {
    vktest::AdminExec("insert into velskar.puf_log (RecMoment, NPP, Message) values "
                      "('2026-03-15 07:00:05', 0, 'ФЛОТАЦИЯ СЕКЦИИ 1 ВКЛЮЧЕНА'),"
                      "('2026-03-15 08:10:00', 10, 'Задание: секция 1, расход собирателя 12,5 л/ч'),"
                      "('2026-03-15 08:10:00', 20, 'Режим <авто> секции 2')");
    TFormLogView v(nullptr, &db);
    v.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    EXPECT_EQ(v.Caption(), "Журнал управления");
    EXPECT_EQ(v.LabelCaption->Caption(), "Журнал управления за");
    EXPECT_EQ(v.ButReload->Caption(), "Обновить");
    EXPECT_TRUE(v.ButReload->Default());
    EXPECT_EQ(v.DBGridEh1->horizontalHeaderItem(0)->text().toStdString(), "Дата, время");
    EXPECT_EQ(v.DBGridEh1->horizontalHeaderItem(1)->text().toStdString(), "Тест сообщения");
    v.Show();
    v.Reload();
    Loaded(v);
    for (const int width : {900, 1300}) {
        SCOPED_TRACE(width);
        v.resize(width, 400);
        vk::ui::ProcessMessages();
        v.TimerRefresh->Fire();
        vk::ui::ProcessMessages();
        const QImage img = v.grab().toImage();
        vktest::SaveShot(img, ("logview_" + std::to_string(width) + ".png").c_str());
        EXPECT_EQ(v.PanelTop->Height(), 70);
        // The title and the picker as one group in the middle of the panel.
        const QRect title = Within(v.LabelCaption, &v), picker = Within(v.DateTimePicker1, &v);
        EXPECT_EQ(picker.left(), title.right() + 1 + 10);
        EXPECT_LE(std::abs((title.left() - 0) - (v.PanelTop->Width() - 1 - picker.right())), 2);
        EXPECT_GT(NavyText(img, title).first + NavyText(img, title).second, 50) << "the navy title";
        EXPECT_EQ(v.DBGridEh1->ColWidths(0), 155);
        EXPECT_LE(std::abs(v.DBGridEh1->ColWidths(1) - (v.DBGridEh1->width() - 155 - 40)), 10);
        // The day's three lines, each one a row with navy text.
        ASSERT_EQ(v.DBGridEh1->RowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            const QRect cell = v.DBGridEh1->visualRect(v.DBGridEh1->model()->index(row, 1))
                                   .translated(v.DBGridEh1->viewport()->mapTo(&v, QPoint(0, 0)));
            EXPECT_GT(NavyText(img, cell).first, 20);
        }
    }
    EXPECT_EQ(v.DBGridEh1->Cells(1, 2), "Режим <авто> секции 2");
}

// The database browser: its interval controls, one page holding the grid, the moments in a
// silver bold column 200 wide, section 1's columns on cream and section 2's on money green, the
// mode columns 60 wide and the others 75.
TEST_F(DataWindows, BrowserShowsEachSectionInItsColour) {
    Seed("2026-03-15 07:00:00", 30, "RVF1, RVF2, F1AR, F2RR", "450.5, 321.25, 1, 1");
    TFormBaseView b(nullptr, &db);
    b.DateTimePicker1->SetDateTime(vk::EncodeDate(2026, 3, 15));
    b.DateTimePicker3->SetDateTime(vk::EncodeDate(2026, 3, 15));
    b.resize(1100, 400);
    b.Show();
    b.ButLoadClick();
    Loaded(b);
    vk::ui::ProcessMessages();
    EXPECT_EQ(b.Caption(), "Просмотр базы данных");
    std::vector<std::string> labels;
    for (TLabel* l : b.PanelTop->findChildren<TLabel*>()) labels.push_back(l->Caption());
    EXPECT_EQ(labels, (std::vector<std::string>{"Интервал просмотра:", "от:", "до:"}));
    EXPECT_EQ(b.ButLoad->Caption(), "Загрузить");
    EXPECT_TRUE(b.ButLoad->Default());
    ASSERT_EQ(b.PageControl1->PageCount(), 1);
    EXPECT_EQ(b.PageControl1->Pages(0)->Caption(), "Основная база данных");
    ASSERT_EQ(b.DBGridEh1->RowCount(), 30);

    QHeaderView* moments = b.DBGridEh1->verticalHeader();
    EXPECT_EQ(moments->width(), 200);
    EXPECT_TRUE(moments->font().bold());
    EXPECT_EQ(moments->font().family().toStdString(), "Courier New");
    struct Case {
        const char* column;
        int width;
        TColor colour;
    } cases[] = {{"PLF1", 75, vk::clCream},        {"F1AR", 60, vk::clCream},
                 {"ZRFL1", 75, vk::clCream},       {"PLF2", 75, vk::clMoneyGreen},
                 {"F2RFL", 60, vk::clMoneyGreen},  {"ZRFL2", 75, vk::clMoneyGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        int col = -1;
        for (int i = 0; i < b.DBGridEh1->columnCount(); ++i)
            if (b.DBGridEh1->horizontalHeaderItem(i)->text().toStdString() == c.column) col = i;
        ASSERT_GE(col, 0);
        EXPECT_EQ(b.DBGridEh1->ColWidths(col), c.width);
        b.DBGridEh1->scrollTo(b.DBGridEh1->model()->index(0, col));
        vk::ui::ProcessMessages();
        const QImage img = b.grab().toImage();
        vktest::SaveShot(img, (std::string("baseview_") + c.column + ".png").c_str());
        const QPoint origin = b.DBGridEh1->viewport()->mapTo(&b, QPoint(0, 0));
        const QRect cell = b.DBGridEh1->visualRect(b.DBGridEh1->model()->index(1, col)).translated(origin);
        EXPECT_GT(Share(img, cell.adjusted(1, 1, -1, -1), c.colour), 0.5);
        // The moment of the same row, on silver (which the style shades a little).
        const QRect moment(Within(moments, &b).left(), cell.top(), moments->width(), cell.height());
        int silver = 0;
        for (int y = moment.top() + 1; y < moment.bottom(); ++y)
            for (int x = moment.left() + 1; x < moment.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                silver += std::abs(p.red() - 0xC0) <= 32 && std::abs(p.green() - 0xC0) <= 32 &&
                          std::abs(p.blue() - 0xC0) <= 32 && std::abs(p.red() - p.blue()) <= 8;
            }
        EXPECT_GT(silver, (moment.width() - 2) * (moment.height() - 2) / 2);
    }
}
}  // namespace
