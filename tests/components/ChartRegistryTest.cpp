// The instrument and chart elements enter the registry under their exact class names: the
// gauges and the array graph on "Senkar", the monitor graph and the spectrum display on "ZEDA".
#include <gtest/gtest.h>

#include <map>

#include "support/ElementTestSupport.h"
#include "components/ArGraph.h"
#include "components/DensMeter.h"
#include "components/ElementRegistry.h"
#include "components/MonGraph.h"
#include "components/Spectr.h"
#include "components/TermoScale.h"

TEST(ChartRegistry, EveryClassOnItsPage) {
    TArGraph::Register();
    TDensMeter::Register();
    TTermoScale::Register();
    TMonGraph::Register();
    TSpectr::Register();
    const std::map<std::string, std::string> expected{{"TArGraph", "Senkar"},
                                                      {"TDensMeter", "Senkar"},
                                                      {"TTermoScale", "Senkar"},
                                                      {"TMonGraph", "ZEDA"},
                                                      {"TSpectr", "ZEDA"}};
    for (const auto& [name, page] : expected) {
        SCOPED_TRACE(name);
        const vk::elements::TElementClass* c = vk::elements::FindClass(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Page, page);
        QWidget host;
        QWidget* made = c->Create(&host);
        EXPECT_EQ(vk::ui::ExactClassName(typeid(*made)), name);
    }
}
