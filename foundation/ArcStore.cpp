/*
 * Stores fixed-size per-second records in one file: a header holding a day table, followed by
 * ArcSize day blocks that are reused as a ring. Reads go through a small cache of day blocks and a
 * memo of the last record read. Writes land in the cache and reach the file as a pending run of
 * seconds within one day, flushed by SetRecord, by cache eviction and by CloseArchive. FileName
 * and ArcSize can change only while inactive; Active true opens or creates the file, and
 * WriteCursor must be set to a valid moment's day before any record is written. Reads use a
 * read-only descriptor and writes a read-write one.
 */
#include "foundation/ArcStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"

namespace {

// Header layout, as CreateArchive writes it and HeaderIsSound checks it: the six magic bytes, a
// zero at 6, the format code at 7, a byte at 8, the record size at 9, the day count as a word at
// 10, the header size as a word at 12, and the day table from 16.
const char kMagic[] = "QV_ARC";
constexpr uint8_t kFormatCode = 1;
constexpr uint8_t kSecondFormatByte = 10;
constexpr int kDayTableAt = 16;
// Each day entry holds the day's moment as a little-endian double at offset 0 and the used flag (0
// or 1) at offset 8.
constexpr int kEntrySize = 16;
// CreateArchive refuses when less than this many bytes would stay free once the archive's bytes
// are reserved.
constexpr int64_t kMinFreeAfterCreate = 65535;
// This limit only raises a warning, and only for formats that set warnLowSpace.
constexpr int64_t kLowSpaceWarning = 32768000;
// The last day a moment may fall on (31 December 9999) and the first (31 December 1899).
constexpr double kFirstMoment = 1.0;
constexpr double kEndOfMoments = 2958466.0;

const char kCaptionError[] = "Ошибка";
const char kCaptionOpen[] = "Ошибка открытия архива";

bool ValidMoment(vk::TDateTime t) {
    // A moment must be a finite date from kFirstMoment up to, but not including, kEndOfMoments;
    // anything else never gets a day block.
    return std::isfinite(t) && t >= kFirstMoment && t < kEndOfMoments;
}

// The day of a moment; moments that are no date at all share one day that no entry can hold.
int64_t DayOf(vk::TDateTime t) {
    if (!std::isfinite(t) || std::fabs(t) >= kEndOfMoments) return INT64_MIN;
    // Truncation toward zero: 45000.75 falls on day 45000, and every moment from 0 up to 1 falls
    // on day 0, the day of an unset cursor.
    return static_cast<int64_t>(std::trunc(t));
}

void ErrorBox(const std::string& text, const std::string& caption) {
    vk::MessageBox(text, caption, vk::MB_OK | vk::MB_ICONERROR);
}
void WarningBox(const std::string& text, const std::string& caption) {
    vk::MessageBox(text, caption, vk::MB_OK | vk::MB_ICONWARNING);
}

uint16_t GetU16(const uint8_t* p) { return TArcStore::GetWord(p, 0); }
void PutU16(uint8_t* p, uint16_t v) { TArcStore::PutWord(p, 0, v); }
double GetDouble(const uint8_t* p) {
    uint64_t bits = 0;
    // Bytes are assembled from the last to the first, so the file stores doubles little-endian
    // whatever the host's byte order.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
void PutDouble(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Moves `size` bytes at `offset` with pread or pwrite, however many calls that takes.
template <typename Io, typename Bytes>
bool Whole(Io io, int fd, Bytes data, int64_t size, int64_t offset) {
    while (size > 0) {
        const ssize_t n = io(fd, data, static_cast<size_t>(size), offset);
        // A call cut short by a signal is retried; an error or a zero-byte transfer (end of file)
        // fails; a partial transfer moves the pointer, count and offset on.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool ReadAll(int fd, uint8_t* data, int64_t size, int64_t offset) {
    return Whole(::pread, fd, data, size, offset);
}

bool WriteAll(int fd, const uint8_t* data, int64_t size, int64_t offset) {
    return Whole(::pwrite, fd, data, size, offset);
}

// Free bytes on the disk that holds `fileName` (its folder must exist); -1 when unknown.
int64_t FreeSpaceFor(const std::string& fileName) {
    std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    // A bare file name has an empty parent path, so the current directory is queried instead.
    if (folder.empty()) folder = ".";
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) return -1;
    // Blocks available to an unprivileged process multiplied by the fragment size.
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

// Gives the written file `tmp` the name `target`, never replacing a file that took that name
// meanwhile, and makes the new name last across a power loss (the folder is synced).
bool PublishWhole(const std::string& tmp, const std::string& target) {
    // With RENAME_NOREPLACE, a target that already exists makes the rename fail with EEXIST, and
    // then nothing is published.
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        // A file system without the no-replace rename: a hard link refuses an existing name too.
        if ((errno != EINVAL && errno != ENOSYS) || ::link(tmp.c_str(), target.c_str()) != 0) return false;
        ::unlink(tmp.c_str());
    }
    // The folder is synced so that the new directory entry itself reaches the disk.
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    if (folder.empty()) folder = ".";
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace

// lastRecord_ is sized to one record, since GetRecord and SetRecord copy recordSize bytes in and
// out of it.
TArcStore::TArcStore(const TArcFormat& format) : format_(format), lastRecord_(format.recordSize, 0) {}

TArcStore::~TArcStore() {
    // Deactivating first flushes any pending run, and only then are the descriptors closed.
    SetActive(false);
    CloseFiles();
}

// --- properties ---

void TArcStore::SetActive(bool v) {
    if (v == Active) return;
    if (!v) {
        CloseArchive();
        return;
    }
    std::error_code ec;
    // The error-code overload of exists does not throw; an unreadable path counts as missing, so
    // creation is tried.
    if (std::filesystem::exists(FileName, ec)) {
        Active = OpenArchive();
        if (!Active) ErrorBox("Неправильный файл архива!", kCaptionError);
    } else {
        Active = CreateArchive();
        if (!Active) ErrorBox("Не могу создать архив - проверте имя файла.", kCaptionError);
    }
}

void TArcStore::SetFileName(const std::string& v) {
    if (v == FileName) return;
    if (Active) {
        WarningBox("Нельзя менять имя архива, когда он открыт.", "SetFileName");
        return;
    }
    // The new name is taken only while the archive is inactive; it is used at the next activation.
    FileName = v;
}

void TArcStore::SetArcSize(int32_t v) {
    if (v == ArcSize) return;
    if (Active) {
        WarningBox("Нельзя менять размер архива, когда он открыт.", "SetArcSize");
        return;
    }
    // The size must lie between the format's minDays and MaxDays; a value outside that range is
    // refused with the format's own message.
    if (v < format_.minDays || v > MaxDays) {
        WarningBox(format_.rangeText, "SetArcSize");
        return;
    }
    ArcSize = v;
}

void TArcStore::SetReadCursor(vk::TDateTime t) {
    if (t == ReadCursor) return;
    ReadCursor = t;
    // A moment on day 0 (an unset cursor) only moves the cursor and leaves RdCh0..RdStatus as they
    // were.
    if (DayOf(t) == 0) return;
    std::vector<uint8_t> record(format_.recordSize, 0);
    // GetRecord zero-fills the record on failure, so a missing second reads as channels 0 and
    // RdStatus false.
    GetRecord(t, record.data());
    const auto value = [&](int i) -> int32_t {
        const uint16_t raw = GetWord(record.data(), i);
        // For signed formats the word is sign-extended, so 0xFFFF reads as -1 instead of 65535.
        return format_.signedValues ? static_cast<int16_t>(raw) : raw;
    };
    RdCh0 = value(0);
    RdCh1 = value(1);
    RdCh2 = value(2);
    RdStatus = record[format_.statusOffset] != 0;
}

void TArcStore::SetWriteCursor(vk::TDateTime t) { StoreUnwritten(WriteCursor, t); }
void TArcStore::SetWrCh0(uint16_t v) { StoreUnwritten(WrCh0, v); }
void TArcStore::SetWrCh1(int32_t v) { StoreUnwritten(WrCh1, v); }
void TArcStore::SetWrCh2(int32_t v) { StoreUnwritten(WrCh2, v); }

void TArcStore::SetWrited(bool v) {
    if (!v) return;
    if (!Active) {
        ErrorBox("Не могу записать при закрытом архиве.", kCaptionError);
        return;
    }
    // While Writed is already true, a further true writes nothing.
    if (Writed) return;
    if (DayOf(WriteCursor) == 0) {
        ErrorBox("WrCursor не установлен.", kCaptionError);
        return;
    }
    std::vector<uint8_t> record(format_.recordSize, 0);
    PutWord(record.data(), 0, WrCh0);
    // Only the low 16 bits of the int32 channels are stored; for example, -1 is stored as 0xFFFF.
    PutWord(record.data(), 1, static_cast<uint16_t>(WrCh1 & 0xFFFF));
    PutWord(record.data(), 2, static_cast<uint16_t>(WrCh2 & 0xFFFF));
    record[format_.statusOffset] = 1;
    // Writed takes SetRecord's result, so a failed write leaves it false and a later true tries
    // again.
    Writed = SetRecord(WriteCursor, record.data());
}

uint16_t TArcStore::GetWord(const uint8_t* record, int i) {
    // Word i occupies bytes 2·i and 2·i+1, low byte first: bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(record[2 * i] | (record[2 * i + 1] << 8));
}

void TArcStore::PutWord(uint8_t* record, int i, uint16_t v) {
    record[2 * i] = static_cast<uint8_t>(v);
    record[2 * i + 1] = static_cast<uint8_t>(v >> 8);
}

// --- the file ---

double TArcStore::EntryMoment(int32_t i) const {
    return GetDouble(header_.data() + kDayTableAt + i * kEntrySize);
}

bool TArcStore::EntryUsed(int32_t i) const {
    return header_[kDayTableAt + i * kEntrySize + 8] == 1;
}

void TArcStore::SetEntry(int32_t i, double moment, bool used) {
    uint8_t* e = header_.data() + kDayTableAt + i * kEntrySize;
    PutDouble(e, moment);
    e[8] = used ? 1 : 0;
}

bool TArcStore::HeaderIsSound(int64_t fileLength) const {
    const uint8_t* h = header_.data();
    // Checks the magic, the zero byte, the format code and the record size against this format;
    // byte 8 is not checked.
    if (std::memcmp(h, kMagic, 6) != 0 || h[6] != 0 || h[7] != kFormatCode || h[9] != format_.recordSize)
        return false;
    const int32_t days = GetU16(h + 10);
    // The header size stored in the file must equal HeaderSize, because every offset computed
    // later is based on it.
    if (days < 1 || days > MaxDays || GetU16(h + 12) != HeaderSize) return false;
    // The day count must fit the file: no read may reach past its end.
    if (HeaderSize + days * BlockSize() > fileLength) return false;
    for (int32_t i = 0; i < days; ++i) {
        const uint8_t used = h[kDayTableAt + i * kEntrySize + 8];
        if (used > 1) return false;
        // Every used entry must hold a valid moment, or DayOf and the ring order would misread it.
        if (used == 1 && !ValidMoment(EntryMoment(i))) return false;
    }
    return true;
}

bool TArcStore::OpenFiles(const char* caption) {
    // The read descriptor serves GetRecord and ReadInCashe, and the write descriptor serves every
    // write.
    readFd_ = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (readFd_ < 0) {
        ErrorBox("Не могу открыть этот файл для чтения!", caption);
        return false;
    }
    writeFd_ = ::open(FileName.c_str(), O_RDWR | O_CLOEXEC);
    if (writeFd_ < 0) {
        ErrorBox("Не могу открыть этот файл для записи!", caption);
        // This closes the read descriptor that has already opened.
        CloseFiles();
        return false;
    }
    return true;
}

void TArcStore::CloseFiles() {
    if (readFd_ >= 0) ::close(readFd_);
    if (writeFd_ >= 0) ::close(writeFd_);
    readFd_ = writeFd_ = -1;
}

void TArcStore::FreeCache() {
    for (Slot& s : cache_) {
        s.used = false;
        s.day = 0;
    }
}

void TArcStore::ResetCursors() {
    pendingFirst_ = pendingLast_ = 0;
    WriteCounter = 0;
    lastReadMoment_ = 0;
    ReadCursor = WriteCursor = 0;
}

bool TArcStore::CreateArchive() {
    if (ArcSize < format_.minDays) {
        WarningBox(format_.minCreateText, kCaptionError);
        return false;
    }
    // Room for every day block plus the header; it is reserved in full at once.
    const int64_t need = ArcSize * BlockSize() + HeaderSize;
    const int64_t freeSpace = FreeSpaceFor(FileName);
    // When free space is unknown (-1), both space checks are skipped.
    if (freeSpace >= 0 && freeSpace - need < kMinFreeAfterCreate) {
        WarningBox("Недостаточно места на текущем диске для создания архива.", kCaptionError);
        return false;
    }
    if (format_.warnLowSpace && freeSpace >= 0 && freeSpace - need < kLowSpaceWarning)
        WarningBox("Места на текущем диске остается недостаточно\n\rдля устойчивой работы Windows.", "Внимание");

    // The new archive is written whole under a temporary name beside it and only then given its
    // name, so a creation cut short (a kill, a power loss) leaves no half-made archive that
    // every later activation would refuse; what such a creation left is removed here.
    vk::RemoveStaleTemporaries(FileName);
    const std::string tmp = vk::TemporarySibling(FileName);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        ErrorBox("Не могу открыть указанный Вами файл!", std::string(format_.className) + " : Ошибка");
        return false;
    }
    // Zeroing the header marks every day entry unused.
    header_.fill(0);
    std::memcpy(header_.data(), kMagic, 6);
    header_[7] = kFormatCode;
    header_[8] = kSecondFormatByte;
    header_[9] = format_.recordSize;
    PutU16(header_.data() + 10, static_cast<uint16_t>(ArcSize));
    PutU16(header_.data() + 12, HeaderSize);
    // Reserving the full length up front means later block writes cannot run out of space; the
    // header is synced before the file is given its name.
    bool written = ::posix_fallocate(fd, 0, need) == 0 &&
                   WriteAll(fd, header_.data(), HeaderSize, 0) && ::fsync(fd) == 0;
    // close runs before the success test so the descriptor is always released, and the file is
    // published only when every earlier step succeeded.
    written = ::close(fd) == 0 && written && PublishWhole(tmp, FileName);
    if (!written) {
        ::unlink(tmp.c_str());
        return false;
    }
    FreeCache();
    if (!OpenFiles(kCaptionOpen)) return false;
    TotalUsed = 0;
    TotalFree = ArcSize;
    // With no day used yet, both ends of the interval are the present moment.
    FirstDay = LastDay = vk::Now();
    ResetCursors();
    return true;
}

bool TArcStore::OpenArchive() {
    // Opening an archive that is already active is refused rather than reopened.
    if (Active) return false;
    if (!OpenFiles(kCaptionOpen)) return false;
    struct stat st {};
    // The file must be a regular file longer than the header, holding a whole number of day blocks
    // after it.
    bool sound = ::fstat(readFd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > HeaderSize &&
                 (st.st_size - HeaderSize) % BlockSize() == 0;
    // On failure the previous header is restored, so the in-memory day table is left as it was
    // before the failed open.
    std::array<uint8_t, HeaderSize> previous = header_;
    sound = sound && ReadAll(readFd_, header_.data(), HeaderSize, 0) && HeaderIsSound(st.st_size);
    if (!sound) {
        header_ = previous;
        CloseFiles();
        return false;
    }
    ResetCursors();
    // The day count stored in the file overrides whatever ArcSize was set to.
    ArcSize = GetU16(header_.data() + 10);
    FreeCache();
    Active = true;
    // DetectInterval works only while Active, so it runs after Active is set.
    DetectInterval();
    return true;
}

bool TArcStore::CloseArchive() {
    // A failed flush is reported, but closing goes on and the pending records are not written.
    if (WriteCounter != 0 && WritePending() == FlushResult::WriteFailed)
        ErrorBox("Не могу записать в файл архива!", kCaptionError);
    Active = false;
    CloseFiles();
    return true;
}

// --- days, cache and records ---

int32_t TArcStore::SecondIndex(vk::TDateTime t) {
    if (!std::isfinite(t)) return 0;
    // The fraction of the day is scaled and rounded half up: a fraction of 0.5 gives second
    // SecondsPerDay/2. The clamp keeps a moment just before midnight on that day's last second.
    const double s = std::trunc((t - std::trunc(t)) * SecondsPerDay + 0.5);
    return static_cast<int32_t>(std::clamp(s, 0.0, double{SecondsPerDay - 1}));
}

int64_t TArcStore::GetFileOffset(int32_t block, vk::TDateTime t) const {
    const int32_t days = GetU16(header_.data() + 10);
    // Any block outside the header's day count gives -1.
    if (block < 0 || block >= days) return -1;
    return GetU16(header_.data() + 12) + (int64_t{block} * SecondsPerDay + SecondIndex(t)) * format_.recordSize;
}

int32_t TArcStore::IsDateIsExist(vk::TDateTime t) const {
    const int64_t day = DayOf(t);
    // A linear scan of the table; free entries never match, and moments that are not dates never
    // match a used entry.
    for (int32_t i = 0; i < ArcSize; ++i)
        if (EntryUsed(i) && DayOf(EntryMoment(i)) == day) return i;
    return -1;
}

int32_t TArcStore::IsDateInCashe(vk::TDateTime t) const {
    const int64_t day = DayOf(t);
    for (int32_t i = 0; i < CacheSlots; ++i)
        if (cache_[i].used && cache_[i].day == day) return i;
    return -1;
}

int32_t TArcStore::AllocateCashe(vk::TDateTime t) {
    // A day that is already cached gets no second slot; the caller must use the existing one.
    if (!Active || IsDateInCashe(t) >= 0) return -1;
    for (int32_t i = 0; i < CacheSlots; ++i)
        if (!cache_[i].used) return i;
    for (int32_t i = 0; i < CacheSlots; ++i) {
        Slot& s = cache_[i];
        // Slots holding the read cursor's day or the write cursor's day are never evicted.
        if (s.day == DayOf(ReadCursor) || s.day == DayOf(WriteCursor)) continue;
        // A slot that still holds pending records gives them to the file before it is reused.
        if (WriteCounter != 0 && s.day == DayOf(pendingFirst_) && WritePending() == FlushResult::WriteFailed)
            continue;
        s.used = false;
        return i;
    }
    return -1;
}

int32_t TArcStore::ReadInCashe(vk::TDateTime t) {
    if (!Active) return -1;
    const int32_t entry = IsDateIsExist(t);
    if (entry < 0) return -1;
    // The slot is requested for the entry's own moment, which lies on the same day as t.
    const int32_t slot = AllocateCashe(EntryMoment(entry));
    if (slot < 0) {
        ErrorBox("КЭШ переполнен!\n\rВнутренняя ошибка!\n\rСообщите разработчику.", "ReadInCashe");
        return -1;
    }
    Slot& s = cache_[slot];
    s.data.resize(static_cast<size_t>(BlockSize()));
    // A failed read leaves the slot free and reports no slot.
    if (!ReadAll(readFd_, s.data.data(), BlockSize(), HeaderSize + entry * BlockSize())) {
        s.used = false;
        return -1;
    }
    s.used = true;
    s.day = DayOf(EntryMoment(entry));
    return slot;
}

bool TArcStore::AllocateDay(vk::TDateTime t) {
    if (!Active || !ValidMoment(t)) return false;
    if (IsDateIsExist(t) >= 0) return true;
    int32_t entry = -1;
    // A free entry is taken first; only a full ring evicts a day.
    for (int32_t i = 0; i < ArcSize && entry < 0; ++i)
        if (!EntryUsed(i)) entry = i;
    if (entry < 0) {
        entry = 0;
        // The entry with the smallest moment, meaning the oldest day, is the one reused.
        for (int32_t i = 1; i < ArcSize; ++i)
            if (EntryMoment(i) < EntryMoment(entry)) entry = i;
        // The oldest day leaves the ring: nothing of it may be served or written any more.
        const int64_t gone = DayOf(EntryMoment(entry));
        for (Slot& s : cache_)
            if (s.used && s.day == gone) s.used = false;
        // Pending records of the evicted day are dropped rather than written into a block that now
        // belongs to another day.
        if (WriteCounter != 0 && DayOf(pendingFirst_) == gone) WriteCounter = 0;
        if (DayOf(lastReadMoment_) == gone) lastReadMoment_ = 0;
    }
    // The block is cleared on the disk before the day table names it.
    const std::vector<uint8_t> zeros(static_cast<size_t>(BlockSize()), 0);
    // The zeros are synced before the table names the block, so after a crash the table never
    // points at the old day's data under the new date.
    if (!SyncedWrite(zeros.data(), BlockSize(), HeaderSize + entry * BlockSize())) return false;
    const std::array<uint8_t, HeaderSize> previous = header_;
    SetEntry(entry, t, true);
    // If the table cannot be written, the in-memory header goes back to its previous state, so
    // memory and file agree again.
    if (!SyncedWrite(header_.data(), HeaderSize, 0)) {
        header_ = previous;
        return false;
    }
    DetectInterval();
    return true;
}

bool TArcStore::SyncedWrite(const uint8_t* data, int64_t size, int64_t offset) {
    return WriteAll(writeFd_, data, size, offset) && ::fdatasync(writeFd_) == 0;
}

TArcStore::FlushResult TArcStore::WritePending() {
    // A run can only be written while its day is both cached and present in the table; otherwise
    // nothing is written.
    const int32_t slot = IsDateInCashe(pendingFirst_);
    const int32_t block = IsDateIsExist(pendingFirst_);
    if (slot < 0 || block < 0) return FlushResult::NothingToWrite;
    const int32_t first = SecondIndex(pendingFirst_);
    const int32_t count = SecondIndex(pendingLast_) - first + 1;
    // The run must lie within one day and run forwards, so the bytes copied stay inside the slot's
    // block.
    if (count < 1 || first + count > SecondsPerDay || DayOf(pendingLast_) != DayOf(pendingFirst_))
        return FlushResult::NothingToWrite;
    const int64_t offset = GetFileOffset(block, pendingFirst_);
    if (offset < 0) return FlushResult::NothingToWrite;
    if (!SyncedWrite(cache_[slot].data.data() + int64_t{first} * format_.recordSize,
                     int64_t{count} * format_.recordSize, offset))
        return FlushResult::WriteFailed;
    // After a successful write, WriteCounter 0 marks that nothing is pending any more.
    WriteCounter = 0;
    pendingFirst_ = pendingLast_;
    return FlushResult::Written;
}

bool TArcStore::FlushCashe() {
    return WritePending() == FlushResult::Written;
}

void TArcStore::DetectInterval() {
    if (!Active) return;
    double first = EntryMoment(0), last = first;
    TotalUsed = 0;
    TotalFree = ArcSize;
    // TotalUsed counts used entries and TotalFree the rest, and FirstDay and LastDay take the
    // extreme moments found.
    for (int32_t i = 0; i < ArcSize; ++i) {
        if (!EntryUsed(i)) continue;
        ++TotalUsed;
        --TotalFree;
        first = std::min(first, EntryMoment(i));
        last = std::max(last, EntryMoment(i));
    }
    FirstDay = first;
    LastDay = last;
}

bool TArcStore::GetRecord(vk::TDateTime t, uint8_t* record) {
    // The record is zero-filled first, so every failure returns an all-zero record.
    std::memset(record, 0, format_.recordSize);
    if (!Active || !ValidMoment(t)) return false;
    // Reading the same moment again is served from the memo without touching the cache.
    if (t == lastReadMoment_) {
        std::memcpy(record, lastRecord_.data(), format_.recordSize);
        return true;
    }
    int32_t slot = IsDateInCashe(t);
    // On a cache miss the day block is loaded; a day that is not in the table fails the read.
    if (slot < 0) slot = ReadInCashe(t);
    if (slot < 0) return false;
    std::memcpy(record, cache_[slot].data.data() + int64_t{SecondIndex(t)} * format_.recordSize, format_.recordSize);
    std::memcpy(lastRecord_.data(), record, format_.recordSize);
    lastReadMoment_ = t;
    return true;
}

bool TArcStore::SetRecord(vk::TDateTime t, const uint8_t* record) {
    if (!Active) {
        ErrorBox("Не могу записать - архив не открыт.", kCaptionError);
        return false;
    }
    // Only the write cursor's day accepts records.
    if (DayOf(t) != DayOf(WriteCursor)) {
        ErrorBox("Нельзя записывать в сутки, отличные от WriteCursor!", "SetData - Ошибка");
        return false;
    }
    // Left here only a moment on the unset cursor's day (day 0) or on no date at all: it would
    // claim a day block for a day no reader asks for.
    if (!ValidMoment(WriteCursor)) {
        ErrorBox("WrCursor не установлен.", kCaptionError);
        return false;
    }
    // Flush rule: the pending run of one day reaches the file every FlushInterval + 1 records
    // and whenever another day starts. Within a day the run spans the earliest to the latest
    // second written, so a moment that goes backwards is written too.
    if (WriteCounter == 0) {
        WriteCounter = 1;
        pendingFirst_ = pendingLast_ = t;
    } else if (DayOf(pendingFirst_) == DayOf(t) && WriteCounter <= FlushInterval) {
        ++WriteCounter;
        pendingFirst_ = std::min(pendingFirst_, t);
        pendingLast_ = std::max(pendingLast_, t);
    } else {
        // If that flush fails, the new record is refused and the old run stays pending.
        if (WritePending() == FlushResult::WriteFailed) {
            ErrorBox("Не могу записать в файл архива!", kCaptionError);
            return false;
        }
        WriteCounter = 1;
        pendingFirst_ = pendingLast_ = t;
    }
    // The memo is updated too, so a read of this moment returns the newly written record.
    if (t == lastReadMoment_) std::memcpy(lastRecord_.data(), record, format_.recordSize);
    int32_t slot = IsDateInCashe(t);
    if (slot < 0) {
        // A day not yet in the table first claims a block, which may evict the oldest day.
        if (IsDateIsExist(t) < 0 && !AllocateDay(t)) {
            ErrorBox("Не могу добавить день в архив!\n\rСообщите разработчику.", kCaptionError);
            return false;
        }
        slot = ReadInCashe(t);
        if (slot < 0) {
            ErrorBox("Не могу загрузить в КЭШ!\n\rСообщите разработчику.", kCaptionError);
            return false;
        }
    }
    // The record is written to the cache only; it reaches the file when the pending run is
    // flushed.
    std::memcpy(cache_[slot].data.data() + int64_t{SecondIndex(t)} * format_.recordSize, record, format_.recordSize);
    return true;
}
