// The element base: setters show a change once and an unchanged value never, owned styles
// are copied and show their changes, the appearance file follows ConfigName (taken from the
// current folder) and reports a failed write, and the registry lists element classes under
// their page with their exact names.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>

#include "support/GuiEnvironment.h"
#include "support/TempDir.h"
#include "components/Element.h"
#include "components/ElementRegistry.h"
#include "foundation/ui/Senkarutil.h"

namespace {

// A window-based element with a number, an owned pen and an appearance section.
class TSampleBox : public TWindowedElement {
public:
    // Own registers the member pen with the base as an owned style; the pen stays a member, and
    // SetPen copies into it.
    explicit TSampleBox(QWidget* owner) : TWindowedElement(owner) { Own(pen_); }
    int Level() const { return level_; }
    // Set compares with the stored value: an equal value leaves RedrawMark false, a new one sets
    // it.
    void SetLevel(int v) { Set(level_, v); }
    const vk::TPen* Pen() const { return &pen_; }
    // CopyStyle copies the settings of p into pen_ and keeps no pointer to p; settings equal to
    // the current ones mark nothing.
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    // The test expects the element's Name as the section, such as "[Box1]"; the result is false
    // when the file cannot be written.
    bool SaveConfig() {
        return SaveSection([&](vk::TIniFile& ini, const std::string& s) {
            PenToIni(&ini, s, "Pen", &pen_);
            ini.WriteInteger(s, "Level", level_);
        });
    }
    // An empty section name reads the element's own section, and a section absent from the file
    // changes nothing while still returning true.
    bool LoadConfig(const std::string& section) {
        return LoadSection(section, [&](vk::TIniFile& ini, const std::string& s) {
            PenFromIni(&ini, s, "Pen", &pen_);
            // ReadInteger falls back to the current level when the key is missing, and SetLevel
            // sends the read value through the same change check as any setter.
            SetLevel(ini.ReadInteger(s, "Level", level_));
        });
    }
    // Counts Paint calls, so a test can tell when a repaint actually ran.
    int Draws = 0;

protected:
    void Paint(vk::TCanvas&) override { ++Draws; }

private:
    int level_ = 0;
    vk::TPen pen_;
};

// A window-less element: a changed setter repaints at once, with no event loop, unlike TSampleBox,
// which only marks.
class TSampleMark : public TGraphicElement {
public:
    explicit TSampleMark(QWidget* owner) : TGraphicElement(owner) {}
    void SetLevel(int v) { Set(level_, v); }
    int Draws = 0;

protected:
    void Paint(vk::TCanvas&) override { ++Draws; }

private:
    int level_ = 0;
};

// Switches the process's current folder for one scope and restores the old one on destruction, so
// a relative ConfigName resolves into the temporary folder.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(p);
    }
    ~CurrentFolder() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

}  // namespace

TEST(Element, SetterMarksOnceUnchangedDoesNothing) {
    QWidget host;
    host.resize(100, 100);
    auto* box = new TSampleBox(&host);
    box->SetBounds(0, 0, 20, 20);
    host.show();
    QApplication::processEvents();
    // The first show paints once, and the counts below build on that.
    ASSERT_EQ(box->Draws, 1);
    box->SetLevel(0);
    EXPECT_FALSE(box->RedrawMark());
    box->SetLevel(5);
    EXPECT_TRUE(box->RedrawMark());
    QApplication::processEvents();
    EXPECT_EQ(box->Draws, 2);

    vk::TPen red;
    red.SetColor(vk::clRed);
    box->SetPen(&red);  // copied, not adopted
    EXPECT_NE(box->Pen(), &red);
    EXPECT_EQ(box->Pen()->Color(), vk::clRed);
    EXPECT_TRUE(box->RedrawMark());
    QApplication::processEvents();
    box->SetPen(&red);  // same settings: nothing to show
    EXPECT_FALSE(box->RedrawMark());

    // UpdateChanges marks the element for redraw even though no value changed.
    box->UpdateChanges();
    EXPECT_TRUE(box->RedrawMark());
}

TEST(Element, WindowLessSetterRepaintsAtOnce) {
    QWidget host;
    host.resize(100, 100);
    auto* mark = new TSampleMark(&host);
    mark->SetBounds(0, 0, 20, 20);
    host.show();
    QApplication::processEvents();
    const int before = mark->Draws;
    mark->SetLevel(0);
    EXPECT_EQ(mark->Draws, before);
    mark->SetLevel(3);
    EXPECT_EQ(mark->Draws, before + 1);
}

TEST(Element, DefaultConfigNameIsTakenFromTheCurrentFolder) {
    vktest::TempDir dir;
    CurrentFolder cd(dir.path());
    QWidget host;
    auto* box = new TSampleBox(&host);
    box->SetName("Box1");
    // The default keeps the backslash spelling; ConfigPath reads it as "./Colors.INI", relative to
    // the current folder.
    EXPECT_EQ(box->ConfigName(), ".\\Colors.INI");
    box->SetLevel(7);
    ASSERT_TRUE(box->SaveConfig());
    const std::string text = vktest::ReadFileBytes(dir.file("Colors.INI"));
    EXPECT_NE(text.find("[Box1]"), std::string::npos);
    EXPECT_NE(text.find("Level=7"), std::string::npos);
}

TEST(Element, RoundTripOwnOrAnotherSectionAndMissingSectionChangesNothing) {
    vktest::TempDir dir;
    QWidget host;
    auto* a = new TSampleBox(&host);
    auto* b = new TSampleBox(&host);
    a->SetName("A");
    b->SetName("B");
    a->SetConfigName(dir.file("looks.ini"));
    b->SetConfigName(dir.file("looks.ini"));
    vk::TPen p;
    p.SetColor(vk::clNavy);
    p.SetWidth(3);
    a->SetPen(&p);
    a->SetLevel(42);
    ASSERT_TRUE(a->SaveConfig());

    ASSERT_TRUE(b->LoadConfig("A"));  // the Tag group's copy of another element's looks
    EXPECT_EQ(b->Pen()->Color(), vk::clNavy);
    EXPECT_EQ(b->Pen()->Width(), 3);
    EXPECT_EQ(b->Level(), 42);

    b->SetLevel(1);
    // "Nobody" has no section in the file: level 1 stays and the load still reports success.
    ASSERT_TRUE(b->LoadConfig("Nobody"));
    EXPECT_EQ(b->Level(), 1);
    // b saves its own section first, so loading "" below reads level 1 back over 2.
    ASSERT_TRUE(b->SaveConfig());
    b->SetLevel(2);
    ASSERT_TRUE(b->LoadConfig(""));  // its own section
    EXPECT_EQ(b->Level(), 1);
}

TEST(Element, SaveToAnUnwritablePlaceIsReportedAsFailed) {
    vktest::TempDir dir;
    QWidget host;
    auto* box = new TSampleBox(&host);
    box->SetName("Box");
    box->SetConfigName(dir.file("no such folder/looks.ini"));
    EXPECT_FALSE(box->SaveConfig());
    // A folder cannot be opened as a file, so this save fails as well.
    box->SetConfigName(dir.path().string());  // a folder, not a file
    EXPECT_FALSE(box->SaveConfig());
}

TEST(Element, ConfigPathReadsBackslashesAsFolders) {
    EXPECT_EQ(vk::elements::ConfigPath(".\\config\\FormMnemo.INI"), "./config/FormMnemo.INI");
    EXPECT_EQ(vk::elements::ConfigPath("/tmp/a.ini"), "/tmp/a.ini");
}

TEST(ElementRegistry, ListsClassesUnderTheirPageByExactName) {
    vk::elements::RegisterElement<TSampleBox>();
    vk::elements::RegisterElement<TSampleMark>();
    // A second registration of the same class keeps a single entry, which the count below checks.
    vk::elements::RegisterElement<TSampleBox>();  // once only
    int boxes = 0;
    for (const auto& c : vk::elements::RegisteredClasses())
        if (c.Name == "TSampleBox") ++boxes;
    EXPECT_EQ(boxes, 1);
    const auto* c = vk::elements::FindClass("TSampleMark");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Page, "Senkar");
    QWidget host;
    QWidget* made = c->Create(&host);
    auto* mark = dynamic_cast<TSampleMark*>(made);
    ASSERT_NE(mark, nullptr);
    // ClassNameIs matches only the exact class name, the same name that FindClass looks up.
    EXPECT_TRUE(mark->ClassNameIs("TSampleMark"));
    EXPECT_FALSE(mark->ClassNameIs("TGraphicControl"));
    EXPECT_EQ(vk::elements::FindClass("TNothing"), nullptr);
}
