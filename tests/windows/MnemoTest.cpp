// The mimic window offscreen: section colouring by the averaged pulp flow, the concentrate
// tanks' fixed colour, the mode display, the manual-mode visibility rule, the blinking link
// panel, a damaged value block, and the console's control-log lines on a section change.
// The values reach the window as the main window hands them over: a copy of the block the
// receiving thread fills.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "GuiMain.h"
#include "components/ActionPanel.h"
#include "components/Poligon.h"
#include "support/ElementTestSupport.h"
#include "support/Events.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "foundation/Config.h"
#include "platform/core/DateTime.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "platform/ui/Graphics.h"
#include "windows/EditorDialogs.h"
#include "windows/ElementRegistrations.h"
#include "windows/LabelFonts.h"
#include "windows/FormColorConfig.h"
#include "windows/FormMainMenu.h"
#include "windows/FormMnemo.h"
#include "windows/OperatorForms.h"

using namespace vk::windows;
using vk::windows::EditMode;

namespace {

class Mnemo : public ::testing::Test {
protected:
    void SetUp() override {
        vk::SetProgramPathForTests(dir.file("Velskar"));
        MakeForm();
    }
    void SetValues(const std::function<void(TStateValues&)>& f) {
        std::lock_guard<std::mutex> g(lock);
        f(values);
    }
    TColor ArrowColor(const char* name) { return form->Find<TArrow>(name)->Color(); }

    // The window as the program makes it at start: the values and the link state from the
    // test, the timer left to the test.
    void MakeForm() {
        form = std::make_unique<TFormMnemo>(nullptr, nullptr);
        form->TimerUpdate->SetEnabled(false);
        // As the receiving thread fills the block: under its lock, read as a copy.
        form->ValuesSource = [this] {
            std::lock_guard<std::mutex> g(lock);
            return values;
        };
        form->LinkAlive = [this] { return alive; };
    }

    vktest::TempDir dir;
    // The program's folder is the current one, as at start (the label fonts file is
    // .\config\FormMnemo.INI).
    vktest::CurrentFolder here{dir.path()};
    std::mutex lock;
    TStateValues values;
    bool alive = true;
    std::unique_ptr<TFormMnemo> form;
};

TEST_F(Mnemo, SectionColoursFollowThePulpFlowStrictly) {
    const TColor on = AppConfig.OnColors[0], off = AppConfig.OffColors[0];
    ASSERT_NE(on, off);
    struct Case {
        float rvf1, rvf2;
        bool forced;
        TColor pulp1, pulp2;
    };
    const float limit = static_cast<float>(AppConfig.MIN_RVF);
    for (const Case c : {Case{0, 0, true, off, off}, Case{limit, 0, false, off, off},
                         Case{limit + 0.5f, 0, false, on, off}, Case{0, 80, false, off, on},
                         Case{NAN, 80, false, off, on}}) {
        SCOPED_TRACE(testing::Message() << c.rvf1 << " " << c.rvf2);
        SetValues([&](TStateValues& v) {
            v.RVF(0) = c.rvf1;
            v.RVF(1) = c.rvf2;
        });
        form->UpdateSectionColors(c.forced);
        EXPECT_EQ(ArrowColor("ArrowPulp1_1"), c.pulp1);
        EXPECT_EQ(ArrowColor("ArrowPulp2_1"), c.pulp2);
        EXPECT_EQ(form->Find<TConusBox>("ConusBoxPulp1")->WaterColor(), c.pulp1);
        const bool run1 = c.pulp1 == on;
        EXPECT_EQ(ArrowColor("ArrowTRRS1"), run1 ? AppConfig.OnColors[1] : AppConfig.OffColors[1]);
        EXPECT_EQ(ArrowColor("ArrowFlok1_1"), run1 ? AppConfig.OnColors[5] : AppConfig.OffColors[5]);
        EXPECT_EQ(form->Find<TValve>("ValveTRRP1")->Pen()->Color(),
                  run1 ? AppConfig.OnColors[2] : AppConfig.OffColors[2]);
        // The tanks keep the concentrate's "on" colour, whatever the sections do.
        for (const char* tank : {"ConusBoxURFK12", "ConusBoxURFK1", "ConusBoxURFK2"})
            EXPECT_EQ(form->Find<TConusBox>(tank)->WaterColor(), AppConfig.OnColors[3]);
    }
}

TEST_F(Mnemo, ModeTable) {
    struct Case {
        bool a, m;
        const char* text;
        TColor brush, font;
    };
    for (const Case c : {Case{true, false, "АВТОМАТ", vk::clSkyBlue, vk::clNavy},
                         Case{false, true, "РУЧНОЙ", vk::clLime, vk::clBlack},
                         Case{false, false, "ВЫКЛ", vk::clRed, vk::clBlack},
                         Case{true, true, "  ", vk::clYellow, vk::clBlack}}) {
        SCOPED_TRACE(c.text);
        SetValues([&](TStateValues& v) {
            v.F2AFL = c.a;
            v.F2RFL = c.m;
        });
        form->TimerUpdateTimer();
        auto* f = form->Find<TOutField>("OutField_F_mode2");
        EXPECT_EQ(f->OutFormat(), c.text);
        EXPECT_EQ(f->Brush()->Color(), c.brush);
        EXPECT_EQ(f->Font()->Color(), c.font);
        EXPECT_EQ(TFormMnemo::ModeText(c.a, c.m), c.text);
    }
}

TEST_F(Mnemo, ManualModeHidesTheSpecificConsumptionAndAutomaticShowsItAgain) {
    form->Show();
    for (const bool manual : {true, false}) {
        SCOPED_TRACE(manual);
        SetValues([&](TStateValues& v) {
            v.F1RR = manual;
            v.F2RFL = manual;
        });
        form->TimerUpdateTimer();
        for (const char* name : {"OutFieldZRRS1", "OutFieldZRRP1", "LabelZRRS1", "LabelZRRP1", "ArrowZRRP1_1",
                                 "ArrowZRRP1_2", "OutFieldZRFL2", "LabelZRFL2", "ArrowZRFL2_1", "ArrowZRFL2_2"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(form->Find<QWidget>(name)->isHidden(), manual);
        }
        EXPECT_FALSE(form->Find<QWidget>("OutFieldZRRS2")->isHidden());  // section 2's collector is not manual
        EXPECT_FALSE(form->Find<QWidget>("OutFieldZRFL1")->isHidden());
    }
}

TEST_F(Mnemo, TheLinkPanelBlinksOnceASecondWhileTheLinkIsStale) {
    form->Show();
    const vk::TDateTime t = vk::EncodeDateTime(2026, 12, 14, 10, 0, 0, 0);
    form->UpdateFromValues(values, true, t);
    EXPECT_TRUE(form->PanelLinkError->isHidden());
    for (int sec = 0; sec < 4; ++sec) {
        SCOPED_TRACE(sec);
        form->UpdateFromValues(values, false, t + sec / 86400.0);
        EXPECT_FALSE(form->PanelLinkError->isHidden());
        const bool odd = sec % 2 == 1;
        EXPECT_EQ(form->PanelLinkError->Color(), odd ? vk::clRed : vk::clWhite);
        EXPECT_EQ(form->PanelLinkError->FontColor(), odd ? vk::clWhite : vk::clRed);
    }
    EXPECT_EQ(form->PanelLinkError->Caption(), "Сбой связи");
}

TEST_F(Mnemo, ValuesReachTheirFieldsAndDamagedOnesDoNotStopTheTimer) {
    SetValues([](TStateValues& v) {
        v.TRRS[0] = 31;
        v.ZRFL[1] = 12;
        v.In[0][SlotURFK12] = 55.7f;
        v.In[1][SlotURFK] = 42;
    });
    form->TimerUpdateTimer();
    EXPECT_EQ(form->Find<TOutField>("OutFieldTRRS1")->OutValue(), 31);
    EXPECT_EQ(form->Find<TOutField>("OutFieldZRFL2")->OutValue(), 12);
    EXPECT_FLOAT_EQ(form->Find<TOutField>("OutFieldURFK12")->OutValue(), 55.7f);
    EXPECT_EQ(form->Find<TConusBox>("ConusBoxURFK12")->WaterH(), 55);
    EXPECT_EQ(form->Find<TConusBox>("ConusBoxURFK2")->WaterH(), 42);

    SetValues([](TStateValues& v) {
        v.TRRS[0] = NAN;
        v.In[0][SlotURFK12] = INFINITY;
        v.In[1][SlotURFK] = -INFINITY;
        v.RVF(0) = NAN;
    });
    form->Show();
    form->TimerUpdateTimer();
    form->grab();  // the fields format and paint what they got
    EXPECT_TRUE(std::isnan(form->Find<TOutField>("OutFieldTRRS1")->OutValue()));
    EXPECT_EQ(form->Find<TConusBox>("ConusBoxURFK12")->WaterH(), 55);  // kept
}

// Each column of each section lands in the field named after it (the name its look is stored
// under), and in no other: a distinct value per field shows a crossed or missing wire.
TEST_F(Mnemo, EveryValueReachesTheFieldNamedAfterItsColumn) {
    const struct {
        const char* column;
        std::function<float&(TStateValues&, int)> slot;
    } columns[] = {
        {"TRRS", [](TStateValues& v, int s) -> float& { return v.TRRS[s]; }},
        {"TRRP", [](TStateValues& v, int s) -> float& { return v.TRRP[s]; }},
        {"ZRRS", [](TStateValues& v, int s) -> float& { return v.ZRRS[s]; }},
        {"ZRRP", [](TStateValues& v, int s) -> float& { return v.ZRRP[s]; }},
        {"PLF", [](TStateValues& v, int s) -> float& { return v.PLF(s); }},
        {"RGF", [](TStateValues& v, int s) -> float& { return v.RGF[s]; }},
        {"RVF", [](TStateValues& v, int s) -> float& { return v.RVF(s); }},
        {"TRFL", [](TStateValues& v, int s) -> float& { return v.TRFL[s]; }},
        {"ZRFL", [](TStateValues& v, int s) -> float& { return v.ZRFL[s]; }},
        {"URFK", [](TStateValues& v, int s) -> float& { return v.In[s][SlotURFK]; }},
    };
    std::map<std::string, float> expected;
    float next = 1;
    SetValues([&](TStateValues& v) {
        for (int s = 0; s < 2; ++s)
            for (const auto& c : columns) {
                c.slot(v, s) = next;
                expected[std::string("OutField") + c.column + std::to_string(s + 1)] = next++;
            }
        v.In[0][SlotURFK12] = next;
        expected["OutFieldURFK12"] = next;
    });
    form->TimerUpdateTimer();
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        auto* f = form->Find<TOutField>(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->OutValue(), value);
    }
}

TEST_F(Mnemo, ANotForcedChangeIsReportedOnce) {
    std::vector<std::pair<int, bool>> changes;
    form->OnSectionChange = [&](int s, bool r) { changes.push_back({s, r}); };
    form->UpdateSectionColors(true);
    SetValues([](TStateValues& v) { v.RVF(1) = 90; });
    form->UpdateSectionColors(false);
    form->UpdateSectionColors(false);
    SetValues([](TStateValues& v) { v.RVF(1) = 0; });
    form->UpdateSectionColors(true);  // forced: follows the state without a report
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{1, true}}));
}

// The windows render whole, with their parts where they belong: the mimic at both screen
// sizes with a running section in its colours, the colour settings, the about box, the main
// menu, and each element editor with its preview element in its design look. The pictures go
// through SaveShot for a person to look at.
TEST_F(Mnemo, RendersEveryWindowWithItsParts) {
    SetValues([](TStateValues& v) {
        v.RVF(0) = 412;
        v.PLF(0) = 318;
        v.RGF[0] = 162;
        v.TRRS[0] = 29;
        v.TRRP[0] = 68;
        v.TRFL[0] = 11;
        v.ZRRS[0] = 41;
        v.ZRRP[0] = 88;
        v.ZRFL[0] = 9;
        v.F1AR = 1;
        v.F1AFL = 1;
        v.In[0][SlotURFK] = 63.4f;
        v.In[0][SlotURFK12] = 47.2f;
        v.RVF(1) = 12;
        v.F2RR = 1;
        v.In[1][SlotURFK] = 18.9f;
    });
    alive = false;
    form->UpdateSectionColors(true);
    const auto rgb = [](TColor c) { return vk::ToQColor(c).rgb() & 0xFFFFFFu; };
    // Pixels of `colour` where `part` lies in the picture of `top`.
    const auto inPart = [](const QImage& img, QWidget* part, QWidget* top, QRgb colour) {
        const QPoint at = part->mapTo(top, QPoint(0, 0));
        return vktest::CountColour(img, at.x(), at.y(), std::min(img.width(), at.x() + part->width()),
                                   std::min(img.height(), at.y() + part->height()), colour);
    };
    // Many colours: a drawn window, not an empty one.
    const auto colours = [](const QImage& img) {
        std::set<QRgb> seen;
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3) seen.insert(vktest::Rgb(img, x, y));
        return seen.size();
    };
    auto* pulp = form->Find<TArrow>("ArrowPulp1_1");
    ASSERT_NE(pulp, nullptr);
    for (const auto& [w, h] : {std::pair{1280, 900}, std::pair{1920, 1000}}) {
        SCOPED_TRACE(w);
        form->SetClientSize(w, h);
        form->Show();
        form->TimerUpdateTimer();
        const QImage img = form->grab().toImage();
        vktest::SaveShot(img, ("mnemo_" + std::to_string(w) + ".png").c_str());
        EXPECT_EQ(img.size(), QSize(w, h));
        EXPECT_GT(colours(img), 8u);
        EXPECT_GT(inPart(img, pulp, form.get(), rgb(pulp->Color())), 20) << "the running section's pulp arrow";
    }
    auto shot = [](TForm& f, const char* name) {
        f.Show();
        const QImage img = f.grab().toImage();
        vktest::SaveShot(img, name);
        f.Hide();
        return img;
    };
    // Text of a colour: the pixels near `c` (smoothed edges mix it with the background).
    const auto near = [](const QImage& img, const QRect& r, QColor c) {
        int n = 0;
        for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
                const QColor p = img.pixelColor(x, y);
                n += std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 60;
            }
        return n;
    };
    const auto rectIn = [](QWidget* part, QWidget* top) { return QRect(part->mapTo(top, QPoint(0, 0)), part->size()); };
    const QColor navy = vk::ToQColor(vk::clNavy);

    // The colour dialog: its headings over their columns, the six groups in their order, each
    // row's two swatches in the colours of the running and the stopped set, and its buttons.
    TFormColorConfig colourDialog(nullptr, nullptr);
    const QImage colourShot = shot(colourDialog, "colours.png");
    EXPECT_EQ(colourDialog.Caption(), "Настройки оформления");
    std::map<std::string, QRect> headings;
    for (TLabel* l : colourDialog.findChildren<TLabel*>()) headings[l->Caption()] = rectIn(l, &colourDialog);
    const QRect groups = headings["Группа компонентов"], onColumn = headings["Цвет в активном режиме"],
                offColumn = headings["Цвет в режиме выключено"];
    ASSERT_FALSE(groups.isEmpty());
    ASSERT_FALSE(onColumn.isEmpty());
    ASSERT_FALSE(offColumn.isEmpty());
    for (const QRect& h : {groups, onColumn, offColumn}) EXPECT_GT(near(colourShot, h, navy), 20) << "navy text";
    std::vector<TPanel*> groupRows;
    for (TPanel* p : colourDialog.findChildren<TPanel*>())
        if (p->Name().rfind("PanelRow", 0) == 0) groupRows.push_back(p);
    std::sort(groupRows.begin(), groupRows.end(), [](TPanel* a, TPanel* b) { return a->y() < b->y(); });
    const char* groupNames[6] = {"Пульпа", "Собиратель", "Вспениватель", "Концентрат", "Флотоотходы", "Флокулянт"};
    ASSERT_EQ(groupRows.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(groupNames[i]);
        EXPECT_EQ(groupRows[i]->Caption(), groupNames[i]);
        const QRect row = rectIn(groupRows[i], &colourDialog);
        EXPECT_GT(row.left(), groups.left() - 10);
        EXPECT_LT(row.right(), groups.right() + 10);
        for (const auto& [swatch, column, colour] :
             {std::tuple{colourDialog.OutFieldOn[i], onColumn, AppConfig.OnColors[i]},
              std::tuple{colourDialog.OutFieldOff[i], offColumn, AppConfig.OffColors[i]}}) {
            const QRect r = rectIn(swatch, &colourDialog);
            EXPECT_EQ(r.center().y(), row.center().y()) << swatch->Name();
            EXPECT_TRUE(column.left() <= r.center().x() && r.center().x() <= column.right()) << swatch->Name();
            EXPECT_GT(vktest::CountColour(colourShot, r.left(), r.top(), r.right(), r.bottom(), rgb(colour)),
                      r.width() * r.height() / 2)
                << swatch->Name();
            EXPECT_EQ(swatch->Hint(), "Выбрать другой цвет...");
            EXPECT_EQ(swatch->cursor().shape(), Qt::PointingHandCursor);
        }
    }
    EXPECT_EQ(colourDialog.ButApplyNewColors->Caption(), "Принять изменения");
    EXPECT_EQ(colourDialog.BitBtn1->Caption(), "Закрыть");
    EXPECT_EQ(colourDialog.BitBtn1->Kind(), bkCancel);
    EXPECT_EQ(colourDialog.ButColorConfigOn->Caption(), "Включить");
    EXPECT_TRUE(colourDialog.ButColorConfigOn->Default());
    EXPECT_EQ(colourDialog.ButColorConfigOff->Caption(), "Выключить");
    EXPECT_TRUE(colourDialog.ButColorConfigOff->Cancel());
    auto* editGroup = dynamic_cast<TGroupBox*>(colourDialog.ButColorConfigOn->parentWidget());
    ASSERT_NE(editGroup, nullptr);
    EXPECT_EQ(editGroup->Caption(), "Режим интерактивной настройки других компонентов");
    EXPECT_EQ(colourDialog.ButColorConfigOff->parentWidget(), editGroup);

    // The about box: teal, the aqua title over its black shadow shifted right and down, and the
    // white lines centred below them, one of them the version.
    TFormAbout about(nullptr);
    const QImage aboutShot = shot(about, "about.png");
    EXPECT_EQ(about.Caption().rfind("О программе", 0), 0u) << about.Caption();
    const QRgb teal = rgb(vk::clTeal);
    EXPECT_GT(vktest::CountColour(aboutShot, 0, 0, aboutShot.width(), aboutShot.height(), teal),
              aboutShot.width() * aboutShot.height() / 2);
    for (TLabel* l : {about.LabelTitle, about.LabelShadow}) {
        EXPECT_EQ(l->Caption(), "SENKAR-Velskar");
        EXPECT_EQ(l->font().family().toStdString(), "Times New Roman");
        EXPECT_TRUE(l->font().bold());
        EXPECT_EQ(l->font().pixelSize(), 37);
    }
    // Where each colour lies: its pixels' middle, over the title's and shadow's area.
    const QRect title = rectIn(about.LabelTitle, &about).united(rectIn(about.LabelShadow, &about));
    const auto middle = [&](QRgb colour, int& count) {
        QPointF sum;
        count = 0;
        for (int y = title.top(); y <= title.bottom(); ++y)
            for (int x = title.left(); x <= title.right(); ++x)
                if (vktest::Rgb(aboutShot, x, y) == colour) {
                    sum += QPointF(x, y);
                    ++count;
                }
        return count ? sum / count : QPointF();
    };
    int aquaCount = 0, blackCount = 0;
    const QPointF aqua = middle(rgb(vk::clAqua), aquaCount), black = middle(0x000000, blackCount);
    EXPECT_GT(aquaCount, 300) << "the aqua title";
    EXPECT_GT(blackCount, 50) << "the shadow's edges";
    EXPECT_GT(black.x(), aqua.x());
    EXPECT_GT(black.y(), aqua.y());
    const QRect memo = rectIn(about.Memo1, &about);
    EXPECT_GT(memo.top(), rectIn(about.LabelTitle, &about).bottom());
    const QString memoText = QString::fromStdString(about.Memo1->Caption());
    EXPECT_TRUE(memoText.split('\n').contains(QStringLiteral("Версия  Q409.01.21K от 28.07.2008"))) << about.Memo1->Caption();
    int left = memo.right(), right = memo.left(), white = 0;
    for (int y = memo.top(); y <= memo.bottom(); ++y)
        for (int x = memo.left(); x <= memo.right(); ++x)
            if (vktest::Rgb(aboutShot, x, y) == 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
                ++white;
            }
    EXPECT_GT(white, 300) << "white lines";
    EXPECT_LE(std::abs((left - memo.left()) - (memo.right() - right)), 4) << "centred";
    EXPECT_EQ(about.BitBtn1->Caption(), "Закрыть");
    EXPECT_TRUE(about.BitBtn1->Default());
    EXPECT_TRUE(about.BitBtn1->Cancel());
    EXPECT_EQ(about.BitBtn1->ModalResult(), mrOk);
    CreateEditorDialogs(nullptr);
    const QRgb red = 0xFF0000, yellow = 0xFFFF00;
    const QImage arrow = shot(*FormArrowEdit, "edit_arrow.png");
    EXPECT_GT(inPart(arrow, FormArrowEdit->Arrow1, FormArrowEdit, red), 50) << "the red preview arrow";
    const QImage field = shot(*FormOutFieldEdit, "edit_outfield.png");
    EXPECT_GT(inPart(field, FormOutFieldEdit->TestOutField, FormOutFieldEdit, 0x808080), 20) << "its grey border";
    const QImage poligon = shot(*FormEditPoligon, "edit_poligon.png");
    EXPECT_GT(inPart(poligon, FormEditPoligon->TestPoligon, FormEditPoligon, yellow), 500) << "the star's fill";
    EXPECT_GT(inPart(poligon, FormEditPoligon->TestPoligon, FormEditPoligon, red), 50) << "the star's walls";
    const QImage pump = shot(*FormEditPump, "edit_pump.png");
    EXPECT_GT(inPart(pump, FormEditPump->TestPump, FormEditPump, yellow), 200);
    EXPECT_GT(inPart(pump, FormEditPump->TestPump, FormEditPump, red), 20);
    const QImage barrel = shot(*FormEditBarrel, "edit_barrel.png");
    EXPECT_GT(inPart(barrel, FormEditBarrel->TestBarrel, FormEditBarrel, yellow), 20) << "the yellow walls";
    EXPECT_GT(inPart(barrel, FormEditBarrel->TestBarrel, FormEditBarrel, 0x808080), 1000) << "the grey above 8 of 10";
    int water = 0;  // from aqua at the top to navy at the bottom: blue without red
    for (int y = 20; y < 140; ++y)
        for (int x = 20; x < 160; ++x) water += qRed(barrel.pixel(x, y)) < 40 && qBlue(barrel.pixel(x, y)) > 100;
    EXPECT_GT(water, 8000) << "the water";
    QObject owner;
    std::array<TAction*, TFormMainMenu::RowCount> actions{};
    const char* captions[] = {"Мнемосхема  обогащения  флотацией", "Графики параметров флотации секции 1",
                              "Графики параметров флотации секции 2", "Графики расхода флокулянта",
                              "Графики изменения уровней", "Задания режимов управления", "Сводная таблица"};
    for (int i = 0; i < TFormMainMenu::RowCount; ++i) {
        actions[i] = new TAction(&owner);
        actions[i]->SetCaption(captions[i]);
    }
    TFormMainMenu menu(nullptr, actions, nullptr);
    menu.SetClientSize(1200, 760);
    const QImage rows = shot(menu, "mainmenu.png");
    EXPECT_EQ(rows.size(), QSize(1200, 760));
    EXPECT_GT(colours(rows), 2u);
}

}  // namespace

namespace {

TEST_F(Mnemo, NewColoursAreStoredAndRecolourARunningSectionAtOnce) {
    FormMnemo = form.get();
    const TColor saved[6] = {AppConfig.OnColors[0], AppConfig.OnColors[1], AppConfig.OnColors[2],
                             AppConfig.OnColors[3], AppConfig.OnColors[4], AppConfig.OnColors[5]};
    SetValues([](TStateValues& v) { v.RVF(0) = 300; });
    form->UpdateSectionColors(true);

    vk::TIniFile ini(dir.file("Velskar.INI"));
    TFormColorConfig dialog(nullptr, [&ini] { return &ini; });
    dialog.FormShow();
    EXPECT_EQ(dialog.OutFieldOn[0]->Brush()->Color(), AppConfig.OnColors[0]);
    const auto oldPick = PickColor;
    PickColor = [](TColor, TColor& c) {
        c = 0x123456;
        return true;
    };
    dialog.OnColorConfigClick(dialog.OutFieldOn[0]);
    PickColor = oldPick;
    EXPECT_NE(ArrowColor("ArrowPulp1_1"), 0x123456);  // nothing applied yet
    dialog.ButApplyNewColorsClick();
    EXPECT_EQ(AppConfig.OnColors[0], 0x123456);
    EXPECT_EQ(ArrowColor("ArrowPulp1_1"), 0x123456);
    EXPECT_NE(ArrowColor("ArrowPulp2_1"), 0x123456);  // section 2 stopped
    EXPECT_EQ(vk::TIniFile(dir.file("Velskar.INI")).ReadInteger("OnColors", "Pulpa", 0), 0x123456);

    for (int i = 0; i < 6; ++i) AppConfig.OnColors[i] = saved[i];
    FormMnemo = nullptr;
}

// The colour squares from the keyboard: Tab reaches each in turn and marks it with a ring, and
// Space or Enter on it opens the colour dialog as a click does (not the default button).
TEST(ColourSettings, TheSwatchesAreReachedAndPickedByKeyboard) {
    TFormColorConfig dialog(nullptr, nullptr);
    dialog.Show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    std::vector<TColor> asked;
    const auto oldPick = PickColor;
    PickColor = [&asked](TColor start, TColor& c) {
        asked.push_back(start);
        c = 0x123456;
        return true;
    };
    dialog.OutFieldOn[0]->setFocus(Qt::TabFocusReason);
    const QColor ring = dialog.FocusMark->palette().color(QPalette::Window);
    struct Step {
        const char* what;
        TOutField* swatch;
        Qt::Key key;
    };
    const Step steps[] = {
        {"the first row's stopped colour", dialog.OutFieldOff[0], Qt::Key_Space},
        {"the second row's running colour", dialog.OutFieldOn[1], Qt::Key_Return},
        {"the second row's stopped colour", dialog.OutFieldOff[1], Qt::Key_Enter},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), s.swatch);
        // The ring shows around the focused swatch, in the picture.
        const QImage shot = dialog.grab().toImage();
        const QRect r(s.swatch->mapTo(&dialog, QPoint(0, 0)), s.swatch->size());
        const QRgb mark = ring.rgb() & 0xFFFFFFu;
        const int marked = vktest::CountColour(shot, r.left() - 3, r.top() - 3, r.right() + 4, r.bottom() + 4, mark) -
                           vktest::CountColour(shot, r.left(), r.top(), r.right() + 1, r.bottom() + 1, mark);
        EXPECT_GT(marked, 2 * (r.width() + r.height()));
        if (s.key == Qt::Key_Space) vktest::SaveShot(shot, "colours_swatch_focused.png");
        // Enter is the swatch's: no button is drawn as the one Enter presses.
        for (TButton* b : dialog.Client()->findChildren<TButton*>()) EXPECT_FALSE(b->isDefault()) << b->Caption();
        const TColor before = s.swatch->Brush()->Color();
        const size_t opened = asked.size();
        QTest::keyClick(s.swatch, s.key);
        ASSERT_EQ(asked.size(), opened + 1);
        EXPECT_EQ(asked.back(), before);
        EXPECT_EQ(s.swatch->Brush()->Color(), 0x123456);
    }
    PickColor = oldPick;
    EXPECT_FALSE(EditMode);  // Enter did not press "Включить"
    // The last swatch leads on to the buttons, and the ring goes with the focus.
    dialog.OutFieldOff[5]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.OutFieldOff[5], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.ButApplyNewColors);
    EXPECT_TRUE(dialog.ButApplyNewColors->isDefault());
    EXPECT_FALSE(dialog.FocusMark->isVisible());
}

TEST_F(Mnemo, EditModeOnAndOffHooksAndUnhooksAndReloadsTheLooks) {
    FormMnemo = form.get();
    TFormColorConfig dialog(nullptr, nullptr);
    auto* arrow = form->Find<TArrow>("ArrowTRRS1");
    auto* label = form->Find<TLabel>("LabelTRRS1");
    auto* field = form->Find<TOutField>("OutFieldTRRS1");
    dialog.ButColorConfigOnClick();
    EXPECT_TRUE(EditMode);
    EXPECT_TRUE(arrow->OnClick && label->OnClick && field->OnClick);
    EXPECT_EQ(arrow->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(arrow->ConfigName(), form->ConfigFile);

    // A look stored while editing is what the element shows after edit mode ends.
    arrow->SetArrowWidth(9);
    ASSERT_TRUE(arrow->SaveConfig());
    arrow->SetArrowWidth(4);
    dialog.ButColorConfigOffClick();
    EXPECT_FALSE(EditMode);
    EXPECT_FALSE(arrow->OnClick || label->OnClick || field->OnClick);
    EXPECT_EQ(arrow->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(arrow->ArrowWidth(), 9);
    FormMnemo = nullptr;
}

TEST_F(Mnemo, AFontChosenWhileEditingKeepsItsSizeThroughAResize) {
    FormMnemo = form.get();
    TFormColorConfig dialog(nullptr, nullptr);
    auto* label = form->Find<TLabel>("LabelTRRS1");
    auto* field = form->Find<TOutField>("OutFieldTRRS1");
    const auto px = [](const QFont& f) { return QFontInfo(f).pixelSize(); };
    form->SetClientSize(TFormMnemo::DesignWidth / 2, TFormMnemo::DesignHeight / 2);
    form->Show();
    QApplication::processEvents();
    const int designLabel = px(label->font()), designField = px(vk::ToQFont(*field->Font()));

    // While editing, the operator gives the label a 32-pixel (24-point) font and the field a 25-pixel one,
    // as the editors do; the label's is stored and loaded again when editing ends.
    dialog.ButColorConfigOnClick();
    vk::windows::SetLabelFont(label, "Times New Roman", 24, label->FontColor());
    ASSERT_TRUE(vk::windows::SaveFont(label));
    vk::TFont font;
    font.Assign(*field->Font());
    font.SetHeight(-25);
    field->SetFont(&font);
    form->RouteElementClick(nullptr);  // what follows an editor's answer
    dialog.ButColorConfigOffClick();
    ASSERT_EQ(px(label->font()), 32);

    // Twice the window: twice the chosen sizes, not the design's.
    form->SetClientSize(TFormMnemo::DesignWidth, TFormMnemo::DesignHeight);
    QApplication::processEvents();
    EXPECT_EQ(px(label->font()), 64);
    EXPECT_EQ(px(vk::ToQFont(*field->Font())), 50);
    EXPECT_NE(px(label->font()), 2 * designLabel);
    EXPECT_NE(px(vk::ToQFont(*field->Font())), 2 * designField);
    FormMnemo = nullptr;
}

TEST_F(Mnemo, EveryLabelHasRoomForItsTextAtAnySize) {
    form->Show();
    for (const auto& [w, h] : {std::pair{700, 450}, std::pair{853, 620}, std::pair{1280, 900}, std::pair{1920, 1000}}) {
        form->SetClientSize(w, h);
        QApplication::processEvents();
        for (auto* l : form->findChildren<TLabel*>()) {
            if (l->isHidden() || l->text().isEmpty()) continue;
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()))
                << l->Name() << " at " << w << "x" << h;
        }
    }
}

TEST(About, FadesInFromZeroEachTimeItShows) {
    TFormAbout about(nullptr);
    about.UseFade = true;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        about.Show();
        EXPECT_EQ(about.Alpha, 0);
        int ticks = 0;
        while (about.TimerShow->Enabled() && ticks < 50) {
            about.TimerShowTimer();
            ++ticks;
        }
        EXPECT_EQ(ticks, 13);
        EXPECT_EQ(about.Alpha, 255);
        about.Hide();
    }
    EXPECT_EQ(about.Memo1->Caption().find("Версия  Q409.01.21K от 28.07.2008") != std::string::npos, true);
}

}  // namespace

// Edit mode reloads the saved looks; a stopped section's lines keep the stopped colours and a
// running one's the running colours.
TEST_F(Mnemo, EditModeKeepsEachSectionInTheColoursOfItsState) {
    FormMnemo = form.get();
    SetValues([](TStateValues& v) {
        v.RVF(0) = 300;
        v.RVF(1) = 0;
    });
    form->UpdateSectionColors(true);
    TFormColorConfig dialog(nullptr, nullptr);
    for (bool on : {true, false}) {
        if (on) dialog.ButColorConfigOnClick();
        else dialog.ButColorConfigOffClick();
        EXPECT_EQ(ArrowColor("ArrowPulp1_1"), AppConfig.OnColors[0]) << on;
        EXPECT_EQ(ArrowColor("ArrowTRRS1"), AppConfig.OnColors[1]) << on;
        EXPECT_EQ(ArrowColor("ArrowPulp2_1"), AppConfig.OffColors[0]) << on;
        EXPECT_EQ(ArrowColor("ArrowTRRS2"), AppConfig.OffColors[1]) << on;
        EXPECT_EQ(ArrowColor("ArrowFlok2_1"), AppConfig.OffColors[5]) << on;
    }
    FormMnemo = nullptr;
}

// The four rotated captions each have a name, and so a look section, of their own.
TEST_F(Mnemo, RotatedCaptionsHaveNamesOfTheirOwn) {
    const std::pair<const char*, const char*> names[] = {{"OutField18", "Вспениватель"},
                                                         {"OutField19", "Вспениватель"},
                                                         {"OutField20", "Собиратель"},
                                                         {"OutField21", "Собиратель"}};
    std::set<TOutField*> seen;
    for (const auto& [name, text] : names) {
        auto* f = form->Find<TOutField>(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->OutFormat(), text) << name;
        EXPECT_EQ(f->Alpha(), 900) << name;
        seen.insert(f);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(form->Find<TOutField>("OutField22"), nullptr);
    int rotated = 0;
    for (auto* f : form->findChildren<TOutField*>())
        if (f->Alpha() == 900) ++rotated;
    EXPECT_EQ(rotated, 4);
}

// The reagent funnels: a yellow funnel in a red panel on a purple one, per section.
TEST_F(Mnemo, FunnelsSitInTheirPanels) {
    for (const char* name : {"PoligonYellow1", "PoligonYellow2"}) {
        auto* p = form->Find<TPoligon>(name);
        ASSERT_NE(p, nullptr) << name;
        const std::vector<std::string> points = {"0; 0", "0; 25", "50; 100", "100; 25", "100; 0"};
        EXPECT_EQ(p->PointList(), points) << name;
        auto* inner = dynamic_cast<TActionPanel*>(p->parentWidget());
        ASSERT_NE(inner, nullptr) << name;
        EXPECT_EQ(inner->Color(), vk::clRed);
        auto* outer = dynamic_cast<TActionPanel*>(inner->parentWidget());
        ASSERT_NE(outer, nullptr) << name;
        EXPECT_EQ(outer->Color(), vk::clPurple);
    }
}

// Switching edit mode on and off leaves every label at the pixel size it had, at any window
// size (whole points cannot name 11, 15, 19 ... px, so a round trip through points must not
// shrink them); a label given a larger font gets room for its text at once.
TEST_F(Mnemo, EditModeKeepsLabelSizesAndALargerFontGetsRoomAtOnce) {
    FormMnemo = form.get();
    TFormColorConfig dialog(nullptr, nullptr);
    form->Show();
    for (const auto& [w, h] : {std::pair{853, 552}, std::pair{1180, 760}, std::pair{1260, 810}, std::pair{1500, 964}}) {
        form->SetClientSize(w, h);
        QApplication::processEvents();
        std::map<TLabel*, int> before;
        for (auto* l : form->findChildren<TLabel*>()) before[l] = QFontInfo(l->font()).pixelSize();
        dialog.ButColorConfigOnClick();
        dialog.ButColorConfigOffClick();
        for (auto* l : form->findChildren<TLabel*>())
            EXPECT_EQ(QFontInfo(l->font()).pixelSize(), before[l]) << l->Name() << " at " << w << "x" << h;
    }
    dialog.ButColorConfigOnClick();
    auto* label = form->Find<TLabel>("LabelTRRS1");
    vk::windows::SetLabelFont(label, "Times New Roman", 30, label->FontColor());
    form->RouteElementClick(nullptr);  // what follows the editor's answer
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    dialog.ButColorConfigOffClick();
    FormMnemo = nullptr;
}

// Looks the operator saved while editing in an earlier run show from the mimic's first paint
// after a start, before edit mode is ever switched: a label's font and colour, an output field's
// border, background and text, an arrow's width.
TEST_F(Mnemo, SavedLooksShowFromTheFirstPaintAfterAStart) {
    std::filesystem::create_directories(dir.file("config"));
    {
        vk::TIniFile ini(dir.file("config/FormMnemo.INI"));
        ini.WriteInteger("LabelTRRS1", "FontColor", static_cast<int>(vk::clAqua));
        ini.WriteInteger("LabelTRRS1", "FontSize", 20);
        ini.WriteString("LabelTRRS1", "FontName", "Times New Roman");
        ini.WriteInteger("OutFieldPLF1", "BrushColor", static_cast<int>(vk::clNavy));
        ini.WriteInteger("OutFieldPLF1", "PenColor", static_cast<int>(vk::clFuchsia));
        ini.WriteInteger("OutFieldPLF1", "PenWidth", 4);
        ini.WriteInteger("OutFieldPLF1", "FontColor", static_cast<int>(vk::clWhite));
        ini.WriteInteger("ArrowTRRS1", "ArrowWidth", 9);
    }
    MakeForm();
    SetValues([](TStateValues& v) { v.PLF(0) = 318; });
    form->SetClientSize(TFormMnemo::DesignWidth, TFormMnemo::DesignHeight);
    form->Show();
    form->TimerUpdateTimer();
    const QImage img = form->grab().toImage();
    vktest::SaveShot(img, "mnemo_saved_looks.png");

    auto* label = form->Find<TLabel>("LabelTRRS1");
    auto* field = form->Find<TOutField>("OutFieldPLF1");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(label->FontColor(), vk::clAqua);
    EXPECT_EQ(QFontInfo(label->font()).pixelSize(), 27);  // 20 points at the design size
    EXPECT_EQ(field->Brush()->Color(), vk::clNavy);
    EXPECT_EQ(field->Pen()->Color(), vk::clFuchsia);
    EXPECT_EQ(field->Pen()->Width(), 4);
    EXPECT_EQ(field->Font()->Color(), vk::clWhite);
    EXPECT_EQ(form->Find<TArrow>("ArrowTRRS1")->ArrowWidth(), 9);
    // An element without a saved look keeps its design look.
    EXPECT_EQ(form->Find<TLabel>("LabelTRRS2")->FontColor(), vk::clYellow);
    EXPECT_EQ(form->Find<TOutField>("OutFieldPLF2")->Brush()->Color(), vk::clBlack);

    // On the screen: the label's text in aqua, the field's navy background inside its fuchsia
    // border, and its value in white.
    const auto rgb = [](TColor c) { return vk::ToQColor(c).rgb() & 0xFFFFFFu; };
    const auto count = [&](QWidget* part, TColor c) {
        const QPoint at = part->mapTo(form.get(), QPoint(0, 0));
        return vktest::CountColour(img, at.x(), at.y(), at.x() + part->width(), at.y() + part->height(), rgb(c));
    };
    EXPECT_GT(count(label, vk::clAqua), 40) << "the label's text";
    EXPECT_GT(count(field, vk::clNavy), field->width() * field->height() / 3) << "the field's background";
    EXPECT_GT(count(field, vk::clFuchsia), 2 * (field->width() + field->height())) << "its border";
    EXPECT_GT(count(field, vk::clWhite), 10) << "its value";
    EXPECT_EQ(count(form->Find<TOutField>("OutFieldPLF2"), vk::clNavy), 0);
}
