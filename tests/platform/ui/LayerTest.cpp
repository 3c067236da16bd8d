// The window layer driven offscreen: controls keep the properties the windows rely on,
// forms close and run modally as the windows' handlers expect, message boxes asked for by
// workers reach the window thread, and no handler's exception escapes into Qt.
#include <gtest/gtest.h>

#include <csignal>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "support/GuiEnvironment.h"
#include "platform/core/Hooks.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TrayIcon.h"

namespace {

struct Box {
    std::string text, caption;
    unsigned flags = 0;
    bool onGuiThread = false;
};

class Boxes {
public:
    Boxes() {
        vk::ui::SetMessageBoxInterceptor([this](const std::string& t, const std::string& c, unsigned f) {
            seen.push_back({t, c, f, vk::ui::IsGuiThread()});
            return answer;
        });
    }
    ~Boxes() { vk::ui::SetMessageBoxInterceptor(nullptr); }
    std::vector<Box> seen;
    int answer = vk::IDOK;
};

}  // namespace

TEST(Edit, ModifiedFollowsTheOperatorNotTheCode) {
    TForm form;
    auto* e = new TEdit(form.Client());
    form.Show();
    e->SetText("abc");
    EXPECT_FALSE(e->Modified());
    e->setFocus();
    QTest::keyClicks(e, "d");
    EXPECT_TRUE(e->Modified());
    EXPECT_EQ(e->Text(), "abcd");
    e->SetText("x");
    EXPECT_FALSE(e->Modified());
}

TEST(Edit, PasswordCharHidesTheText) {
    TForm form;
    auto* e = new TEdit(form.Client());
    e->SetPasswordChar('$');
    e->SetText("secret");
    EXPECT_EQ(e->Text(), "secret");
    EXPECT_EQ(e->displayText().toStdString().find("secret"), std::string::npos);
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    e->SetPasswordChar(0);
    EXPECT_EQ(e->displayText().toStdString(), "secret");
}

TEST(ComboBox, TextSelectsOrKeeps) {
    struct Case {
        TComboBoxStyle style;
        std::string text;
        int index;
        std::string shown;
    };
    const Case cases[] = {
        {csDropDown, "COM2", 1, "COM2"},
        {csDropDown, "/dev/ttyUSB0", -1, "/dev/ttyUSB0"},
        {csDropDownList, "COM3", 2, "COM3"},
        {csDropDownList, "COM9", -1, ""},
    };
    for (const Case& c : cases) {
        TForm form;
        auto* cb = new TComboBox(form.Client());
        cb->SetStyle(c.style);
        cb->SetItems({"COM1", "COM2", "COM3"});
        cb->SetText(c.text);
        EXPECT_EQ(cb->ItemIndex(), c.index) << c.text;
        EXPECT_EQ(cb->Text(), c.shown) << c.text;
    }
}

TEST(StringGrid, CellsOutOfRangeAreHarmless) {
    TForm form;
    auto* g = new TStringGrid(form.Client());
    g->SetColCount(2);
    g->SetRowCount(3);
    g->SetCells(1, 2, "x");
    g->SetCells(5, 5, "lost");
    g->SetCells(-1, 0, "lost");
    EXPECT_EQ(g->Cells(1, 2), "x");
    EXPECT_EQ(g->Cells(5, 5), "");
    EXPECT_EQ(g->Cells(0, -1), "");
    g->SetRowCount(10);
    EXPECT_EQ(g->Cells(1, 9), "");
    EXPECT_EQ(g->Cells(1, 2), "x");
    // Headings cannot be selected or edited, data cells can be selected.
    EXPECT_FALSE(g->item(0, 1)->flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(g->item(1, 1)->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(g->item(1, 1)->flags() & Qt::ItemIsEditable);
}

TEST(Align, BottomPanelAndClientFillTheForm) {
    TForm form;
    form.SetBorderStyle(bsDialog);
    form.SetClientSize(479, 467);
    auto* panel = new TPanel(form.Client());
    panel->SetHeight(41);
    panel->SetAlign(alBottom);
    auto* pages = new TPageControl(form.Client());
    pages->SetAlign(alClient);
    auto* top = new TPanel(form.Client());
    top->SetHeight(20);
    top->SetAlign(alTop);
    form.Show();
    QApplication::processEvents();
    EXPECT_EQ(form.ClientWidth(), 479);
    EXPECT_EQ(form.ClientHeight(), 467);
    EXPECT_EQ(panel->geometry(), QRect(0, 426, 479, 41));
    EXPECT_EQ(top->geometry(), QRect(0, 0, 479, 20));
    EXPECT_EQ(pages->geometry(), QRect(0, 20, 479, 406));
}

// An aligned control shown or hidden later takes or gives back its edge at once, as a status
// line that appears under a table must span the panel's width, and one hidden frees its room.
TEST(Align, AControlShownOrHiddenLaterTakesOrGivesBackItsEdge) {
    TForm form;
    form.SetBorderStyle(bsDialog);
    form.SetClientSize(600, 200);
    auto* panel = new TPanel(form.Client());
    panel->SetBevelOuter(bvNone);
    panel->SetAlign(alClient);
    auto* status = new TLabel(panel);
    status->SetAutoSize(false);
    status->SetHeight(28);
    status->SetAlign(alTop);
    status->SetVisible(false);
    auto* rest = new TPanel(panel);
    rest->SetAlign(alClient);
    form.Show();
    QApplication::processEvents();
    EXPECT_EQ(rest->geometry(), QRect(0, 0, 600, 200));
    status->SetCaption("Не удалось прочитать из базы данных");
    status->SetVisible(true);
    EXPECT_EQ(status->geometry(), QRect(0, 0, 600, 28));
    EXPECT_EQ(rest->geometry(), QRect(0, 28, 600, 172));
    status->SetVisible(false);
    EXPECT_EQ(rest->geometry(), QRect(0, 0, 600, 200));
}

TEST(Form, CloseActionDecides) {
    struct Case {
        TCloseAction action;
        bool visibleAfter;
        bool destroyed;
    };
    const Case cases[] = {{caNone, true, false}, {caHide, false, false}, {caFree, false, true}};
    for (const Case& c : cases) {
        QPointer<TForm> form = new TForm();
        form->OnClose = [&](TCloseAction& a) { a = c.action; };
        form->Show();
        form->Close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.isNull(), c.destroyed) << c.action;
        if (!form.isNull()) {
            EXPECT_EQ(form->Visible(), c.visibleAfter) << c.action;
            delete form.data();
        }
    }
}

TEST(Form, CloseQueryCanRefuse) {
    TForm form;
    form.OnCloseQuery = [](bool& can) { can = false; };
    bool closed = false;
    form.OnClose = [&](TCloseAction&) { closed = true; };
    form.Show();
    form.Close();
    EXPECT_TRUE(form.Visible());
    EXPECT_FALSE(closed);
}

// OnShow runs when the form becomes visible, not again when a minimised window is restored
// (a dialog's OnShow starts it over from the plant's values).
TEST(Form, OnShowRunsOncePerShowingNotOnRestore) {
    TForm form;
    int shows = 0;
    form.OnShow = [&] { ++shows; };
    form.Show();
    QTest::qWait(20);
    EXPECT_EQ(shows, 1);
    form.setWindowState(Qt::WindowMinimized);
    QTest::qWait(20);
    form.setWindowState(Qt::WindowNoState);
    form.showNormal();
    QTest::qWait(20);
    EXPECT_EQ(shows, 1);
    form.Hide();
    form.Show();
    QTest::qWait(20);
    EXPECT_EQ(shows, 2);
}

TEST(Form, ShowModalReturnsTheButtonsResult) {
    TForm form;
    auto* ok = new TButton(form.Client());
    ok->SetModalResult(mrOk);
    int clicks = 0;
    ok->OnClick = [&] { ++clicks; };
    QTimer::singleShot(0, [&] { ok->Click(); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(form.Visible());
    // Closing a modal form gives Cancel.
    QTimer::singleShot(0, [&] { form.Close(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(Form, MainFormCloseEndsTheLoop) {
    TForm form;
    TForm::SetMainForm(&form);
    form.Show();
    QTimer::singleShot(0, [&] { form.Close(); });
    EXPECT_EQ(vk::ui::RunMessageLoop(), 0);
    EXPECT_FALSE(form.Visible());
    TForm::SetMainForm(nullptr);
}

TEST(Form, MdiChildLivesInTheFrame) {
    TForm frame(nullptr, fsMDIForm);
    ASSERT_NE(frame.MdiArea(), nullptr);
    auto* child = new TForm(&frame, fsMDIChild);
    child->SetCaption("Главное меню");
    frame.Show();
    child->Show();
    QApplication::processEvents();
    ASSERT_NE(child->MdiSubWindow(), nullptr);
    EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(frame.ActiveMDIChild(), child);
    EXPECT_TRUE(child->Visible());
}

// Every MDI frame's system menu shows the same title-bar pictures; they are made once, not
// decoded again for each frame the programs build at their start.
TEST(Form, MdiFramesShareTheirSystemMenuPictures) {
    TForm frame(nullptr, fsMDIForm);
    auto* first = new TForm(&frame, fsMDIChild);
    auto* second = new TForm(&frame, fsMDIChild);
    frame.Show();
    first->Show();
    second->Show();
    QApplication::processEvents();
    const QList<QAction*> a = first->MdiSubWindow()->systemMenu()->actions();
    const QList<QAction*> b = second->MdiSubWindow()->systemMenu()->actions();
    ASSERT_EQ(a.size(), b.size());
    int pictures = 0;
    for (int i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->text(), b[i]->text());
        if (a[i]->icon().isNull()) continue;
        ++pictures;
        EXPECT_EQ(a[i]->icon().cacheKey(), b[i]->icon().cacheKey()) << a[i]->text().toStdString();
        EXPECT_FALSE(a[i]->icon().pixmap(16, 16).isNull());
    }
    EXPECT_GE(pictures, 3);  // restore, minimise, maximise, close
}

// What no window gives a font of its own (a drop-down menu, a hint, Qt's dialogs) is written
// in the forms' default font, the one every form starts with.
TEST(Form, WhatNoWindowGivesAFontTakesTheFormsDefault) {
    TForm form;
    auto* label = new TLabel(&form);
    QMenu menu;
    QMessageBox box;
    const QFontInfo forms(label->font());
    EXPECT_EQ(forms.family().toStdString(), "Liberation Sans");
    EXPECT_EQ(forms.pixelSize(), 11);
    for (const QWidget* w : {static_cast<const QWidget*>(&menu), static_cast<const QWidget*>(&box)}) {
        const QFontInfo info(w->font());
        EXPECT_EQ(info.family().toStdString(), forms.family().toStdString()) << w->metaObject()->className();
        EXPECT_EQ(info.pixelSize(), forms.pixelSize()) << w->metaObject()->className();
    }
}

// A top-level form maximised before it is first shown (as the print window is made) is shown
// maximised at once, on its first showing as on the later ones: a form centred on the screen is
// not moved out of that state, and taking the screen's area does not end it. (Where it lands
// on a real X server: tests/x11.)
TEST(Form, AFormMaximisedBeforeItsFirstShowingShowsMaximised) {
    TForm form;
    form.SetPosition(poScreenCenter);
    form.SetClientSize(300, 200);
    form.SetWindowState(wsMaximized);
    for (const char* showing : {"first", "second"}) {
        SCOPED_TRACE(showing);
        form.Show();
        EXPECT_EQ(form.WindowState(), wsMaximized);
        form.Hide();
        QApplication::processEvents();
    }
}

TEST(Form, AMaximisedChildWithAFixedBorderFillsTheFrame) {
    TForm frame(nullptr, fsMDIForm);
    frame.SetClientSize(600, 400);
    auto* child = new TForm(&frame, fsMDIChild);
    child->SetBorderStyle(bsSingle);
    child->SetBorderIcons(0);
    child->SetClientSize(900, 700);  // designed larger than the frame's client area
    frame.Show();
    child->SetWindowState(wsMaximized);
    child->Show();
    QApplication::processEvents();
    EXPECT_EQ(child->MdiSubWindow()->size(), frame.MdiArea()->viewport()->size());
    EXPECT_LE(child->width(), 600);

    // Back to normal it keeps the size it was designed with.
    child->SetWindowState(wsNormal);
    QApplication::processEvents();
    EXPECT_EQ(child->size(), child->minimumSize());
    EXPECT_EQ(child->size(), child->maximumSize());
    EXPECT_GE(child->width(), 900);
}

TEST(MessageBox, WorkerBoxesAreQueuedToTheWindowThread) {
    Boxes boxes;
    std::atomic<int> result{-1};
    std::thread worker([&] { result = vk::MessageBox("Выполнение не завершено.", "Ошибка", vk::MB_ICONERROR); });
    worker.join();  // the worker never waits for an operator
    EXPECT_EQ(result.load(), vk::IDOK);
    EXPECT_TRUE(boxes.seen.empty());
    QApplication::processEvents();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "Выполнение не завершено.");
    EXPECT_EQ(boxes.seen[0].caption, "Ошибка");
    EXPECT_EQ(boxes.seen[0].flags, vk::MB_ICONERROR);
    EXPECT_TRUE(boxes.seen[0].onGuiThread);
}

TEST(MessageBox, GuiThreadBoxReturnsTheAnswer) {
    Boxes boxes;
    boxes.answer = vk::IDNO;
    EXPECT_EQ(vk::MessageBox("Завершить работу с программой?", "Выход из программы", vk::MB_YESNO | vk::MB_ICONQUESTION),
              vk::IDNO);
    ASSERT_EQ(boxes.seen.size(), 1u);
}

TEST(Handlers, ExceptionsBecomeAnErrorBox) {
    Boxes boxes;
    vk::ui::SetApplicationTitle("Служба");
    TTimer timer(nullptr, 1000, false);
    timer.OnTimer = [] { throw std::runtime_error("сбой"); };
    timer.Fire();
    TForm form;
    auto* b = new TButton(form.Client());
    b->OnClick = [] { throw 42; };
    b->Click();
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].text, "сбой");
    EXPECT_EQ(boxes.seen[0].caption, "Служба");
    EXPECT_EQ(boxes.seen[1].flags & 0xF0u, vk::MB_ICONERROR);
}

TEST(Handlers, DisabledControlsAndActionsDoNothing) {
    TForm form;
    int runs = 0;
    auto* b = new TButton(form.Client());
    b->OnClick = [&] { ++runs; };
    b->SetEnabled(false);
    b->Click();
    TAction a(&form);
    a.OnExecute = [&] { ++runs; };
    a.SetEnabled(false);
    EXPECT_FALSE(a.Execute());
    a.SetEnabled(true);
    EXPECT_TRUE(a.Execute());
    EXPECT_EQ(runs, 1);
}

TEST(Action, CaptionShortCutAndImage) {
    TForm form;
    TImageList images(64, 32);
    QPixmap p(10, 10);
    p.fill(Qt::red);
    images.Add(p);
    TAction a(&form);
    a.SetCaption("Вы&xод");
    a.SetShortCut("Alt+F1");
    a.SetImageIndex(0, &images);
    EXPECT_EQ(a.Caption(), "Выxод");
    EXPECT_EQ(a.ShortCut(), "Alt+F1");
    EXPECT_FALSE(a.icon().isNull());
    EXPECT_EQ(images.Get(0).size(), QSize(64, 32));
    EXPECT_TRUE(images.Get(5).isNull());
    TMainMenu menu(&form);
    TMenuItem main = menu.AddItem("Главное");
    main.Add(&a);
    main.AddSeparator();
    EXPECT_EQ(main.Menu()->actions().size(), 2);
}

// The main menu shows its items' pictures from its own image list, at that list's size, while
// the tool bar keeps the action's picture from the action list.
TEST(Action, TheMainMenuShowsPicturesFromItsOwnList) {
    TForm form;
    TImageList small(32, 32), wide(64, 32);
    QPixmap red(32, 32), blue(64, 32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    small.Add(red);
    TAction a(&form);
    a.SetCaption("Главное меню");
    a.SetImageIndex(wide.Add(blue), &wide);
    TAction plain(&form);
    plain.SetCaption("Выход");
    TMainMenu menu(&form);
    menu.SetImages(&small);
    TMenuItem main = menu.AddItem("Главное");
    main.Add(&a);
    main.Add(&plain);
    TToolBar bar(&form);
    bar.SetButtonSize(71, 40);
    bar.AddButton(&a);
    form.Show();
    main.Menu()->popup(QPoint(0, 0));
    QApplication::processEvents();

    EXPECT_GE(main.Menu()->actionGeometry(&a).height(), 32);
    const QImage shown = main.Menu()->grab(main.Menu()->actionGeometry(&a)).toImage();
    int redPixels = 0, bluePixels = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            redPixels += shown.pixel(x, y) == qRgb(255, 0, 0);
            bluePixels += shown.pixel(x, y) == qRgb(0, 0, 255);
        }
    EXPECT_GE(redPixels, 28 * 28);  // the menu's own 32x32 picture, whole
    EXPECT_EQ(bluePixels, 0);
    EXPECT_EQ(a.icon().pixmap(64, 32).toImage().pixel(0, 0), qRgb(0, 0, 255));  // the tool bar's
    main.Menu()->hide();
}

TEST(Timer, DisabledOrZeroIntervalNeverFires) {
    struct Case {
        unsigned interval;
        bool enabled;
        bool fires;
    };
    const Case cases[] = {{10, true, true}, {10, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        TTimer t(nullptr, c.interval, c.enabled);
        int ticks = 0;
        t.OnTimer = [&] { ++ticks; };
        if (c.fires) {
            // Wait for the first tick (generous: the test asserts the tick, not its timing).
            for (int i = 0; i < 500 && ticks == 0; ++i) QTest::qWait(10);
            EXPECT_GT(ticks, 0);
        } else {
            QTest::qWait(60);
            EXPECT_EQ(ticks, 0) << c.interval;
        }
    }
}

TEST(TrayIcon, RestoresOnlyOnItsMouseAction) {
    TTrayIcon tray(nullptr);
    int restores = 0;
    tray.OnRestore = [&] { ++restores; };
    tray.SetRestoreOn(imDoubleClick);
    tray.Activated(QSystemTrayIcon::Trigger);
    tray.Activated(QSystemTrayIcon::Context);
    EXPECT_EQ(restores, 0);
    tray.Activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(restores, 1);
    TTrayIcon::SetAvailableForTests(0);
    EXPECT_FALSE(TTrayIcon::Available());
    TTrayIcon::SetAvailableForTests(-1);
}

TEST(SessionEnd, EndsTheMessageLoop) {
    QTimer::singleShot(0, [] { vk::ui::RequestSessionEnd(); });
    EXPECT_EQ(vk::ui::RunMessageLoop(), 0);
    EXPECT_TRUE(vk::ui::SessionEndRequested());
}

// SIGTERM while a modal box waits for the operator (a second copy's warning, an exit question):
// the box gives way and the program goes on to its ordinary end.
TEST(SessionEnd, ATerminationSignalClosesAModalBox) {
    QTimer::singleShot(50, [] { ::raise(SIGTERM); });
    const int answer = vk::ui::ShowMessageBox("Завершить работу с программой?", "Выход из программы",
                                              vk::MB_YESNO | vk::MB_ICONQUESTION);
    EXPECT_NE(answer, vk::IDYES);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(vk::ui::SessionEndRequested());
    EXPECT_EQ(vk::ui::RunMessageLoop(), 0);
}

TEST(Shape, PaintsItsBrushInsideItsPen) {
    TForm form;
    auto* s = new TShape(form.Client());
    s->SetShape(stCircle);
    s->SetBounds(0, 0, 15, 15);
    s->SetBrushColor(0x0000FF00);  // lime
    s->SetPenColor(0x00000000);
    const QImage img = s->grab().toImage();
    EXPECT_EQ(img.pixelColor(7, 7), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(7, 0), QColor(0, 0, 0));
}

// Closing a maximised MDI child (the × of the menu bar) minimises it, so the window and what it
// shows stay for the next opening; the child that comes up keeps the frame filled, the others keep their state,
// and showing the closed child maximised brings it back whole on the first call.
TEST(Form, ClosingAMaximisedChildKeepsTheOthersAndComesBackWhole) {
    TForm frame(nullptr, fsMDIForm);
    frame.SetClientSize(900, 700);
    frame.Show();
    auto makeChild = [&](const char* caption, bool fixed) {
        auto* c = new TForm(&frame, fsMDIChild);
        c->SetCaption(caption);
        if (fixed) {
            c->SetBorderStyle(bsSingle);
            c->SetBorderIcons(0);
        }
        c->SetClientSize(600, 500);
        return c;
    };
    TForm* menu = makeChild("Главное меню", true);
    TForm* mnemo = makeChild("Мнемосхема ", true);
    TForm* graph = makeChild("Графики параметров процесса флотации", false);
    for (TForm* c : {menu, mnemo, graph}) {
        c->SetWindowState(wsMaximized);
        c->Show();
        QApplication::processEvents();
    }
    const QSize full = frame.MdiArea()->viewport()->size();
    ASSERT_EQ(graph->MdiSubWindow()->size(), full);

    graph->MdiSubWindow()->close();  // the close box of the maximised child
    QApplication::processEvents();
    EXPECT_EQ(graph->WindowState(), wsMinimized);
    EXPECT_EQ(menu->WindowState(), wsMaximized);
    EXPECT_EQ(mnemo->WindowState(), wsMaximized);
    TForm* active = frame.ActiveMDIChild();
    ASSERT_NE(active, nullptr);
    EXPECT_NE(active, graph);
    EXPECT_EQ(active->MdiSubWindow()->size(), full);

    graph->SetWindowState(wsMaximized);
    graph->Show();
    QApplication::processEvents();
    EXPECT_EQ(graph->WindowState(), wsMaximized);
    EXPECT_EQ(graph->MdiSubWindow()->size(), full);
    EXPECT_EQ(frame.ActiveMDIChild(), graph);
    EXPECT_EQ(menu->WindowState(), wsMaximized);
    EXPECT_EQ(mnemo->WindowState(), wsMaximized);
}
