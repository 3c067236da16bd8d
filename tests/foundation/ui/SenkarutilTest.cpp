// Appearance ini routines over real ini files.
#include <gtest/gtest.h>

#include "foundation/ui/Senkarutil.h"
#include "platform/core/Cp1251.h"
#include "support/TempDir.h"

using namespace vk;

namespace {

// An ini file with the given text (UTF-8 here, cp1251 on disk).
std::string WriteIni(const vktest::TempDir& dir, const std::string& text) {
    // Every call writes to the same Colors.INI in the directory and replaces its whole content.
    const std::string path = dir.file("Colors.INI");
    vktest::WriteFileBytes(path, Utf8ToCp1251(text));
    return path;
}

}  // namespace

// Only width, colour and style are stored, under the section as the prefix plus the property name.
// Mode is not stored, so the pen read back keeps its default pmCopy.
TEST(Senkarutil, PenRoundTripKeepsWidthColourAndStyleButNotMode) {
    vktest::TempDir dir;
    TIniFile ini(dir.file("Colors.INI"));
    TPen pen;
    pen.SetWidth(3);
    pen.SetColor(clWindow);  // a system colour
    pen.SetStyle(psDashDot);
    pen.SetMode(pmXor);
    ASSERT_TRUE(PenToIni(&ini, "OutField1", "Pen", &pen));
    EXPECT_EQ(ini.ReadString("OutField1", "PenWidth", ""), "3");
    // A system colour is stored as its negative integer value.
    EXPECT_EQ(ini.ReadString("OutField1", "PenColor", ""), "-16777211");
    EXPECT_EQ(ini.ReadString("OutField1", "PenStyle", ""), "3");
    // Exactly these three keys are written, in this order, which shows that Mode is never written.
    EXPECT_EQ(ini.ReadSection("OutField1"), (std::vector<std::string>{"PenWidth", "PenColor", "PenStyle"}));

    TPen back;
    int changes = 0;
    // A count of three means one change notification for each stored key.
    back.OnChange = [&](TGraphicsObject*) { ++changes; };
    ASSERT_TRUE(PenFromIni(&ini, "OutField1", "Pen", &back));
    EXPECT_EQ(back.Width(), 3);
    EXPECT_EQ(back.Color(), clWindow);
    EXPECT_EQ(back.Style(), psDashDot);
    EXPECT_EQ(back.Mode(), pmCopy);
    EXPECT_EQ(changes, 3);  // each property assigned right after it is read
}

TEST(Senkarutil, FontRoundTripKeepsSizeColourNameAndTakesStyleFromTheTarget) {
    vktest::TempDir dir;
    TIniFile ini(dir.file("Colors.INI"));
    TFont font;
    font.SetName("Times New Roman");
    font.SetSize(14);
    font.SetColor(clMaroon);
    font.SetStyle(fsBold);
    ASSERT_TRUE(FontToIni(&ini, "Label", "Font", &font));
    // The font keys are size, colour and name, with no style key, so the style read back is
    // whatever the target already had.
    EXPECT_EQ(ini.ReadSection("Label"), (std::vector<std::string>{"FontSize", "FontColor", "FontName"}));
    EXPECT_EQ(ini.ReadString("Label", "FontSize", ""), "14");

    TFont back;
    // The target gets its own style before the read, so the check below shows that reading neither
    // sets nor clears the style.
    back.SetStyle(fsItalic | fsUnderline);
    ASSERT_TRUE(FontFromIni(&ini, "Label", "Font", &back));
    EXPECT_EQ(back.Size(), 14);
    EXPECT_EQ(back.Color(), clMaroon);
    EXPECT_EQ(back.Name(), "Times New Roman");
    EXPECT_EQ(back.Style(), fsItalic | fsUnderline);
}

// Each case starts from a width-2 clGreen psDot pen and a 9-point Arial font. A key that is
// missing, is not a whole number, is out of range or overflows leaves only its own property
// unchanged, while the good keys of the same case still apply. Colours are read as integers, so
// 255 is clRed, and 0xFF0000 is accepted as hexadecimal and gives clBlue.
TEST(Senkarutil, MissingOrDamagedKeysLeaveEachPropertyAsItWas) {
    vktest::TempDir dir;
    struct Case {
        const char* what;
        const char* text;
        int width;
        TColor color;
        TPenStyle style;
        int size;
        const char* name;
    };
    // The starting pen: width 2, clGreen, psDot; the starting font: 9 points, "Arial".
    const Case cases[] = {
        {"no section", "[Other]\r\nPenWidth=7\r\n", 2, clGreen, psDot, 9, "Arial"},
        {"section without keys", "[E]\r\nX=1\r\n", 2, clGreen, psDot, 9, "Arial"},
        {"text where numbers belong", "[E]\r\nPenWidth=wide\r\nPenColor=red\r\nPenStyle=1.5\r\nFontSize=\r\n", 2,
         clGreen, psDot, 9, "Arial"},
        {"out of range", "[E]\r\nPenWidth=-4\r\nPenStyle=7\r\nFontSize=0\r\nFontName=\r\n", 2, clGreen, psDot, 9,
         "Arial"},
        {"huge numbers", "[E]\r\nPenWidth=99999999999\r\nPenStyle=-1\r\nFontSize=2147483647\r\n", 2, clGreen, psDot,
         9, "Arial"},
        {"some keys good", "[E]\r\nPenColor=255\r\nFontName=Courier New\r\nFontSize=11\r\n", 2, clRed, psDot, 11,
         "Courier New"},
        {"hexadecimal colour", "[E]\r\nPenColor=0xFF0000\r\n", 2, clBlue, psDot, 9, "Arial"},
        {"no line ends, garbage", "\x01\x02[E\r\nPenWidth", 2, clGreen, psDot, 9, "Arial"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh TIniFile is opened for each case because the file was just rewritten.
        TIniFile ini(WriteIni(dir, k.text));
        TPen pen;
        pen.SetWidth(2);
        pen.SetColor(clGreen);
        pen.SetStyle(psDot);
        TFont font;
        font.SetName("Arial");
        font.SetSize(9);
        // Both readers return true even when no key could be used.
        EXPECT_TRUE(PenFromIni(&ini, "E", "Pen", &pen));
        EXPECT_TRUE(FontFromIni(&ini, "E", "Font", &font));
        EXPECT_EQ(pen.Width(), k.width);
        EXPECT_EQ(pen.Color(), k.color);
        EXPECT_EQ(pen.Style(), k.style);
        EXPECT_EQ(font.Size(), k.size);
        EXPECT_EQ(font.Name(), k.name);
    }
}

// The count key governs the read. A missing, negative, non-numeric or oversized count returns
// false and leaves the list as it was. A count of 0 clears the list, a line missing within the
// count reads as "0", and lines beyond the count are ignored.
TEST(Senkarutil, StringListsReadBackAsStoredOrAreLeftAlone) {
    vktest::TempDir dir;
    const std::vector<std::string> before = {"keep", "me"};
    struct Case {
        const char* what;
        const char* text;
        bool result;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"count 0 clears", "[G]\r\nLegendCount=0\r\n", true, {}},
        {"missing count", "[G]\r\nLegendL0=a\r\n", false, before},
        {"negative count", "[G]\r\nLegendCount=-2\r\nLegendL0=a\r\n", false, before},
        {"count not a number", "[G]\r\nLegendCount=three\r\n", false, before},
        {"count beyond any list", "[G]\r\nLegendCount=2000000000\r\n", false, before},
        {"missing line reads 0", "[G]\r\nLegendCount=3\r\nLegendL0=Расход\r\nLegendL2=Уровень\r\n", true,
         {"Расход", "0", "Уровень"}},
        {"extra lines ignored", "[G]\r\nLegendCount=1\r\nLegendL0=a\r\nLegendL1=b\r\n", true, {"a"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TIniFile ini(WriteIni(dir, k.text));
        // Each case starts from the same list, so a refusal can be seen to leave it untouched.
        std::vector<std::string> list = before;
        EXPECT_EQ(StringsFromIni(&ini, "G", "Legend", &list), k.result);
        EXPECT_EQ(list, k.lines);
    }
}

TEST(Senkarutil, StringListRoundTrip) {
    vktest::TempDir dir;
    TIniFile ini(dir.file("Colors.INI"));
    // The lines include an empty one, blanks at both ends and an '=' to test values that are
    // awkward in an ini file.
    const std::vector<std::string> lines = {"ТРРС 1", "", "  spaced  ", "a=b", "last"};
    ASSERT_TRUE(StringsToIni(&ini, "G", "Legend", &lines));
    // The keys are the prefix plus "Count", and the prefix plus "L" and an index starting from 0.
    EXPECT_EQ(ini.ReadString("G", "LegendCount", ""), "5");
    EXPECT_EQ(ini.ReadString("G", "LegendL4", ""), "last");
    std::vector<std::string> back;
    ASSERT_TRUE(StringsFromIni(&ini, "G", "Legend", &back));
    // The ini file trims the values it reads: the blanks around "spaced" are not kept.
    EXPECT_EQ(back, (std::vector<std::string>{"ТРРС 1", "", "spaced", "a=b", "last"}));
}

// Each routine returns false when the ini or the target is null, here including both at once.
TEST(Senkarutil, NullArgumentsAreRefused) {
    vktest::TempDir dir;
    TIniFile ini(dir.file("x.INI"));
    TPen pen;
    std::vector<std::string> list;
    EXPECT_FALSE(PenToIni(nullptr, "S", "Pen", &pen));
    EXPECT_FALSE(PenFromIni(&ini, "S", "Pen", nullptr));
    EXPECT_FALSE(StringsFromIni(&ini, "S", "L", nullptr));
    EXPECT_FALSE(FontFromIni(nullptr, "S", "Font", nullptr));
}
