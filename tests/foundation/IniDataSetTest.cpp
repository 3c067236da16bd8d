// TIniDataSet on real folders and ini files: the stored layout, navigation, range limits, typed
// fields, damaged files and texts that would change a file's structure.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/IniDataSet.h"
#include "platform/core/DateTime.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "support/TempDir.h"

namespace {

// Records the text and caption of every message box through the hook and answers IDOK so no dialog
// waits for a user. The destructor removes the hook; as a fixture member it lives for exactly one
// test.
struct BoxCatcher {
    std::vector<std::string> texts, captions;
    BoxCatcher() {
        vk::SetMessageBoxHook([this](const std::string& t, const std::string& c, unsigned) {
            texts.push_back(t);
            captions.push_back(c);
            return vk::IDOK;
        });
    }
    ~BoxCatcher() { vk::SetMessageBoxHook(nullptr); }
};

// kDay is the day number of 30 July 2008, and At adds the time as a fraction of a day. For
// example, At(kDay, 14, 15, 16) adds 51316/86400 and gives 39659.5939351852, as
// AppendWritesTheDayFolderAndHourFile checks.
const double kDay = vk::EncodeDate(2008, 7, 30);
double At(double day, int h, int m, int s, int ms = 0) { return day + vk::EncodeTime(h, m, s, ms); }

class IniDataSetTest : public ::testing::Test {
protected:
    // One test switches the separator to ','. Setting '.' before and after every test keeps each
    // test independent of that.
    void SetUp() override { vk::SetDecimalSeparator('.'); }
    void TearDown() override { vk::SetDecimalSeparator('.'); }
    // An active data set of the table Flow with two fields beside the moment.
    void Activate(TIniDataSet& ds) {
        ds.SetRootDir(root);
        ds.SetTableName("Flow");
        // RecordTime comes first and reads back the record's moment; Flow and Level are the stored
        // values.
        ds.SetFieldList({"RecordTime", "Flow", "Level"});
        ds.SetActive(true);
        ASSERT_TRUE(ds.GetActive());
    }
    // Appends records with Flow = the given texts.
    void Fill(const std::vector<std::pair<double, std::string>>& records) {
        // A separate data set that goes out of scope when Fill returns, so the records are on disk
        // before the test opens its own set.
        TIniDataSet ds;
        Activate(ds);
        for (const auto& [t, flow] : records) {
            ASSERT_TRUE(ds.Append(t));
            ASSERT_TRUE(ds.FieldByName("Flow")->SetAsString(flow));
        }
    }
    vktest::TempDir dir;
    // Initialised after dir, which is declared first. The "data" folder does not exist yet;
    // activating creates it.
    std::string root = dir.file("data");
    BoxCatcher boxes;
};

}  // namespace

TEST_F(IniDataSetTest, ActivationNeedsRootDirAndTableName) {
    vktest::WriteFileBytes(dir.file("afile"), "x");
    struct Case {
        std::string rootDir, table, box;
    };
    // An empty RootDir or TableName shows one message, while a RootDir that is a file or lies
    // below a file shows another. Each failed activation shows exactly one box captioned "Error"
    // and leaves the set inactive.
    const Case cases[] = {
        {"", "Flow", "Set RootDir and TableName!"},
        {root, "", "Set RootDir and TableName!"},
        {dir.file("afile"), "Flow", "Invalid RootDir!"},
        {dir.file("afile/below"), "Flow", "Invalid RootDir!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rootDir + " / " + c.table);
        boxes.texts.clear();
        TIniDataSet ds;
        ds.SetRootDir(c.rootDir);
        ds.SetTableName(c.table);
        ds.SetActive(true);
        EXPECT_FALSE(ds.GetActive());
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.box});
        EXPECT_EQ(boxes.captions.back(), "Error");
    }
    TIniDataSet ds;
    // Missing folders are created on activation, several levels deep.
    ds.SetRootDir(dir.file("new/deeper"));
    ds.SetTableName("Flow");
    ds.SetActive(true);
    EXPECT_TRUE(ds.GetActive());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("new/deeper")));
}

TEST_F(IniDataSetTest, AppendWritesTheDayFolderAndHourFile) {
    const double t = At(kDay, 14, 15, 16);
    {
        TIniDataSet ds;
        Activate(ds);
        // Records go to a folder per day named YYYY_MM_DD.QVD and a file per hour named table plus
        // two-digit hour.
        EXPECT_EQ(ds.FileNameByTime(t), root + "/2008_07_30.QVD/Flow14.QVD");
        ASSERT_TRUE(ds.Append(t));
        EXPECT_TRUE(ds.FieldByName("Flow")->SetAsFloat(12.5));
        EXPECT_TRUE(ds.SetFieldValByName("Level", "80"));
        ASSERT_TRUE(ds.Append(t + 1.0 / 86400));
        EXPECT_EQ(ds.GetRecordCount(), 2);
        EXPECT_EQ(ds.GetRecordNumber(), 1);
        EXPECT_EQ(ds.GetLocalRecordNumber(), 1);
        // Deleting is refused.
        EXPECT_FALSE(ds.Delete());
    }
    const std::string bytes = vktest::ReadFileBytes(root + "/2008_07_30.QVD/Flow14.QVD");
    // The file's header holds RecordCount and one key per record giving its moment. Each record
    // gets its own section with the listed fields except RecordTime, and a newly appended record
    // has them empty.
    const std::string expected = "[Header]\r\nRecordCount=2\r\nR0=" + vk::FloatToStr(t) + "\r\nR1=" +
                                 vk::FloatToStr(t + 1.0 / 86400) + "\r\n[R0]\r\nFlow=12.5\r\nLevel=80\r\n" +
                                 "[R1]\r\nFlow=\r\nLevel=\r\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(vk::FloatToStr(t), "39659.5939351852");
    // Without day folders and hour files: one file in RootDir.
    TIniDataSet flat;
    flat.SetRootDir(root);
    flat.SetTableName("Flat");
    // With both switches off, every record of the table goes into one file directly in RootDir.
    flat.SetDayToDir(false);
    flat.SetHourToFile(false);
    EXPECT_EQ(flat.FileNameByTime(t), root + "/Flat.QVD");
}

TEST_F(IniDataSetTest, SameMomentTwiceDependsOnAppendMode) {
    const double t = At(kDay, 10, 0, 0);
    // With AppendMode on, a second record at the same moment is added. With it off, the second
    // Append is refused and the file keeps one record and no R1 section.
    for (bool appendMode : {true, false}) {
        SCOPED_TRACE(appendMode);
        std::filesystem::remove_all(root);
        TIniDataSet ds;
        ds.SetAppendMode(appendMode);
        Activate(ds);
        EXPECT_TRUE(ds.Append(t));
        EXPECT_EQ(ds.Append(t), appendMode);
        EXPECT_EQ(ds.GetRecordCount(), appendMode ? 2 : 1);
        vk::TIniFile ini(ds.FileNameByTime(t));
        EXPECT_EQ(ini.ReadInteger("Header", "RecordCount", -1), appendMode ? 2 : 1);
        EXPECT_EQ(ini.SectionExists("R1"), appendMode);
    }
}

TEST_F(IniDataSetTest, NavigationAcrossHoursAndDays) {
    // The records fall in three files: 09:59:59 in hour 09, 10:00 and 10:30 both in hour 10, and
    // 00:00:01 in the next day's folder. Navigation must cross the file and day boundaries in
    // moment order.
    const std::vector<std::pair<double, std::string>> records = {
        {At(kDay, 9, 59, 59), "a"}, {At(kDay, 10, 0, 0), "b"}, {At(kDay, 10, 30, 0), "c"}, {At(kDay + 1, 0, 0, 1), "d"}};
    Fill(records);
    TIniDataSet ds;
    Activate(ds);
    ASSERT_EQ(ds.GetRecordCount(), 4);
    TIniField* flow = ds.FieldByName("flow");  // names compare without case
    TIniField* time = ds.FieldByName("RecordTime");
    ASSERT_TRUE(flow && time);
    EXPECT_EQ(ds.FieldByName("nope"), nullptr);
    struct Step {
        const char* name;
        bool (*move)(TIniDataSet&);
        bool ok;
        int number;
        std::string flow;
    };
    // A refused move (Prior at 0, Next at the end, a target outside 0..RecordCount-1) returns
    // false and leaves the position where it was.
    const Step steps[] = {
        {"after activation", [](TIniDataSet&) { return true; }, true, 0, "a"},
        {"prior of the first", [](TIniDataSet& d) { return d.Prior(); }, false, 0, "a"},
        {"next", [](TIniDataSet& d) { return d.Next(); }, true, 1, "b"},
        {"next into the same file", [](TIniDataSet& d) { return d.Next(); }, true, 2, "c"},
        {"next into the next day", [](TIniDataSet& d) { return d.Next(); }, true, 3, "d"},
        {"next past the end", [](TIniDataSet& d) { return d.Next(); }, false, 3, "d"},
        {"goto RecordCount", [](TIniDataSet& d) { return d.GotoRecordNumber(d.GetRecordCount()); }, false, 3, "d"},
        {"goto -1", [](TIniDataSet& d) { return d.GotoRecordNumber(-1); }, false, 3, "d"},
        {"first", [](TIniDataSet& d) { return d.First(); }, true, 0, "a"},
        {"last", [](TIniDataSet& d) { return d.Last(); }, true, 3, "d"},
        {"prior", [](TIniDataSet& d) { return d.Prior(); }, true, 2, "c"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.move(ds), s.ok);
        EXPECT_EQ(ds.GetRecordNumber(), s.number);
        EXPECT_EQ(flow->GetAsString(), s.flow);
        EXPECT_EQ(ds.GetFieldValByName("Flow"), s.flow);
        EXPECT_EQ(time->GetAsString(), vk::FloatToStr(records[static_cast<size_t>(s.number)].first));
    }
    // Writing goes to the current record only.
    ds.GotoRecordNumber(1);
    EXPECT_TRUE(flow->SetAsInteger(-7));
    ds.First();
    ds.Next();
    EXPECT_EQ(flow->GetAsInteger(), -7);
    ds.First();
    EXPECT_EQ(flow->GetAsString(), "a");
    // Closed, the set lists nothing and cannot move. No message box came up during the whole walk.
    ds.SetActive(false);
    EXPECT_EQ(ds.GetRecordCount(), 0);
    EXPECT_FALSE(ds.Next());
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(IniDataSetTest, TypedFields) {
    TIniDataSet ds;
    Activate(ds);
    TIniField* f = ds.FieldByName("Flow");
    // A field cannot be written before an Append has opened a file.
    EXPECT_FALSE(f->SetAsString("x")) << "no open file yet";
    ASSERT_TRUE(ds.Append(At(kDay, 1, 0, 0)));
    struct Case {
        const char* name;
        std::string text;
        double asFloat;
        int asInteger;
        bool asBool;
    };
    // Comma and point both read as decimal marks. GetAsInteger cuts toward zero (12.75 gives 12,
    // -0.9 gives 0) and gives 0 for text and for 1e12, which is beyond 32 bits. GetAsBool is true
    // for 1e12 even though GetAsInteger gives 0 there.
    const Case cases[] = {
        {"decimal point", "12.75", 12.75, 12, true},
        {"decimal comma", "3,5", 3.5, 3, true},
        {"negative", "-0.9", -0.9, 0, false},
        {"not a number", "abc", 0, 0, false},
        {"empty", "", 0, 0, false},
        {"beyond 32 bits", "1e12", 1e12, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(f->SetAsString(c.text));
        // Reloading before the reads makes them reflect the record as stored.
        ds.ReloadRecord();
        EXPECT_EQ(f->GetAsString(), c.text);
        EXPECT_DOUBLE_EQ(f->GetAsFloat(), c.asFloat);
        EXPECT_EQ(f->GetAsInteger(), c.asInteger);
        EXPECT_EQ(f->GetAsBool(), c.asBool);
    }
    struct Write {
        const char* name;
        bool (*write)(TIniField*);
        bool ok;
        std::string text;
    };
    // Floats are written with seven significant digits (1/3 gives "0.3333333"), and 123456.5 keeps
    // its half. True is written as "1". NaN is refused and leaves the previous text "39659.25" in
    // place.
    const Write writes[] = {
        {"float", [](TIniField* x) { return x->SetAsFloat(1.0 / 3); }, true, "0.3333333"},
        {"float, large", [](TIniField* x) { return x->SetAsFloat(123456.5); }, true, "123456.5"},
        {"integer", [](TIniField* x) { return x->SetAsInteger(42); }, true, "42"},
        {"bool", [](TIniField* x) { return x->SetAsBool(true); }, true, "1"},
        {"moment", [](TIniField* x) { return x->SetAsDateTime(39659.25); }, true, "39659.25"},
        {"no number", [](TIniField* x) { return x->SetAsFloat(std::nan("")); }, false, "39659.25"},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.write(f), w.ok);
        EXPECT_EQ(ds.GetFieldValByName("Flow"), w.text);
    }
    EXPECT_DOUBLE_EQ(f->GetAsDateTime(), 39659.25);
}

TEST_F(IniDataSetTest, MomentsWithEitherDecimalSeparator) {
    struct Case {
        char separator;
        std::string stored;
        double moment;
    };
    // The first two files store the moment with the separator that is not the current one, and
    // both still read as 39659.5. StringToDouble accepts either separator as well.
    const Case cases[] = {{'.', "39659,5", 39659.5}, {',', "39659.5", 39659.5}, {'.', "39659.5123", 39659.5123}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::filesystem::remove_all(root);
        vk::SetDecimalSeparator(c.separator);
        std::filesystem::create_directories(root + "/2008_07_30.QVD");
        vktest::WriteFileBytes(root + "/2008_07_30.QVD/Flow12.QVD",
                               "[Header]\r\nRecordCount=1\r\nR0=" + c.stored + "\r\n[R0]\r\nFlow=x\r\n");
        TIniDataSet ds;
        Activate(ds);
        ASSERT_EQ(ds.GetRecordCount(), 1);
        EXPECT_DOUBLE_EQ(ds.GetCurrentMoment(), c.moment);
        EXPECT_EQ(ds.FieldByName("Flow")->GetAsString(), "x");
        EXPECT_DOUBLE_EQ(TIniDataSet::StringToDouble(c.stored), c.moment);
    }
}

TEST_F(IniDataSetTest, RangeListsOnlyItsDayAndMoments) {
    const double sec = 1.0 / 86400;
    // Six records across three days; with the added record at 12:30 the day set lists seven once
    // the range is cancelled.
    Fill({{At(kDay - 1, 12, 0, 0), "before"},
          {At(kDay, 8, 0, 0), "early"},
          {At(kDay, 12, 0, 0), "in1"},
          {At(kDay, 13, 0, 0), "in2"},
          {At(kDay, 18, 0, 0), "late"},
          {At(kDay + 1, 12, 0, 0), "after"}});
    // A damaged file in another day's folder shows that folder is never searched.
    vktest::WriteFileBytes(root + "/2008_07_29.QVD/Flow23.QVD", "[Header]\r\nRecordCount=junk\r\n");
    TIniDataSet ds;
    ds.SetRootDir(root);
    ds.SetTableName("Flow");
    ds.SetFieldList({"RecordTime", "Flow"});
    // Obtained before the set is active.
    TIniField* flow = ds.FieldByName("Flow");  // stays valid through the reloads of the range
    // Bounds 0.4 ms outside 12:00 and 13:00 (0.4/86400000 of a day) take in both of those records.
    // SetRange activates the set itself.
    ASSERT_TRUE(ds.SetRange(At(kDay, 12, 0, 0) - 0.4 / 86400000, At(kDay, 13, 0, 0) + 0.4 / 86400000));
    EXPECT_TRUE(ds.GetActive());
    EXPECT_EQ(ds.GetRecordCount(), 2);
    EXPECT_EQ(flow->GetAsString(), "in1");
    EXPECT_TRUE(ds.Next());
    EXPECT_EQ(flow->GetAsString(), "in2");
    EXPECT_TRUE(boxes.texts.empty());
    // Appends outside the range are refused.
    EXPECT_FALSE(ds.Append(At(kDay, 14, 0, 0)));
    EXPECT_TRUE(ds.Append(At(kDay, 12, 30, 0)));
    // Moments 1 ms outside are not listed.
    ds.SetRange(At(kDay, 12, 0, 0) + 0.001 * sec, At(kDay, 13, 0, 0) - 0.001 * sec);
    EXPECT_EQ(ds.GetRecordCount(), 1);
    ds.CancelRange();
    EXPECT_EQ(ds.GetRecordCount(), 7);
    EXPECT_EQ(flow->GetAsString(), "before");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Файл поврежден!"}) << "the damaged file, once the range is off";
}

TEST_F(IniDataSetTest, RecordsWithoutAUsableMomentAreNeverListed) {
    std::filesystem::create_directories(root + "/2008_07_30.QVD");
    // R0 to R4 hold moments of zero, negative, empty, text and 1e300, and none is listed. Only R5
    // is listed, keeping its local number 5.
    vktest::WriteFileBytes(root + "/2008_07_30.QVD/Flow12.QVD",
                           "[Header]\r\nRecordCount=6\r\nR0=0\r\nR1=-5\r\nR2=\r\nR3=soon\r\nR4=1e300\r\nR5=39659.5\r\n"
                           "[R5]\r\nFlow=ok\r\n");
    // Another table's file beside ours is not this table's.
    vktest::WriteFileBytes(root + "/2008_07_30.QVD/Level12.QVD", "[Header]\r\nRecordCount=1\r\nR0=39659.6\r\n");
    TIniDataSet ds;
    Activate(ds);
    EXPECT_EQ(ds.GetRecordCount(), 1);
    EXPECT_EQ(ds.GetLocalRecordNumber(), 5);
    EXPECT_EQ(ds.FieldByName("Flow")->GetAsString(), "ok");
}

TEST_F(IniDataSetTest, DamagedHourFilesAreReportedAndNeverWrittenOver) {
    const double t = At(kDay, 12, 0, 0);
    const std::string file = root + "/2008_07_30.QVD/Flow12.QVD";
    struct Case {
        const char* name;
        std::string content;
        int listed;          // records listed from it
        bool boxOnReload;    // "Файл поврежден!" while listing
    };
    // A count that is no number or negative lists nothing and shows a box. A count beyond the
    // records lists only the moments present, and a count below them lists only that many. Garbage
    // lists nothing and shows no box.
    const Case cases[] = {
        {"a count that is no number", "[Header]\r\nRecordCount=many\r\nR0=39659.5\r\n[R0]\r\nFlow=1\r\n", 0, true},
        {"a negative count", "[Header]\r\nRecordCount=-3\r\nR0=39659.5\r\n", 0, true},
        {"a count far beyond its records", "[Header]\r\nRecordCount=2147483647\r\nR0=39659.5\r\n[R0]\r\nFlow=1\r\n", 1,
         false},
        {"a count below its records", "[Header]\r\nRecordCount=1\r\nR0=39659.5\r\nR1=39659.5001\r\n[R1]\r\nFlow=2\r\n", 1,
         false},
        {"garbage", std::string("\x01\x02[[[=\r\n==\r\n[\r\n", 16), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/2008_07_30.QVD");
        vktest::WriteFileBytes(file, c.content);
        boxes.texts.clear();
        TIniDataSet ds;
        Activate(ds);
        EXPECT_EQ(ds.GetRecordCount(), c.listed);
        EXPECT_EQ(!boxes.texts.empty(), c.boxOnReload);
        // Appending into a file whose header does not add up is refused, the file untouched.
        const bool appended = ds.Append(t);
        if (std::string(c.name) == "garbage") {
            EXPECT_TRUE(appended) << "no header at all: the file starts its records";
        } else {
            EXPECT_FALSE(appended);
            EXPECT_EQ(boxes.texts.back(), "Файл поврежден!");
            EXPECT_EQ(vktest::ReadFileBytes(file), c.content);
        }
    }
}

TEST_F(IniDataSetTest, ARecordIsFoundByItsMomentAfterItsFileChanged) {
    const double t1 = At(kDay, 12, 0, 0), t2 = At(kDay, 12, 0, 1);
    Fill({{t1, "one"}, {t2, "two"}});
    TIniDataSet ds;
    Activate(ds);
    ASSERT_EQ(ds.GetRecordCount(), 2);
    // Another writer rewrites the file with the records in the other order.
    const std::string m1 = vk::FloatToStr(t1), m2 = vk::FloatToStr(t2);
    // After the rewrite the moment t2 sits in R0 and t1 in R1. Records are found again by their
    // moments, so position 1 (t2) reads local record 0, and writing to t1 goes into section R1.
    vktest::WriteFileBytes(root + "/2008_07_30.QVD/Flow12.QVD",
                           "[Header]\r\nRecordCount=2\r\nR0=" + m2 + "\r\nR1=" + m1 +
                               "\r\n[R0]\r\nFlow=two\r\n[R1]\r\nFlow=one\r\n");
    EXPECT_TRUE(ds.GotoRecordNumber(1));
    EXPECT_EQ(ds.GetLocalRecordNumber(), 0);
    EXPECT_EQ(ds.FieldByName("Flow")->GetAsString(), "two");
    EXPECT_TRUE(ds.First());
    EXPECT_EQ(ds.FieldByName("Flow")->GetAsString(), "one");
    EXPECT_TRUE(ds.FieldByName("Flow")->SetAsString("uno"));
    EXPECT_EQ(vk::TIniFile(root + "/2008_07_30.QVD/Flow12.QVD").ReadString("R1", "Flow", ""), "uno");
    // A record that has left its file is not found, and nothing is written for it.
    vktest::WriteFileBytes(root + "/2008_07_30.QVD/Flow12.QVD", "[Header]\r\nRecordCount=1\r\nR0=" + m2 + "\r\n");
    EXPECT_FALSE(ds.First());
    EXPECT_FALSE(ds.FieldByName("Flow")->SetAsString("lost"));
    EXPECT_FALSE(ds.SetFieldValByName("Flow", "lost"));
}

TEST_F(IniDataSetTest, TextsThatWouldChangeTheFilesStructureAreRefused) {
    TIniDataSet ds;
    Activate(ds);
    ASSERT_TRUE(ds.Append(At(kDay, 12, 0, 0)));
    const std::string file = ds.FileNameByTime(At(kDay, 12, 0, 0));
    const std::string before = vktest::ReadFileBytes(file);
    // Values holding CR or LF could add keys or sections to the file, so both setters refuse them.
    // A field name not in the list is refused too, and the file bytes stay exactly as before.
    for (const std::string value : {"1\r\n[R5]\r\nFlow=2", "1\nX=2", "a\rb"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(ds.SetFieldValByName("Flow", value));
        EXPECT_FALSE(ds.FieldByName("Flow")->SetAsString(value));
    }
    EXPECT_FALSE(ds.SetFieldValByName("Unknown", "1"));
    EXPECT_EQ(vktest::ReadFileBytes(file), before);
    // Names with brackets, '=', a newline, a leading ';' or space, or no text are refused with
    // exactly one "Invalid field name!" box each, and the list keeps the three names it had.
    for (const std::string name : {"a[b", "[R0]", "x\ny", "k=v", ";c", "", " pad"}) {
        SCOPED_TRACE(name);
        boxes.texts.clear();
        ds.SetFieldList({"RecordTime", name});
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Invalid field name!"});
        EXPECT_EQ(ds.GetFieldList(), (std::vector<std::string>{"RecordTime", "Flow", "Level"}));
    }
}
