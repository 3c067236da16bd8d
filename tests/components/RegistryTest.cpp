// Every element class of the library enters the registry under "Senkar" with the exact class
// name its objects report, so the windows' exact-class tests and the registry agree.
#include <gtest/gtest.h>

#include <set>

#include "support/ElementTestSupport.h"
#include "components/ActionImage.h"
#include "components/ActionLabel.h"
#include "components/ActionPanel.h"
#include "components/AniTrans.h"
#include "components/Arrow.h"
#include "components/Barrel.h"
#include "components/BladeWheel.h"
#include "components/ConusBox.h"
#include "components/EBM.h"
#include "components/Fan.h"
#include "components/LevelGraph.h"
#include "components/Mixer.h"
#include "components/OutField.h"
#include "components/Pandus.h"
#include "components/Poligon.h"
#include "components/PullOut.h"
#include "components/Pump.h"
#include "components/Separator.h"
#include "components/ShlamBox.h"
#include "components/Skat.h"
#include "components/Transporter.h"
#include "components/Valve.h"
#include "components/WaterBox.h"
#include "components/WaterCircle.h"
#include "components/WaterMEO.h"
#include "components/ElementRegistry.h"

// Each listed class is registered first, and then every registry entry is checked: its page, a
// widget created under a host, and the dynamic class name compared with the registered name.
TEST(Registry, EveryClassUnderItsExactName) {
    const std::pair<const char*, void (*)()> classes[] = {
        {"TOutField", &TOutField::Register},
        {"TPoligon", &TPoligon::Register},
        {"TActionPanel", &TActionPanel::Register},
        {"TActionLabel", &TActionLabel::Register},
        {"TActionImage", &TActionImage::Register},
        {"TArrow", &TArrow::Register},
        {"TValve", &TValve::Register},
        {"TConusBox", &TConusBox::Register},
        {"TPump", &TPump::Register},
        {"TBarrel", &TBarrel::Register},
        {"TLevelGraph", &TLevelGraph::Register},
        {"TSkat", &TSkat::Register},
        {"TWaterBox", &TWaterBox::Register},
        {"TWaterCircle", &TWaterCircle::Register},
        {"TPandus", &TPandus::Register},
        {"TTransporter", &TTransporter::Register},
        {"TWaterMEO", &TWaterMEO::Register},
        {"TPullOut", &TPullOut::Register},
        {"TShlamBox", &TShlamBox::Register},
        {"TAniTrans", &TAniTrans::Register},
        {"TBladeWheel", &TBladeWheel::Register},
        {"TMixer", &TMixer::Register},
        {"TEBM", &TEBM::Register},
        {"TFan", &TFan::Register},
        {"TSeparator", &TSeparator::Register},
    };
    // Calling each Register function adds that class to the shared list that RegisteredClasses
    // returns.
    for (const auto& [name, enter] : classes) enter();
    std::set<std::string> names;
    for (const auto& c : vk::elements::RegisteredClasses()) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Page, "Senkar");
        // The host is destroyed at the end of each iteration, and Qt's parent ownership deletes
        // the created child along with it.
        QWidget host;
        QWidget* made = c.Create(&host);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->parentWidget(), &host);
        // QWidget is polymorphic, so typeid(*made) gives the created object's actual class, not
        // QWidget.
        EXPECT_EQ(vk::ui::ExactClassName(typeid(*made)), c.Name);
        names.insert(c.Name);
    }
    // Since names is a set, a count of 1 shows that the listed class appeared among the registered
    // entries.
    for (const auto& [n, enter] : classes)
        EXPECT_EQ(names.count(n), 1u) << n;
    // ClassNameIs accepts only the object's exact class name and rejects other names such as
    // TCustomControl.
    TOutField f(nullptr);
    EXPECT_TRUE(f.ClassNameIs("TOutField"));
    EXPECT_FALSE(f.ClassNameIs("TCustomControl"));
}
