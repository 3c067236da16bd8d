#pragma once
// The client's window tests: one application before the first widget (the shared GUI test
// environment), and message boxes answered by the test instead of an operator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Hooks.h"
#include "platform/ui/Application.h"
#include "support/GuiEnvironment.h"

struct ShownBox {
    std::string text, caption;
    unsigned flags;
};

// The boxes shown since the last Clear, answered with `answer`.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer = vk::IDOK) {
        vk::ui::SetMessageBoxInterceptor([this, answer](const std::string& t, const std::string& c, unsigned f) {
            boxes.push_back({t, c, f});
            return answer;
        });
    }
    ~BoxRecorder() { vk::ui::SetMessageBoxInterceptor({}); }
    std::vector<ShownBox> boxes;
};
