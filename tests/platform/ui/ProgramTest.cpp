// The start and end all three programs share: the single-instance refusal, the windows around
// the message loop, and a failure while the windows are made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFile>
#include <QFontDialog>
#include <QIcon>
#include <QLibraryInfo>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Hooks.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Program.h"
#include "support/GuiEnvironment.h"
#include "support/Screenshot.h"

namespace {

// For its lifetime, every message box the program would show is recorded as "caption|text|flags"
// and answered with IDOK, so no box waits for a person.
struct Boxes {
    Boxes() {
        vk::ui::SetMessageBoxInterceptor([this](const std::string& t, const std::string& c, unsigned f) {
            shown.push_back(c + "|" + t + "|" + std::to_string(f));
            return vk::IDOK;
        });
    }
    // The interceptor is removed here because it captures this object and would otherwise write
    // into a destroyed vector.
    ~Boxes() { vk::ui::SetMessageBoxInterceptor({}); }
    std::vector<std::string> shown;
};

// Start settings whose callbacks note each step the program takes; the tests compare that list
// against the expected order.
struct ProgramRun {
    std::vector<std::string> steps;
    TForm* form = nullptr;
    vk::ui::TProgramStart Start(bool anotherCopy, bool failCreating) {
        vk::ui::TProgramStart s;
        s.Title = "Тестовая программа";
        s.ApplicationName = "Velskar_test";
        s.AnotherCopyRuns = [anotherCopy] { return anotherCopy; };
        s.AlreadyRunningText = "Программа уже загружена.";
        // The form is made before the optional throw, so a failed start still leaves a window for
        // DestroyWindows to delete; the failure test checks that form ends up null.
        s.CreateWindows = [this, failCreating] {
            steps.push_back("create");
            form = new TForm();
            if (failCreating) throw std::runtime_error("Нет окна");
            form->Show();
            // The operator closes the program once the loop runs.
            QTimer::singleShot(50, [] { vk::ui::QuitMessageLoop(); });
        };
        s.LoopRunning = [this](bool running) { steps.push_back(running ? "running" : "stopped"); };
        s.DestroyWindows = [this] {
            steps.push_back("destroy");
            delete form;
            form = nullptr;
        };
        return s;
    }
};

// These live at namespace scope because QApplication keeps a reference to argc, and argv must stay
// valid while the application object exists.
int argc = 1;
char arg0[] = "program_test";
char* argv[] = {arg0, nullptr};

// When another copy runs, no callback is called and RunProgram still returns 0. One warning box is
// shown, captioned "Внимание", with OK only.
TEST(Program, SecondCopyIsRefusedWithAWarning) {
    Boxes boxes;
    ProgramRun run;
    EXPECT_EQ(vk::ui::RunProgram(argc, argv, run.Start(true, false)), 0);
    EXPECT_TRUE(run.steps.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0],
              "Внимание|Программа уже загружена.|" + std::to_string(vk::MB_OK | vk::MB_ICONWARNING));
}

// The loop is reported as running only after the windows exist, and as stopped before they are
// destroyed. The title stays set after RunProgram returns.
TEST(Program, WindowsLiveAroundTheMessageLoop) {
    Boxes boxes;
    ProgramRun run;
    EXPECT_EQ(vk::ui::RunProgram(argc, argv, run.Start(false, false)), 0);
    EXPECT_EQ(run.steps, (std::vector<std::string>{"create", "running", "stopped", "destroy"}));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(vk::ui::ApplicationTitle(), "Тестовая программа");
}

// The exception skips the loop entirely, so there is no running or stopped step, but
// DestroyWindows still runs. The error box is captioned with the program's title and carries the
// exception's text.
TEST(Program, FailureWhileCreatingIsShownAndTheWindowsStillGo) {
    Boxes boxes;
    ProgramRun run;
    EXPECT_EQ(vk::ui::RunProgram(argc, argv, run.Start(false, true)), 0);
    EXPECT_EQ(run.steps, (std::vector<std::string>{"create", "destroy"}));
    EXPECT_EQ(run.form, nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Тестовая программа|Нет окна|" + std::to_string(vk::MB_OK | vk::MB_ICONERROR));
}

// The standard dialogs speak the operators' language once a program has started.
TEST(Program, StandardDialogsSpeakRussian) {
    // The test skips if the Russian .qm file is missing, since the expected titles depend on it.
    const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    if (!QFile::exists(qm)) GTEST_SKIP() << "Qt's Russian translations are not installed: " << qm.toStdString();
    Boxes boxes;
    ProgramRun run;
    vk::ui::TProgramStart start = run.Start(false, false);
    std::vector<std::string> titles;
    // The original callback is copied out first because the replacement captures by reference, and
    // assigning start.CreateWindows would otherwise leave it calling itself.
    const auto create = start.CreateWindows;
    // The titles are read inside CreateWindows, that is, after RunProgram has installed its
    // translators, and not before RunProgram starts.
    start.CreateWindows = [&] {
        QPrinter printer;
        QPrintDialog print(&printer);
        QColorDialog colour;
        QFontDialog font;
        for (QWidget* d : std::initializer_list<QWidget*>{&print, &colour, &font})
            titles.push_back(d->windowTitle().toStdString());
        // The question before a file is overwritten.
        titles.push_back(QCoreApplication::translate("QPrintDialog", "%1 already exists.\nDo you want to overwrite it?")
                             .arg(QStringLiteral("Print.pdf"))
                             .toStdString());
        // Chaining to the original shows the form and arms the quit timer; without it the loop
        // would never end.
        create();
    };
    EXPECT_EQ(vk::ui::RunProgram(argc, argv, start), 0);
    EXPECT_EQ(titles, (std::vector<std::string>{"Печать", "Выбор цвета", "Выбор шрифта",
                                                "Print.pdf уже существует.\nЗаменить его?"}));
}

}  // namespace

namespace {

// A picture no style draws: a red square with a blue middle.
QIcon TestProgramPicture() {
    // The red frame covers 32×32 − 12×12 = 880 pixels, so a threshold of 30 is met even by a
    // 16-pixel scaled copy.
    QPixmap p(32, 32);
    p.fill(Qt::red);
    QPainter painter(&p);
    painter.fillRect(10, 10, 12, 12, Qt::blue);
    return QIcon(p);
}

// Pixels of a picture that are pure red (the test picture's frame).
int RedPixels(const QImage& img) {
    // The count allows near-pure red, so scaling and blending at the edges still count.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() > 220 && c.green() < 40 && c.blue() < 40;
        }
    return n;
}

}  // namespace

// The program's picture, not the toolkit's logo: a maximised MDI child shows it at the left of
// the frame's menu bar (its window menu's button), a child in its frame's title bar, and a
// top-level window carries it.
TEST(Program, EveryWindowCarriesTheProgramsPicture) {
    // The setter takes a function that makes the picture, not the picture itself.
    vk::ui::SetProgramIcon(&TestProgramPicture);
    {
        TForm frame(nullptr, fsMDIForm);
        TMainMenu menu(&frame);
        menu.AddItem("Главное");
        menu.AddItem("Окно");
        auto* child = new TForm(&frame, fsMDIChild);
        child->SetCaption("Мнемосхема");
        frame.SetClientSize(480, 240);
        frame.Show();
        child->Show();
        QApplication::processEvents();
        QMdiSubWindow* frameOfChild = child->MdiSubWindow();
        ASSERT_NE(frameOfChild, nullptr);
        // The top-left 40×30 of the child's frame is where its title-bar icon is drawn.
        const QImage titled = frameOfChild->grab(QRect(0, 0, 40, 30)).toImage();
        EXPECT_GT(RedPixels(titled), 30) << "the child's title bar";
        vktest::SaveShot(frame.grab(), "program_icon_mdi_child.png");

        // Once maximised, the child's title bar is gone, and its icon button moves to the menu
        // bar's top-left corner.
        child->SetWindowState(wsMaximized);
        QApplication::processEvents();
        ASSERT_TRUE(frameOfChild->isMaximized());
        QWidget* corner = frame.menuBar()->cornerWidget(Qt::TopLeftCorner);
        ASSERT_NE(corner, nullptr) << "no window menu button on the menu bar";
        EXPECT_GT(RedPixels(corner->grab().toImage()), 30) << "the menu bar's window menu button";
        EXPECT_EQ(frameOfChild->windowIcon().pixmap(16).toImage(), TestProgramPicture().pixmap(16).toImage());
        vktest::SaveShot(frame.grab(), "program_icon_maximised.png");

        TForm top;
        EXPECT_EQ(top.windowIcon().pixmap(16).toImage(), TestProgramPicture().pixmap(16).toImage());
    }
    // The program icon and the application-wide icon are both reset so that later tests see
    // neither.
    vk::ui::SetProgramIcon(nullptr);
    QApplication::setWindowIcon(QIcon());
}
