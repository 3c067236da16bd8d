#pragma once
// Every GUI test needs one application before the first widget.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { vk::ui::InitApplication(); }
};

inline const bool kGuiEnvironmentRegistered = [] {
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
    return true;
}();
