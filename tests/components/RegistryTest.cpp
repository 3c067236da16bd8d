// Every element class of the library enters the registry under "Senkar" with the exact class
// name its objects report, so the windows' exact-class tests and the registry agree.
#include <gtest/gtest.h>

#include <set>

#include "support/ElementTestSupport.h"
#include "components/ActionImage.h"
#include "components/ActionLabel.h"
#include "components/ActionPanel.h"
#include "components/Arrow.h"
#include "components/Barrel.h"
#include "components/ConusBox.h"
#include "components/ElementRegistry.h"
#include "components/OutField.h"
#include "components/Poligon.h"
#include "components/Pump.h"
#include "components/Valve.h"

TEST(Registry, EveryClassUnderItsExactName) {
    TOutField::Register();
    TPoligon::Register();
    TActionPanel::Register();
    TActionLabel::Register();
    TActionImage::Register();
    TArrow::Register();
    TValve::Register();
    TConusBox::Register();
    TPump::Register();
    TBarrel::Register();
    std::set<std::string> names;
    for (const auto& c : vk::elements::RegisteredClasses()) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Page, "Senkar");
        QWidget host;
        QWidget* made = c.Create(&host);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->parentWidget(), &host);
        EXPECT_EQ(vk::ui::ExactClassName(typeid(*made)), c.Name);
        names.insert(c.Name);
    }
    for (const char* n : {"TOutField", "TPoligon", "TActionPanel", "TActionLabel", "TActionImage", "TArrow", "TValve",
                          "TConusBox", "TPump", "TBarrel"})
        EXPECT_EQ(names.count(n), 1u) << n;
    TOutField f(nullptr);
    EXPECT_TRUE(f.ClassNameIs("TOutField"));
    EXPECT_FALSE(f.ClassNameIs("TCustomControl"));
}
