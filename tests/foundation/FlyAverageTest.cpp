#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/FlyAverage.h"
#include "platform/core/Hooks.h"

namespace {

struct BoxCatcher {
    std::vector<std::string> texts;
    BoxCatcher() {
        vk::SetMessageBoxHook([this](const std::string& t, const std::string& c, unsigned f) {
            EXPECT_EQ(c, "Ошибка");
            EXPECT_EQ(f, vk::MB_ICONERROR);
            texts.push_back(t);
            return vk::IDOK;
        });
    }
    ~BoxCatcher() { vk::SetMessageBoxHook(nullptr); }
};

}  // namespace

TEST(FlyAverage, RingOfThree) {
    TFlyAverage avg;
    EXPECT_EQ(avg.GetSize(), 10);
    avg.SetSize(3);
    const double expected[] = {1, 1.5, 2, 3, 4};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(avg.Add(i + 1), expected[i]) << i;
    EXPECT_DOUBLE_EQ(avg.GetTotalSum(), 12);
    EXPECT_EQ(avg.GetValCount(), 3);
    EXPECT_EQ(avg.GetWriteIndex(), 2);
    EXPECT_DOUBLE_EQ(avg.GetSigma(), std::sqrt(12.0));
    avg.SetReadIndex(1);
    EXPECT_DOUBLE_EQ(avg.GetReadVal(), 5);
}

TEST(FlyAverage, FourValuesIntoARingOfThree) {
    TFlyAverage avg;
    avg.SetSize(3);
    for (double v : {1.0, 2.0, 3.0, 4.0}) avg.Add(v);
    EXPECT_DOUBLE_EQ(avg.GetAverage(), 3);
    EXPECT_DOUBLE_EQ(avg.GetTotalSum(), 9);
    EXPECT_EQ(avg.GetValCount(), 3);
    EXPECT_EQ(avg.GetWriteIndex(), 1);
}

TEST(FlyAverage, SizeOneFollowsTheLastValue) {
    TFlyAverage avg;
    avg.SetSize(1);
    for (double v : {5.0, -2.0, 7.5}) {
        EXPECT_DOUBLE_EQ(avg.Add(v), v);
        EXPECT_EQ(avg.GetWriteIndex(), 0);
    }
}

TEST(FlyAverage, AcceptedAddsNewDataOnce) {
    TFlyAverage avg;
    avg.SetNewData(5);
    avg.SetAccepted(true);
    avg.SetAccepted(true);
    EXPECT_EQ(avg.GetValCount(), 1);
    EXPECT_TRUE(avg.GetAccepted());
    avg.SetNewData(7);
    EXPECT_FALSE(avg.GetAccepted());
    avg.SetAccepted(false);
    EXPECT_EQ(avg.GetValCount(), 1);
    avg.SetAccepted(true);
    EXPECT_DOUBLE_EQ(avg.GetAverage(), 6);
}

TEST(FlyAverage, RefusedSettingsShowAMessageAndChangeNothing) {
    BoxCatcher boxes;
    TFlyAverage avg;
    avg.SetSize(4);
    avg.Add(3);
    avg.Add(5);
    avg.SetSize(0);
    avg.SetSize(-3);
    EXPECT_EQ(avg.GetSize(), 4);
    EXPECT_EQ(avg.GetValCount(), 2);
    avg.SetReadIndex(2);
    avg.SetReadIndex(4);   // = Size
    avg.SetReadIndex(-1);
    EXPECT_EQ(avg.GetReadIndex(), 2);
    ASSERT_EQ(boxes.texts.size(), 4u);
    EXPECT_EQ(boxes.texts[0], "Нельзя устанавливать размер среднего менше чем 2.");
    EXPECT_EQ(boxes.texts[2], "Индекс чтения должен быть в пределах от 0 до Size.");
    avg.SetSize(6);  // a new size empties the ring
    EXPECT_EQ(avg.GetValCount(), 0);
    EXPECT_EQ(avg.GetAverage(), 0);
    EXPECT_EQ(avg.GetReadIndex(), 0);
}

TEST(FlyAverage, SampleStandardDeviationOnRequest) {
    TFlyAverage avg;
    for (double v : {2.0, 4.0, 4.0, 4.0, 5.0}) avg.Add(v);
    avg.SetSigma(-1);
    EXPECT_EQ(avg.GetSigma(), 0);  // fewer than 6 values
    for (double v : {5.0, 7.0, 9.0}) avg.Add(v);
    avg.SetSigma(-1);
    EXPECT_NEAR(avg.GetSigma(), 2.138, 0.001);
    avg.SetSigma(3);  // other values do nothing
    EXPECT_NEAR(avg.GetSigma(), 2.138, 0.001);
}

TEST(FlyAverage, ANonFiniteValueIsRefusedAndTheSumStaysSound) {
    TFlyAverage avg;
    avg.SetSize(2);
    avg.Add(1);
    EXPECT_THROW(avg.Add(std::nan("")), std::invalid_argument);
    EXPECT_THROW(avg.Add(INFINITY), std::invalid_argument);
    EXPECT_EQ(avg.GetValCount(), 1);
    avg.Add(3);
    avg.Add(5);
    EXPECT_DOUBLE_EQ(avg.GetAverage(), 4);
}

// A calibration point of 1E23 typed by mistake and corrected: once the huge value has left the
// window the average is the mean of what is in it again, at once and not only after a restart.
TEST(FlyAverage, AHugeValueLeavesNothingBehindOnceItHasLeft) {
    struct Case {
        const char* name;
        int size;
        double huge;
        int before;  // ordinary values before the huge one
    } cases[] = {
        {"a tank level after a point of 1E23", 10, 1E23, 3},
        {"the huge value first", 5, 1E23, 0},
        {"a negative one", 7, -3E21, 2},
        {"a long window", 600, 1E23, 100},
        {"a window of two", 2, 1E23, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFlyAverage avg;
        avg.SetSize(c.size);
        std::vector<double> fed;
        auto add = [&](double v) {
            fed.push_back(v);
            return avg.Add(v);
        };
        for (int i = 0; i < c.before; ++i) add(55.0 + 0.01 * i);
        add(c.huge);
        // Ordinary values until the huge one has left, then a while more: every average is the
        // mean of the window as it stands.
        for (int i = 0; i < 2 * c.size + 3; ++i) {
            const double got = add(55.0 + 0.37 * (i % 11));
            if (static_cast<int>(fed.size()) - c.size <= c.before) continue;  // still inside
            double sum = 0;
            for (size_t k = fed.size() - static_cast<size_t>(c.size); k < fed.size(); ++k) sum += fed[k];
            const double mean = sum / c.size;
            ASSERT_NEAR(got, mean, 1e-9 * std::fabs(mean)) << "after " << fed.size() << " values";
            ASSERT_NEAR(avg.GetTotalSum(), sum, 1e-9 * std::fabs(sum));
        }
    }
}

// A signal falling steeply for long: each value leaving is the largest in the window, yet never
// a thousand times what stays, and the rounding each leaves would grow against the values that
// come; the sum taken again at every wrap keeps the average the mean of its window.
TEST(FlyAverage, ASteeplyFallingSignalKeepsTheMeanOfItsWindow) {
    TFlyAverage avg;
    avg.SetSize(10);
    std::vector<double> fed;
    for (int k = 0; k < 300; ++k) {
        fed.push_back(1E20 * std::ldexp(1.0 + 0.3 * (k % 7), -k / 2));
        const double got = avg.Add(fed.back());
        if (fed.size() < 10) continue;
        double sum = 0;
        for (size_t i = fed.size() - 10; i < fed.size(); ++i) sum += fed[i];
        ASSERT_NEAR(got, sum / 10, 1e-9 * sum / 10) << "after " << fed.size() << " values";
    }
}
