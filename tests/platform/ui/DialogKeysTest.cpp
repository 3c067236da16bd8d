// Enter and Escape on a form, pressed as the operator presses them: Enter presses the default
// button unless the focused control is a button (which it presses, as Space does) or takes
// Enter itself; Escape presses the cancel button; modal and non-modal forms alike. The button
// Enter presses is the one drawn as the default.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/GuiEnvironment.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

namespace {

// A dialog as the set-point and hardware windows build them: an edit, a default OK button, a
// cancel button, a plain button, an editing grid, a combo box and a multi-line edit.
struct Dialog {
    TForm form;
    TEdit* edit = new TEdit(form.Client());
    TButton* ok = new TButton(form.Client());
    TButton* cancel = new TButton(form.Client());
    TButton* other = new TButton(form.Client());
    TStringGrid* grid = new TStringGrid(form.Client());
    TComboBox* combo = new TComboBox(form.Client());
    QPlainTextEdit* memo = new QPlainTextEdit(form.Client());
    int okClicks = 0, cancelClicks = 0, otherClicks = 0;

    Dialog() {
        form.SetClientSize(400, 300);
        edit->SetBounds(8, 8, 120, 21);
        ok->SetBounds(8, 260, 75, 25);
        ok->SetCaption("OK");
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        cancel->SetBounds(90, 260, 75, 25);
        cancel->SetCaption("Отменить");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        other->SetBounds(172, 260, 75, 25);
        other->SetCaption("Другая");
        grid->SetBounds(8, 40, 200, 100);
        grid->SetEditable(true);
        combo->SetBounds(220, 8, 120, 21);
        combo->SetStyle(csDropDownList);
        combo->SetItems({"COM1", "COM2"});
        memo->setGeometry(220, 40, 150, 100);
        ok->OnClick = [this] { ++okClicks; };
        cancel->OnClick = [this] { ++cancelClicks; };
        other->OnClick = [this] { ++otherClicks; };
    }

    void ShowAndFocus(QWidget* w) {
        form.Show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // The focus passes the default button first, as it does when the form opens on it.
        ok->setFocus();
        QApplication::processEvents();
        w->setFocus();
        QApplication::processEvents();
        // An editing grid given the keyboard opens the editor of the cell it lands on.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == w || w->isAncestorOf(focus));
    }
};

}  // namespace

TEST(DialogKeys, EnterAndEscapePressTheRightButton) {
    struct Case {
        const char* what;
        std::function<QWidget*(Dialog&)> focus;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int ok, cancel, other;
    };
    const Case cases[] = {
        {"Enter in an edit", [](Dialog& d) { return d.edit; }, Qt::Key_Return, Qt::NoModifier, 1, 0, 0},
        {"keypad Enter in an edit", [](Dialog& d) { return d.edit; }, Qt::Key_Enter, Qt::KeypadModifier, 1, 0, 0},
        {"Escape in an edit", [](Dialog& d) { return d.edit; }, Qt::Key_Escape, Qt::NoModifier, 0, 1, 0},
        {"Enter on a focused button", [](Dialog& d) { return d.other; }, Qt::Key_Return, Qt::NoModifier, 0, 0, 1},
        {"Enter on the focused cancel button", [](Dialog& d) { return d.cancel; }, Qt::Key_Return, Qt::NoModifier, 0, 1, 0},
        {"Escape on a focused button", [](Dialog& d) { return d.other; }, Qt::Key_Escape, Qt::NoModifier, 0, 1, 0},
        {"Space on a focused button", [](Dialog& d) { return d.other; }, Qt::Key_Space, Qt::NoModifier, 0, 0, 1},
        {"Space on the focused default button", [](Dialog& d) { return d.ok; }, Qt::Key_Space, Qt::NoModifier, 1, 0, 0},
        {"Shift+Enter on a focused button", [](Dialog& d) { return d.other; }, Qt::Key_Return, Qt::ShiftModifier, 0, 0, 0},
        {"Shift+Enter on the focused default button", [](Dialog& d) { return d.ok; }, Qt::Key_Return, Qt::ShiftModifier, 0, 0, 0},
        {"Enter in a closed combo box", [](Dialog& d) { return d.combo; }, Qt::Key_Return, Qt::NoModifier, 1, 0, 0},
        {"Enter in an editing grid", [](Dialog& d) { return d.grid; }, Qt::Key_Return, Qt::NoModifier, 0, 0, 0},
        {"Enter in a multi-line edit", [](Dialog& d) { return d.memo; }, Qt::Key_Return, Qt::NoModifier, 0, 0, 0},
        {"Shift+Enter is not a dialog key", [](Dialog& d) { return d.edit; }, Qt::Key_Return, Qt::ShiftModifier, 0, 0, 0},
        {"Ctrl+Escape is not a dialog key", [](Dialog& d) { return d.edit; }, Qt::Key_Escape, Qt::ControlModifier, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d;
        QWidget* w = c.focus(d);
        d.ShowAndFocus(w);
        QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);  // where a typed key goes
        EXPECT_EQ(d.okClicks, c.ok);
        EXPECT_EQ(d.cancelClicks, c.cancel);
        EXPECT_EQ(d.otherClicks, c.other);
    }
}

// The button Enter presses is the one drawn as the default: the focused button while a button
// has the focus, else the default button; a window that loses the activation keeps its mark on
// the button its keyboard comes back to.
TEST(DialogKeys, TheFocusedButtonIsDrawnAsTheDefault) {
    Dialog d;
    auto drawn = [&d] {
        std::string marked;
        for (TButton* b : {d.ok, d.cancel, d.other})
            if (b->isDefault()) marked += (marked.empty() ? "" : " ") + b->Caption();
        return marked;
    };
    d.ShowAndFocus(d.edit);
    EXPECT_EQ(drawn(), "OK");
    struct Step {
        const char* what;
        std::function<QWidget*(Dialog&)> focus;
        const char* marked;
    };
    const Step steps[] = {
        {"a plain button", [](Dialog& d) { return d.other; }, "Другая"},
        {"the cancel button", [](Dialog& d) { return d.cancel; }, "Отменить"},
        {"the grid", [](Dialog& d) { return d.grid; }, "OK"},
        {"the plain button again", [](Dialog& d) { return d.other; }, "Другая"},
        {"the edit", [](Dialog& d) { return d.edit; }, "OK"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.focus(d)->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(drawn(), s.marked);
    }
    d.other->setFocus(Qt::TabFocusReason);
    TForm elsewhere;
    elsewhere.Show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_EQ(drawn(), "Другая");
    // A button made default while another has the focus waits for the focus to leave the buttons.
    d.cancel->SetDefault(true);
    EXPECT_EQ(drawn(), "Другая");
}

// A grid keeps Tab and Shift+Tab for its cells; Ctrl+Tab and Ctrl+Shift+Tab take the focus to
// the control after or before it, from a cell or from an open cell editor, whose text stays.
TEST(DialogKeys, CtrlTabLeavesTheGrid) {
    struct Case {
        const char* what;
        bool editing;  // a cell editor is open with text typed into it
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::function<QWidget*(Dialog&)> focus;  // where the focus is after the key (or inside it)
    };
    const Case cases[] = {
        {"Tab moves between the cells", false, Qt::Key_Tab, Qt::NoModifier, [](Dialog& d) { return d.grid; }},
        {"Shift+Tab moves between the cells", false, Qt::Key_Backtab, Qt::ShiftModifier,
         [](Dialog& d) { return d.grid; }},
        {"Ctrl+Tab goes on", false, Qt::Key_Tab, Qt::ControlModifier, [](Dialog& d) { return d.combo; }},
        {"Ctrl+Shift+Tab goes back", false, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
         [](Dialog& d) { return d.other; }},
        {"Ctrl+Shift+Tab as Tab with Shift", false, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier,
         [](Dialog& d) { return d.other; }},
        {"Ctrl+Tab from a cell editor", true, Qt::Key_Tab, Qt::ControlModifier, [](Dialog& d) { return d.combo; }},
        {"Ctrl+Shift+Tab from a cell editor", true, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
         [](Dialog& d) { return d.other; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d;
        d.grid->SetCells(1, 1, "7");
        d.grid->setCurrentCell(1, 1);
        d.ShowAndFocus(d.grid);
        if (c.editing) {
            QTest::keyClick(d.grid, Qt::Key_F2);
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, d.grid) << "no cell editor opened";
            QTest::keyClick(editor, Qt::Key_End);
            QTest::keyClicks(editor, "5");
        }
        QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
        QApplication::processEvents();
        // A cell reached by Tab may open its editor, which lies inside the grid.
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == c.focus(d) || c.focus(d)->isAncestorOf(focus))
            << (focus != nullptr ? focus->metaObject()->className() : "no focus");
        EXPECT_EQ(d.grid->Cells(1, 1), c.editing ? "75" : "7");
        EXPECT_EQ(d.okClicks + d.cancelClicks + d.otherClicks, 0);
    }
}

// Tab and Shift+Tab stop only on the cells below the fixed rows and right of the fixed columns:
// Tab from the control before the grid lands on the first of them, and the keys go round them
// row by row, from a cell or from its open editor, never stopping on a heading.
TEST(DialogKeys, TabInTheGridPassesTheFixedCells) {
    using Cell = std::pair<int, int>;  // row, column
    struct Case {
        const char* what;
        int fixedRows, fixedCols;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<Cell> stops;  // on entering, then after each key
    };
    const Case cases[] = {
        {"a heading row, Tab",
         1,
         0,
         Qt::Key_Tab,
         Qt::NoModifier,
         {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {1, 0}}},
        {"a heading row, Shift+Tab",
         1,
         0,
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         {{1, 0}, {2, 2}, {2, 1}, {2, 0}, {1, 2}, {1, 1}, {1, 0}}},
        {"a heading row and column, Tab", 1, 1, Qt::Key_Tab, Qt::NoModifier, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 1}}},
        {"a heading row and column, Shift+Tab",
         1,
         1,
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         {{1, 1}, {2, 2}, {2, 1}, {1, 2}, {1, 1}}},
        {"no fixed cells, Tab",
         0,
         0,
         Qt::Key_Tab,
         Qt::NoModifier,
         {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog d;
        d.grid->SetColCount(3);
        d.grid->SetRowCount(3);
        d.grid->SetFixedRows(c.fixedRows);
        d.grid->SetFixedCols(c.fixedCols);
        d.ShowAndFocus(d.other);  // the control before the grid
        QTest::keyClick(d.other, Qt::Key_Tab);
        std::vector<Cell> stops;
        for (size_t i = 0; i < c.stops.size(); ++i) {
            if (i > 0) QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
            QApplication::processEvents();
            // A cell reached by Tab may open its editor, which lies inside the grid.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == d.grid || d.grid->isAncestorOf(focus)) << "the keys stay in the grid";
            stops.emplace_back(d.grid->currentRow(), d.grid->currentColumn());
        }
        EXPECT_EQ(stops, c.stops);
    }
}

TEST(DialogKeys, TheMultiLineEditKeepsItsNewLine) {
    Dialog d;
    d.ShowAndFocus(d.memo);
    QTest::keyClicks(d.memo, "a");
    QTest::keyClick(d.memo, Qt::Key_Return);
    QTest::keyClicks(d.memo, "b");
    EXPECT_EQ(d.memo->toPlainText().toStdString(), "a\nb");
    EXPECT_EQ(d.okClicks, 0);
}

TEST(DialogKeys, ADisabledOrHiddenDefaultButtonIsNotPressed) {
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        Dialog d;
        if (hide) d.ok->SetVisible(false); else d.ok->SetEnabled(false);
        if (hide) d.cancel->SetVisible(false); else d.cancel->SetEnabled(false);
        d.ShowAndFocus(d.edit);
        QTest::keyClick(d.edit, Qt::Key_Return);
        QTest::keyClick(d.edit, Qt::Key_Escape);
        EXPECT_EQ(d.okClicks, 0);
        EXPECT_EQ(d.cancelClicks, 0);
    }
}

// The keys end a modal form with the button's modal result, typed where the operator types.
TEST(DialogKeys, ModalFormEndsWithTheButtonsResult) {
    struct Case {
        Qt::Key key;
        int result;
    };
    for (const Case c : {Case{Qt::Key_Return, mrOk}, Case{Qt::Key_Escape, mrCancel}}) {
        SCOPED_TRACE(c.key);
        Dialog d;
        bool pressed = false;
        QTimer::singleShot(0, [&] {
            d.form.activateWindow();
            if (!QTest::qWaitForWindowActive(&d.form)) return;
            d.edit->setFocus();
            QTest::keyClicks(d.edit, "12,5");
            QTest::keyClick(d.edit, c.key);
            pressed = true;
        });
        // A key that presses nothing leaves the form open: the guard ends it so the test ends.
        QTimer::singleShot(5000, [&] { d.form.SetModalResult(mrAbort); });
        EXPECT_EQ(d.form.ShowModal(), c.result);
        EXPECT_TRUE(pressed);
        EXPECT_FALSE(d.form.Visible());
        EXPECT_EQ(d.edit->Text(), "12,5");
    }
}

// A form inside another form (an MDI child) answers with its own buttons only.
TEST(DialogKeys, MdiChildUsesItsOwnButtons) {
    TForm frame(nullptr, fsMDIForm);
    auto* child = new TForm(&frame, fsMDIChild);
    auto* edit = new TEdit(child->Client());
    auto* ok = new TButton(child->Client());
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&] { ++clicks; };
    frame.Show();
    child->Show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    edit->setFocus();
    QApplication::processEvents();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

// A dialog of Qt's own over a form (the print dialog, a message box) keeps its default button:
// opened from a focused button of the form, Enter in it presses its default, and the form's
// own marks are as they were.
TEST(DialogKeys, AQtDialogOverTheFormKeepsItsOwnDefaultButton) {
    Dialog d;
    d.ShowAndFocus(d.other);
    QDialog qt(&d.form);
    auto* printer = new QComboBox(&qt);  // the first in the focus chain, as in the print dialog
    auto* properties = new QPushButton("Свойства", &qt);
    auto* print = new QPushButton("Печать", &qt);
    auto* layout = new QVBoxLayout(&qt);
    layout->addWidget(printer);
    layout->addWidget(properties);
    layout->addWidget(print);
    print->setDefault(true);
    QObject::connect(print, &QPushButton::clicked, &qt, &QDialog::accept);
    QObject::connect(properties, &QPushButton::clicked, &qt, &QDialog::reject);
    bool defaultWhenShown = false;
    QTimer::singleShot(0, &qt, [&] {
        if (!QTest::qWaitForWindowActive(&qt)) return qt.done(-1);
        QApplication::processEvents();
        defaultWhenShown = print->isDefault();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (qt.isVisible()) qt.done(-1);
    });
    EXPECT_EQ(qt.exec(), QDialog::Accepted);
    EXPECT_TRUE(defaultWhenShown);
    EXPECT_TRUE(d.ok->isDefault() || d.other->isDefault());
    EXPECT_FALSE(d.cancel->isDefault());
}
