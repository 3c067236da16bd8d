/*
 * Builds and fills the flotation summary table for a chosen date. Two free functions snap moments
 * to whole hours and write one row's query of factor-weighted sums. The form lays out its output
 * fields in a fixed grid and finds them again by composed names. Reload builds four such queries
 * (shift 1, shift 2, day, month to date), hands them to reader_, and a closure then fills or
 * empties each row, sets the status line and calls LoadDone. LoadBusy, reloadPending_ and
 * printPending_ keep loads from overlapping, and the timer decides when Reload runs, including a
 * rerun after a failed read.
 */
#include "windows/SvodTable.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "foundation/Eventlog.h"
#include "foundation/Utils.h"
#include "platform/core/FloatFormat.h"
#include "platform/ui/WindowThreadPost.h"
#include "windows/WebPrint.h"

namespace vk::windows {

namespace {
constexpr int64_t kMsPerHour = 3600000;
// Grid sizes in pixels: each section line is 36 high, the two caption columns are 110 and 108
// wide, and each of the five value columns is 124, so 110 + 108 + 5 * 124 = 838, the block width.
constexpr int kLineHeight = 36;
constexpr int kRowCaptionWidth = 110;
constexpr int kSectionCaptionWidth = 108;
constexpr int kValueWidth = 124;

// Cell names are "OutField" + row + column + line, e.g. OutFieldL2VRRS1. The column codes also
// equal the query aliases without their section digit, which is how ShowSummaryRow finds a cell
// from a result column.
const char* const kRows[4] = {"L1", "L2", "L3", "L4"};
const char* const kColumns[5] = {"VF", "GF", "VRRS", "VRRP", "VRFL"};
const char* const kLines[3] = {"1", "2", "SUM"};

// The moment's whole second, as milliseconds since the epoch of TDateTime.
int64_t WholeSecondMs(vk::TDateTime t) {
    const int64_t ms = vk::DateTimeToMs(t);
    // Rounds half away from zero, because integer division truncates toward zero. For example,
    // 25199999 ms (06:59:59.999) gives 25200499 / 1000 * 1000 = 25200000, which is 07:00:00.
    return (ms >= 0 ? ms + 500 : ms - 500) / 1000 * 1000;
}

// Floor division, because C++ truncates toward zero. For a = -1000, b = 3600000, a / b is 0 and
// the nonzero remainder with opposite signs subtracts 1, so a moment just before the epoch falls
// into its own hour rather than the next one.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
}  // namespace

vk::TDateTime HourStart(vk::TDateTime t) {
    // For example, 07:42:10 floors to 07:00:00.
    return vk::MsToDateTime(FloorDiv(WholeSecondMs(t), kMsPerHour) * kMsPerHour);
}

vk::TDateTime HourEnd(vk::TDateTime t) {
    // The hour's start plus 3599000 ms gives its last whole second, 07:59:59 for 07:42:10, so the
    // query's inclusive bound leaves out the next hour's first second.
    return vk::MsToDateTime(FloorDiv(WholeSecondMs(t), kMsPerHour) * kMsPerHour + kMsPerHour - 1000);
}

bool SummaryRowQuery(const TConfig& config, vk::TDateTime start, vk::TDateTime stop, std::string& sql,
                     vk::TSqlParams& params, std::string& error) {
    // factor names the factor in the error text, values holds its two per-section entries, and
    // column and alias are prefixes that get the section digit appended.
    struct Term {
        const char* factor;
        const double* values;
        const char* column;
        const char* alias;
    };
    const Term terms[5] = {{"KVF", config.KVF, "RVF", "VF"},
                           {"KGF", config.KGF, "RGF", "GF"},
                           {"KVRRS", config.KVRRS, "TRRS", "VRRS"},
                           {"KVRRP", config.KVRRP, "TRRP", "VRRP"},
                           {"KVRRFL", config.KVRRFL, "TRFL", "VRFL"}};
    sql = "select \r\n";
    // Sections form the outer loop, so the ten columns come as VF1, GF1, VRRS1, VRRP1, VRFL1, then
    // the same five with 2.
    for (int s = 0; s < 2; ++s) {
        const std::string n = std::to_string(s + 1);
        for (int i = 0; i < 5; ++i) {
            const double k = terms[i].values[s];
            // The factor is the only number written into the text: it must read back as itself.
            if (!std::isfinite(k)) {
                error = std::string("коэффициент ") + terms[i].factor + " секции " + n + " не является числом";
                return false;
            }
            // A comma precedes every term except the very first (s = 0, i = 0).
            if (s > 0 || i > 0) sql += ", ";
            // For example, a factor 1.5 for section 1 of VF gives "1.5*sum(RVF1) as VF1".
            sql += FloatToStrDot(k) + "*sum(" + terms[i].column + n + ") as " + terms[i].alias + n;
        }
    }
    sql += "\r\nfrom puf_data \r\nwhere RecMoment >= ? and RecMoment <= ?";
    // Both bounds are inclusive and passed as parameters, not text. For example, start 08:20 and
    // stop 19:50 give 08:00:00 to 19:59:59.
    params = {vk::TSqlValue::Moment(HourStart(start)), vk::TSqlValue::Moment(HourEnd(stop))};
    return true;
}

TFormSvodTable::TFormSvodTable(QWidget* owner, TDbConnection* data, TDbConnection* mainConnection, bool console)
    : TForm(owner, fsMDIChild), Console(console), data_(data), main_(mainConnection), reader_(vk::ui::WindowThreadPost()) {
    SetName("FormSvodTable");
    SetCaption("Таблица сводных параметров процесса флотации");
    SetFont("MS Sans Serif", -13, true);
    SetFontColor(vk::clNavy);
    TimerBusy = false;
    ForceReload = true;
    LoadBusy = false;
    TickCount = 0;
    // The timer's one-minute refresh rule measures from this moment until the first load.
    LastLoadTime = Clock();
    BlockWidth = 838;
    // Must be set before BuildTable, which derives the header height from it: 538 - 12 * 36 = 106,
    // or 96 for the console.
    BlockHeight = console ? 528 : 538;

    PanelTop = new TPanel(Client());
    PanelTop->SetName("PanelTop");
    PanelTop->SetHeight(60);
    PanelTop->SetAlign(alTop);
    Label1 = new TLabel(PanelTop);
    Label1->SetName("Label1");
    Label1->SetFont("Times New Roman", -24, true);
    Label1->SetFontColor(vk::clNavy);
    Label1->SetCaption("Таблица сводных параметров процесса флотации за");
    DateTimePicker1 = new TDateTimePicker(PanelTop, dtkDate);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->SetFont("MS Sans Serif", -16, true);
    DateTimePicker1->SetDateTime(Clock());
    ButReload = new TButton(PanelTop);
    ButReload->SetName("ButReload");
    ButReload->SetCaption("Обновить");
    ButReload->SetBounds(-100, 0, 75, 25);  // out of sight: Enter presses it
    ButReload->SetDefault(true);
    ButReload->OnClick = [this] { ButReloadClick(); };
    PanelDown = new TPanel(Client());
    PanelDown->SetName("PanelDown");
    PanelDown->SetBevelOuter(bvNone);
    PanelDown->SetAlign(alBottom);
    PanelLeft = new TPanel(Client());
    PanelLeft->SetName("PanelLeft");
    PanelLeft->SetBevelOuter(bvNone);
    PanelLeft->SetAlign(alLeft);
    PanelRight = new TPanel(Client());
    PanelRight->SetName("PanelRight");
    PanelRight->SetBevelOuter(bvNone);
    PanelRight->SetAlign(alRight);
    PanelCenter = new TPanel(Client());
    PanelCenter->SetName("PanelCenter");
    PanelCenter->SetBevelOuter(bvNone);
    PanelCenter->SetAlign(alClient);
    // Runs only after PanelCenter exists and BlockHeight is set, since the grid goes into that
    // panel at that height.
    BuildTable();
    // Created after the table panels so it can lie over them; Reload raises it again at each load.
    WaitPanel = new TPanel(Client());
    WaitPanel->SetName("WaitPanel");
    WaitPanel->SetCaption("Дождитесь загрузки данных");
    WaitPanel->SetColor(vk::clYellow);
    WaitPanel->SetFont("MS Sans Serif", -16, true);
    WaitPanel->SetFontColor(vk::clNavy);
    WaitPanel->SetBounds(0, 0, 320, 60);
    WaitPanel->SetVisible(false);

    LabelStatus = new TLabel(PanelDown);
    LabelStatus->SetName("LabelStatus");
    LabelStatus->SetFont("MS Sans Serif", -16, true);
    LabelStatus->SetFontColor(vk::clRed);
    LabelStatus->SetAutoSize(false);
    LabelStatus->SetAlignment(taCenter);
    LabelStatus->SetAlign(alTop);
    LabelStatus->SetHeight(28);
    LabelStatus->SetVisible(false);

    TimerUpdate = new TTimer(this, 27000);
    TimerUpdate->SetName("TimerUpdate");
    TimerUpdate->OnTimer = [this] { TimerUpdateTimer(); };
    OnResize = [this] { FormResize(); };
    SetClientSize(1000, 700);
    // Gives the interval a day's bounds so the timer's rule has values before the first load.
    FormCreate();
}

// Creates one output field and records it in Components, which Cell and PrintTags scan. Value
// cells (SummaryCellTag) get a larger right-justified serif face; captions get a centred smaller
// one.
TOutField* TFormSvodTable::AddField(QWidget* parent, const std::string& name, int l, int t, int w, int h,
                                    TColor brushColor, const std::string& mask, int tag) {
    auto* f = new TOutField(parent);
    f->SetName(name);
    f->SetBounds(l, t, w, h);
    vk::TBrush brush;
    brush.SetColor(brushColor);
    f->SetBrush(&brush);
    vk::TFont font;
    if (tag == SummaryCellTag) {
        font.SetName("Times New Roman");
        font.SetHeight(-19);
    } else {
        font.SetName("MS Sans Serif");
        font.SetHeight(-13);
    }
    font.SetStyle(vk::fsBold);
    font.SetColor(vk::clNavy);
    f->SetFont(&font);
    f->SetAlignment(tag == SummaryCellTag ? taRightJustify : taCenter);
    f->SetOutFormat(mask);
    f->Tag = tag;
    Components.push_back(f);
    return f;
}

void TFormSvodTable::BuildTable() {
    QWidget* p = PanelCenter;
    // With BlockHeight 538: header 106, half 53, x0 218. The value columns then start at 218, 342,
    // 466, 590 and 714 and end at 838.
    const int header = BlockHeight - 12 * kLineHeight;
    const int half = header / 2;
    const int x0 = kRowCaptionWidth + kSectionCaptionWidth;
    auto caption = [&](const std::string& name, const std::string& text, int l, int t, int w, int h) {
        // The caption is the field's mask; a ',' in it is quoted, or the mask would take it for
        // the thousands separator.
        const bool comma = text.find(',') != std::string::npos;
        AddField(p, name, l, t, w, h, vk::clSilver, comma ? "\"" + text + "\"" : text, 0);
    };
    caption("OutFieldHdrParams", "Параметры:", 0, 0, x0, header);
    caption("OutFieldHdrPulp", "Переработано исходной пульпы", x0, 0, 2 * kValueWidth, half);
    caption("OutFieldHdrVF", "м3", x0, half, kValueWidth, header - half);
    caption("OutFieldHdrGF", "Т", x0 + kValueWidth, half, kValueWidth, header - half);
    caption("OutFieldHdrReag", "Расход реагентов, л", x0 + 2 * kValueWidth, 0, 2 * kValueWidth, half);
    caption("OutFieldHdrVRRS", "Cобиратель", x0 + 2 * kValueWidth, half, kValueWidth, header - half);
    // The frother caption is split over two lines: (106 - 53) / 2 = 26 high, and 27 for the rest.
    const int quarter = (header - half) / 2;
    caption("OutFieldHdrVRRP1", "Пенообра-", x0 + 3 * kValueWidth, half, kValueWidth, quarter);
    caption("OutFieldHdrVRRP2", "зователь", x0 + 3 * kValueWidth, half + quarter, kValueWidth, header - half - quarter);
    caption("OutFieldHdrVRFL1", "Расход", x0 + 4 * kValueWidth, 0, kValueWidth, half);
    caption("OutFieldHdrVRFL2", "флокулянта, л", x0 + 4 * kValueWidth, half, kValueWidth, header - half);

    // The null entry marks the month row, whose caption is split into two fields of 54 and 54 (3 *
    // 36 / 2).
    static const char* const rowCaptions[4] = {"Смена 1", "Смена 2", "За сутки", nullptr};
    static const char* const lineCaptions[3] = {"Секция 1", "Секция 2", "Всего"};
    for (int r = 0; r < 4; ++r) {
        const std::string code = kRows[r];
        // Each row takes three lines of 36, so rows start at 106, 214, 322 and 430.
        const int top = header + r * 3 * kLineHeight;
        if (rowCaptions[r] != nullptr) {
            caption("OutFieldCap" + code, rowCaptions[r], 0, top, kRowCaptionWidth, 3 * kLineHeight);
        } else {
            const int h = 3 * kLineHeight / 2;
            caption("OutFieldCap" + code + "a", "С начала", 0, top, kRowCaptionWidth, h);
            caption("OutFieldCap" + code + "b", "месяца", 0, top + h, kRowCaptionWidth, 3 * kLineHeight - h);
        }
        for (int line = 0; line < 3; ++line) {
            const int y = top + line * kLineHeight;
            caption("OutFieldCap" + code + kLines[line], lineCaptions[line], kRowCaptionWidth, y, kSectionCaptionWidth,
                    kLineHeight);
            // The section-sum line is yellow and the two section lines are cream.
            const TColor color = line == 2 ? vk::clYellow : vk::clCream;
            for (int c = 0; c < 5; ++c)
                AddField(p, "OutField" + code + kColumns[c] + kLines[line], x0 + c * kValueWidth, y, kValueWidth,
                         kLineHeight, color, SummaryCellMask, SummaryCellTag);
        }
    }
}

// Linear search in component order, returning the first field of that name. Callers skip a null
// result.
TOutField* TFormSvodTable::Cell(const std::string& name) const {
    for (TOutField* f : Components)
        if (f->Name() == name) return f;
    return nullptr;
}

void TFormSvodTable::FormCreate() {
    ChosenDate = Clock();
    // Code 3 is the day interval, the same one Reload uses for the "За сутки" row.
    ShiftInterval(Clock(), 3, IntervalStart, IntervalStop);
    DateTimePicker1->SetDateTime(Clock());
}

void TFormSvodTable::FormResize() {
    // The spare width and height are split evenly so the 838 x 538 block sits in the middle. A
    // 1000 x 700 client gets 81 on each side and 81 above and below.
    PanelLeft->SetWidth((ClientWidth() - BlockWidth) / 2);
    PanelRight->SetWidth((ClientWidth() - BlockWidth) / 2);
    PanelDown->SetHeight((ClientHeight() - BlockHeight) / 2);
    PanelTop->SetHeight((ClientHeight() - BlockHeight) / 2);
    // The title and the date in the middle of the top panel, the wait note over the table.
    const int w = Label1->Width() + 10 + 150;
    const int left = (PanelTop->Width() - w) / 2;
    const int top = (PanelTop->Height() - 34) / 2;
    Label1->SetBounds(left, top, Label1->Width(), 34);
    DateTimePicker1->SetBounds(left + Label1->Width() + 10, top, 150, 32);
    WaitPanel->SetBounds((ClientWidth() - WaitPanel->Width()) / 2, (ClientHeight() - WaitPanel->Height()) / 2,
                         WaitPanel->Width(), WaitPanel->Height());
}

void TFormSvodTable::Reload() {
    if (LoadBusy) {
        // Kept: it runs when the load that runs now ends.
        reloadPending_ = true;
        return;
    }
    // Set first, so any reload or print asked for before LoadDone is deferred instead of starting
    // a second load.
    LoadBusy = true;
    WaitPanel->SetVisible(true);
    WaitPanel->raise();
    // The four queries are built here; the reader only runs them.
    struct TRowRead {
        int index = 0;
        std::string sql;
        vk::TSqlParams params;
        bool built = false, read = false;
        vk::TSqlResult result;
    };
    // Shared because the worker closure fills sql results and read flags while the show closure
    // reads them afterwards. Either may outlive this call.
    auto rows = std::make_shared<std::vector<TRowRead>>();
    try {
        // Read once: all four rows, rowDay_ and the status text go by this one date.
        ChosenDate = DateTimePicker1->Date();
        auto add = [&](int index) {
            TRowRead r;
            r.index = index;
            std::string error;
            // Each query takes whatever IntervalStart and IntervalStop the ShiftInterval call just
            // before it left.
            r.built = SummaryRowQuery(AppConfig, IntervalStart, IntervalStop, r.sql, r.params, error);
            if (!r.built) EventPost("Ошибка загрузки данных в сводную таблицу: " + error + ".", 0);
            rows->push_back(std::move(r));
        };
        // Interval codes 1, 2 and 3 give shift 1, shift 2 and the day. Rows are added in kRows
        // order, since the index selects the cells and the status name.
        ShiftInterval(ChosenDate, 1, IntervalStart, IntervalStop);
        add(0);
        ShiftInterval(ChosenDate, 2, IntervalStart, IntervalStop);
        add(1);
        ShiftInterval(ChosenDate, 3, IntervalStart, IntervalStop);
        add(2);
        const vk::DateTimeParts d = vk::DecodeDateTime(ChosenDate);
        vk::TDateTime unusedEnd = 0;
        // The start becomes the month's first day interval start; IntervalStop stays at the chosen
        // day's end from code 3. The month row therefore runs to the end of the chosen day, and
        // the first day's own stop is discarded.
        ShiftInterval(vk::EncodeDate(d.year, d.month, 1), 3, IntervalStart, unusedEnd);
        add(3);
    } catch (...) {
        EventPost("Ошибка в TFormSvodTable::Reload()", 0);
        // Emptied, so show marks all four rows as not read.
        rows->clear();
    }
    // `asked`: the rows went to the server (a load that never got there is not run again by
    // itself).
    auto show = [this, rows](bool asked) {
        std::vector<int> failed;
        // Only a built row that went to the server and came back unread triggers a rerun. A row
        // with a non-finite factor would fail again, so it does not.
        readFailed_ = asked && std::any_of(rows->begin(), rows->end(),
                                           [](const TRowRead& r) { return r.built && !r.read; });
        try {
            for (int i = 0; i < 4; ++i) {
                // Rows are looked up by index, which also covers an empty vector, where every row
                // counts as failed.
                const auto r = std::find_if(rows->begin(), rows->end(), [i](const TRowRead& x) { return x.index == i; });
                if (r != rows->end() && r->read) {
                    ShowSummaryRow(i, r->result);
                    continue;
                }
                // A row built but not read says so in the daily log; an unbuilt one said why.
                if (r != rows->end() && r->built) EventPost("Ошибка загрузки данных в сводную таблицу.", 0);
                RowNotRead(i);
                failed.push_back(i);
            }
        } catch (...) {
            EventPost("Ошибка в TFormSvodTable::Reload()", 0);
        }
        ShowLoadStatus(failed);
        // LoadDone may start the next load or a print, so it comes after the cells and status are
        // set.
        LoadDone();
    };
    vk::TSqlConnectParams params;
    // With nothing to run or no connection parameters, the rows count as never asked, so
    // readFailed_ stays false.
    if (rows->empty() || data_ == nullptr || !data_->ConnectParams(params)) {
        show(false);
        return;
    }
    // Each row is read even when an earlier one failed: a lost connection fails the rest at
    // once, and a row the server refuses leaves the others standing.
    const bool started = reader_.Read(
        params,
        [rows](vk::TSqlConnection& c, std::string&) {
            for (TRowRead& r : *rows)
                if (r.built) r.read = c.Query(r.sql, r.params, r.result) && !r.result.Empty();
            // The completion below ignores its arguments, so the per-row flags alone report
            // success.
            return true;
        },
        [show](bool, const std::string&) { show(true); });
    if (!started) show(false);  // no worker: the load ends here, never left busy
}

void TFormSvodTable::LoadDone() {
    WaitPanel->SetVisible(false);
    // Cleared before the deferred reload so Reload really starts instead of deferring again.
    LoadBusy = false;
    if (reloadPending_) {
        reloadPending_ = false;
        Reload();
    }
    // A print asked for during the load prints the figures it brought.
    if (printPending_ && !LoadBusy) {
        printPending_ = false;
        PrintTable();
    }
}

void TFormSvodTable::ShowSummaryRow(int row, const vk::TSqlResult& result) {
    const std::string code = kRows[row];
    // One row of ten sums; a NULL sum (no rows) reads as 0.
    for (size_t c = 0; c < result.Columns().size(); ++c)
        if (TOutField* f = Cell("OutField" + code + result.Columns()[c])) f->SetOutValue(result.Cell(0, c).AsDouble());
    for (const char* x : kColumns) {
        const std::string col = x;
        TOutField* sum = Cell("OutField" + code + col + "SUM");
        if (sum == nullptr) continue;
        // The SUM line is section 1 plus section 2, read from the result by name.
        sum->SetOutValue(result.Cell(0, col + "1").AsDouble() + result.Cell(0, col + "2").AsDouble());
    }
    // Records which day these figures belong to, for RowNotRead.
    rowDay_[row] = ChosenDate;
}

void TFormSvodTable::RowNotRead(int row) {
    // Figures of the chosen day (a refresh that failed) stay; those of another day never stand
    // under this date, on screen or on paper.
    if (rowDay_[row] == ChosenDate) return;
    // Zero shows as blanks under the cell mask. The row is then marked with the chosen day, so
    // later failures for that day keep it as is.
    for (const char* x : kColumns)
        for (const char* line : kLines)
            if (TOutField* f = Cell(std::string("OutField") + kRows[row] + x + line)) f->SetOutValue(0);
    rowDay_[row] = ChosenDate;
}

void TFormSvodTable::ShowLoadStatus(const std::vector<int>& failedRows) {
    static const char* const names[4] = {"Смена 1", "Смена 2", "За сутки", "С начала месяца"};
    std::string text;
    // For failed rows {0, 3} the text becomes "... за dd.mm.yyyy: Смена 1, С начала месяца.". With
    // no failed rows the line is hidden.
    for (int row : failedRows) text += (text.empty() ? "" : ", ") + std::string(names[row]);
    if (!text.empty())
        text = "Не удалось прочитать из базы данных за " + vk::FormatDateTime("dd.mm.yyyy", ChosenDate) + ": " + text +
               ".";
    LabelStatus->SetCaption(text);
    LabelStatus->SetVisible(!text.empty());
}

void TFormSvodTable::TimerUpdateTimer() {
    // Nothing happens while the main connection is absent or down. TimerBusy stops a tick from
    // re-entering while Reload runs inside one.
    if (main_ == nullptr || !main_->Connected() || TimerBusy) return;
    TimerBusy = true;
    try {
        ++TickCount;
        // ForceReload starts true, so the first tick (27 s) loads, and the second (54 s) loads
        // once more.
        if (TickCount == 2) ForceReload = true;
        const vk::TDateTime now = Clock();
        // After a load the interval runs from the month's start to the chosen day's end. While now
        // lies inside it, a reload comes when more than a minute has passed; with 27 s ticks that
        // is the third tick, about 81 s later.
        if (now > IntervalStart && now < IntervalStop && now - LastLoadTime > vk::EncodeTime(0, 1, 0, 0))
            ForceReload = true;
        // A day whose read failed, whichever day it is, is read again as soon as possible.
        if (readFailed_) ForceReload = true;
        if (ForceReload) {
            LastLoadTime = now;
            ForceReload = false;
            Reload();
        }
    } catch (...) {
        EventPost("Ошибка в TFormSvodTable::TimerUpdateTimer", 0);
    }
    // Cleared after the catch too, so an exception does not stop later ticks.
    TimerBusy = false;
}

void TFormSvodTable::PrintTags(std::vector<std::string>& tags, std::vector<std::string>& values) const {
    tags = {"QRLabelDate"};
    values = {vk::FormatDateTime("dd.mm.yyyy", ChosenDate)};
    for (const TOutField* f : Components) {
        // Only value cells are printed, under their names, with their shown text rather than the
        // number.
        if (f->Tag != SummaryCellTag || f->Name().size() <= 8) continue;
        tags.push_back(f->Name());
        values.push_back(f->Caption());
    }
    tags.push_back(LabelStatus->Name());
    values.push_back(LabelStatus->Caption());
}

void TFormSvodTable::PrintTable() {
    // The console's copy never prints.
    if (Console) return;
    // Deferred so the page shows the figures of the load that is running, not half-filled cells.
    if (LoadBusy) {
        // The cells are being refilled: printed when the load ends.
        printPending_ = true;
        return;
    }
    std::vector<std::string> tags, values;
    PrintTags(tags, values);
    ShowTemplate(TemplatePath(TemplateTable), tags, values);
}

}  // namespace vk::windows
