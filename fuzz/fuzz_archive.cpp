// The per-second archives opening a file another copy wrote: the input is the file's header
// (padded with zeros to its full size) followed by the first bytes of its first day block; the
// file is laid out at the size the header's day count asks for (at most four days, so a larger
// count meets a file too short for it). The record-size byte picks the archive kind.
//
// Invariants: a refused file is left exactly as it was; an opened one answers every second of
// every day its table lists without reading past its end, with calibrated values that are numbers;
// a second written reads back as written, and the file stays one that opens again.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/ArcManager.h"
#include "foundation/HimArcMan.h"
#include "platform/core/DateTime.h"

namespace {

constexpr int32_t kHeader = TArcStore::HeaderSize;
constexpr int32_t kMostDays = 4;
const vk::TDateTime kWritten = vk::EncodeDateTime(2024, 3, 15, 10, 0, 0, 0);

const std::string& ArchivePath() {
    static const std::string path = vkfuzz::ScratchFile() + ".arc";
    return path;
}

// The header and first data bytes of the input, in a file of the size its day count asks for.
std::vector<uint8_t> LayOut(const uint8_t* data, size_t size, int32_t recordSize) {
    std::vector<uint8_t> head(data, data + size);
    if (head.size() < static_cast<size_t>(kHeader)) head.resize(kHeader, 0);
    const int32_t asked = head[10] | (head[11] << 8);
    const int64_t days = std::max(1, std::min(asked, kMostDays));
    const int64_t length = kHeader + days * TArcStore::SecondsPerDay * recordSize;
    if (static_cast<int64_t>(head.size()) > length) head.resize(static_cast<size_t>(length));
    const int fd = ::open(ArchivePath().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) vkfuzz::Fail("cannot write the archive file", ArchivePath());
    const bool ok = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                    ::ftruncate(fd, length) == 0;
    ::close(fd);
    if (!ok) vkfuzz::Fail("cannot lay out the archive file", ArchivePath());
    head.resize(kHeader);
    return head;
}

std::vector<uint8_t> HeaderOnDisk() {
    std::vector<uint8_t> h(kHeader, 0);
    std::ifstream(ArchivePath(), std::ios::binary).read(reinterpret_cast<char*>(h.data()), kHeader);
    return h;
}

// The moments of the days the header's table lists as used (the table as the input gives it).
std::vector<vk::TDateTime> ListedDays(const std::vector<uint8_t>& h) {
    std::vector<vk::TDateTime> days;
    const int32_t count = std::min<int32_t>(h[10] | (h[11] << 8), TArcStore::MaxDays);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = h.data() + 16 + i * 16;
        if (e[8] != 1) continue;
        double moment;
        std::memcpy(&moment, e, sizeof moment);
        days.push_back(moment);
    }
    return days;
}

bool Same(const TArcRecord& a, const TArcRecord& b) {
    return std::equal(a.Ch, a.Ch + 3, b.Ch) && a.Status == b.Status;
}

bool Same(const THimArcRecord& a, const THimArcRecord& b) {
    return std::equal(a.Val, a.Val + 8, b.Val) && a.Status == b.Status;
}

template <typename Manager, typename Record>
void Exercise(const std::vector<uint8_t>& header, Record written, bool calibrated) {
    Manager arc;
    arc.SetFileName(ArchivePath());
    arc.SetActive(true);
    if (!arc.GetActive()) {
        VK_FUZZ_CHECK(HeaderOnDisk() == header, "a refused archive was changed");
        return;
    }
    for (vk::TDateTime day : ListedDays(header)) {
        for (int second : {0, 1, 43200, 86399}) {
            const vk::TDateTime t = day + second / 86400.0;
            Record r;
            arc.GetData(t, &r);
            if constexpr (std::is_same_v<Manager, TArcManager>) {
                TCalcedArcRecord c;
                if (calibrated && arc.GetCalcedData(t, &c))
                    for (double v : c.Val) VK_FUZZ_CHECK(vkfuzz::Finite(v), "calibrated value");
            }
            arc.SetReadCursor(t);
        }
    }
    arc.SetWriteCursor(kWritten);
    VK_FUZZ_CHECK(arc.SetData(kWritten, written), "write refused");
    Record back;
    VK_FUZZ_CHECK(arc.GetData(kWritten, &back), "written second not read");
    VK_FUZZ_CHECK(Same(back, written), "written second reads otherwise");
    arc.SetActive(false);
    arc.SetActive(true);
    VK_FUZZ_CHECK(arc.GetActive(), "the archive no longer opens after a write");
    Record again;
    VK_FUZZ_CHECK(arc.GetData(kWritten, &again), "written second lost on reopening");
    VK_FUZZ_CHECK(Same(again, written), "written second changed on reopening");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vkfuzz::AnswerMessageBoxesOk();
    if (size > 65536) return 0;
    const bool him = size > 9 && data[9] == THimArcManager::RecordSize;
    if (him) {
        const auto header = LayOut(data, size, THimArcManager::RecordSize);
        THimArcRecord r;
        for (int i = 0; i < 8; ++i) r.Val[i] = static_cast<int16_t>(-1000 * i - 7);
        r.Status = 1;
        Exercise<THimArcManager>(header, r, false);
    } else {
        const auto header = LayOut(data, size, TArcManager::RecordSize);
        TArcRecord r;
        r.Ch[0] = 1;
        r.Ch[1] = 65535;
        r.Ch[2] = 30000;
        r.Status = 1;
        Exercise<TArcManager>(header, r, true);
    }
    ::unlink(ArchivePath().c_str());
    vkfuzz::DrainEventRing();
    return 0;
}
