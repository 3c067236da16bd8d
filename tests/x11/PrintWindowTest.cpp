// The client's print window on a real X server without a window manager, in a program of its
// own so that its first showing is the first after a fresh start: every showing, the first
// one too, fills the screen's available area (nobody else maximises it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "support/GuiEnvironment.h"
#include "support/GuiWait.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "foundation/Utils.h"
#include "platform/core/Hooks.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "platform/ui/Application.h"
#include "platform/ui/XDisplay.h"
#include "windows/WebPrint.h"
#include "windows/client/FormMain.h"

using namespace std::chrono_literals;

namespace {

std::string Text(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

}  // namespace

// As the client starts: the print window is made with the other windows before the main window
// is shown, owned by it, and shown for the first time when the operator first prints (here the
// tank-level page with its chart picture as wide as the graph window saves it).
TEST(PrintWindowWithoutWindowManager, EveryShowingFillsTheScreenFromTheFirst) {
    ASSERT_TRUE(vk::ui::OnXDisplay()) << "not on an X server";
    vktest::TempDir dir;
    vktest::CurrentFolder here(dir.path());
    vk::SetProgramPathForTests(dir.file("Velskar"));
    vk::TIniFile ini(dir.file("Velskar.INI"));
    ini.WriteBool("MySQL", "Disabled", true);
    ini.WriteBool("System", "SaveLogFlag", false);
    ini.WriteBool("System", "ShutdownOnExit", false);
    // The template beside the program, as the build puts it.
    std::filesystem::create_directory(dir.file("Template"));
    std::filesystem::copy_file(std::string(std::getenv("VELSKAR_SOURCE_DIR")) + "/Template/" + vk::windows::TemplateLevel,
                               dir.file("Template/") + vk::windows::TemplateLevel);
    // A message box would wait for an operator: it is noted and answered instead.
    std::vector<std::string> boxes;
    vk::ui::SetMessageBoxInterceptor([&boxes](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return vk::IDOK;
    });
    QImage chart(1000, 500, QImage::Format_RGB32);
    chart.fill(Qt::white);
    QPainter(&chart).fillRect(chart.rect().adjusted(10, 10, -10, -10), Qt::darkCyan);
    const std::string picture = dir.file("DIV_pic0.bmp");
    ASSERT_TRUE(chart.save(QString::fromStdString(picture)));

    vk::client::TFormMain main(nullptr);
    vk::windows::FormWebPrint = new vk::windows::TFormWebPrint(&main);
    main.ShowWithChildren({});
    ASSERT_TRUE(vktest::PumpUntil([&] { return vk::ui::WindowViewable(main.winId()); }, 5s));

    vk::windows::TFormWebPrint& print = *vk::windows::FormWebPrint;
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* showing : {"first", "second"}) {
        SCOPED_TRACE(showing);
        QRect shown;
        bool up = false;
        QTimer::singleShot(0, &print, [&] {
            up = vktest::PumpUntil([&] { return vk::ui::WindowViewable(print.winId()); }, 5s);
            // The X server's answer arrives as a configure event.
            vktest::PumpUntil([&] { return print.frameGeometry() == avail; }, 2s);
            shown = print.frameGeometry();
            vktest::PumpUntil([] { return false; }, 200ms);  // painted, for the picture
            if (std::string(showing) == "first")
                vktest::SaveShot(print.screen()->grabWindow(0), "x11_print_window_first.png");
            print.ButClose->Click();
        });
        ASSERT_TRUE(vk::windows::ShowTemplate(vk::windows::TemplatePath(vk::windows::TemplateLevel),
                                              {"QRLabelTitle", "QRLabelDate", "pic1.BMP"},
                                              {"Уровни в емкостях флотоконцентрата", "07.03.2008", picture}));
        EXPECT_TRUE(up);
        EXPECT_EQ(Text(shown), Text(avail));
        EXPECT_EQ(print.WindowState(), wsMaximized);
    }
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
    vk::ui::SetMessageBoxInterceptor({});
}
