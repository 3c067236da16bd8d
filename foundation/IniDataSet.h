#pragma once
// TIniDataSet: time-stamped records of named text fields kept in ini files, one file per hour
// in one folder per day (RootDir/yyyy_mm_dd.QVD/<TableName>hh.QVD with the defaults), navigated
// like a small table: a record list of the stored moments (optionally limited to a range), a
// current record, and one TIniField per name of FieldList that reads and writes the current
// record's value.
//
// A file: section [Header] with RecordCount and R0, R1, ... = the moments of its records as
// text (days since 1899-12-30 with the decimal separator of the process locale; both '.' and
// ',' are read back); section [R<k>] per record, one key per field except the first (the
// moment). A record is found in its file by its moment, so another writer appending to the
// file does not shift it. A file whose header does not add up is reported ("Файл поврежден!")
// and never written over. Field names and values that would add lines, keys or sections to a
// file are refused.
//
// Activation problems and damaged files show a modal message box (vk::MessageBox); everything
// else answers with its result. Nothing throws. Threads: one thread uses an instance.
// No program uses this unit; it is kept as a part of the library.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"

namespace vk {
class TIniFile;
}

class TIniDataSet;

class TIniField {
public:
    TIniField(TIniDataSet* dataSet, std::string name);

    const std::string& GetFieldName() const { return name_; }
    const std::string& GetAsString() const { return value_; }
    // With an open file: the text becomes the value and is written into the current record;
    // false (nothing changed) without an open file or for a text with a line break.
    bool SetAsString(const std::string& v);
    double GetAsFloat() const;
    bool SetAsFloat(double v);  // "####0.#######"; a value that is not a finite number is refused
    int32_t GetAsInteger() const;  // truncated; 0 beyond the 32-bit range
    bool SetAsInteger(int32_t v);
    bool GetAsBool() const;
    bool SetAsBool(bool v);  // "1" / "0"
    vk::TDateTime GetAsDateTime() const;
    bool SetAsDateTime(vk::TDateTime v);  // the moment's text, written like the others
    // Reads the value of the current record again; false without an open file.
    bool Refresh();

private:
    friend class TIniDataSet;
    TIniDataSet* dataSet_;
    std::string name_;
    std::string value_;
};

class TIniDataSet {
public:
    // The owner is accepted for the component's usual construction and not used.
    explicit TIniDataSet(void* owner = nullptr);
    ~TIniDataSet();
    TIniDataSet(const TIniDataSet&) = delete;
    TIniDataSet& operator=(const TIniDataSet&) = delete;

    bool GetAppendMode() const { return AppendMode; }
    void SetAppendMode(bool v) { AppendMode = v; }
    const std::string& GetRootDir() const { return RootDir; }
    void SetRootDir(const std::string& v) { RootDir = v; }
    const std::string& GetTableName() const { return TableName; }
    void SetTableName(const std::string& v) { TableName = v; }
    bool GetDayToDir() const { return DayToDir; }
    void SetDayToDir(bool v) { DayToDir = v; }
    bool GetHourToFile() const { return HourToFile; }
    void SetHourToFile(bool v) { HourToFile = v; }
    vk::TDateTime GetRangeMin() const { return RangeMin; }
    void SetRangeMin(vk::TDateTime v) { RangeMin = v; }
    vk::TDateTime GetRangeMax() const { return RangeMax; }
    void SetRangeMax(vk::TDateTime v) { RangeMax = v; }
    bool GetRangeIsOn() const { return RangeIsOn; }
    void SetRangeIsOn(bool v) { RangeIsOn = v; }
    int32_t GetLocalRecordCount() const { return LocalRecordCount; }
    int32_t GetLocalRecordNumber() const { return LocalRecordNumber; }
    int32_t GetRecordNumber() const { return RecordNumber; }
    int32_t GetRecordCount() const { return static_cast<int32_t>(records_.size()); }
    bool GetActive() const { return Active; }
    // true: checks RootDir and TableName, lists the records and goes to the first; false: closes
    // the file and forgets the records and the field values. The field objects live as long as
    // FieldList keeps its names (they are not released on deactivation, so no caller is left
    // holding a freed field).
    void SetActive(bool v);
    const std::string& GetFileExt() const { return FileExt; }
    void SetFileExt(const std::string& v) { FileExt = v; }
    bool GetDinamicFieldList() const { return DinamicFieldList; }
    void SetDinamicFieldList(bool v) { DinamicFieldList = v; }
    const std::vector<std::string>& GetFieldList() const { return FieldList; }
    // Makes one field object per name (the first name is the record's moment). A list with a
    // name a file could not keep as a key (empty, a line break, '[', '=', a leading ';', blanks
    // at either end) is refused with a message box. A changed list replaces the field objects.
    void SetFieldList(const std::vector<std::string>& names);

    bool SetRange(vk::TDateTime min, vk::TDateTime max);
    bool CancelRange();
    bool Append(vk::TDateTime moment);
    // Records are never removed: false, always.
    bool Delete();
    bool GotoRecordNumber(int32_t n);
    bool First() { return GotoRecordNumber(0); }
    bool Last() { return GotoRecordNumber(GetRecordCount() - 1); }
    bool Next() { return GotoRecordNumber(RecordNumber + 1); }
    bool Prior() { return RecordNumber - 1 < 0 ? false : GotoRecordNumber(RecordNumber - 1); }
    bool ReloadRecord();
    bool Refresh() { return ReloadRecord(); }
    TIniField* FieldByName(const std::string& name);
    std::string GetFieldValByName(const std::string& name) const;
    bool SetFieldValByName(const std::string& name, const std::string& value);
    std::string FolderNameByTime(vk::TDateTime t) const;
    std::string FileNameByTime(vk::TDateTime t) const;
    bool ReloadRecordList(const std::string& folder, bool reset);
    bool DetectLocalRecordNumber();
    // A moment text with either decimal separator; 0 for anything else.
    static double StringToDouble(const std::string& text);

    // The current record's moment and its text, and whether a file is open.
    vk::TDateTime GetCurrentMoment() const { return current_; }
    std::string CurrentMomentText() const;
    bool HasOpenFile() const { return ini_ != nullptr; }

private:
    friend class TIniField;
    struct Record {
        std::string moment;  // as written in its file's header
        int32_t local = -1;  // where it was found in its file (checked again before use)
    };
    int FieldIndex(const std::string& name) const;
    void MakeFields();
    bool SwitchFile(vk::TDateTime t);
    bool WriteCurrent(const std::string& key, const std::string& value);
    void ReadFile(const std::string& path);

    std::unique_ptr<vk::TIniFile> ini_;
    std::vector<Record> records_;
    vk::TDateTime current_ = 0;
    std::vector<std::unique_ptr<TIniField>> fields_;
    std::string section_;
    bool AppendMode = true;
    std::string RootDir;
    std::string TableName;
    bool DayToDir = true;
    bool HourToFile = true;
    vk::TDateTime RangeMin = 0;
    vk::TDateTime RangeMax = 0;
    bool RangeIsOn = false;
    int32_t LocalRecordCount = 0;
    int32_t LocalRecordNumber = 0;
    int32_t RecordNumber = 0;
    bool Active = false;
    std::string FileExt = ".QVD";
    bool DinamicFieldList = false;
    std::vector<std::string> FieldList = {"RecordTime"};
};
