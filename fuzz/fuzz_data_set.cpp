// The ini data set reading an hour file: the input is the file of one hour of a table, the data
// set is opened on its folder, every record is visited and its fields read in every typed form,
// then one record is appended and read back.
//
// Invariants: no field reads as a non-finite number; every listed record can be visited and
// stands at a moment that is a number; what is appended reads back as written, and a file whose
// header does not add up is never written over.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "foundation/IniDataSet.h"
#include "platform/core/DateTime.h"

namespace fs = std::filesystem;

namespace {

const vk::TDateTime kHour = vk::EncodeDateTime(2024, 3, 15, 10, 0, 0, 0);

// The data set's folder of this process; its day folder holds the input as the hour's file.
std::string PrepareRoot(const uint8_t* data, size_t size) {
    static const std::string root = vkfuzz::ScratchFile() + ".data";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root + "/2024_03_15.QVD", ec);
    std::ofstream(root + "/2024_03_15.QVD/Data10.QVD", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return root;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vkfuzz::AnswerMessageBoxesOk();
    if (size > 16384) return 0;
    const std::string root = PrepareRoot(data, size);
    const std::string file = root + "/2024_03_15.QVD/Data10.QVD";

    TIniDataSet set;
    set.SetRootDir(root);
    set.SetTableName("Data");
    set.SetFieldList({"RecordTime", "Level", "Flow"});
    set.SetActive(true);
    VK_FUZZ_CHECK(set.GetActive(), "not opened");

    const int32_t count = set.GetRecordCount();
    for (int32_t n = 0; n < count && n < 2000; ++n) {
        set.GotoRecordNumber(n);
        VK_FUZZ_CHECK(vkfuzz::Finite(set.GetCurrentMoment()), set.CurrentMomentText());
        for (const char* name : {"RecordTime", "Level", "Flow"}) {
            TIniField* f = set.FieldByName(name);
            VK_FUZZ_CHECK(f != nullptr, name);
            VK_FUZZ_CHECK(vkfuzz::Finite(f->GetAsFloat()), f->GetAsString());
            VK_FUZZ_CHECK(vkfuzz::Finite(f->GetAsDateTime()), f->GetAsString());
            f->GetAsInteger();
            f->GetAsBool();
        }
    }

    const std::string before = FileBytes(file);
    const vk::TDateTime moment = kHour + 30.0 / 1440;
    if (set.Append(moment)) {
        VK_FUZZ_CHECK(set.SetFieldValByName("Level", "12.5"), "write refused");
        set.ReloadRecord();
        VK_FUZZ_CHECK(set.GetFieldValByName("Level") == "12.5", set.GetFieldValByName("Level"));
    } else {
        // A refused append leaves the file as it was.
        VK_FUZZ_CHECK(FileBytes(file) == before, "file changed by a refused append");
    }
    set.SetActive(false);
    vkfuzz::DrainEventRing();
    return 0;
}
