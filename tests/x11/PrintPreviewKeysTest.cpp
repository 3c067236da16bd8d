// The client's control-log print preview on a real X server, by the operator's keys: Ctrl+P, or
// Tab to the print button and Enter or Space there, opens the print dialog, whose Enter prints.
// Without a printer (as the test makes it, whatever the machine has) the pages go to a PDF file
// of their own in the folder "Печать" beside the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <string>
#include <vector>

#include "MainWindowMenu.h"
#include "OtherProgram.h"
#include "platform/core/Hooks.h"
#include "platform/ui/Application.h"
#include "platform/ui/XDisplay.h"
#include "support/GuiEnvironment.h"
#include "support/GuiWait.h"
#include "support/Screenshot.h"
#include "windows/client/FormMain.h"
#include "windows/client/LogView.h"

using namespace std::chrono_literals;

namespace {

// The modal dialog of type D that is up with the keyboard; null when there is none.
template <typename D>
D* DialogWithKeyboard() {
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    QWidget* focus = QApplication::focusWidget();
    if (d == nullptr || focus == nullptr || focus->window() != d || vk::ui::InputFocusWindow() != d->winId())
        return nullptr;
    return d;
}

// The files in `folder` (none when it is not there).
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) files.push_back(e.path().string());
    return files;
}

TEST(ClientPrintPreview, TheControlLogPrintsByKeyboard) {
    ASSERT_TRUE(vk::ui::OnXDisplay()) << "not on an X server";
    vktest::TempDir dir;
    auto base = MakeMainWindow(dir);
    auto* main = dynamic_cast<vk::client::TFormMain*>(base.get());
    ASSERT_NE(main, nullptr);
    vk::client::FormLogView = new vk::client::TFormLogView(main, &main->SQLConnection1);
    vk::client::FormLogView->PrintDBGridEh1.SetPdfOnlyForTests(true);
    std::vector<std::string> boxes;  // where the pages went
    vk::ui::SetMessageBoxInterceptor([&boxes](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return vk::IDOK;
    });
    main->Show();
    ASSERT_TRUE(vktest::PumpUntil([&] { return QApplication::activeWindow() == main; }, 10s));
    const std::string folder = dir.file("Печать");

    struct Case {
        const char* name;
        bool tabToButton;   // Tab to the print button first
        const char* press;  // the X key name that prints
        const char* shot;
    };
    const Case cases[] = {
        {"Ctrl+P", false, "ctrl+p", "x11_log_preview.png"},
        {"Tab to the print button, Enter", true, "Return", "x11_log_preview_print_button.png"},
        {"Tab to the print button, Space", true, "space", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t filesBefore = FilesIn(folder).size();
        boxes.clear();
        // The print dialog's Enter, from within the dialog's own loop once it has the keyboard.
        bool printDialogUp = false;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (DialogWithKeyboard<QPrintDialog>() == nullptr) return;
            answer.stop();
            printDialogUp = true;
            vktest::TypeKey("Return");
        });
        bool previewUp = false, printButtonReached = !c.tabToButton, previewClosed = false;
        QTimer::singleShot(0, main, [&] {
            QPointer<QPrintPreviewDialog> preview;
            previewUp = vktest::PumpUntil(
                [&] { return (preview = DialogWithKeyboard<QPrintPreviewDialog>()) != nullptr; }, 10s);
            if (!previewUp) return;
            if (c.tabToButton) {
                for (int i = 0; i < 20 && !printButtonReached; ++i) {
                    QWidget* before = QApplication::focusWidget();
                    vktest::TypeKey("Tab");
                    vktest::PumpUntil([&] { return QApplication::focusWidget() != before; }, 5s);
                    auto* button = qobject_cast<QToolButton*>(QApplication::focusWidget());
                    printButtonReached =
                        button != nullptr && button->defaultAction() != nullptr &&
                        button->defaultAction()->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print");
                }
            }
            if (c.shot != nullptr) {
                vktest::PumpUntil([] { return false; }, 300ms);  // painted, for the picture
                vktest::SaveShot(preview->screen()->grabWindow(0), c.shot);
            }
            answer.start();
            vktest::TypeKey(c.press);
            previewClosed = vktest::PumpUntil([&] { return preview == nullptr || !preview->isVisible(); }, 10s);
            if (!previewClosed) {
                if (QDialog* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) d->reject();
                preview->reject();
            }
        });
        main->ActionPrintLog->Execute();
        answer.stop();
        EXPECT_TRUE(previewUp);
        EXPECT_TRUE(printButtonReached);
        EXPECT_TRUE(printDialogUp);
        EXPECT_TRUE(previewClosed);
        EXPECT_EQ(FilesIn(folder).size(), filesBefore + 1);
        EXPECT_EQ(boxes.size(), 1u);
        if (boxes.size() != 1) continue;
        const std::string printed = boxes[0].substr(boxes[0].find('\n') + 1);
        EXPECT_EQ(std::filesystem::path(printed).parent_path(), std::filesystem::path(folder));
        EXPECT_EQ(vktest::ReadFileBytes(printed).rfind("%PDF", 0), 0u) << printed;
    }
    vk::ui::SetMessageBoxInterceptor({});
}

}  // namespace
