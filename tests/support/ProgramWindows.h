#pragma once
// A program's windows as its start makes them, for the tests of that start: made by the
// program's own CreateWindows and destroyed by its DestroyWindows however the test ends; and
// the MDI children an operator sees in a frame, bottom to top. Window thread only.
#include <QMdiArea>
#include <QMdiSubWindow>

#include <utility>
#include <vector>

#include "platform/ui/Form.h"
#include "platform/ui/Program.h"

namespace vktest {

class ProgramWindows {
public:
    explicit ProgramWindows(vk::ui::TProgramStart start) : start_(std::move(start)) { start_.CreateWindows(); }
    ~ProgramWindows() { start_.DestroyWindows(); }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

private:
    vk::ui::TProgramStart start_;
};

// The visible MDI children of `frame`, bottom to top.
inline std::vector<TForm*> ShownMdiChildren(const TForm& frame) {
    std::vector<TForm*> forms;
    for (QMdiSubWindow* w : frame.MdiArea()->subWindowList(QMdiArea::StackingOrder))
        if (w->isVisible()) forms.push_back(dynamic_cast<TForm*>(w->widget()));
    return forms;
}

}  // namespace vktest
