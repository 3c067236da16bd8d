// The curve tables of the graph windows: every curve of every window names a state column
// that exists and is a value (no mode flag), on a chart and a curve the window has. The tables
// name the columns by text; a misspelt name would be found only when a load reads it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "GuiMain.h"
#include "foundation/StateColumns.h"
#include "platform/core/Process.h"
#include "support/TempDir.h"
#include "windows/FlokGraph.h"
#include "windows/FlotGraph.h"
#include "windows/GraphBakLevel.h"

using namespace vk::windows;

namespace {

TEST(CurveTables, EveryCurveNamesAnExistingValueColumn) {
    vktest::TempDir dir;  // the windows keep their limits files in the program folder
    vk::SetProgramPathForTests(dir.file("Velskar"));
    TGraphDataSource source;
    source.Connected = [] { return false; };
    source.Params = [](vk::TSqlConnectParams&) { return false; };
    source.MinuteList = [] { return std::vector<TMinuteRecord>{}; };
    struct Window {
        const char* name;
        std::function<std::unique_ptr<TGraphWindow>()> make;
        int section;  // the section every curve belongs to; -1: any
    } windows[] = {
        {"flotation, section 1", [&] { return std::make_unique<TFormFlotGraph>(nullptr, "", 0, source); }, 0},
        {"flotation, section 2", [&] { return std::make_unique<TFormFlotGraph>(nullptr, "", 1, source); }, 1},
        {"flocculant", [&] { return std::make_unique<TFormFlokGraph>(nullptr, source); }, -1},
        {"tank levels", [&] { return std::make_unique<TFormGraphBakLevel>(nullptr, source); }, -1},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        const std::unique_ptr<TGraphWindow> window = w.make();
        ASSERT_FALSE(window->CurveSources().empty());
        for (const TCurveSource& curve : window->CurveSources()) {
            SCOPED_TRACE(testing::Message() << "chart " << curve.Place << ", curve " << curve.Curve);
            ASSERT_NE(curve.Column, nullptr) << "the name is no state column";
            EXPECT_EQ(FindStateColumn(curve.Column->Name), curve.Column);
            EXPECT_FALSE(curve.Column->IsFlag()) << curve.Column->Name;
            if (w.section >= 0) {
                EXPECT_EQ(curve.Column->Section, w.section) << curve.Column->Name;
            }
            ASSERT_GE(curve.Place, 0);
            ASSERT_LT(curve.Place, TGraphWindow::MaxGraphs);
            ASSERT_NE(window->Graphs[curve.Place], nullptr);
            EXPECT_GE(curve.Curve, 0);
            EXPECT_LT(curve.Curve, window->Graphs[curve.Place]->GraphCount());
        }
    }
}

}  // namespace
