// The ini class reading a file's bytes: every section and key it finds is read in every typed
// form; then one existing key and one new section are written, and the file as written is
// read again by a fresh object.
//
// Invariants: no typed read yields a non-finite number; a write changes only the key written
// (and names that are the same name to the class) and survives a fresh read.
#include <map>
#include <string>
#include <utility>

#include "FuzzSupport.h"
#include "platform/core/IniFile.h"

namespace {

using Pairs = std::vector<std::pair<std::pair<std::string, std::string>, std::string>>;

Pairs ReadAll(const vk::TIniFile& ini) {
    Pairs all;
    for (const std::string& section : ini.ReadSections()) {
        VK_FUZZ_CHECK(ini.SectionExists(section), section);
        for (const std::string& key : ini.ReadSection(section)) {
            VK_FUZZ_CHECK(ini.ValueExists(section, key), key);
            const std::string value = ini.ReadString(section, key, "");
            VK_FUZZ_CHECK(vkfuzz::Finite(ini.ReadFloat(section, key, 0.5)), value);
            ini.ReadInteger(section, key, 7);
            ini.ReadBool(section, key, true);
            all.push_back({{section, key}, value});
        }
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    vkfuzz::WriteScratch(data, size);
    const std::string& path = vkfuzz::ScratchFile();
    vk::TIniFile ini(path);
    const Pairs before = ReadAll(ini);

    // A name longer than the whole file cannot be in it: a new section at the end.
    const std::string fresh(size + 1, 'N');
    const std::string mark = "written-" + std::to_string(size);
    try {
        ini.WriteString(fresh, "Key", mark);
        // A name with a line break inside can be read from a file but never written by name.
        if (!before.empty() && before.front().first.first.find_first_of("\r\n]") == std::string::npos &&
            before.front().first.second.find_first_of("\r\n=") == std::string::npos)
            ini.WriteString(before.front().first.first, before.front().first.second, mark);
    } catch (const vk::EIniFileException& e) {
        vkfuzz::Fail("a write to a readable file failed", e.what());
    }
    VK_FUZZ_CHECK(ini.ReadSections().back() == fresh, "new section not last");

    vk::TIniFile again(path);
    VK_FUZZ_CHECK(again.ReadString(fresh, "Key", "") == mark, "new key lost");
    for (const auto& [name, value] : before) {
        const std::string now = again.ReadString(name.first, name.second, "<missing>");
        // Another spelling of the written key shows the new value; every other key keeps its own.
        VK_FUZZ_CHECK(now == value || now == mark, name.first + "/" + name.second + "=" + value + " -> " + now);
    }
    return 0;
}
