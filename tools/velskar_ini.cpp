// velskar_ini: writes keys into a settings file with the programs' own ini class, so a script
// (the local run) writes exactly what the programs would.
//
//   velskar_ini FILE SECTION KEY VALUE [SECTION KEY VALUE]...
//
// Values are UTF-8 and land in the file in cp1251; the file is written once, at the end.
// Exit code 0 when written, 1 when the file could not be written, 2 for wrong arguments.
#include <cstdio>
#include <exception>

#include "platform/core/IniFile.h"

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: velskar_ini FILE SECTION KEY VALUE [SECTION KEY VALUE]...\n");
        return 2;
    }
    try {
        vk::TIniFile ini(argv[1]);
        ini.BeginUpdate();
        for (int i = 2; i + 2 < argc; i += 3) ini.WriteString(argv[i], argv[i + 1], argv[i + 2]);
        ini.EndUpdate();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velskar_ini: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
