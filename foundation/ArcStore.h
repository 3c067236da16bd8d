#pragma once
// TArcStore: what the per-second archives share (TArcManager, THimArcManager): one file that
// holds a fixed number of days of one record per second, allocated whole when it is created;
// the days form a ring (a new day takes a free block, else the block of the oldest day).
//
// File layout (a stored format; all integers little-endian):
//   0  "QV_ARC", 0, format code 1, 10, record size, day count (u16), data offset 6416 (u16),
//      reserved (u16)
//   16 the day table: 400 entries of 16 bytes (moment as a double, used flag, 7 reserved)
//   6416 the day blocks: 86400 records each, record s of block i at 6416 + (i * 86400 + s) * size
//
// Writing: a record goes to a cache of four whole days; the pending records of the day being
// written reach the file in one run every FlushInterval + 1 records, when the day changes, when
// a cache slot is reused and on closing, each run followed by a sync to the disk; the header is
// written (and synced) once per newly claimed day. A crash thus loses at most the records since
// the last run, never the file's structure. A new file is written whole under a temporary name
// beside it ("<FileName>.tmp<pid>_<n>") and then renamed into place, so a creation cut short
// leaves no archive behind, only a temporary file that the next creation removes. Refusals and failures show a modal message box
// (vk::MessageBox) and answer false, -1 or keep the property; nothing throws.
//
// Threads: none. An archive and its message boxes belong to the thread that calls it.
// No program uses this unit; it is kept as a part of the library.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"

// What tells the two archive kinds apart.
struct TArcFormat {
    const char* className;       // names the creation failure's caption
    uint8_t recordSize;          // bytes per record; also the header's record-size byte
    uint8_t statusOffset;        // where a record keeps its status byte
    int32_t minDays;             // the smallest ArcSize accepted
    const char* rangeText;       // the ArcSize setter's refusal
    const char* minCreateText;   // the creation refusal below minDays
    bool signedValues;           // RdCh0..RdCh2 sign-extended (else zero-extended)
    bool warnLowSpace;           // warn at creation when little disk space would remain
};

class TArcStore {
public:
    static constexpr int32_t HeaderSize = 6416;
    static constexpr int32_t DayTableEntries = 400;
    static constexpr int32_t MaxDays = 366;
    static constexpr int32_t SecondsPerDay = 86400;
    static constexpr int32_t CacheSlots = 4;

    ~TArcStore();
    TArcStore(const TArcStore&) = delete;
    TArcStore& operator=(const TArcStore&) = delete;

    bool GetActive() const { return Active; }
    // true opens FileName when it exists, else creates it; false flushes and closes.
    void SetActive(bool v);
    const std::string& GetFileName() const { return FileName; }
    void SetFileName(const std::string& v);  // refused while active
    int32_t GetArcSize() const { return ArcSize; }
    void SetArcSize(int32_t v);  // refused while active or outside minDays..366
    int32_t GetTotalUsed() const { return TotalUsed; }
    void SetTotalUsed(int32_t) {}
    int32_t GetTotalFree() const { return TotalFree; }
    void SetTotalFree(int32_t) {}
    vk::TDateTime GetFirstDay() const { return FirstDay; }
    void SetFirstDay(vk::TDateTime) {}
    vk::TDateTime GetLastDay() const { return LastDay; }
    void SetLastDay(vk::TDateTime) {}
    vk::TDateTime GetReadCursor() const { return ReadCursor; }
    void SetReadCursor(vk::TDateTime t);  // reads that second into RdCh0..RdCh2, RdStatus
    vk::TDateTime GetWriteCursor() const { return WriteCursor; }
    void SetWriteCursor(vk::TDateTime t);
    int32_t GetFlushInterval() const { return FlushInterval; }
    void SetFlushInterval(int32_t v) { FlushInterval = v; }
    int32_t GetWriteCounter() const { return WriteCounter; }
    void SetWriteCounter(int32_t) {}
    uint16_t GetWrCh0() const { return WrCh0; }
    void SetWrCh0(uint16_t v);
    int32_t GetWrCh1() const { return WrCh1; }
    void SetWrCh1(int32_t v);
    int32_t GetWrCh2() const { return WrCh2; }
    void SetWrCh2(int32_t v);
    bool GetWrited() const { return Writed; }
    // true records WrCh0..WrCh2 at WriteCursor; it stays false when that write failed.
    void SetWrited(bool v);
    int32_t GetRdCh0() const { return RdCh0; }
    void SetRdCh0(int32_t) {}
    int32_t GetRdCh1() const { return RdCh1; }
    void SetRdCh1(int32_t) {}
    int32_t GetRdCh2() const { return RdCh2; }
    void SetRdCh2(int32_t) {}
    bool GetRdStatus() const { return RdStatus; }
    void SetRdStatus(bool) {}

    bool CreateArchive();
    bool OpenArchive();
    bool CloseArchive();

    // The second of the day a moment falls into, rounded and kept inside 0..86399.
    static int32_t SecondIndex(vk::TDateTime t);
    // Where record `t` of day block `block` lies in the file; -1 for a block outside the file.
    int64_t GetFileOffset(int32_t block, vk::TDateTime t) const;
    // The day-table entry holding t's day, or -1.
    int32_t IsDateIsExist(vk::TDateTime t) const;
    // The cache slot holding t's day, or -1.
    int32_t IsDateInCashe(vk::TDateTime t) const;
    int32_t AllocateCashe(vk::TDateTime t);
    int32_t ReadInCashe(vk::TDateTime t);
    bool AllocateDay(vk::TDateTime t);
    // Writes the pending records; false when there was nothing it could write.
    bool FlushCashe();
    void DetectInterval();

    // 16-bit word i of a record (little-endian, at byte 2 * i).
    static uint16_t GetWord(const uint8_t* record, int i);
    static void PutWord(uint8_t* record, int i, uint16_t v);

protected:
    explicit TArcStore(const TArcFormat& format);

    // The raw record of moment t (recordSize bytes; zeros when false).
    bool GetRecord(vk::TDateTime t, uint8_t* record);
    bool SetRecord(vk::TDateTime t, const uint8_t* record);
    const TArcFormat& Format() const { return format_; }

private:
    enum class FlushResult { Written, NothingToWrite, WriteFailed };
    struct Slot {
        bool used = false;
        int64_t day = 0;
        std::vector<uint8_t> data;  // one whole day block
    };

    // A value recorded by the next Writed: a change makes Writed false again.
    template <typename T>
    void StoreUnwritten(T& field, T v) {
        if (v == field) return;
        field = v;
        Writed = false;
    }
    int64_t BlockSize() const { return int64_t{SecondsPerDay} * format_.recordSize; }
    double EntryMoment(int32_t i) const;
    bool EntryUsed(int32_t i) const;
    void SetEntry(int32_t i, double moment, bool used);
    bool HeaderIsSound(int64_t fileLength) const;
    FlushResult WritePending();
    bool SyncedWrite(const uint8_t* data, int64_t size, int64_t offset);
    void FreeCache();
    void CloseFiles();
    void ResetCursors();
    bool OpenFiles(const char* caption);

    const TArcFormat& format_;
    std::array<uint8_t, HeaderSize> header_{};
    int readFd_ = -1;
    int writeFd_ = -1;
    std::array<Slot, CacheSlots> cache_;
    vk::TDateTime lastReadMoment_ = 0;
    std::vector<uint8_t> lastRecord_;
    vk::TDateTime pendingFirst_ = 0;
    vk::TDateTime pendingLast_ = 0;

    int32_t WriteCounter = 0;
    bool Active = false;
    std::string FileName = "./temp.bin";
    int32_t ArcSize = MaxDays;
    int32_t TotalUsed = 0;
    int32_t TotalFree = MaxDays;
    vk::TDateTime FirstDay = 0;
    vk::TDateTime LastDay = 0;
    vk::TDateTime ReadCursor = 0;
    vk::TDateTime WriteCursor = 0;
    int32_t FlushInterval = 1800;
    uint16_t WrCh0 = 0;
    int32_t WrCh1 = 0;
    int32_t WrCh2 = 0;
    bool Writed = false;
    int32_t RdCh0 = 0;
    int32_t RdCh1 = 0;
    int32_t RdCh2 = 0;
    bool RdStatus = false;
};
