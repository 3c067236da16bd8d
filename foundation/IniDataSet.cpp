/*
 * Keeps a table of records in ini files. Each record has a section "R<k>", its moment is stored
 * under [Header] as R<k> with the moment as value, and [Header] also holds RecordCount. Activating
 * scans RootDir and its day folders in name order, filtered by the range when it is on, and builds
 * records_: each moment's text with its index in its file. GotoRecordNumber opens the file for a
 * moment, finds its section and refreshes every TIniField. Fields write into the current section
 * through WriteCurrent. Append adds a record at the end of its file, and SetRange or CancelRange
 * reopen the set under the new filter.
 */
#include "foundation/IniDataSet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"

namespace fs = std::filesystem;

namespace {

const char kHeader[] = "Header";
const char kRecordCount[] = "RecordCount";
// A field of this name is not read from its section: Refresh gives it the current record's moment.
const char kFirstFieldRefresh[] = "RecordTime";
// Half a millisecond in days, the margin ReadFile allows on each side of the range.
constexpr double kHalfMs = 0.5 / 86400000.0;
constexpr double kEndOfMoments = 2958466.0;  // 1 January 10000: no moment reaches it

void ErrorBox(const std::string& text, const std::string& caption) {
    vk::MessageBox(text, caption, vk::MB_OK | vk::MB_ICONERROR);
}

void DamagedFileBox() {
    ErrorBox("Файл поврежден!", "Ошибка");
}

// Values and names that hold CR or LF are refused, because an ini line would split them.
bool SingleLine(const std::string& s) {
    return s.find_first_of("\r\n") == std::string::npos;
}

// A name an ini file keeps as one key of its own and reads back unchanged.
bool SafeKeyName(const std::string& s) {
    // Refuses '[' or '=' anywhere, a leading ';', and white space at either end. For example
    // "Temp" passes, while " Temp" and "a=b" do not.
    if (s.empty() || !SingleLine(s) || s.find_first_of("[=") != std::string::npos || s.front() == ';') return false;
    return !std::isspace(static_cast<unsigned char>(s.front())) && !std::isspace(static_cast<unsigned char>(s.back()));
}

// Case-insensitive equality, byte by byte with std::tolower; field names, file names and
// extensions are matched with it.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool StartsWithText(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsWithText(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

// ReadFile skips, and Append and GotoRecordNumber refuse, any moment that is not finite, above 0
// and below kEndOfMoments.
bool UsableMoment(double t) {
    return std::isfinite(t) && t > 0 && t < kEndOfMoments;
}

// The file's record count; false when the header does not hold a count a file can have.
bool HeaderCount(const vk::TIniFile& ini, int32_t& n) {
    const std::string text = ini.ReadString(kHeader, kRecordCount, "");
    n = 0;
    // A header without a count reads as an empty file, not as a damaged one.
    if (text.empty()) return true;
    int v = 0;
    // Text such as "12a" or "-1" marks the file as damaged.
    if (!vk::TryStrToInt(text, v) || v < 0) return false;
    n = v;
    return true;
}

// How many "R<k>" entries of the header are worth asking for: a count beyond the keys the
// header holds would only ask for missing keys (and a damaged count could be two billion).
// Each ask costs a scan of the header, so reading a file of n records costs O(n^2) compares
// (an hour file of one record per second: 3600^2 / 2).
int32_t ReadableCount(const vk::TIniFile& ini, int32_t n) {
    const size_t keys = ini.ReadSection(kHeader).size();
    return static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(n), keys));
}

// RecordKey(3) is "R3": both the header key of that record's moment and the name of its section.
std::string RecordKey(int32_t k) {
    return "R" + std::to_string(k);
}

}  // namespace

// --- TIniField ---

TIniField::TIniField(TIniDataSet* dataSet, std::string name) : dataSet_(dataSet), name_(std::move(name)) {}

// value_ changes only after the file has taken the value, so it never shows what a write refused.
bool TIniField::SetAsString(const std::string& v) {
    if (!dataSet_ || !dataSet_->HasOpenFile() || !SingleLine(v)) return false;
    if (!dataSet_->WriteCurrent(name_, v)) return false;
    value_ = v;
    return true;
}

double TIniField::GetAsFloat() const {
    return TIniDataSet::StringToDouble(value_);
}

bool TIniField::SetAsFloat(double v) {
    if (!std::isfinite(v)) return false;
    // Written with the pattern ####0.#######, that is, at most seven decimals.
    return SetAsString(vk::FormatFloat("####0.#######", v));
}

int32_t TIniField::GetAsInteger() const {
    // Truncated toward zero, so "-2.7" gives -2; a value outside the int32 range reads as 0
    // instead of overflowing.
    const double v = std::trunc(GetAsFloat());
    if (v < -2147483648.0 || v > 2147483647.0) return 0;
    return static_cast<int32_t>(v);
}

bool TIniField::SetAsInteger(int32_t v) {
    return SetAsString(vk::IntToStr(v));
}

bool TIniField::GetAsBool() const {
    // True for any value with a non-zero whole part: "0.5" reads false, "-1" reads true.
    return std::trunc(GetAsFloat()) != 0;
}

bool TIniField::SetAsBool(bool v) {
    return SetAsString(v ? "1" : "0");
}

vk::TDateTime TIniField::GetAsDateTime() const {
    return GetAsFloat();
}

bool TIniField::SetAsDateTime(vk::TDateTime v) {
    if (!std::isfinite(v)) return false;
    return SetAsString(vk::FloatToStr(v));
}

bool TIniField::Refresh() {
    if (!dataSet_ || !dataSet_->HasOpenFile()) return false;
    // The moment field comes from the data set's position, not from a section, so it is filled
    // even for a record whose section was not found.
    if (name_ == kFirstFieldRefresh)
        value_ = dataSet_->CurrentMomentText();
    else
        value_ = dataSet_->GetFieldValByName(name_);
    return true;
}

// --- TIniDataSet ---

TIniDataSet::TIniDataSet(void* /*owner*/) {
    MakeFields();
}

TIniDataSet::~TIniDataSet() = default;

void TIniDataSet::MakeFields() {
    // The objects of an unchanged list stay (emptied), so a field a caller holds stays valid
    // through SetRange, CancelRange and a new activation.
    const bool same = fields_.size() == FieldList.size() &&
                      std::equal(fields_.begin(), fields_.end(), FieldList.begin(),
                                 [](const auto& f, const std::string& n) { return f->GetFieldName() == n; });
    if (same) {
        for (auto& f : fields_) f->value_.clear();
        return;
    }
    // A changed list drops the old fields, so a TIniField pointer taken from FieldByName before
    // the change no longer points to a live field.
    fields_.clear();
    for (const std::string& name : FieldList) fields_.push_back(std::make_unique<TIniField>(this, name));
}

int TIniDataSet::FieldIndex(const std::string& name) const {
    for (size_t i = 0; i < FieldList.size(); ++i)
        if (SameText(FieldList[i], name)) return static_cast<int>(i);
    return -1;
}

// Every name is checked before any is taken: one bad name leaves the list as it was.
void TIniDataSet::SetFieldList(const std::vector<std::string>& names) {
    if (names == FieldList) return;
    for (const std::string& n : names) {
        if (!SafeKeyName(n)) {
            ErrorBox("Invalid field name!", "Error");
            return;
        }
    }
    FieldList = names;
    MakeFields();
}

// Closing drops the open file, the record list and the position; the field objects stay, with
// their values emptied.
void TIniDataSet::SetActive(bool v) {
    if (v == Active) return;
    Active = v;
    if (!v) {
        ini_.reset();
        records_.clear();
        current_ = 0;
        section_.clear();
        MakeFields();
        return;
    }
    if (RootDir.empty() || TableName.empty()) {
        ErrorBox("Set RootDir and TableName!", "Error");
        // Active was already set above, so each refusal here sets it back to false.
        Active = false;
        return;
    }
    std::error_code ec;
    // RootDir is created when missing; is_directory then tells whether that worked.
    fs::create_directories(RootDir, ec);
    if (!fs::is_directory(RootDir, ec)) {
        ErrorBox("Invalid RootDir!", "Error");
        Active = false;
        return;
    }
    MakeFields();
    ReloadRecordList(RootDir, true);
    First();
}

// The range takes effect through the reopening, which scans the files again with RangeIsOn set.
bool TIniDataSet::SetRange(vk::TDateTime min, vk::TDateTime max) {
    RangeMin = min;
    RangeMax = max;
    RangeIsOn = true;
    SetActive(false);
    SetActive(true);
    return true;
}

bool TIniDataSet::CancelRange() {
    RangeIsOn = false;
    SetActive(false);
    SetActive(true);
    return true;
}

std::string TIniDataSet::FolderNameByTime(vk::TDateTime t) const {
    // Without DayToDir every file lies in RootDir itself.
    if (!DayToDir) return RootDir;
    // The day folder is named by the date as yyyy_mm_dd followed by FileExt; ReloadRecordList
    // reads the date back from positions 0, 5 and 8 of such a name.
    return RootDir + "/" + vk::FormatDateTime("yyyy_mm_dd", t) + FileExt;
}

std::string TIniDataSet::FileNameByTime(vk::TDateTime t) const {
    // With HourToFile the hour "hh" follows TableName, giving one file per hour; otherwise there
    // is one file per folder.
    return FolderNameByTime(t) + "/" + TableName + (HourToFile ? vk::FormatDateTime("hh", t) : "") + FileExt;
}

std::string TIniDataSet::CurrentMomentText() const {
    return vk::FloatToStr(current_);
}

// Tries the text as it stands, then with its first '.' turned into ',' (or, failing that, its
// first ',' into '.'). So "3.5" and "3,5" both parse whatever the decimal separator; text that
// does not parse reads as 0.
double TIniDataSet::StringToDouble(const std::string& text) {
    if (text.empty()) return 0;
    double v = 0;
    if (vk::TryStrToFloat(text, v)) return v;
    std::string other = text;
    size_t at = other.find('.');
    if (at != std::string::npos) {
        other[at] = ',';
    } else if ((at = other.find(',')) != std::string::npos) {
        other[at] = '.';
    } else {
        return 0;
    }
    return vk::TryStrToFloat(other, v) ? v : 0;
}

bool TIniDataSet::SwitchFile(vk::TDateTime t) {
    const std::string path = FileNameByTime(t);
    // The open file object is kept while the moment maps to the same path, and replaced otherwise.
    if (ini_ && ini_->FileName() != path) ini_.reset();
    if (!ini_) ini_ = std::make_unique<vk::TIniFile>(path);
    return true;
}

bool TIniDataSet::WriteCurrent(const std::string& key, const std::string& value) {
    // Nothing is written without a current section, that is, when no record was found or appended.
    if (!ini_ || section_.empty()) return false;
    try {
        ini_->WriteString(section_, key, value);
        return true;
    } catch (const vk::EIniFileException&) {
        return false;
    }
}

bool TIniDataSet::Append(vk::TDateTime t) {
    if (!Active || !UsableMoment(t)) return false;
    // Both ends of the range count as inside here, with no half-millisecond margin.
    if (RangeIsOn && (t < RangeMin || t > RangeMax)) return false;
    const std::string text = vk::FloatToStr(t);
    // Unless AppendMode is on, a moment already listed (compared as text) is refused; with it, one
    // moment may be stored twice.
    if (!AppendMode && std::any_of(records_.begin(), records_.end(), [&](const Record& r) { return r.moment == text; }))
        return false;
    std::error_code ec;
    fs::create_directories(FolderNameByTime(t), ec);
    if (!fs::is_directory(FolderNameByTime(t), ec)) return false;
    SwitchFile(t);
    int32_t n = 0;
    // A count that does not add up would make this record overwrite another one.
    if (!HeaderCount(*ini_, n) || n == INT32_MAX || ini_->ValueExists(kHeader, RecordKey(n)) ||
        ini_->SectionExists(RecordKey(n))) {
        DamagedFileBox();
        return false;
    }
    // The new record takes the file's count as its index: with RecordCount 3, R0..R2 exist, the
    // record becomes R3 and RecordCount is written as 4.
    const std::string section = RecordKey(n);
    try {
        ini_->BeginUpdate();
        ini_->WriteInteger(kHeader, kRecordCount, n + 1);
        ini_->WriteString(kHeader, section, text);
        // Each field after the first is written as an empty key so that the section exists; the
        // first field gets no key.
        for (size_t i = 1; i < FieldList.size(); ++i) ini_->WriteString(section, FieldList[i], "");
        ini_->EndUpdate();
    } catch (const vk::EIniFileException&) {
        ini_.reset();  // its memory holds what the disk refused: read the file afresh next time
        return false;
    }
    // The position moves to the new record, which is the last one in records_ whatever its moment.
    LocalRecordCount = n + 1;
    LocalRecordNumber = n;
    section_ = section;
    records_.push_back({text, n});
    RecordNumber = GetRecordCount() - 1;
    current_ = t;
    return true;
}

bool TIniDataSet::Delete() {
    return false;
}

bool TIniDataSet::GotoRecordNumber(int32_t n) {
    // n indexes records_, which lists the records of all files in the order of their names.
    if (!Active || n < 0 || n >= GetRecordCount()) return false;
    const vk::TDateTime t = StringToDouble(records_[static_cast<size_t>(n)].moment);
    if (!UsableMoment(t)) return false;
    current_ = t;
    RecordNumber = n;
    std::error_code ec;
    fs::create_directories(FolderNameByTime(t), ec);
    if (!fs::is_directory(FolderNameByTime(t), ec)) return false;
    SwitchFile(t);
    // A record that is no longer in its file gets no section: nothing is written for it.
    const bool found = DetectLocalRecordNumber();
    section_ = found ? RecordKey(LocalRecordNumber) : "";
    ReloadRecord();
    return found;
}

bool TIniDataSet::DetectLocalRecordNumber() {
    // -1 is the local number on every false return.
    LocalRecordNumber = -1;
    if (!ini_ || RecordNumber < 0 || RecordNumber >= GetRecordCount()) return false;
    int32_t n = 0;
    if (!HeaderCount(*ini_, n)) {
        LocalRecordCount = 0;
        DamagedFileBox();
        return false;
    }
    LocalRecordCount = n;
    if (n < 1) return false;
    const Record& want = records_[static_cast<size_t>(RecordNumber)];
    // Where the record was found or written; checked by its moment, since another writer may
    // have changed the file since.
    if (want.local >= 0 && want.local < n && ini_->ReadString(kHeader, RecordKey(want.local), "") == want.moment) {
        LocalRecordNumber = want.local;
        return true;
    }
    // Else the same occurrence of its moment in the file as in the list (one moment may be
    // stored twice). O(n^2) compares for a file of n records; only after the file changed.
    int32_t occurrence = 0;
    // Counts the earlier records in the list that carry the same moment text, so the third listed
    // copy of a moment is matched with its third entry in the file.
    for (int32_t i = 0; i < RecordNumber; ++i)
        if (records_[static_cast<size_t>(i)].moment == want.moment) ++occurrence;
    const int32_t readable = ReadableCount(*ini_, n);
    for (int32_t k = 0; k < readable; ++k) {
        if (ini_->ReadString(kHeader, RecordKey(k), "") != want.moment) continue;
        if (occurrence-- == 0) {
            LocalRecordNumber = k;
            return true;
        }
    }
    return false;
}

bool TIniDataSet::ReloadRecord() {
    bool ok = true;
    // Every field is refreshed even after one has failed; the result is false if any of them
    // failed.
    for (auto& f : fields_) ok = f->Refresh() && ok;
    return ok;
}

TIniField* TIniDataSet::FieldByName(const std::string& name) {
    const int i = FieldIndex(name);
    // nullptr for a name not in FieldList; the lookup ignores case.
    return i >= 0 && static_cast<size_t>(i) < fields_.size() ? fields_[static_cast<size_t>(i)].get() : nullptr;
}

std::string TIniDataSet::GetFieldValByName(const std::string& name) const {
    if (!ini_ || FieldIndex(name) < 0 || section_.empty()) return "";
    return ini_->ReadString(section_, name, "");
}

bool TIniDataSet::SetFieldValByName(const std::string& name, const std::string& value) {
    // Unlike TIniField::SetAsString, this does not update the field's value; Refresh or the next
    // GotoRecordNumber shows the new value.
    if (!ini_ || FieldIndex(name) < 0 || !SingleLine(value)) return false;
    return WriteCurrent(name, value);
}

void TIniDataSet::ReadFile(const std::string& path) {
    const vk::TIniFile ini(path);
    int32_t n = 0;
    // A damaged count shows the damaged-file box, and the file adds no records.
    if (!HeaderCount(ini, n)) {
        DamagedFileBox();
        return;
    }
    const int32_t readable = ReadableCount(ini, n);
    for (int32_t k = 0; k < readable; ++k) {
        const std::string text = ini.ReadString(kHeader, RecordKey(k), "");
        // Gaps in R0..R<n-1> are skipped, and each kept record's index k stays its local number.
        if (text.empty()) continue;
        const double t = StringToDouble(text);
        // The range is checked before UsableMoment; either filter leaves the record out of the
        // list, never out of the file.
        if (RangeIsOn && (t < RangeMin - kHalfMs || t > RangeMax + kHalfMs)) continue;
        if (!UsableMoment(t)) continue;
        records_.push_back({text, k});
    }
}

bool TIniDataSet::ReloadRecordList(const std::string& folder, bool reset) {
    if (reset) records_.clear();
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // A folder that cannot be listed adds nothing; the first error code stops the loop.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!EndsWithText(name, FileExt)) continue;
        // Inside day folders only entries starting with TableName count; at the top level, day
        // folders pass because their names end in FileExt.
        if (!reset && !StartsWithText(name, TableName)) continue;
        entries.push_back(*it);
    }
    // In name order, so day folders and hour files list their records in time order.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& e : entries) {
        const std::string name = e.path().filename().string();
        // With symlink_status a symbolic link is neither a folder nor a regular file here, so it
        // is never followed.
        const fs::file_status st = e.symlink_status(ec);
        if (fs::is_directory(st)) {
            if (RangeIsOn) {
                // With a range on, a day folder with a short name is skipped. One whose date does
                // not parse gets d0 = 0 and is judged against the range as day 0.
                if (name.size() < 14) continue;
                vk::TDateTime d0 = 0;
                int y = 0, m = 0, d = 0;
                if (!vk::TryStrToInt(name.substr(0, 4), y) || !vk::TryStrToInt(name.substr(5, 2), m) ||
                    !vk::TryStrToInt(name.substr(8, 2), d) || !vk::TryEncodeDateTime(y, m, d, 0, 0, 0, 0, d0))
                    d0 = 0;
                // A folder covers its day up to 23:59:59.999 and is scanned when that span
                // overlaps the range.
                const vk::TDateTime d1 = d0 + vk::EncodeTime(23, 59, 59, 999);
                if (d1 < RangeMin || d0 > RangeMax) continue;
            }
            // With reset false, the folder's records are added after those already listed.
            ReloadRecordList(e.path().string(), false);
        } else if (fs::is_regular_file(st) && StartsWithText(name, TableName)) {
            // Only this table's files, also among the files lying in RootDir itself.
            ReadFile(e.path().string());
        }
    }
    // Always true; failures only leave fewer records in the list.
    return true;
}
