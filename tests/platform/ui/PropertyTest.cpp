// The shared setter shape: unchanged values do nothing, changed ones store and notify once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui/Property.h"

TEST(SetProperty, StoresAndNotifiesOnlyOnChange) {
    int repaints = 0;
    auto repaint = [&] { ++repaints; };

    int i = 40;
    EXPECT_FALSE(vk::SetProperty(i, 40, repaint));
    EXPECT_TRUE(vk::SetProperty(i, 90, repaint));
    EXPECT_EQ(i, 90);

    std::string s = "###0.0";
    EXPECT_FALSE(vk::SetProperty(s, std::string("###0.0"), repaint));
    EXPECT_TRUE(vk::SetProperty(s, "###0 л/ч", repaint));
    EXPECT_EQ(s, "###0 л/ч");

    double d = 1.0;
    EXPECT_FALSE(vk::SetProperty(d, 1.0, repaint));
    EXPECT_TRUE(vk::SetProperty(d, 1.0 + 1e-15, repaint));  // exact comparison
    EXPECT_TRUE(vk::SetProperty(d, NAN, repaint));
    EXPECT_FALSE(vk::SetProperty(d, NAN, repaint));           // NaN after NaN: unchanged
    EXPECT_EQ(repaints, 4);

    bool b = false;
    EXPECT_TRUE(vk::SetProperty(b, true));  // store-only form
    EXPECT_TRUE(b);
    EXPECT_EQ(repaints, 4);
}
