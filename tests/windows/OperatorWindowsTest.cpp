// The operator windows both programs share, offscreen: the main menu's rows, the window
// routines (group colouring, legends into a chart's picture, label fonts), the element editors
// with their group save, and the edit-mode router.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QFontInfo>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "GuiMain.h"
#include "support/Events.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "components/ActionLabel.h"
#include "components/ActionPanel.h"
#include "components/Arrow.h"
#include "components/Barrel.h"
#include "components/LevelGraph.h"
#include "components/OutField.h"
#include "components/Poligon.h"
#include "components/Pump.h"
#include "components/Valve.h"
#include "components/BladeWheel.h"
#include "components/EBM.h"
#include "components/Mixer.h"
#include "components/Separator.h"
#include "components/Skat.h"
#include "components/WaterCircle.h"
#include "foundation/Config.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/FontDialog.h"
#include "windows/EditorDialogs.h"
#include "windows/FormColorConfig.h"
#include "windows/ElementStyle.h"
#include "windows/FormEditGraph.h"
#include "windows/FormMainMenu.h"
#include "windows/ElementEditors.h"
#include "windows/ElementRegistrations.h"
#include "windows/FormSetupMain.h"
#include "windows/GraphLegends.h"
#include "windows/LabelFonts.h"

using namespace vk::windows;

namespace {

// Runs the test in a folder of its own (the appearance files are relative to it).
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories("config"); }
    vktest::TempDir dir;
    vktest::CurrentFolder here{dir.path()};
};

TEST(MainMenu, RowsShareTheHeightAndTheTableRowFollowsDisabled) {
    QObject owner;
    std::array<TAction*, TFormMainMenu::RowCount> actions{};
    for (auto& a : actions) {
        a = new TAction(&owner);
        a->SetCaption("Окно");
    }
    struct Case {
        bool disabled;
        int height, rows, rowHeight;
    };
    for (const Case c : {Case{false, 700, 7, 100}, Case{true, 700, 6, 116}, Case{false, 703, 7, 100}}) {
        SCOPED_TRACE(testing::Message() << "disabled " << c.disabled << " height " << c.height);
        AppConfig.Disabled = c.disabled;
        TFormMainMenu menu(nullptr, actions, nullptr);
        menu.SetClientSize(1000, 47 + 28 + c.height);  // title and bottom margin around the rows
        menu.Show();
        ASSERT_EQ(menu.PanelCenter->Height(), c.height);
        int visible = 0;
        for (TPanel* row : menu.Rows) {
            EXPECT_EQ(row->Height(), c.rowHeight);
            if (row->Visible()) ++visible;
        }
        EXPECT_EQ(visible, c.rows);
        EXPECT_EQ(menu.Rows.back()->Visible(), !c.disabled);
        EXPECT_EQ(menu.RowLabels[0]->Caption(), "Окно");
    }
    AppConfig.Disabled = false;
}

TEST(MainMenu, ClickingARowRunsItsAction) {
    QObject owner;
    std::array<TAction*, TFormMainMenu::RowCount> actions{};
    int ran = -1;
    for (int i = 0; i < TFormMainMenu::RowCount; ++i) {
        actions[i] = new TAction(&owner);
        actions[i]->OnExecute = [&ran, i] { ran = i; };
    }
    TFormMainMenu menu(nullptr, actions, nullptr);
    menu.Show();
    QTest::mouseClick(menu.RowLabels[3], Qt::LeftButton);
    EXPECT_EQ(ran, 3);
}

TEST(SetColorByTag, ColoursTheExactClassesOfTheTagOnly) {
    TForm form;
    QWidget* c = form.Client();
    auto* arrow = new TArrow(c);
    arrow->Tag = 600;
    auto* other = new TArrow(c);
    other->Tag = 601;
    auto* label = new TLabel(c);
    label->Tag = 600;
    auto* actionLabel = new TActionLabel(c);
    actionLabel->Tag = 600;
    actionLabel->SetFontColor(vk::clBlack);
    auto* actionPanel = new TActionPanel(c);
    actionPanel->Tag = 600;
    auto* field = new TOutField(c);
    field->Tag = 600;
    auto* valve = new TValve(c);
    valve->Tag = 600;
    auto* shape = new TShape(c);
    shape->Tag = 600;

    SetColorByTag(&form, 600, vk::clLime);
    EXPECT_EQ(arrow->Color(), vk::clLime);
    EXPECT_NE(other->Color(), vk::clLime);
    EXPECT_EQ(label->FontColor(), vk::clLime);
    EXPECT_EQ(actionLabel->FontColor(), vk::clBlack);  // a derived class does not count
    EXPECT_EQ(actionPanel->Color(), vk::clLime);
    EXPECT_EQ(field->Pen()->Color(), vk::clLime);
    EXPECT_EQ(valve->Pen()->Color(), vk::clLime);
    EXPECT_EQ(valve->Brush()->Color(), vk::clLime);
    EXPECT_EQ(shape->BrushColor(), vk::clLime);
}

TEST(SetColorByTag, ReachesThePlantElements) {
    TForm form;
    QWidget* c = form.Client();
    auto* wheel = new TBladeWheel(c);
    auto* circle = new TWaterCircle(c);
    auto* mixer = new TMixer(c);
    auto* bath = new TSeparator(c);
    auto* motor = new TEBM(c);
    auto* chute = new TSkat(c);
    for (QWidget* w : std::initializer_list<QWidget*>{wheel, circle, mixer, bath, motor, chute})
        dynamic_cast<TControlT<QWidget>*>(w)->Tag = 7;
    SetColorByTag(&form, 7, vk::clTeal);
    EXPECT_EQ(wheel->BladePen()->Color(), vk::clTeal);
    EXPECT_EQ(wheel->Pen()->Color(), vk::clTeal);
    EXPECT_EQ(circle->WaterColor(), vk::clTeal);
    EXPECT_EQ(mixer->WaterColor(), vk::clTeal);
    EXPECT_EQ(bath->WaterColor(), vk::clTeal);
    EXPECT_EQ(motor->StatorBrush()->Color(), vk::clTeal);
    EXPECT_EQ(chute->Brush()->Color(), vk::clTeal);
}

bool IsBlue(const QColor& c) { return c.blue() > 150 && c.red() < 100 && c.green() < 100; }

TEST(DrawLegends, ABitmapTwiceTheSizeDoublesPositionsAndLengths) {
    TForm owner;
    auto* graph = new TLevelGraph(owner.Client());
    graph->SetBounds(0, 0, 200, 100);
    auto* arrow = new TArrow(graph);
    arrow->SetName("ArrowLegend1");
    arrow->SetBounds(10, 20, 30, 10);
    arrow->SetArrowWidth(2);
    auto* label = new TLabel(graph);
    label->SetName("LabelLegend1");
    label->SetCaption("Расход");
    label->move(50, 40);
    label->SetFontColor(vk::clBlue);
    auto* elsewhere = new TLabel(owner.Client());
    elsewhere->SetName("LabelLegend2");
    elsewhere->SetCaption("нет");

    graph->Bitmap().SetWidth(400);
    graph->Bitmap().SetHeight(200);
    DrawLegends(graph, &owner);
    const QImage img = graph->Bitmap().Image();
    // The legend line: from x 10 * 2 = 20 to 20 + 30 * 2 = 80 (its end pixel left out, as
    // LineTo does) at y (20 + 5) * 2 = 50, in the arrow's colour. An undoubled start would
    // begin at 10, an undoubled length end at 50, an undoubled y lie at 25.
    QRect drawn;
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == vk::ToQColor(arrow->Color())) drawn |= QRect(x, y, 1, 1);
    // The pen is 2 wide: its ends and rows may reach one pixel beyond the thin line's.
    EXPECT_NEAR(drawn.left(), 20, 1);
    EXPECT_NEAR(drawn.right(), 79, 1);
    EXPECT_NEAR(drawn.top(), 50, 1);
    EXPECT_NEAR(drawn.bottom(), 50, 1);
    // The label's text starts at (100, 80): nothing drawn left of it on its row band.
    bool textNear = false, textLeft = false;
    for (int y = 80; y < 100; ++y) {
        for (int x = 100; x < 140; ++x)
            if (IsBlue(img.pixelColor(x, y))) textNear = true;
        for (int x = 52; x < 98; ++x)
            if (IsBlue(img.pixelColor(x, y))) textLeft = true;
    }
    EXPECT_TRUE(textNear);
    EXPECT_FALSE(textLeft);
}

class LabelFonts : public InTempDir {};

TEST_F(LabelFonts, SaveAndLoadUnderTheWindowsName) {
    TForm form;
    form.SetName("FormFlokGraph");
    auto* label = new TLabel(form.Client());
    label->SetName("Label7");
    SetLabelFont(label, "Arial", 14, vk::clRed);
    ASSERT_TRUE(SaveFont(label));
    vk::TIniFile ini("config/FormFlokGraph.INI");
    EXPECT_EQ(ini.ReadInteger("Label7", "FontSize", 0), 14);
    EXPECT_EQ(ini.ReadString("Label7", "FontName", ""), "Arial");
    EXPECT_EQ(ini.ReadInteger("Label7", "FontColor", 0), static_cast<int>(vk::clRed));

    SetLabelFont(label, "Times New Roman", 9, vk::clBlue);
    ASSERT_TRUE(LoadFont(label));
    EXPECT_EQ(LabelFontName(label), "Arial");
    EXPECT_EQ(LabelFontSize(label), 14);
    EXPECT_EQ(label->FontColor(), vk::clRed);
}

TEST_F(LabelFonts, AnUnwritableFileGivesFalse) {
    TForm form;
    form.SetName("FormX");
    std::filesystem::create_directories("config/FormX.INI");  // a folder where the file should be
    auto* label = new TLabel(form.Client());
    label->SetName("Label1");
    EXPECT_FALSE(SaveFont(label));
}

// Answers the font dialog the next step opens as the operator would: `change` acts on it, then
// OK, or cancel when `ok` is false. Tells what the dialog opened on.
struct FontDialogAnswer {
    QFont opened;
    TColor openedColor = 0;
    TColor sampleGround = 0;  // what the sample was drawn on
    void Next(std::function<void(vk::ui::TFontDialog&)> change, bool ok = true) {
        QTimer::singleShot(0, [this, change, ok] {
            auto* d = dynamic_cast<vk::ui::TFontDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            opened = d->currentFont();
            openedColor = d->TextColor();
            sampleGround = d->SampleGround();
            if (change) change(*d);
            if (ok) d->accept();
            else d->reject();
        });
    }
};

// The font dialog starts from the font and colour the label shows; what the operator leaves as
// it was keeps the label's own typeface name, size, style and colour; a changed size or colour
// is taken and stored; cancel changes nothing. The stored font is the label's after a restart.
TEST_F(LabelFonts, TheFontDialogSetsFontAndColourAndKeepsWhatWasNotChanged) {
    struct Case {
        const char* what;
        int pointsChosen;  // 0: left as the dialog opened
        TColor colorChosen;  // -1: left as the dialog opened
        bool ok;
        int size;
        TColor color;
    } cases[] = {
        {"nothing changed", 0, -1, true, 12, vk::clYellow},
        {"a size", 18, -1, true, 18, vk::clYellow},
        {"a colour", 0, vk::clFuchsia, true, 12, vk::clFuchsia},
        {"a colour outside the list", 0, vk::RGBColor(0x12, 0x34, 0x56), true, 12, vk::RGBColor(0x12, 0x34, 0x56)},
        {"size and colour, cancelled", 18, vk::clFuchsia, false, 12, vk::clYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("config/FormMnemo.INI");
        TColor restarted = 0;
        int restartedSize = 0;
        {
            TForm form;
            form.SetName("FormMnemo");
            form.SetColor(vk::clNavy);
            auto* label = new TLabel(form.Client());
            label->SetName("LabelTRRS1");
            label->SetFont("Times New Roman", -16, true);
            SetLabelFont(label, "Times New Roman", 12, vk::clYellow);  // 16 pixels, bold
            FontDialogAnswer answer;
            answer.Next(
                [&c](vk::ui::TFontDialog& d) {
                    if (c.pointsChosen > 0) {
                        QFont f = d.currentFont();
                        f.setPointSize(c.pointsChosen);
                        d.setCurrentFont(f);
                    }
                    if (c.colorChosen != -1) d.SetTextColor(c.colorChosen);
                },
                c.ok);
            EXPECT_TRUE(EditLabelFont(label, &form));
            EXPECT_EQ(answer.opened.family(),
                      QFontInfo(QFont(QStringList{"Times New Roman", "Liberation Serif"})).family());
            EXPECT_EQ(answer.opened.family(), QFontInfo(label->font()).family());
            EXPECT_EQ(answer.opened.pointSize(), 12);
            EXPECT_EQ(answer.openedColor, vk::clYellow);
            EXPECT_EQ(answer.sampleGround, vk::clNavy);  // the label's ground: its window's
            EXPECT_EQ(LabelFontName(label), "Times New Roman");
            EXPECT_EQ(LabelFontSize(label), c.size);
            EXPECT_EQ(label->FontColor(), c.color);
            EXPECT_TRUE(label->font().bold());
            EXPECT_FALSE(label->font().italic());
            vk::TIniFile ini("config/FormMnemo.INI");
            if (c.ok) {
                EXPECT_EQ(ini.ReadString("LabelTRRS1", "FontName", ""), "Times New Roman");
                EXPECT_EQ(ini.ReadInteger("LabelTRRS1", "FontSize", 0), c.size);
                EXPECT_EQ(ini.ReadInteger("LabelTRRS1", "FontColor", 0), static_cast<int>(c.color));
            } else {
                EXPECT_FALSE(ini.SectionExists("LabelTRRS1"));
            }
        }
        {  // the next start of the program: a new window loads the label's stored font
            TForm form;
            form.SetName("FormMnemo");
            auto* label = new TLabel(form.Client());
            label->SetName("LabelTRRS1");
            SetLabelFont(label, "Times New Roman", 12, vk::clYellow);
            LoadFont(label);
            restarted = label->FontColor();
            restartedSize = LabelFontSize(label);
        }
        EXPECT_EQ(restarted, c.color);
        EXPECT_EQ(restartedSize, c.size);
    }
}

// The arrow, barrel, pump and polygon editors over a window of their elements: arrows of
// Tag 0 and of Tag 7, two polygons of Tag 4, a pump and a barrel, all in one appearance file.
class LookEditors : public InTempDir {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        window = std::make_unique<TForm>();
        window->SetName("FormMnemo");
        const int tags[4] = {0, 0, 7, 7};
        for (int i = 0; i < 4; ++i) {
            arrows[i] = Own(new TArrow(window->Client()), "Arrow" + std::to_string(i + 1), tags[i]);
            arrows[i]->SetArrowWidth(2);
            arrows[i]->SetColor(vk::clBlue);
        }
        for (int i = 0; i < 2; ++i) {
            poligons[i] = Own(new TPoligon(window->Client()), "Poligon" + std::to_string(i + 1), 4);
            poligons[i]->SetPointList({"0;0", "100;0", "50;100"});
        }
        pump = Own(new TPump(window->Client()), "Pump1", 0);
        barrel = Own(new TBarrel(window->Client()), "Barrel1", 3);
        barrel2 = Own(new TBarrel(window->Client()), "Barrel2", 3);
        CreateEditorDialogs(nullptr);
        for (TForm* d : std::initializer_list<TForm*>{FormArrowEdit, FormEditBarrel, FormEditPoligon, FormEditPump})
            d->SetModalResult(mrNone);
    }
    template <class E>
    E* Own(E* e, const std::string& name, int tag) {
        e->SetName(name);
        e->SetConfigName(".\\config\\FormMnemo.INI");
        e->Tag = tag;
        return e;
    }
    static int Stored(const std::string& section, const std::string& key) {
        vk::TIniFile ini("config/FormMnemo.INI");
        return ini.ReadInteger(section, key, -1);
    }
    std::unique_ptr<TForm> window;
    TArrow* arrows[4] = {};
    TPoligon* poligons[2] = {};
    TPump* pump = nullptr;
    TBarrel *barrel = nullptr, *barrel2 = nullptr;
};

// Opening stores the target's look under its own name and shows it in the preview; "Применить"
// hands the preview's look to the target through the preview's own section.
template <class E, class Dialog>
void CheckPreviewEditor(Dialog& d, E* target, const char* previewName) {
    SCOPED_TRACE(previewName);
    SetPenWidthOf(target, 4);
    SetPenColorOf(target, vk::clGreen);
    d.Target = target;
    d.FormShow();
    vk::TIniFile ini("config/FormMnemo.INI");
    EXPECT_EQ(ini.ReadInteger(target->Name(), "PenWidth", -1), 4) << "the look at opening is in the file";
    EXPECT_EQ(ini.ReadInteger(target->Name(), "PenColor", -1), vk::clGreen);
    EXPECT_EQ(d.Preview->Pen()->Width(), 4);
    EXPECT_EQ(d.Preview->Pen()->Color(), vk::clGreen);
    EXPECT_EQ(d.Preview->ConfigName(), target->ConfigName());
    EXPECT_EQ(d.Edit1->Text(), "4");
    SetPenColorOf(d.Preview, vk::clMaroon);  // as its colour button would
    d.Edit1->SetText("6");
    EXPECT_EQ(d.Preview->Pen()->Width(), 4) << "typing alone changes nothing";
    d.Edit1KeyDown(13);
    EXPECT_EQ(d.Preview->Pen()->Width(), 6);
    d.Edit1->SetText("9");  // typed, no Enter: "Применить" takes the preview's width, not the edit's
    ASSERT_TRUE(d.ButUseClick());
    EXPECT_EQ(target->Pen()->Width(), 6);
    EXPECT_EQ(target->Pen()->Color(), vk::clMaroon);
    vk::TIniFile after("config/FormMnemo.INI");
    EXPECT_EQ(after.ReadInteger(previewName, "PenWidth", -1), 6);
    EXPECT_EQ(after.ReadInteger(target->Name(), "PenWidth", -1), 4) << "the target's own look is stored only on OK";
    d.BitBtn2Click();
    EXPECT_EQ(target->Pen()->Width(), 4) << "cancel brings back the look at opening";
    EXPECT_EQ(target->Pen()->Color(), vk::clGreen);
    EXPECT_EQ(d.ModalResult(), mrCancel);
}

TEST_F(LookEditors, BarrelPumpAndPolygonShowStoreApplyAndCancel) {
    CheckPreviewEditor(*FormEditBarrel, barrel, "TestBarrel");
    CheckPreviewEditor(*FormEditPump, pump, "TestPump");
    CheckPreviewEditor(*FormEditPoligon, poligons[0], "TestPoligon");
}

TEST_F(LookEditors, TheBarrelPreviewTakesTheBarrelsColours) {
    barrel->SetUpColor(vk::clLime);
    barrel->SetDownColor(vk::clPurple);
    FormEditBarrel->Target = barrel;
    FormEditBarrel->FormShow();
    EXPECT_EQ(FormEditBarrel->TestBarrel->UpColor(), vk::clLime);
    EXPECT_EQ(FormEditBarrel->TestBarrel->DownColor(), vk::clPurple);
    // OK passes nothing on: the other barrel of Tag 3 keeps its look.
    QTimer::singleShot(0, [] {
        FormEditBarrel->Edit1->SetText("5");
        FormEditBarrel->Edit1KeyDown(13);
        ASSERT_TRUE(FormEditBarrel->ButUseClick());
        FormEditBarrel->BitBtn3Click();
    });
    EXPECT_TRUE(EditBarrel(barrel, window.get()));
    EXPECT_EQ(barrel->Pen()->Width(), 5);
    EXPECT_EQ(Stored("Barrel1", "PenWidth"), 5);
    EXPECT_NE(barrel2->Pen()->Width(), 5);
    EXPECT_EQ(Stored("Barrel2", "PenWidth"), -1);
}

TEST_F(LookEditors, ThePolygonPreviewKeepsItsOwnOutline) {
    const std::vector<std::string> star = FormEditPoligon->TestPoligon->PointList();
    ASSERT_EQ(star.size(), 8u);
    SetBrushColorOf(poligons[0], vk::clTeal);
    FormEditPoligon->Target = poligons[0];
    FormEditPoligon->FormShow();
    EXPECT_EQ(FormEditPoligon->TestPoligon->PointList(), star);
    EXPECT_EQ(FormEditPoligon->TestPoligon->Brush()->Color(), vk::clTeal) << "but it takes the look";
    QTimer::singleShot(0, [] { FormEditPoligon->BitBtn3Click(); });
    ASSERT_TRUE(EditPoligon(poligons[0], window.get()));
    for (TPoligon* p : poligons) {
        EXPECT_EQ(p->PointList().size(), 3u) << "the targets keep their own points";
        EXPECT_EQ(p->Brush()->Color(), vk::clTeal) << "the Tag group takes the look";
    }
    EXPECT_EQ(Stored("Poligon2", "BrushColor"), vk::clTeal);
}

TEST_F(LookEditors, TheArrowEditorShowsAndStoresTheArrowsLook) {
    arrows[0]->SetArrowWidth(5);
    arrows[0]->SetColor(vk::clFuchsia);
    FormArrowEdit->Target = arrows[0];
    FormArrowEdit->FormShow();
    EXPECT_EQ(FormArrowEdit->Arrow1->ArrowWidth(), 5);
    EXPECT_EQ(FormArrowEdit->Arrow1->Color(), vk::clFuchsia);
    EXPECT_EQ(FormArrowEdit->Edit1->Text(), "5");
    EXPECT_EQ(Stored("Arrow1", "ArrowWidth"), 5);
    EXPECT_EQ(Stored("Arrow1", "Color"), vk::clFuchsia);
}

TEST_F(LookEditors, CloseAfterApplyKeepsTheLookOnScreenButNotInTheFile) {
    // Arrow3 has Tag 7: a closed dialog passes nothing to Arrow4.
    QTimer::singleShot(0, [] {
        FormArrowEdit->Edit1->SetText("8");
        ASSERT_TRUE(FormArrowEdit->ButUseClick());
        FormArrowEdit->BitBtn1Click();
    });
    EXPECT_FALSE(EditArrow(arrows[2], window.get()));
    EXPECT_EQ(FormArrowEdit->ModalResult(), mrCancel);
    EXPECT_EQ(arrows[2]->ArrowWidth(), 8) << "applied, on screen";
    EXPECT_EQ(Stored("Arrow3", "ArrowWidth"), 2) << "the file keeps the look at opening";
    EXPECT_EQ(arrows[3]->ArrowWidth(), 2);
    arrows[2]->LoadConfig("");
    EXPECT_EQ(arrows[2]->ArrowWidth(), 2) << "until the next load from the file";
}

TEST_F(LookEditors, TheArrowGroupIsTheTagAndTagZeroIsNoGroup) {
    struct Case {
        int edited;
        std::vector<int> changed, kept;
    } cases[] = {{0, {0}, {1, 2, 3}}, {2, {2, 3}, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("Arrow" + std::to_string(c.edited + 1));
        for (TArrow* a : arrows) {
            a->SetArrowWidth(2);
            a->SetColor(vk::clBlue);
        }
        std::filesystem::remove("config/FormMnemo.INI");
        QTimer::singleShot(0, [] {
            FormArrowEdit->Edit1->SetText("9");
            FormArrowEdit->Arrow1->SetColor(vk::clRed);  // as "Цвет" would
            ASSERT_TRUE(FormArrowEdit->ButUseClick());
            FormArrowEdit->BitBtn3Click();
        });
        ASSERT_TRUE(EditArrow(arrows[c.edited], window.get()));
        for (int i : c.changed) {
            EXPECT_EQ(arrows[i]->ArrowWidth(), 9) << i;
            EXPECT_EQ(arrows[i]->Color(), vk::clRed) << i;
            EXPECT_EQ(Stored(arrows[i]->Name(), "ArrowWidth"), 9) << "stored under its own name";
        }
        for (int i : c.kept) {
            EXPECT_EQ(arrows[i]->ArrowWidth(), 2) << i;
            EXPECT_NE(Stored(arrows[i]->Name(), "ArrowWidth"), 9) << i;
        }
    }
}

// The editors over a window of output fields, two of Tag 600.
class Editors : public InTempDir {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        window = std::make_unique<TForm>();
        window->SetName("FormMnemo");
        for (int i = 0; i < 3; ++i) {
            fields[i] = new TOutField(window->Client());
            fields[i]->SetName("OutField" + std::to_string(i + 1));
            fields[i]->SetConfigName(".\\config\\FormMnemo.INI");
            fields[i]->Tag = i < 2 ? 600 : 0;
        }
        CreateEditorDialogs(nullptr);
        FormOutFieldEdit->SetModalResult(mrNone);
    }
    static void SetPenWidth(TOutField* f, int w) {
        vk::TPen p;
        p.Assign(*f->Pen());
        p.SetWidth(w);
        f->SetPen(&p);
    }
    std::unique_ptr<TForm> window;
    TOutField* fields[3] = {};
    BoxRecorder boxes;
};

TEST_F(Editors, ApplyThenCancelRestoresTheOpeningLook) {
    SetPenWidth(fields[0], 3);
    TFormOutFieldEdit& d = *FormOutFieldEdit;
    d.Target = fields[0];
    d.FormShow();
    EXPECT_EQ(d.Edit1->Text(), "3");
    d.Edit1->SetText("7");
    d.Edit1KeyDown(13);
    ASSERT_TRUE(d.ButUseClick());
    EXPECT_EQ(fields[0]->Pen()->Width(), 7);
    d.BitBtn2Click();
    EXPECT_EQ(fields[0]->Pen()->Width(), 3);
    EXPECT_EQ(d.ModalResult(), mrCancel);
}

// A width reads as the program reads integers (a sign, "$" hexadecimal) and is taken when the
// looks files keep it (0..1000). A text that is no integer is the conversion error, shown as the
// program shows one; an integer out of range is told so. Neither changes anything and the
// dialogs stay open. The preview dialogs read the edit on Enter only; the arrow dialog on Enter
// and on "Применить".
TEST_F(Editors, AWidthIsReadAsAnIntegerAndKeptWithinWhatTheFilesHold) {
    SetPenWidth(fields[0], 3);
    auto* arrow = new TArrow(window->Client());
    arrow->SetName("Arrow1");
    arrow->SetConfigName(".\\config\\FormMnemo.INI");
    arrow->SetArrowWidth(3);
    TFormOutFieldEdit& d = *FormOutFieldEdit;
    TFormArrowEdit& a = *FormArrowEdit;
    d.Target = fields[0];
    d.FormShow();
    a.Target = arrow;
    a.FormShow();
    a.SetModalResult(mrNone);
    enum Kind { Taken, NotAnInteger, OutOfRange };
    struct Case {
        std::string text;
        Kind kind;
        int width;  // taken: the width read; out of range: the integer read
    } cases[] = {
        {"0", Taken, 0},         {"101", Taken, 101},       {"1000", Taken, 1000},    {"+5", Taken, 5},
        {"$10", Taken, 16},      {" 12 ", Taken, 12},       {"abc", NotAnInteger, 0}, {"2.5", NotAnInteger, 0},
        {"7x", NotAnInteger, 0}, {"", NotAnInteger, 0},     {"99999999999", NotAnInteger, 0},
        {"-1", OutOfRange, -1},  {"1001", OutOfRange, 1001}, {"$FFFF", OutOfRange, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        const std::string message = c.kind == NotAnInteger
                                        ? "'" + c.text + "' — не целое число."
                                        : "Толщина " + std::to_string(c.width) + " вне пределов от 0 до 1000.";
        const std::string caption = c.kind == NotAnInteger ? vk::ui::ApplicationTitle() : "Ошибка";
        const int want = c.kind == Taken ? c.width : 3;
        struct Step {
            const char* name;
            std::function<void()> act;
            bool readsTheEdit;
            std::function<int()> width;  // what the step changes
        } steps[] = {
            {"Enter in the output-field dialog", [&] { d.Edit1KeyDown(13); }, true,
             [&] { return d.TestOutField->Pen()->Width(); }},
            {"Применить in the output-field dialog", [&] { EXPECT_TRUE(d.ButUseClick()); }, false,
             [&] { return fields[0]->Pen()->Width(); }},
            {"Enter in the arrow dialog", [&] { a.Edit1KeyDown(13); }, true, [&] { return a.Arrow1->ArrowWidth(); }},
            {"Применить in the arrow dialog", [&] { EXPECT_EQ(a.ButUseClick(), c.kind == Taken); }, true,
             [&] { return arrow->ArrowWidth(); }},
        };
        d.Edit1->SetText(c.text);
        a.Edit1->SetText(c.text);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            boxes.boxes.clear();
            step.act();
            if (step.readsTheEdit && c.kind != Taken) {
                ASSERT_EQ(boxes.boxes.size(), 1u);
                EXPECT_EQ(boxes.boxes[0].text, message);
                EXPECT_EQ(boxes.boxes[0].caption, caption);
                EXPECT_EQ(boxes.boxes[0].flags & 0xF0u, vk::MB_ICONERROR);
            } else {
                EXPECT_TRUE(boxes.boxes.empty());
            }
            EXPECT_EQ(step.width(), want);
            EXPECT_EQ(d.ModalResult(), mrNone);  // the dialogs stay open
            EXPECT_EQ(a.ModalResult(), mrNone);
        }
        // Back to the look at opening for the next case.
        SetPenWidth(d.TestOutField, 3);
        SetPenWidth(fields[0], 3);
        a.Arrow1->SetArrowWidth(3);
        arrow->SetArrowWidth(3);
    }
}

// "Сохранить для всей группы" stores the target's look as it stands: what "Применить" gave it,
// never a width only typed or only previewed.
TEST_F(Editors, GroupSaveTakesTheTargetAsItStands) {
    struct Case {
        const char* name;
        bool enter, apply;
        int want;
    } cases[] = {
        {"typed only", false, false, 3},
        {"previewed with Enter, not applied", true, false, 3},
        {"applied", true, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (TOutField* f : fields) SetPenWidth(f, f == fields[0] ? 3 : 1);
        std::filesystem::remove("config/FormMnemo.INI");
        TFormOutFieldEdit& d = *FormOutFieldEdit;
        QTimer::singleShot(0, [&d, &c] {
            d.Edit1->SetText("5");
            if (c.enter) d.Edit1KeyDown(13);
            if (c.apply) {
                EXPECT_TRUE(d.ButUseClick());
            }
            d.BitBtn3Click();
        });
        ASSERT_TRUE(EditOutField(fields[0], window.get()));
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(fields[0]->Pen()->Width(), c.want);
        EXPECT_EQ(fields[1]->Pen()->Width(), c.want);
        EXPECT_EQ(fields[2]->Pen()->Width(), 1);  // Tag 0
        vk::TIniFile ini("config/FormMnemo.INI");
        EXPECT_EQ(ini.ReadInteger("OutField1", "PenWidth", -1), c.want);
        EXPECT_EQ(ini.ReadInteger("OutField2", "PenWidth", -1), c.want);
    }
}

// "Шрифт" in the output-field editor: the colour chosen with the font reaches the preview, and
// with "Применить" and the group save the field, its Tag group and the file; a new field of the same name takes
// it from the file. A cancelled font dialog changes nothing.
TEST_F(Editors, TheFontButtonCarriesTheColourToTheGroupAndTheFile) {
    const TColor start = fields[0]->Font()->Color();
    struct Case {
        const char* what;
        bool ok;
        TColor chosen, color;
    } cases[] = {{"a colour chosen", true, vk::clTeal, vk::clTeal},
                 {"a colour outside the list", true, vk::RGBColor(1, 2, 3), vk::RGBColor(1, 2, 3)},
                 {"the font dialog cancelled", false, vk::clTeal, start}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("config/FormMnemo.INI");
        for (TOutField* f : fields) {
            vk::TFont font;
            font.Assign(*f->Font());
            font.SetColor(start);
            f->SetFont(&font);
        }
        TFormOutFieldEdit& d = *FormOutFieldEdit;
        FontDialogAnswer answer;
        TColor preview = 0;
        QTimer::singleShot(0, [&] {
            answer.Next([&c](vk::ui::TFontDialog& fd) { fd.SetTextColor(c.chosen); }, c.ok);
            d.ButFont->Click();
            preview = d.TestOutField->Font()->Color();
            // The font dialog works on the preview; "Применить" gives its look to the field.
            EXPECT_TRUE(d.ButUseClick());
            d.BitBtn3Click();
        });
        ASSERT_TRUE(EditOutField(fields[0], window.get()));
        EXPECT_EQ(answer.openedColor, start);
        EXPECT_EQ(answer.sampleGround, d.TestOutField->Brush()->Color());  // the field's own fill
        EXPECT_EQ(preview, c.color);
        EXPECT_EQ(fields[0]->Font()->Color(), c.color);
        EXPECT_EQ(fields[1]->Font()->Color(), c.color);
        EXPECT_EQ(fields[2]->Font()->Color(), start);  // Tag 0
        vk::TIniFile ini("config/FormMnemo.INI");
        EXPECT_EQ(ini.ReadInteger("OutField1", "FontColor", 0), static_cast<int>(c.color));
        EXPECT_EQ(ini.ReadInteger("OutField2", "FontColor", 0), static_cast<int>(c.color));
        TForm next;  // the next start of the program
        TOutField again(next.Client());
        again.SetName("OutField2");
        again.SetConfigName(".\\config\\FormMnemo.INI");
        again.LoadConfig("");
        EXPECT_EQ(again.Font()->Color(), c.color);
    }
}

// The router's rows, in order, each naming its class as the class calls itself; the classes
// without an editor follow, and a derived class (an action label) has no row of its own.
TEST(ElementRegistrations, TheRouterRowsComeFirstWithTheirEditors) {
    using TEditor = bool (*)(QWidget*, QWidget*);
    const std::pair<const char*, TEditor> router[] = {{"TArrow", &EditArrow},     {"TBarrel", &EditBarrel},
                                                      {"TLabel", &EditLabelFont}, {"TOutField", &EditOutField},
                                                      {"TPump", &EditPump},       {"TPoligon", &EditPoligon}};
    const auto& table = ElementRegistrations();
    ASSERT_GT(table.size(), std::size(router));
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].ElementClass);
        if (i < std::size(router)) {
            EXPECT_EQ(table[i].ElementClass, router[i].first);
            EXPECT_EQ(table[i].Editor, router[i].second);
        } else {
            EXPECT_EQ(table[i].Editor, nullptr);
            EXPECT_TRUE(table[i].TagColor);
        }
    }
    TForm form;
    auto* label = new TLabel(form.Client());
    auto* actionLabel = new TActionLabel(form.Client());
    ASSERT_NE(RegistrationOf(label), nullptr);
    EXPECT_EQ(RegistrationOf(label)->ElementClass, "TLabel");
    EXPECT_EQ(RegistrationOf(actionLabel), nullptr);
    EXPECT_EQ(RegistrationOf(nullptr), nullptr);
}

TEST_F(Editors, TheRouterOpensOnlyTheTablesClasses) {
    auto* valve = new TValve(window->Client());
    RouteElementClick(window.get(), valve);  // nothing opens, nothing blocks
    int shown = 0;
    FormOutFieldEdit->OnShow = [&shown] {
        ++shown;
        QTimer::singleShot(0, [] { FormOutFieldEdit->BitBtn2Click(); });
    };
    RouteElementClick(window.get(), fields[2]);
    EXPECT_EQ(shown, 1);
    FormOutFieldEdit->OnShow = [] { FormOutFieldEdit->FormShow(); };
}

}  // namespace

namespace {

TEST_F(Editors, EnterSetsThePreviewWidthAndEscapeCancels) {
    SetPenWidth(fields[0], 3);
    TFormOutFieldEdit& d = *FormOutFieldEdit;
    QTimer::singleShot(0, [&d] {
        d.Edit1->setFocus();
        d.Edit1->SetText("6");
        QTest::keyClick(d.Edit1, Qt::Key_Return);
        EXPECT_EQ(d.TestOutField->Pen()->Width(), 6);
        EXPECT_EQ(d.ModalResult(), mrNone);  // Enter in the width does not close the dialog
        vktest::SaveShot(d.grab(), "editor_outfield_width6.png");
        QTest::keyClick(d.Edit1, Qt::Key_Escape);
    });
    EXPECT_FALSE(EditOutField(fields[0], window.get()));
    EXPECT_EQ(fields[0]->Pen()->Width(), 3);
}

// The numbers read in the locale's format only: the other separator is a bad number.
TEST(GraphSettings, EnterSetsTheScaleAndABadNumberSaysSo) {
    BoxRecorder boxes;
    struct KeptSeparator {
        char separator = vk::DecimalSeparator();
        ~KeptSeparator() { vk::SetDecimalSeparator(separator); }
    } kept;
    TForm main;
    TForm::SetMainForm(&main);
    TLevelGraph graph(main.Client());
    graph.SetYMin(0);
    graph.SetYMax(100);
    struct Case {
        char separator;
        const char* ymin;
        const char* ymax;
        const char* shown;  // EditYMax at opening
        double wantMin, wantMax;
        bool bad;
    };
    for (const Case c : {Case{',', "5", "250,5", "100", 5, 250.5, false}, Case{',', "7", "0.5", "250,5", 7, 250.5, true},
                         Case{',', "6", "много", "250,5", 6, 250.5, true}, Case{'.', "8", "0,5", "250.5", 8, 250.5, true},
                         Case{'.', "9", "12.5", "250.5", 9, 12.5, false}}) {
        SCOPED_TRACE(std::string("'") + c.separator + "' locale, " + c.ymax);
        vk::SetDecimalSeparator(c.separator);
        boxes.boxes.clear();
        QTimer::singleShot(0, [&c] {
            auto* d = dynamic_cast<TFormEditGraph*>(QApplication::activeModalWidget());
            if (d == nullptr) {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* g = dynamic_cast<TFormEditGraph*>(w); g != nullptr && g->isVisible()) d = g;
                }
            }
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->EditYMax->Text(), c.shown);
            d->EditYMin->SetText(c.ymin);
            d->EditYMax->SetText(c.ymax);
            vktest::SaveShot(d->grab(), "graph_settings.png");
            QTest::keyClick(d, Qt::Key_Return);
        });
        EditGraphSettings(&graph);
        EXPECT_EQ(graph.YMin(), c.wantMin);
        EXPECT_EQ(graph.YMax(), c.wantMax);  // values set before the bad one stay set
        ASSERT_EQ(boxes.boxes.size(), c.bad ? 1u : 0u);
        if (c.bad) {
            EXPECT_EQ(boxes.boxes[0].text, "Правильно вводите числа.");
            EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
            EXPECT_EQ(boxes.boxes[0].flags & 0xF0u, vk::MB_ICONERROR);
        }
    }
    TForm::SetMainForm(nullptr);
}

// Each "Автомат" box hides its own field while checked and the right-scale box shows both of
// its fields; filling from a chart counts as clicking, and Apply gives every field and box back
// to the chart.
TEST(GraphSettings, BoxesRuleTheirOwnFieldsAndApplySetsTheChartBack) {
    struct KeptSeparator {
        char separator = vk::DecimalSeparator();
        ~KeptSeparator() { vk::SetDecimalSeparator(separator); }
    } kept;
    vk::SetDecimalSeparator('.');
    TForm main;
    TLevelGraph graph(main.Client());
    TFormEditGraph d(nullptr);
    struct Switch {
        const char* name;
        TCheckBox* box;
        std::vector<TEdit*> fields;
        bool shownWhenChecked;
        void (TLevelGraph::*set)(bool);
        bool (TLevelGraph::*get)() const;
    };
    const Switch switches[] = {
        {"AutoYMin", d.CheckBoxAutoYMin, {d.EditYMin}, false, &TLevelGraph::SetAutoYMin, &TLevelGraph::AutoYMin},
        {"AutoYMax", d.CheckBoxAutoYMax, {d.EditYMax}, false, &TLevelGraph::SetAutoYMax, &TLevelGraph::AutoYMax},
        {"AutoYScale",
         d.CheckBoxAutoYScale,
         {d.EditYLabelStep},
         false,
         &TLevelGraph::SetAutoYScale,
         &TLevelGraph::AutoYScale},
        {"ShowRightScale",
         d.CheckBoxShowRightScale,
         {d.EditRightYMin, d.EditRightScaleStep},
         true,
         &TLevelGraph::SetShowRightScale,
         &TLevelGraph::ShowRightScale},
    };
    // Every box and field as the switches say.
    auto expectShown = [&](const std::vector<bool>& on) {
        for (size_t i = 0; i < std::size(switches); ++i) {
            SCOPED_TRACE(switches[i].name);
            EXPECT_EQ(switches[i].box->Checked(), on[i]);
            for (TEdit* field : switches[i].fields)
                EXPECT_EQ(!field->isHidden(), on[i] == switches[i].shownWhenChecked);
        }
    };
    // Filled from a chart with one switch on (and with none), each box and field follows its own.
    for (size_t lit = 0; lit <= std::size(switches); ++lit) {
        SCOPED_TRACE(lit < std::size(switches) ? switches[lit].name : "none on");
        std::vector<bool> on;
        for (size_t i = 0; i < std::size(switches); ++i) {
            on.push_back(i == lit);
            (graph.*switches[i].set)(i == lit);
        }
        d.Fill(graph);
        expectShown(on);
    }
    // A click on a box turns its own fields only.
    std::vector<bool> on(std::size(switches), false);
    for (size_t i = 0; i < std::size(switches); ++i) {
        SCOPED_TRACE(std::string("click ") + switches[i].name);
        switches[i].box->click();
        on[i] = true;
        expectShown(on);
    }
    for (size_t i = 0; i < std::size(switches); ++i) {
        switches[i].box->click();
        on[i] = false;
    }
    expectShown(on);

    // The five numbers as Fill writes them, then set back by Apply.
    graph.SetYMin(1.5);
    graph.SetYMax(250);
    graph.SetYLabelStep(25);
    graph.SetRightYMin(-3);
    graph.SetRightScaleStep(0.75);
    d.Fill(graph);
    EXPECT_EQ(d.EditYMin->Text(), "1.5");
    EXPECT_EQ(d.EditYMax->Text(), "250");
    EXPECT_EQ(d.EditYLabelStep->Text(), "25");
    EXPECT_EQ(d.EditRightYMin->Text(), "-3");
    EXPECT_EQ(d.EditRightScaleStep->Text(), "0.75");
    d.EditYMin->SetText("2");
    d.EditYMax->SetText("300");
    d.EditYLabelStep->SetText("50");
    d.EditRightYMin->SetText("10.5");
    d.EditRightScaleStep->SetText("4");
    ASSERT_TRUE(d.Apply(graph));
    EXPECT_EQ(graph.YMin(), 2);
    EXPECT_EQ(graph.YMax(), 300);
    EXPECT_EQ(graph.YLabelStep(), 50);
    EXPECT_EQ(graph.RightYMin(), 10.5);
    EXPECT_EQ(graph.RightScaleStep(), 4);
    // The boxes one at a time, and none: each reaches its own switch of the chart.
    for (size_t lit = 0; lit <= std::size(switches); ++lit) {
        SCOPED_TRACE(lit < std::size(switches) ? std::string("apply ") + switches[lit].name : "apply none");
        for (size_t i = 0; i < std::size(switches); ++i) switches[i].box->SetChecked(i == lit);
        ASSERT_TRUE(d.Apply(graph));
        for (size_t i = 0; i < std::size(switches); ++i)
            EXPECT_EQ((graph.*switches[i].get)(), i == lit) << switches[i].name;
    }
}

}  // namespace

namespace {

// The dialogs answer the keyboard one way: Enter and Space on a focused
// button press that button, which is drawn as the default one meanwhile (so the operator sees
// what Enter presses, from the moment the dialog opens); Enter in an edit presses the dialog's
// default button. The buttons' own handlers are replaced by counters of presses.
TEST(DialogButtons, EnterAndSpacePressTheFocusedButtonEnterInAnEditTheDefault) {
    struct Case {
        const char* dialog;
        std::function<std::unique_ptr<TForm>()> make;
        std::function<TEdit*(TForm&)> edit;  // an edit of the dialog, or none
    };
    const Case cases[] = {
        {"Оформление", [] { return std::make_unique<TFormColorConfig>(nullptr, nullptr); }, nullptr},
        {"О программе", [] { return std::make_unique<TFormAbout>(nullptr); }, nullptr},
        {"Параметры шкалы графика", [] { return std::make_unique<TFormEditGraph>(nullptr); },
         [](TForm& f) { return dynamic_cast<TFormEditGraph&>(f).EditYMax; }},
        {"Общие", [] { return std::make_unique<TFormSetupMain>(nullptr, nullptr); },
         [](TForm& f) { return dynamic_cast<TFormSetupMain&>(f).EditMySQL_Host; }},
        {"Редактор поля вывода", [] { return std::make_unique<TFormOutFieldEdit>(nullptr); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::unique_ptr<TForm> form = c.make();
        std::vector<TButton*> buttons;  // those the operator can reach
        std::vector<std::string> pressed;
        for (TButton* b : form->findChildren<TButton*>()) {
            b->OnClick = [&pressed, b] { pressed.push_back(b->Caption()); };
            if (b->isVisibleTo(form.get()) && b->isEnabled()) buttons.push_back(b);
        }
        ASSERT_FALSE(buttons.empty());
        auto drawnDefault = [&] {
            std::vector<std::string> marked;
            for (TButton* b : buttons)
                if (b->isDefault()) marked.push_back(b->Caption());
            return marked;
        };
        form->Show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Enter as the dialog opens presses the button drawn as the default (the editor has
        // none: its Enter belongs to its width edit).
        const std::vector<std::string> atOpening = drawnDefault();
        ASSERT_LE(atOpening.size(), 1u);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(pressed, atOpening) << "as the dialog opens";
        for (TButton* b : buttons) {
            SCOPED_TRACE(b->Caption());
            b->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), b);
            EXPECT_EQ(drawnDefault(), std::vector<std::string>{b->Caption()});
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
                pressed.clear();
                QTest::keyClick(b, key);
                EXPECT_EQ(pressed, std::vector<std::string>{b->Caption()})
                    << QKeySequence(key).toString().toStdString();
            }
        }
        if (c.edit) {
            SCOPED_TRACE("edit");
            TEdit* edit = c.edit(*form);
            std::vector<std::string> designed;
            for (TButton* b : buttons)
                if (b->Default()) designed.push_back(b->Caption());
            ASSERT_EQ(designed.size(), 1u);
            edit->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), edit);
            EXPECT_EQ(drawnDefault(), designed);
            pressed.clear();
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(pressed, designed);
        }
    }
}

}  // namespace
