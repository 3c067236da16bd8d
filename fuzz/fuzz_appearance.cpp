// The appearance readers of the component library: a pen, a font and a string list read from
// a file's bytes under the keys the elements use.
//
// Invariants: a pen's width and style and a font's size stay in the ranges the readers accept
// whatever the file says; a font keeps a name; a list is taken only whole and never longer
// than MaxIniStrings.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/ui/Senkarutil.h"
#include "platform/core/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    vkfuzz::WriteScratch(data, size);
    vk::TIniFile ini(vkfuzz::ScratchFile());
    std::vector<std::string> sections = ini.ReadSections();
    sections.push_back("Element");
    for (const std::string& section : sections) {
        vk::TPen pen;
        PenFromIni(&ini, section, "Pen", &pen);
        VK_FUZZ_CHECK(pen.Width() >= 0 && pen.Width() <= 1000, section);
        VK_FUZZ_CHECK(pen.Style() >= vk::psSolid && pen.Style() <= vk::psInsideFrame, section);

        vk::TFont font;
        FontFromIni(&ini, section, "Font", &font);
        VK_FUZZ_CHECK(font.Size() != 0 && font.Size() >= -1000 && font.Size() <= 1000, section);
        VK_FUZZ_CHECK(!font.Name().empty(), section);

        std::vector<std::string> list{"kept"};
        const int count = ini.ReadInteger(section, "LinesCount", -1);
        if (StringsFromIni(&ini, section, "Lines", &list))
            VK_FUZZ_CHECK(count >= 0 && count <= MaxIniStrings && list.size() == static_cast<size_t>(count), section);
        else
            VK_FUZZ_CHECK(list.size() == 1 && list[0] == "kept", section);
    }
    return 0;
}
