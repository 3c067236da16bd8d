#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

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
