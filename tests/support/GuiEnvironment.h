#pragma once
// Every window test needs one application before the first widget: including this header
// registers a test environment that makes it. A test that uses this links vk_platform_ui.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"

namespace vktest {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { vk::ui::InitApplication(); }
};

inline const bool kGuiEnvironmentRegistered = [] {
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
    return true;
}();

}  // namespace vktest
