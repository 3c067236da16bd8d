/*
 * Shows the puf_data records between two operator-picked moments in a read-only grid. The
 * constructor builds a top panel (four pickers and a load button) and a page holding the grid,
 * laid out from BaseColumns. ButLoadClick joins each date picker with its time picker into the
 * range and hands the query to reader_; the completion runs on the window thread and fills the
 * grid through ShowRows. BaseColumns is shared by the layout and the filling: its entry 0, the
 * moment, becomes each row's heading, so grid column k holds entry k+1. A click while a read runs
 * is kept in loadPending_ and replayed once after that read completes.
 */
#include "windows/client/BaseView.h"

#include <memory>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>
#include <vector>

#include "platform/core/FloatFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowThreadPost.h"

namespace vk::client {

// The two parameters bind in order as from and to; both bounds are inclusive, and rows arrive in
// ascending moment order.
const char* const BaseRangeSql = "select * from puf_data where RecMoment >= ? and RecMoment <= ? ORDER BY RecMoment";

namespace {
// name is both the result column looked up and the grid heading; mode marks a flag shown as a
// check box in a narrower column; color is the cell background.
struct TBaseColumn {
    std::string name;
    bool mode;
    TColor color;
};

// The grid's columns in order: the moment, then section 1's and section 2's.
const std::vector<TBaseColumn>& BaseColumns() {
    // Built once on first use: 1 + 2 × (7 + 4 + 7) = 37 entries, e.g. "PLF1" for section 1 and
    // "ZRFL2" for section 2.
    static const std::vector<TBaseColumn> columns = [] {
        std::vector<TBaseColumn> c{{"RecMoment", false, vk::clSilver}};
        for (int s = 1; s <= 2; ++s) {
            const std::string n = std::to_string(s);
            const TColor color = s == 1 ? vk::clCream : vk::clMoneyGreen;
            for (const char* v : {"PLF", "RVF", "URFK", "URFK12_", "OARS", "OARP", "OAFL"})
                c.push_back({v + n, false, color});
            // The section number sits inside the flag names, after the F: section 2 gives "F2AR" …
            // "F2RFL".
            for (const char* m : {"AR", "RR", "AFL", "RFL"}) c.push_back({"F" + n + m, true, color});
            for (const char* v : {"RGF", "TRRS", "TRRP", "TRFL", "ZRRS", "ZRRP", "ZRFL"})
                c.push_back({v + n, false, color});
        }
        return c;
    }();
    return columns;
}
}  // namespace

TFormBaseView::TFormBaseView(QWidget* owner, TDbConnection* connection)
    : TForm(owner, fsMDIChild), connection_(connection), reader_(vk::ui::WindowThreadPost()) {
    SetName("FormBaseView");
    SetCaption("Просмотр базы данных");
    PanelTop = new TPanel(Client());
    PanelTop->SetName("PanelTop");
    PanelTop->SetHeight(44);
    PanelTop->SetAlign(alTop);
    auto label = [this](const std::string& text, int left) {
        auto* l = new TLabel(PanelTop);
        l->SetCaption(text);
        l->SetBounds(left, 14, l->Width(), 18);
    };
    label("Интервал просмотра:", 8);
    label("от:", 150);
    auto picker = [this](const std::string& name, TDateTimeKind kind, int left) {
        auto* p = new TDateTimePicker(PanelTop, kind);
        p->setObjectName(vk::ui::QStr(name));
        p->SetBounds(left, 9, kind == dtkDate ? 110 : 90, 26);
        return p;
    };
    DateTimePicker1 = picker("DateTimePicker1", dtkDate, 175);
    DateTimePicker2 = picker("DateTimePicker2", dtkTime, 290);
    // With the time pickers at 00:00:00 and 23:59:59, a range covers whole days by default.
    DateTimePicker2->SetDateTime(vk::EncodeTime(0, 0, 0, 0));
    label("до:", 395);
    DateTimePicker3 = picker("DateTimePicker3", dtkDate, 420);
    DateTimePicker4 = picker("DateTimePicker4", dtkTime, 535);
    DateTimePicker4->SetDateTime(vk::EncodeTime(23, 59, 59, 0));
    ButLoad = new TButton(PanelTop);
    ButLoad->SetName("ButLoad");
    ButLoad->SetCaption("Загрузить");
    ButLoad->SetBounds(645, 9, 100, 26);
    ButLoad->SetDefault(true);
    ButLoad->OnClick = [this] { ButLoadClick(); };

    PageControl1 = new TPageControl(Client());
    PageControl1->SetName("PageControl1");
    PageControl1->SetAlign(alClient);
    TTabSheet* page = PageControl1->AddPage("Основная база данных");
    DBGridEh1 = new TStringGrid(page);
    DBGridEh1->SetName("DBGridEh1");
    // The moments are the grid's row headings and the names its column headings: both stay in
    // view while the grid scrolls (the frozen moment column and the heading row).
    const auto& columns = BaseColumns();
    DBGridEh1->SetFixedCols(0);
    DBGridEh1->SetFixedRows(0);
    // 36 value columns, because the moment becomes the row heading rather than a column.
    DBGridEh1->SetColCount(static_cast<int>(columns.size()) - 1);
    DBGridEh1->setRowCount(0);
    QStringList names;
    for (size_t c = 1; c < columns.size(); ++c) {
        names << vk::ui::QStr(columns[c].name);
        // Flag columns are 60 wide and value columns 75.
        DBGridEh1->SetColWidths(static_cast<int>(c) - 1, columns[c].mode ? 60 : 75);
    }
    DBGridEh1->setHorizontalHeaderLabels(names);
    DBGridEh1->horizontalHeader()->setVisible(true);
    QHeaderView* moments = DBGridEh1->verticalHeader();
    moments->setVisible(true);
    moments->setFixedWidth(200);
    QFont bold = DBGridEh1->font();
    bold.setFamily(QStringLiteral("Courier New"));
    bold.setBold(true);
    moments->setFont(bold);
    moments->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: silver; padding-left: 4px; }"));
    // The corner over the moments carries the column's title.
    if (auto* corner = DBGridEh1->findChild<QAbstractButton*>()) {
        auto* title = new QLabel(QStringLiteral("Дата, время"), corner);
        title->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(corner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(title);
    }
    DBGridEh1->setAlternatingRowColors(false);
    DBGridEh1->SetAlign(alClient);
    SetClientSize(1000, 600);
    FormCreate();
}

// Both date pickers start at today, so the default range is today's full day.
void TFormBaseView::FormCreate() {
    DateTimePicker1->SetDateTime(vk::Now());
    DateTimePicker3->SetDateTime(vk::Now());
}

void TFormBaseView::ButLoadClick() {
    // Repeated clicks while busy collapse into a single rerun, which reads the pickers as they
    // stand when it runs.
    if (reader_.Busy()) {
        loadPending_ = true;
        return;
    }
    const vk::TDateTime from = DateTimePicker1->Date() + DateTimePicker2->Time();
    const vk::TDateTime to = DateTimePicker3->Date() + DateTimePicker4->Time();
    vk::TSqlConnectParams params;
    // The main connection decides whether the database is in use; the read has its own.
    if (connection_ == nullptr || !connection_->Connected()) throw std::runtime_error("Нет подключения к базе данных.");
    if (!connection_->ConnectParams(params)) throw std::runtime_error(connection_->LastErrorText());
    // Shared with the completion so the result lives until the rows have been shown.
    auto rows = std::make_shared<vk::TSqlResult>();
    reader_.Read(
        params,
        vk::TDbReader::QueryJob(BaseRangeSql, {vk::TSqlValue::Moment(from), vk::TSqlValue::Moment(to)}, rows),
        [this, rows](bool ok, const std::string& error) {
            // A failure goes to the default error box, as a failing click does.
            vk::ui::SafeCall([&] {
                if (!ok) throw std::runtime_error(error);
                ShowRows(*rows);
            });
            // The pending load reruns whether or not this read succeeded.
            if (loadPending_) {
                loadPending_ = false;
                vk::ui::SafeCall([this] { ButLoadClick(); });
            }
        });
}

void TFormBaseView::ShowRows(const vk::TSqlResult& r) {
    const auto& columns = BaseColumns();
    // Columns by index once per read, not per cell.
    std::vector<int> index;
    // A column missing from the result gets a negative index, and its cells are filled from an
    // empty value.
    for (const auto& c : columns) index.push_back(r.ColumnIndex(c.name));
    // Painting is paused so a day's 1440 × 37 cells are drawn once, not cell by cell.
    DBGridEh1->setUpdatesEnabled(false);
    DBGridEh1->setRowCount(static_cast<int>(r.RowCount()));
    const int valueColumns = static_cast<int>(columns.size()) - 1;
    for (size_t i = 0; i < r.RowCount(); ++i) {
        const int row = static_cast<int>(i);
        auto value = [&](size_t c) -> vk::TSqlValue {
            return index[c] < 0 ? vk::TSqlValue() : r.Cell(i, static_cast<size_t>(index[c]));
        };
        DBGridEh1->setVerticalHeaderItem(
            row, new QTableWidgetItem(vk::ui::QStr(vk::FormatDateTime("dd.mm.yyyy hh:nn:ss", value(0).AsDateTime()))));
        for (int col = 0; col < valueColumns; ++col) {
            const size_t c = static_cast<size_t>(col) + 1;
            auto* item = new QTableWidgetItem();
            // Without the editable or user-checkable flags, the cells and check boxes cannot be
            // changed.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (columns[c].mode)
                item->setData(Qt::CheckStateRole, value(c).AsInt() == 1 ? Qt::Checked : Qt::Unchecked);
            else
                item->setText(vk::ui::QStr(vk::FormatFloat("0.###", value(c).AsDouble())));
            item->setBackground(vk::ui::ToQColor(columns[c].color));
            DBGridEh1->setItem(row, col, item);
        }
    }
    DBGridEh1->setUpdatesEnabled(true);
}

}  // namespace vk::client
