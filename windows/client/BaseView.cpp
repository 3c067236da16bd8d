#include "windows/client/BaseView.h"

#include <QHeaderView>

#include <stdexcept>
#include <vector>

#include "platform/core/FloatFormat.h"

namespace vk::client {

const char* const BaseRangeSql = "select * from puf_data where RecMoment >= ? and RecMoment <= ? ORDER BY RecMoment";

namespace {
struct TBaseColumn {
    std::string name;
    bool mode;
    TColor color;
};

// The grid's columns in order: the moment, then section 1's and section 2's.
const std::vector<TBaseColumn>& BaseColumns() {
    static const std::vector<TBaseColumn> columns = [] {
        std::vector<TBaseColumn> c{{"RecMoment", false, vk::clSilver}};
        for (int s = 1; s <= 2; ++s) {
            const std::string n = std::to_string(s);
            const TColor color = s == 1 ? vk::clCream : vk::clMoneyGreen;
            for (const char* v : {"PLF", "RVF", "URFK", "URFK12_", "OARS", "OARP", "OAFL"})
                c.push_back({v + n, false, color});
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
    : TForm(owner, fsMDIChild), connection_(connection) {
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
    const auto& columns = BaseColumns();
    DBGridEh1->SetFixedCols(1);
    DBGridEh1->SetFixedRows(1);
    DBGridEh1->SetColCount(static_cast<int>(columns.size()));
    DBGridEh1->SetRowCount(1);
    for (size_t c = 0; c < columns.size(); ++c) {
        const int col = static_cast<int>(c);
        DBGridEh1->SetCells(col, 0, c == 0 ? "Дата, время" : columns[c].name);
        DBGridEh1->SetColWidths(col, c == 0 ? 200 : columns[c].mode ? 60 : 75);
    }
    DBGridEh1->setAlternatingRowColors(false);
    DBGridEh1->SetAlign(alClient);
    SetClientSize(1000, 600);
    FormCreate();
}

void TFormBaseView::FormCreate() {
    DateTimePicker1->SetDateTime(vk::Now());
    DateTimePicker3->SetDateTime(vk::Now());
}

void TFormBaseView::ButLoadClick() {
    const vk::TDateTime from = DateTimePicker1->Date() + DateTimePicker2->Time();
    const vk::TDateTime to = DateTimePicker3->Date() + DateTimePicker4->Time();
    vk::TSqlResult r;
    if (connection_ == nullptr) throw std::runtime_error("Нет подключения к базе данных.");
    if (!connection_->Sql().Query(BaseRangeSql, {vk::TSqlValue::Moment(from), vk::TSqlValue::Moment(to)}, r))
        throw std::runtime_error(connection_->LastErrorText());
    const auto& columns = BaseColumns();
    // Columns by index once per read, not per cell.
    std::vector<int> index;
    for (const auto& c : columns) index.push_back(r.ColumnIndex(c.name));
    QFont bold = DBGridEh1->font();
    bold.setFamily(QStringLiteral("Courier New"));
    bold.setBold(true);
    DBGridEh1->setUpdatesEnabled(false);
    DBGridEh1->SetRowCount(1 + static_cast<int>(r.RowCount()));
    for (size_t i = 0; i < r.RowCount(); ++i) {
        const int row = 1 + static_cast<int>(i);
        for (size_t c = 0; c < columns.size(); ++c) {
            const int col = static_cast<int>(c);
            const vk::TSqlValue& v = index[c] < 0 ? vk::TSqlValue() : r.Cell(i, static_cast<size_t>(index[c]));
            QTableWidgetItem* item = DBGridEh1->item(row, col);
            if (item == nullptr) continue;
            if (c == 0) {
                item->setText(vk::ui::QStr(vk::FormatDateTime("dd.mm.yyyy hh:nn:ss", v.AsDateTime())));
                item->setFont(bold);
            } else if (columns[c].mode) {
                item->setText({});
                item->setData(Qt::CheckStateRole, v.AsInt() == 1 ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setText(vk::ui::QStr(vk::FormatFloat("0.###", v.AsDouble())));
            }
            item->setBackground(vk::ui::ToQColor(columns[c].color));
        }
    }
    DBGridEh1->setUpdatesEnabled(true);
}

}  // namespace vk::client
