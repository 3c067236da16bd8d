// The client's set-point dialog offscreen: how it opens from the received values, the mode
// boxes, which edits are enabled, and the statement "Установить" builds.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <stdexcept>

#include "GuiMain.h"
#include "platform/core/FloatFormat.h"
#include "support/Screenshot.h"
#include "windows/client/FormControlSet.h"

using namespace vk::client;
using namespace vk::windows;

namespace {

TStateValues Received(uint8_t f1ar, uint8_t f1rr, uint8_t f1afl = 0, uint8_t f1rfl = 0, uint8_t f2ar = 0,
                      uint8_t f2rr = 0) {
    TStateValues v;
    v.F1AR = f1ar;
    v.F1RR = f1rr;
    v.F1AFL = f1afl;
    v.F1RFL = f1rfl;
    v.F2AR = f2ar;
    v.F2RR = f2rr;
    // Every pair gets 10*(kind+1)+j, so each edit opens with its own nonzero number and a test can
    // tell which value an edit kept: kind 2, j 1 gives 31, and kind 4, j 0 gives 50.
    for (int kind = 0; kind < 6; ++kind)
        for (int j = 0; j < 2; ++j) v.Pair(kind, j) = 10.0f * static_cast<float>(kind + 1) + static_cast<float>(j);
    return v;
}

class SetPointDialog : public ::testing::Test {
public:
    void SetUp() override {
        // The dialog has no parent and TearDown deletes it. ValuesSource hands the dialog the
        // fixture's received each time it asks, so Open controls what the dialog reads just by
        // assigning received.
        dlg = new TFormControlSet(nullptr);
        dlg->ValuesSource = [this] { return received; };
    }
    void TearDown() override { delete dlg; }

    // received must be assigned before Show, because FormShow reads the values on the show event.
    // UpdateEditsEnabled then sets which edits are enabled from the boxes as they opened.
    void Open(const TStateValues& v) {
        received = v;
        dlg->Show();  // FormShow runs on the show event
        dlg->UpdateEditsEnabled();
    }
    // What the operator does: a click on a box, typing into an edit.
    void Click(const std::string& box) {
        TCheckBox* b = dlg->BoxByName("CheckBoxControl" + box);
        ASSERT_NE(b, nullptr) << box;
        b->click();
        dlg->TimerUpdateTimer();
    }
    // A disabled edit is refused, as the operator could not type into it. Selecting all and
    // backspacing makes the text replace the old value rather than append to it. keyClicks sends
    // real key events, so the edit counts as typed even when the text equals the old value.
    void Type(const std::string& edit, const std::string& text) {
        TEdit* e = dlg->EditByName("Edit" + edit);
        ASSERT_NE(e, nullptr) << edit;
        ASSERT_TRUE(e->isEnabled()) << edit << " is disabled";
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromStdString(text));
    }
    // Joins the letters of the checked boxes in the order A, R, Z. "" means no box is checked, and
    // "AR" would mean two boxes are checked.
    std::string Checked(const std::string& group) {
        std::string out;
        for (const char* b : {"A", "R", "Z"})
            if (dlg->BoxByName("CheckBoxControl" + group + b)->Checked()) out += b;
        return out;
    }

    TStateValues received;
    TFormControlSet* dlg = nullptr;
};

}  // namespace

// Each case gives the two flags fed in, the letters expected checked, and the flags the dialog
// holds after opening. With both flags set, the group opens as R and the auto flag is cleared to
// 0.
TEST_F(SetPointDialog, OpensWithTheReceivedModes) {
    // The same dialog reopened many times: each opening starts from the values alone, whatever
    // the boxes showed before.
    struct Case {
        uint8_t autoFlag, manualFlag;
        const char* checked;
        uint8_t autoAfter, manualAfter;
    } cases[] = {
        {1, 0, "A", 1, 0}, {0, 1, "R", 0, 1}, {0, 0, "Z", 0, 0}, {1, 1, "R", 0, 1},
        {0, 0, "Z", 0, 0}, {1, 0, "A", 1, 0}, {1, 1, "R", 0, 1}, {0, 1, "R", 0, 1}, {1, 0, "A", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("auto ") + char('0' + c.autoFlag) + " manual " + char('0' + c.manualFlag));
        // The flocculant flags get the flotation flags swapped, so the F1 and FL1 groups cannot
        // pass by simply agreeing with each other.
        Open(Received(c.autoFlag, c.manualFlag, c.manualFlag, c.autoFlag));
        EXPECT_EQ(Checked("F1"), c.checked);
        EXPECT_EQ(dlg->Values.F1AR, c.autoAfter);
        EXPECT_EQ(dlg->Values.F1RR, c.manualAfter);
        // The flocculant group opens from its own flags (here swapped).
        const char* floc = c.autoFlag && c.manualFlag ? "R" : c.manualFlag ? "A" : c.autoFlag ? "R" : "Z";
        EXPECT_EQ(Checked("FL1"), floc);
        // Opening must leave no group touched and no edit modified. Otherwise a reopened dialog
        // would put unchanged values into the statement.
        for (bool t : dlg->Touched) EXPECT_FALSE(t);
        for (auto& row : dlg->Edits)
            for (TEdit* e : row) EXPECT_FALSE(e->Modified());
        // The dialog is hidden between cases so the next Show raises the show event again.
        dlg->Hide();
    }
}

TEST_F(SetPointDialog, EditsShowTheValuesAndFollowTheManualBox) {
    TStateValues v = Received(0, 1, 1, 0);
    // 12.34567 must show rounded as "12.3457", while 0 and 1500 show with no decimals.
    v.ZRRS[0] = 12.34567f;
    v.TRRS[0] = 0;
    v.ZRRP[1] = 1500;
    Open(v);
    EXPECT_EQ(dlg->EditByName("EditZRRS1")->Text(), "12.3457");
    EXPECT_EQ(dlg->EditByName("EditTRRS1")->Text(), "0");
    EXPECT_EQ(dlg->EditByName("EditZRRP2")->Text(), "1500");
    // Section 1 manual: set flows editable, specific consumptions not; flocculant automatic.
    struct Enabled {
        const char* edit;
        bool enabled;
    } expected[] = {{"TRRS1", true},  {"TRRP1", true},  {"ZRRS1", false}, {"ZRRP1", false},
                    {"TRFL1", false}, {"ZRFL1", true},  {"TRRS2", false}, {"ZRRS2", true}};
    // Section 1 is manual, so its set flows TRRS1 and TRRP1 are enabled and ZRRS1 and ZRRP1 are
    // not. Its flocculant group opened automatic, so TRFL1 is off and ZRFL1 is on. Section 2 has
    // neither mode, which leaves TRRS2 off and ZRRS2 on.
    for (const auto& e : expected) EXPECT_EQ(dlg->EditByName(std::string("Edit") + e.edit)->isEnabled(), e.enabled) << e.edit;
    // Switching section 1 to automatic reverses which edits are enabled.
    Click("F1A");
    EXPECT_FALSE(dlg->EditByName("EditTRRS1")->isEnabled());
    EXPECT_TRUE(dlg->EditByName("EditZRRS1")->isEnabled());
}

TEST_F(SetPointDialog, AtMostOneBoxOfAGroupIsChecked) {
    Open(Received(0, 0));
    struct Step {
        const char* click;
        const char* checked;
        uint8_t autoFlag, manualFlag;
    } steps[] = {
        {"F1A", "A", 1, 0}, {"F1R", "R", 0, 1}, {"F1Z", "Z", 0, 0}, {"F1R", "R", 0, 1},
        {"F1R", "", 0, 0},  {"F1A", "A", 1, 0}, {"F1A", "", 0, 0},  {"F1Z", "Z", 0, 0},
    };
    // Clicking a box unchecks the others in its group, and clicking an already checked A or R
    // unchecks it, leaving none checked and both flags 0. The flags follow the boxes after every
    // click.
    for (const auto& s : steps) {
        Click(s.click);
        EXPECT_EQ(Checked("F1"), s.checked) << "after " << s.click;
        EXPECT_EQ(dlg->Values.F1AR, s.autoFlag) << "after " << s.click;
        EXPECT_EQ(dlg->Values.F1RR, s.manualFlag) << "after " << s.click;
    }
    // Only the clicked group is marked touched. The other groups stay out of the statement.
    EXPECT_TRUE(dlg->Touched[GroupFlot1]);
    EXPECT_FALSE(dlg->Touched[GroupFlot2]);
    EXPECT_FALSE(dlg->Touched[GroupFloc1]);
}

TEST_F(SetPointDialog, StatementHoldsOnlyTheChanges) {
    struct Case {
        const char* name;
        TStateValues opening;
        std::function<void(SetPointDialog&)> operatorDoes;
        const char* sql;
    } cases[] = {
        {"nothing changed", Received(1, 0), [](SetPointDialog&) {}, ""},
        {"collector flow of section 1", Received(0, 1), [](SetPointDialog& t) { t.Type("TRRS1", "12.5"); },
         "insert into control_vector (RecMoment, UserName, TRRS1) values ( NOW(), USER(), 12.5)"},
        {"automatic of section 2 clicked twice", Received(0, 0),
         [](SetPointDialog& t) {
             // The second click unchecks the box again. The group still counts as touched, so
             // ModeR2 0 is written even though the flags end as they opened.
             t.Click("F2A");
             t.Click("F2A");
         },
         "insert into control_vector (RecMoment, UserName, ModeR2) values ( NOW(), USER(), 0)"},
        {"specific consumption typed before switching to manual", Received(1, 0),
         [](SetPointDialog& t) {
             // ZRRS1 is enabled while the section is automatic. Switching to manual disables it,
             // but the typed 55 still goes into the statement beside ModeR1 1.
             t.Type("ZRRS1", "55");
             t.Click("F1R");
         },
         "insert into control_vector (RecMoment, UserName, ModeR1, ZRRS1) values ( NOW(), USER(), 1, 55)"},
        {"both modes of section 1 and a set point of section 2", Received(0, 0),
         [](SetPointDialog& t) {
             // The mode values seen here are A written as 2, R as 1 and none as 0, as with ModeR2
             // above. Mode columns come before set-point columns.
             t.Type("ZRRS2", "7.25");
             t.Click("FL1R");
             t.Click("F1A");
         },
         "insert into control_vector (RecMoment, UserName, ModeR1, ModeFL1, ZRRS2) values ( NOW(), USER(), 2, 1, "
         "7.25)"},
        {"edits in the fixed order", Received(1, 0, 0, 1),
         [](SetPointDialog& t) {
             // The edits are typed in reverse, yet the statement lists ZRRS1, ZRRP1, TRFL1. The
             // column order is the dialog's own, not the order of typing.
             t.Type("TRFL1", "5.5");
             t.Type("ZRRP1", "3");
             t.Type("ZRRS1", "4");
         },
         "insert into control_vector (RecMoment, UserName, ZRRS1, ZRRP1, TRFL1) values ( NOW(), USER(), 4, 3, 5.5)"},
        {"off chosen in the flocculant group of section 2",
         [] {
             TStateValues v = Received(0, 0, 0, 0, 1, 0);  // flotation of section 2 automatic
             // Received takes no argument for F2AFL, so it is set here.
             v.F2AFL = 1;
             return v;
         }(),
         [](SetPointDialog& t) {
             // A failing ASSERT returns only from this lambda. The case still goes on to press the
             // button.
             ASSERT_EQ(t.Checked("FL2"), "A");
             t.Click("FL2Z");
             EXPECT_EQ(t.Checked("FL2"), "Z");
             EXPECT_EQ(t.Checked("F2"), "A");  // the flotation group of the section stays as it was
         },
         "insert into control_vector (RecMoment, UserName, ModeFL2) values ( NOW(), USER(), 0)"},
        {"the largest numbers float32 holds pass", Received(0, 0, 0, 0, 0, 1), [](SetPointDialog& t) { t.Type("TRRS2", "-3e38"); },
         "insert into control_vector (RecMoment, UserName, TRRS2) values ( NOW(), USER(), -3E38)"},
        {"the float32 maximum as it is printed passes: float32 rounds it to its maximum", Received(0, 0, 0, 0, 0, 1),
         [](SetPointDialog& t) { t.Type("TRRS2", "3.4028235e38"); },
         "insert into control_vector (RecMoment, UserName, TRRS2) values ( NOW(), USER(), 3.4028235E38)"},
        {"a value typed back unchanged still counts as typed", Received(1, 0),
         [](SetPointDialog& t) { t.Type("ZRFL2", "52"); },
         "insert into control_vector (RecMoment, UserName, ZRFL2) values ( NOW(), USER(), 52)"},
    };
    // This loop also covers the float32 edges: "-3e38" comes out as -3E38, and "3.4028235e38"
    // comes out unchanged apart from the upper-case E.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.opening);
        c.operatorDoes(*this);
        dlg->ButSet->Click();
        // SetPointSql is empty when nothing changed, yet the dialog still closes with mrOk.
        EXPECT_EQ(dlg->SetPointSql, c.sql);
        EXPECT_EQ(dlg->ModalResult(), mrOk);
        // Hidden so the next Open raises a fresh show event, which resets the touched groups and
        // the statement.
        dlg->Hide();
    }
}

TEST_F(SetPointDialog, ReopeningForgetsTheLastStatement) {
    Open(Received(0, 1));
    Type("TRRS1", "12.5");
    // This statement must not survive the reopening below.
    dlg->ButSet->Click();
    ASSERT_FALSE(dlg->SetPointSql.empty());
    dlg->Hide();
    Open(Received(0, 1));
    EXPECT_EQ(dlg->SetPointSql, "");
    // BitBtn2 cancels. The result is mrCancel and the statement stays empty.
    dlg->BitBtn2->Click();
    EXPECT_EQ(dlg->ModalResult(), mrCancel);
    EXPECT_EQ(dlg->SetPointSql, "");
}

TEST_F(SetPointDialog, ValuesAreWrittenWithAPointWhateverTheLocale) {
    // With ',' as separator, edits show and accept commas, but the statement keeps a point. The
    // separator is set back to '.' right after the click, so later tests run with the point.
    vk::SetDecimalSeparator(',');
    TStateValues v = Received(0, 1);
    v.TRRP[0] = 2.5f;
    Open(v);
    EXPECT_EQ(dlg->EditByName("EditTRRP1")->Text(), "2,5");
    Type("TRRS1", "12,75");
    dlg->ButSet->Click();
    vk::SetDecimalSeparator('.');
    EXPECT_EQ(dlg->SetPointSql, "insert into control_vector (RecMoment, UserName, TRRS1) values ( NOW(), USER(), 12.75)");
    // The parsed 12.75 is stored in Values. The untouched TRRP1 reads back its "2,5" as exactly
    // 2.5.
    EXPECT_FLOAT_EQ(dlg->Values.TRRS[0], 12.75f);
    EXPECT_FLOAT_EQ(dlg->Values.TRRP[0], 2.5f);
}

TEST_F(SetPointDialog, ABadNumberIsToldAndTheDialogStaysOpenWithWhatWasTyped) {
    struct Case {
        const char* edit;
        const char* typed;
    } cases[] = {
        {"TRRS1", "abc"},     {"TRRS1", ""},       {"TRRS1", "12,5"},  // not this locale's separator
        {"TRRS1", "inf"},     {"TRRS1", "nan"},    {"TRRS1", "1e999"}, {"TRRS1", "-1e400"},
        {"TRRS1", "1e39"},    {"TRRS1", "-3.5e38"}, {"TRRS1", "12.5.1"}, {"TRRS1", "0x10"},
        {"ZRFL2", "x"},       {"TRRP1", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        // boxes collects the message boxes shown while it lives; a fresh recorder per case keeps
        // the count at one.
        BoxRecorder boxes;
        Open(Received(0, 1, 0, 0, 0, 0));
        // Resetting to mrNone lets the check below prove that the button left the result alone,
        // rather than seeing one left over from a previous case.
        dlg->SetModalResult(mrNone);  // as ShowModal starts
        // The FL1A click and the typed ZRRS2 would each make a statement on their own, so an empty
        // statement proves one bad number blocks everything.
        Click("FL1A");  // a mode change that alone would make a statement
        Type("ZRRS2", "33");
        Type(c.edit, c.typed);
        dlg->ButSet->Click();
        EXPECT_EQ(dlg->SetPointSql, "");
        EXPECT_EQ(dlg->ModalResult(), mrNone);  // the dialog stays open
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_EQ(boxes.boxes.size(), 1u);  // one message
        EXPECT_EQ(boxes.boxes[0].text, "Одно или несколько чисел указаны неверно.");
        EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
        EXPECT_EQ(boxes.boxes[0].flags & vk::MB_ICONERROR, vk::MB_ICONERROR);
        // Everything typed and chosen is still there.
        EXPECT_EQ(dlg->EditByName(std::string("Edit") + c.edit)->Text(), c.typed);
        EXPECT_EQ(dlg->EditByName("EditZRRS2")->Text(), "33");
        EXPECT_EQ(Checked("FL1"), "A");
        // c.edit[4] is the section digit of the edit name: "TRRS1" gives page 0 and "ZRFL2" gives
        // page 1.
        EXPECT_EQ(dlg->PageControl1->ActivePageIndex(), c.edit[4] - '1');  // the field's page in front
        // Corrected, the same dialog writes everything.
        boxes.boxes.clear();
        // Once the same edit is corrected in the still-open dialog, all three changes reach the
        // statement.
        Type(c.edit, "7.5");
        dlg->ButSet->Click();
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(dlg->ModalResult(), mrOk);
        EXPECT_NE(dlg->SetPointSql.find("ModeFL1"), std::string::npos) << dlg->SetPointSql;
        EXPECT_NE(dlg->SetPointSql.find(std::string(c.edit)), std::string::npos) << dlg->SetPointSql;
        EXPECT_NE(dlg->SetPointSql.find("ZRRS2"), std::string::npos) << dlg->SetPointSql;
        dlg->Hide();
    }
}

TEST_F(SetPointDialog, AFailedParseKeepsTheOpeningValuesFromThere) {
    BoxRecorder boxes;
    Open(Received(1, 0));
    Type("ZRRS1", "77");
    Type("ZRRP1", "x");
    // ParseEdits is called directly to see how far parsing got. Edits before the faulty one hold
    // their parsed numbers. The faulty one and every one after it keep their opening values.
    EXPECT_FALSE(dlg->ParseEdits());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_FLOAT_EQ(dlg->Values.ZRRS[0], 77.0f);   // parsed before the faulty edit
    // 50 and 31 are the opening values from Received: kind 4, j 0 and kind 2, j 1.
    EXPECT_FLOAT_EQ(dlg->Values.ZRRP[0], 50.0f);   // the faulty edit keeps its opening value
    EXPECT_FLOAT_EQ(dlg->Values.TRFL[1], 31.0f);   // and so does every edit after it
    // A number beyond float32's range is refused like text (the values travel as float32).
    Type("ZRRP1", "1e39");
    EXPECT_FALSE(dlg->ParseEdits());
}

TEST_F(SetPointDialog, RendersForTheOperator) {
    TStateValues v = Received(1, 0, 0, 1);
    v.ZRRS[0] = 40;
    v.TRRS[0] = 31.25f;
    Open(v);
    // Each page is grabbed and saved so the rendering can be inspected. An empty image fails the
    // test first.
    QImage img = dlg->grab().toImage();
    ASSERT_FALSE(img.isNull());
    vktest::SaveShot(img, "setpoint_dialog_page1.png");
    // The second page has to be in front before the grab, or the image shows page 1 again.
    dlg->PageControl1->SetActivePageIndex(1);
    const QImage page2 = dlg->grab().toImage();
    ASSERT_FALSE(page2.isNull());
    vktest::SaveShot(page2, "setpoint_dialog_page2.png");
    // Page colours: silver for section 1, money green for section 2.
    EXPECT_EQ(dlg->TabSheet[0]->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(dlg->TabSheet[1]->palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(dlg->HeadingFlot[0]->Caption(), "Ф Л О Т А Ц И Я   С Е К Ц И Я   1");
    EXPECT_EQ(dlg->HeadingFloc[1]->Caption(), "Ф Л О К У Л Я Ц И Я   С Е К Ц И Я   2");
    EXPECT_EQ(dlg->Caption(), "Корректировка заданий");
}

// The operator's keys: Enter typed in an edit sets ("Установить" is the default button), Escape
// is "Отменить".
TEST_F(SetPointDialog, EnterSetsAndEscapeCancels) {
    Open(Received(0, 1));
    // Keys reach the default button and the Escape handling only in an active window, so the test
    // stops if activation never comes.
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    TEdit* e = dlg->EditByName("EditTRRS1");
    e->setFocus();
    Type("TRRS1", "12.5");
    // Return in an edit presses the default button, building the statement and closing with mrOk.
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(dlg->SetPointSql, "insert into control_vector (RecMoment, UserName, TRRS1) values ( NOW(), USER(), 12.5)");
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    dlg->Hide();
    Open(Received(0, 1));
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    // e still points at a live edit, because Hide and Open reuse the same dialog object.
    e->setFocus();
    Type("TRRS1", "20");
    // Escape cancels even though "20" was typed, leaving mrCancel and no statement.
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(dlg->ModalResult(), mrCancel);
    EXPECT_EQ(dlg->SetPointSql, "");
}
