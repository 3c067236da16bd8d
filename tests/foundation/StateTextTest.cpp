// The state text: what the console writes, the service reads back, and what the reader leaves
// out of a text it cannot trust.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/StateColumns.h"
#include "foundation/StateText.h"
#include "platform/core/DateTime.h"

namespace {

int64_t Ms(vk::TDateTime t) { return vk::DateTimeToMs(t); }

struct RoundTrip {
    const char* name;
    vk::TDateTime moment;
    bool minuteSeconds;
    vk::TDateTime momentRead;  // the moment the text carries: whole seconds, or whole minutes
    std::function<void(TStateValues&)> fill;
};

// Every column a value of its own, from the list, in turn.
std::function<void(TStateValues&)> EachColumnFrom(std::vector<float> values) {
    return [values](TStateValues& v) {
        int i = 0;
        for (const TStateColumn& c : StateColumns) {
            if (c.IsFlag())
                StateColumnFlag(v, c) = static_cast<uint8_t>(i % 3 == 0);
            else
                StateColumnValue(v, c) = values[i % values.size()];
            ++i;
        }
    };
}

// The console writes every column in the table's order, RecMoment first; the service reads back
// the same columns in the same order, each number as the float32 it was written from (the text
// keeps 15 significant digits, more than a float32 needs), each flag as 0 or 1, and the moment
// to the whole second (minute records: to the whole minute).
TEST(StateText, WhatTheConsoleWritesTheServiceReadsBack) {
    const vk::TDateTime t = vk::EncodeDateTime(2024, 3, 15, 10, 20, 30, 0);
    const vk::TDateTime late = vk::EncodeDateTime(2023, 12, 31, 23, 59, 59, 999);
    const RoundTrip cases[] = {
        {"ordinary values", t, false, t, EachColumnFrom({500, 0.1f, 123.456f, 8.25f, 33.3f, 71.01f, 1.0f / 3})},
        {"ordinary values, minute record", t, true, vk::EncodeDateTime(2024, 3, 15, 10, 20, 0, 0),
         EachColumnFrom({12.5f, 0.7f, 2048.125f})},
        {"zeros at midnight", vk::EncodeDateTime(2024, 1, 1, 0, 0, 0, 0), false,
         vk::EncodeDateTime(2024, 1, 1, 0, 0, 0, 0), [](TStateValues&) {}},
        {"negatives", t, false, t, EachColumnFrom({-0.25f, -1e-3f, -123456.7f, -0.0f, -3.3f})},
        {"large and tiny magnitudes", t, false, t,
         EachColumnFrom({FLT_MAX, -FLT_MAX, 3e38f, 16777216.0f, 1e20f, FLT_MIN, FLT_TRUE_MIN, 1e-7f})},
        {"milliseconds are not written", late, false, vk::EncodeDateTime(2023, 12, 31, 23, 59, 59, 0),
         EachColumnFrom({1.5f})},
        {"last second of a minute, minute record", late, true, vk::EncodeDateTime(2023, 12, 31, 23, 59, 0, 0),
         EachColumnFrom({1.5f})},
    };
    for (const RoundTrip& rt : cases) {
        SCOPED_TRACE(rt.name);
        TStateRecord r;
        r.RecMoment = rt.moment;
        rt.fill(r.Values);
        const std::string text = MakeStateText(r, rt.minuteSeconds);
        SCOPED_TRACE(text);

        const std::vector<TStateItem> items = ParseStateItems(text);
        ASSERT_EQ(items.size(), static_cast<size_t>(StateColumnCount) + 1);
        EXPECT_EQ(items[0].column, "RecMoment");
        EXPECT_TRUE(items[0].isMoment);
        EXPECT_EQ(Ms(items[0].moment), Ms(rt.momentRead));
        for (int i = 0; i < StateColumnCount; ++i) {
            const TStateColumn& c = StateColumns[i];
            const TStateItem& it = items[i + 1];
            SCOPED_TRACE(c.Name);
            EXPECT_EQ(it.column, c.Name);
            EXPECT_FALSE(it.isMoment);
            if (c.IsFlag())
                EXPECT_EQ(it.number, StateColumnFlag(r.Values, c));
            else
                EXPECT_EQ(static_cast<float>(it.number), StateColumnValue(r.Values, c));
        }
    }
}

// The moment alone, as both sides name a minute record.
TEST(StateText, MinuteRecordsAreNamedByTheirMinute) {
    const struct {
        vk::TDateTime t;
        const char* text;
    } cases[] = {
        {vk::EncodeDateTime(2024, 3, 15, 10, 20, 30, 0), "2024-03-15 10:20:00"},
        {vk::EncodeDateTime(2023, 12, 31, 23, 59, 59, 999), "2023-12-31 23:59:00"},
        {vk::EncodeDateTime(2024, 2, 29, 0, 0, 0, 0), "2024-02-29 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MinuteMomentText(c.t), c.text);
        vk::TDateTime back = 0;
        ASSERT_TRUE(ParseConsoleMoment(MinuteMomentText(c.t), back));
        EXPECT_EQ(MinuteMomentText(back), c.text);
    }
}

struct Malformed {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, double>> numbers;  // what is kept, in order
    const char* moment;  // the RecMoment kept ("yyyy-mm-dd hh:nn:ss"), or null for none
};

// A text from the link is never trusted: an item is kept only with a known name and a value
// that is a finite number written with '.', or a real moment; everything else is left out and
// the rest of the text still counts.
TEST(StateText, WhatTheReaderLeavesOut) {
    const Malformed cases[] = {
        {"empty text", "", {}, nullptr},
        {"no item has '='", "PLF1,RVF1", {}, nullptr},
        {"unknown and wrongly cased names", "Bogus=1,plf1=2,`PLF1`=3,PLF1=4", {{"PLF1", 4}}, nullptr},
        {"values that are no number", "PLF1=abc,RVF1=,URFK1=1.5x,RGF1=0x10,TRRS1=1e,ZRRS1=--1", {}, nullptr},
        {"no infinity or NaN", "PLF1=nan,RVF1=inf,URFK1=-inf,RGF1=1e999,TRRS1=-1e400", {}, nullptr},
        {"a decimal comma splits the item", "PLF1=1,5,RVF1=2", {{"PLF1", 1}, {"RVF1", 2}}, nullptr},
        {"blanks, tabs and a plus sign", " PLF1 = 2.5 ,\tRVF1\t=+3", {{"PLF1", 2.5}, {"RVF1", 3}}, nullptr},
        {"a repeated column keeps its last value at its first place", "PLF1=1,RVF1=2,PLF1=3",
         {{"PLF1", 3}, {"RVF1", 2}}, nullptr},
        {"a flag is read as any number", "F1AR=2", {{"F1AR", 2}}, nullptr},
        {"a moment without quotes", "RecMoment=2024-05-06 07:08:09,PLF1=1", {{"PLF1", 1}},
         "2024-05-06 07:08:09"},
        {"no such day", "RecMoment='2024-02-30 10:00:00',PLF1=1", {{"PLF1", 1}}, nullptr},
        {"a moment in another form",
         "RecMoment='2024-3-5 10:00:00',RecMoment='06.05.2024 07:08:09',RecMoment='2024-05-06 07:08:09.000'",
         {}, nullptr},
        {"a bad moment after a good one keeps the good one",
         "RecMoment='2024-05-06 07:08:09',RecMoment='2024-13-01 00:00:00'", {}, "2024-05-06 07:08:09"},
        {"an item that reaches into SQL", "PLF1=1);DELETE FROM puf_data;--,RVF1=2", {{"RVF1", 2}}, nullptr},
    };
    for (const Malformed& m : cases) {
        SCOPED_TRACE(m.name);
        SCOPED_TRACE(m.text);
        std::vector<std::pair<std::string, double>> numbers;
        std::vector<std::string> moments;
        for (const TStateItem& it : ParseStateItems(m.text)) {
            if (it.isMoment) {
                EXPECT_EQ(it.column, "RecMoment");
                moments.push_back(vk::FormatDateTime("yyyy-mm-dd hh:nn:ss", it.moment));
            } else {
                numbers.emplace_back(it.column, it.number);
            }
        }
        EXPECT_EQ(numbers, m.numbers);
        EXPECT_EQ(moments, m.moment ? std::vector<std::string>{m.moment} : std::vector<std::string>{});
    }
}

}  // namespace
