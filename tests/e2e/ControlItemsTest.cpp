// Every set-point item from the client's dialog to the console: the operator fills the item's
// edit (or chooses its mode), the client's insert lands in control_vector on the private
// MariaDB, the reception service's engine reads the row and queues its command, the console's
// engine takes that command off the line and sets the item's LastSet slot or mode flags. The
// truth each row must reach is written down here on its own, not read from the item table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "console/ConsoleEngine.h"
#include "foundation/ControlItems.h"
#include "foundation/StateColumns.h"
#include "foundation/Utils.h"
#include "platform/core/Cp1251.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Sql.h"
#include "service/LinkAnswer.h"
#include "service/ServiceEngine.h"
#include "support/GuiEnvironment.h"
#include "support/TestDb.h"
#include "windows/client/FormControlSet.h"

namespace {

// Where an item must end: the dialog control the operator uses, and the LastSet slot (kind
// order TRRS, TRRP, TRFL, ZRRS, ZRRP, ZRFL, times two, plus the section) or the flags its mode
// sets; the console's control-log line.
struct TRoad {
    const char* column;
    const char* control;  // the edit, or the "manual" box of the mode
    int lastSet;          // -1 for a mode
    const char* autoFlag;
    const char* manualFlag;
    const char* log;
};

const TRoad Roads[] = {
    {"TRRS1", "EditTRRS1", 0, nullptr, nullptr, "Новое задание c ЦСБ: текущий расход собирателя 1 = "},
    {"TRRS2", "EditTRRS2", 1, nullptr, nullptr, "Новое задание c ЦСБ: текущий расход собирателя 2 = "},
    {"TRRP1", "EditTRRP1", 2, nullptr, nullptr, "Новое задание c ЦСБ: текущий расход пенообразователя 1 = "},
    {"TRRP2", "EditTRRP2", 3, nullptr, nullptr, "Новое задание c ЦСБ: текущий расход пенообразователя 2 = "},
    {"TRFL1", "EditTRFL1", 4, nullptr, nullptr, "Новое задание c ЦСБ: текущий расход флокулянта 1 = "},
    {"TRFL2", "EditTRFL2", 5, nullptr, nullptr, "Новое задание c ЦСБ: текущий расход флокулянта 2 = "},
    {"ZRRS1", "EditZRRS1", 6, nullptr, nullptr, "Новое задание c ЦСБ: удельный расход собирателя 1 = "},
    {"ZRRS2", "EditZRRS2", 7, nullptr, nullptr, "Новое задание c ЦСБ: удельный расход собирателя 2 = "},
    {"ZRRP1", "EditZRRP1", 8, nullptr, nullptr, "Новое задание c ЦСБ: удельный расход пенообразователя 1 = "},
    {"ZRRP2", "EditZRRP2", 9, nullptr, nullptr, "Новое задание c ЦСБ: удельный расход пенообразователя 2 = "},
    {"ZRFL1", "EditZRFL1", 10, nullptr, nullptr, "Новое задание c ЦСБ: удельный расход флокулянта 1 = "},
    {"ZRFL2", "EditZRFL2", 11, nullptr, nullptr, "Новое задание c ЦСБ: удельный расход флокулянта 2 = "},
    {"ModeR1", "CheckBoxControlF1R", -1, "F1AR", "F1RR", "Новое задание c ЦСБ: режим управления дозатором реагента секции №1 = 1"},
    {"ModeR2", "CheckBoxControlF2R", -1, "F2AR", "F2RR", "Новое задание c ЦСБ: режим управления дозатором реагента секции №2 = 1"},
    {"ModeFL1", "CheckBoxControlFL1R", -1, "F1AFL", "F1RFL", "Новое задание c ЦСБ: режим управления дозатором флокулянта секции №1 = 1"},
    {"ModeFL2", "CheckBoxControlFL2R", -1, "F2AFL", "F2RFL", "Новое задание c ЦСБ: режим управления дозатором флокулянта секции №2 = 1"},
};

const TRoad* RoadOf(const std::string& column) {
    for (const TRoad& r : Roads)
        if (column == r.column) return &r;
    return nullptr;
}

uint8_t Flag(const TStateValues& v, const char* name) { return StateColumnFlag(v, *FindStateColumn(name)); }

// Every doser automatic: the operator's choice of "manual" then changes both flags of a group.
TStateValues AllAutomatic() {
    TStateValues v;
    v.F1AR = v.F2AR = v.F1AFL = v.F2AFL = 1;
    return v;
}

class ControlItemRoad : public ::testing::Test {
protected:
    ControlItemRoad() : console(config) {}

    void SetUp() override {
        ASSERT_TRUE(vktest::TestDbConfigured());
        vktest::ResetTestDb();
        vk::SetDecimalSeparator('.');
        ASSERT_TRUE(client.Open(vktest::TestDbParams("fnvr_llxcqk"))) << client.LastError().Describe();
        TServiceSettings s;
        s.HostName = vktest::TestDbHostSetting();
        s.Login = "root";
        service.SetSettings(s);
        ASSERT_TRUE(service.ConnectSqlServer());
        service.CheckNewSetPoints();  // places the service's start on the server's clock
        const TStateValues automatic = AllAutomatic();
        const uint8_t flags[8] = {automatic.F1AR, automatic.F2AR, automatic.F1RR, automatic.F2RR,
                                  automatic.F1AFL, automatic.F2AFL, automatic.F1RFL, automatic.F2RFL};
        console.SetAllModeFlags(flags);
        dialog = new vk::client::TFormControlSet(nullptr);
        dialog->ValuesSource = [] { return AllAutomatic(); };
    }
    void TearDown() override { delete dialog; }

    vk::TSqlConnection client;  // the client's login
    TServiceEngine service;
    TConfig config;
    TConsoleEngine console;
    vk::client::TFormControlSet* dialog = nullptr;
};

}  // namespace

TEST_F(ControlItemRoad, EveryItemTravelsFromTheDialogToTheConsole) {
    ASSERT_EQ(std::size(Roads), static_cast<size_t>(ControlItemCount));
    std::vector<float> lastSet;
    for (const auto& slot : console.LastSet) lastSet.push_back(slot);
    TStateValues flags = console.GetStateValues();

    double value = 10.25;
    for (const TControlItem& item : ControlItems) {
        SCOPED_TRACE(item.Column);
        const TRoad* road = RoadOf(item.Column);
        ASSERT_NE(road, nullptr);

        // The operator: a new number in the item's edit, or "manual" for its mode.
        dialog->Show();
        std::string sent;
        if (road->lastSet >= 0) {
            value += 1;
            TEdit* edit = dialog->EditByName(road->control);
            ASSERT_NE(edit, nullptr);
            edit->SetText(FloatToStrDot(value));
            edit->SetModified(true);
            sent = FloatToStrDot(value);
        } else {
            TCheckBox* box = dialog->BoxByName(road->control);
            ASSERT_NE(box, nullptr);
            box->click();
            sent = "1";
        }
        dialog->ButSetClick();
        dialog->Hide();

        // The client's insert, on the client's login.
        ASSERT_TRUE(vktest::AdminExec("DELETE FROM velskar.control_vector"));
        ASSERT_TRUE(client.Execute(dialog->SetPointSql)) << dialog->SetPointSql;
        const vktest::Rows rows = vktest::AdminQuery("SELECT * FROM velskar.control_vector");
        ASSERT_EQ(rows.rows.size(), 1u);
        for (const TRoad& other : Roads)
            EXPECT_EQ(rows.IsNull(0, other.column), &other != road) << other.column;
        EXPECT_EQ(rows.At(0, road->column), sent);

        // The service: the row is newer than anything handled, so its one item is queued.
        service.LastSetMoment = 0;
        service.CommandQueue.Clear();
        service.CheckNewSetPoints();
        const std::vector<std::string> queued = service.CommandQueue.Items();
        ASSERT_EQ(queued, std::vector<std::string>{"Set" + std::string(road->column) + ":" + sent});

        // The console: the request as the service frames it, and the answer the service waits for.
        const TLinkReply reply = console.HandleRequestLine(MakeRequestFrame(config.ServerLinkPrefix, queued[0]),
                                                           TLinkTransport::Serial);
        const std::string answerName = queued[0].substr(0, queued[0].find(':') - 1);
        EXPECT_EQ(reply.text, answerName + "_OK:");
        std::string data;
        EXPECT_EQ(CheckAnswerFrame(console.FrameLinkAnswer(reply.text), vk::Utf8ToCp1251(answerName), data),
                  TAnswerCheck::Accepted);

        if (road->lastSet >= 0) {
            lastSet[road->lastSet] = static_cast<float>(value);
        } else {
            StateColumnFlag(flags, *FindStateColumn(road->autoFlag)) = 0;
            StateColumnFlag(flags, *FindStateColumn(road->manualFlag)) = 1;
        }
        for (int i = 0; i < LastSetCount; ++i) EXPECT_EQ(console.LastSet[i].load(), lastSet[i]) << "LastSet " << i;
        const TStateValues now = console.GetStateValues();
        for (const TStateColumn& c : StateColumns) {
            if (c.IsFlag()) {
                EXPECT_EQ(Flag(now, c.Name), Flag(flags, c.Name)) << c.Name;
            }
        }
        const std::vector<std::string> log = console.GetLogList();
        ASSERT_FALSE(log.empty());
        const std::string expectedLog = road->lastSet >= 0 ? road->log + sent : road->log;
        EXPECT_EQ(log.back().substr(log.back().rfind('\t') + 1), expectedLog);
    }
}

TEST_F(ControlItemRoad, ControlVectorHoldsExactlyTheItems) {
    std::set<std::string> columns;
    const vktest::Rows rows = vktest::AdminQuery(
        "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'velskar' AND TABLE_NAME = "
        "'control_vector'");
    for (size_t i = 0; i < rows.rows.size(); ++i) columns.insert(rows.At(i, "COLUMN_NAME"));
    std::set<std::string> expected{"RecMoment", "UserName"};
    for (const TControlItem& item : ControlItems) expected.insert(item.Column);
    EXPECT_EQ(columns, expected);
}

// The one range check the dialog, the service and the console share: a number counts when a
// float32 holds it, that is when it is finite and stays finite once rounded to float32.
TEST(FitsFloat32, HoldsWhatAFloat32KeepsFinite) {
    constexpr double roundsToInfinity = 0x1.ffffffp127;  // half an ulp above FLT_MAX
    struct Case {
        const char* name;
        double value;
        bool fits;
    } cases[] = {
        {"zero", 0, true},
        {"an ordinary set point", 12.5, true},
        {"the largest float32", FLT_MAX, true},
        {"the most negative float32", -FLT_MAX, true},
        {"the float32 maximum as it is printed, rounding down to it", 3.4028235e38, true},
        {"the same, negative", -3.4028235e38, true},
        {"just below the rounding point", std::nextafter(roundsToInfinity, 0.0), true},
        {"the rounding point", roundsToInfinity, false},
        {"the rounding point, negative", -roundsToInfinity, false},
        {"beyond float32", 1e39, false},
        {"the largest double", DBL_MAX, false},
        {"a number that underflows to zero", 1e-50, true},
        {"the smallest float32", FLT_TRUE_MIN, true},
        {"infinity", std::numeric_limits<double>::infinity(), false},
        {"minus infinity", -std::numeric_limits<double>::infinity(), false},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitsFloat32(c.value), c.fits);
    }
}

// The one mode number control_vector and the console link carry, both ways: each mode encodes
// to its number and decodes back to its flags; any other number decodes to off.
TEST(ModeNumber, EachModeBothWaysAndAnyOtherNumberIsOff) {
    struct Case {
        const char* name;
        TDoserMode mode;
        int32_t number;
        uint8_t automatic, manual;
    } modes[] = {
        {"automatic", TDoserMode::Automatic, 2, 1, 0},
        {"manual", TDoserMode::Manual, 1, 0, 1},
        {"off", TDoserMode::Off, 0, 0, 0},
    };
    for (const Case& c : modes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeMode(c.mode), c.number);
        uint8_t automatic = 9, manual = 9;
        DecodeMode(c.number, automatic, manual);
        EXPECT_EQ(automatic, c.automatic);
        EXPECT_EQ(manual, c.manual);
        EXPECT_EQ(ModeOf(automatic, manual), c.mode);
    }
    for (const int32_t unknown :
         {3, -1, -2, 10, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(unknown);
        uint8_t automatic = 9, manual = 9;
        DecodeMode(unknown, automatic, manual);
        EXPECT_EQ(automatic, 0);
        EXPECT_EQ(manual, 0);
    }
}
