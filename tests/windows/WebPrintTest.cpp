// The print window: template filling, the page-file cycle, refusals, escaping, and a whole print
// to a PDF file offscreen with the page's pictures.
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QApplication>
#include <QTest>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "GuiMain.h"
#include "foundation/Utils.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Process.h"
#include "support/GuiWait.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "windows/WebPrint.h"

using namespace vk::windows;

namespace {

// Each test gets a fresh temporary folder that serves as both the program's folder and the current
// folder, a new print window, and a recorder of the message boxes shown. Members are built in
// declaration order and destroyed in reverse. `dir` comes first, so `here` and `form` are made
// after the folder exists and are undone before it is deleted.
class WebPrint : public ::testing::Test {
protected:
    void SetUp() override {
        // The print folder the later tests look for, "Печать", lies beside this path. With
        // "blocked/Velskar" it becomes "blocked/Печать".
        vk::SetProgramPathForTests(dir.file("Velskar"));
        form = std::make_unique<TFormWebPrint>(nullptr);
    }
    // The window goes first, then the program path is cleared, so a later test does not inherit
    // this one's temporary folder.
    void TearDown() override {
        form.reset();
        vk::SetProgramPathForTests("");
    }
    // The template is written to disk in CP1251, and Page decodes the page file the same way, so
    // both sides of each comparison are UTF-8 text.
    std::string Template(const std::string& utf8) {
        const std::string path = dir.file("t.html");
        vktest::WriteFileBytes(path, vk::Utf8ToCp1251(utf8));
        return path;
    }
    // Shows the page and closes the window once it is up, after `during` ran.
    bool Show(const std::string& path, const std::vector<std::string>& tags, const std::vector<std::string>& values,
              std::function<void()> during = {}) {
        // ShowTemplate does not return until the window closes. A zero-delay timer runs only once
        // the window's event loop turns, so `during` acts on the shown page. Without the click on
        // Close the test would wait forever. With `form` as the context, the timer is dropped if
        // the window is already gone.
        QTimer::singleShot(0, form.get(), [this, during] {
            if (during) during();
            form->ButClose->Click();
        });
        // The lists are passed by pointer because ShowTemplate refuses a null list.
        return form->ShowTemplate(path, &tags, &values);
    }
    // PagePath names the page file the window wrote for the last template it showed.
    std::string Page() { return vk::Cp1251ToUtf8(vktest::ReadFileBytes(form->PagePath)); }

    vktest::TempDir dir;
    std::unique_ptr<TFormWebPrint> form;
    // Declared after `dir`, so it is built on a folder that already exists.
    vktest::CurrentFolder here{dir.path()};
    // Kept for the whole test, so it also catches the boxes shown from inside Show's event loop.
    BoxRecorder printedTo;  // where a print without a printer went
};

// Tags are applied one after another, in list order, to the text so far. "A" gives "1 B A", "C"
// gives "B", and "X" is absent and skipped without a refusal. "B" then changes only the first "B"
// it meets, giving "1 2 A"; the second "A" stays.
TEST_F(WebPrint, ReplacesTheFirstOccurrenceOfEachTagInOrder) {
    const std::string t = Template("<p>A B A</p>\r\n<p>C</p>\r\n");
    ASSERT_TRUE(Show(t, {"A", "C", "X", "B"}, {"1", "B", "none", "2"}));
    // "C" became "B", which the later tag "B" replaces in turn only at its first place.
    EXPECT_EQ(Page(), "<p>1 2 A</p>\r\n<p>B</p>\r\n");
}

TEST_F(WebPrint, ValuesAreTextNeverMarkup) {
    const std::string t = Template("<p>QRLabelTitle</p>");
    ASSERT_TRUE(Show(t, {"QRLabelTitle"}, {"<script>x</script> & \"Секция\""}));
    // The value is HTML-escaped in the page file. The page also ends in "\r\n", although the
    // template had no line end.
    EXPECT_EQ(Page(), "<p>&lt;script&gt;x&lt;/script&gt; &amp; &quot;Секция&quot;</p>\r\n");
    // The browser's plain text holds the script tags as typed, so the value was shown as text and
    // not parsed as markup.
    EXPECT_NE(form->CppWebBrowser1->toPlainText().toStdString().find("<script>x</script>"), std::string::npos);
}

TEST_F(WebPrint, PageFilesCycleThroughFourNames) {
    const std::string t = Template("<p>N</p>");
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Show(t, {"N"}, {std::to_string(i)}));
        names.push_back(std::filesystem::path(form->PagePath).filename().string());
    }
    // The counter moves before each page is named, so the first page is Type1 and the count wraps
    // after Type3 to Type0. The names follow (n + 1) mod 4 for n = 0..4.
    EXPECT_EQ(names, (std::vector<std::string>{"Type1.html", "Type2.html", "Type3.html", "Type0.html", "Type1.html"}));
    // The earlier pages are kept; no temporary file is left.
    EXPECT_EQ(vk::Cp1251ToUtf8(vktest::ReadFileBytes(dir.file("Type2.html"))), "<p>1</p>\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Type1.html.tmp")));
}

// Lists that are null or of unequal length are refused silently. Only a template that cannot be
// opened brings up an error box.
TEST_F(WebPrint, RefusesMissingListsUnequalListsAndMissingTemplates) {
    BoxRecorder boxes;  // this test's own
    const std::string t = Template("<p>A</p>");
    std::vector<std::string> two{"A", "B"}, one{"1"};
    EXPECT_FALSE(form->ShowTemplate(t, nullptr, &one));
    EXPECT_FALSE(form->ShowTemplate(t, &two, &one));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(form->ShowTemplate(dir.file("none.html"), &one, &one));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Не могу открыть файл шаблона.");
    EXPECT_EQ(boxes.boxes[0].caption, "Ошибка");
    // No refusal moved the page counter, so no page name was used up.
    EXPECT_EQ(form->PageNumber, 0);
    // The free ShowTemplate, which takes the lists by reference, refuses unequal lists too.
    EXPECT_FALSE(ShowTemplate(t, two, one));
}

// The focused names are recorded before each Tab, so three presses show where Tab lands from
// ButPrint. Making the form the active window lets the key clicks reach the focus widget.
TEST_F(WebPrint, EscapeClosesAndTabWalksTheButtons) {
    const std::string t = Template("<p>A</p>");
    std::vector<std::string> tags{"A"}, values{"1"};
    std::vector<std::string> focused;
    QTimer::singleShot(0, form.get(), [this, &focused] {
        QApplication::setActiveWindow(form.get());
        form->ButPrint->setFocus();
        for (int i = 0; i < 3; ++i) {
            focused.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // Returns only once Escape has closed the window.
    EXPECT_TRUE(form->ShowTemplate(t, &tags, &values));
    // Escape closed the window and ShowTemplate returned true, like a normal close.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(focused, (std::vector<std::string>{"ButPrint", "ButPageSetup", "ButPreview"}));
}

// The occurrences of a PDF name object not followed by more name characters.
int CountPdfName(const std::string& pdf, const std::string& name) {
    const std::regex re(name + "(?![A-Za-z])");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), re), std::sregex_iterator()));
}

TEST_F(WebPrint, GraphPagePrintsToPdfWithItsPictures) {
    // The template comes from the source tree, named by this environment variable.
    const char* src = std::getenv("VELSKAR_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const std::string templatePath = std::string(src) + "/Template/PrintWeb2.html";
    std::vector<std::string> values{"Флокуляция", "15.03.2026"};
    // There are two BMP pictures with different backgrounds and a diagonal line. Their paths
    // become the values of "pic1.BMP" and "pic2.BMP", in the same order as the tags.
    for (int i = 0; i < 2; ++i) {
        QImage img(640, 300, QImage::Format_RGB32);
        img.fill(i == 0 ? Qt::white : Qt::yellow);
        QPainter p(&img);
        p.setPen(QPen(Qt::blue, 3));
        p.drawLine(0, 300, 640, 0);
        p.end();
        const std::string pic = dir.file("FLOK_pic" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(img.save(vk::ui::QStr(pic), "BMP"));
        values.push_back(pic);
    }
    values.push_back("Расход флокулянта");
    values.push_back("Удельный расход");
    const std::string pdf = dir.file("out.pdf");
    // This stands in for the system print dialog: it sends the output to a PDF file and accepts.
    form->Printer.PrintDialog = [&pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(vk::ui::QStr(pdf));
        return true;
    };
    ASSERT_TRUE(Show(templatePath, {"QRLabelTitle", "QRLabelDate", "pic1.BMP", "pic2.BMP", "LabelName1", "LabelName2"},
                     values, [this] { form->ButPrint->Click(); }));
    const std::string bytes = vktest::ReadFileBytes(pdf);
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
    EXPECT_GE(CountPdfName(bytes, "/Type\\s*/Page"), 1);
    // Exactly two image objects means each picture of the page went into the print once.
    EXPECT_EQ(CountPdfName(bytes, "/Subtype\\s*/Image"), 2);
    const std::string text = form->CppWebBrowser1->toPlainText().toStdString();
    // The title and its date are one line ("… за" continues with the day).
    EXPECT_NE(text.find("Флокуляция 15.03.2026\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Удельный расход"), std::string::npos);
}

TEST_F(WebPrint, WithoutAPrinterEachPrintIsAFileOfItsOwn) {
    // The printer behaves as if none were installed, so each print becomes a PDF file in the
    // "Печать" folder.
    form->Printer.SetPdfOnlyForTests(true);
    bool accept = true;
    form->Printer.PrintDialog = [&accept](QPrinter&, QWidget*) { return accept; };
    form->Printer.PreviewDialog = [](QPrinter& p, QWidget*, const std::function<void(QPrinter*)>& paint) {
        paint(&p);  // the preview's own print button
        return true;
    };
    const std::string t = Template("<p>QRLabelTitle QRLabelDate</p>");
    // There are two accepted prints, one print from the preview, and a cancelled print that makes
    // no file, so three files are expected.
    ASSERT_TRUE(Show(t, {"QRLabelTitle", "QRLabelDate"}, {"Графики флотации: секция 1", "15.03.2026"}, [&] {
        form->ButPrint->Click();
        form->ButPrint->Click();  // within the same second
        form->ButPreview->Click();
        accept = false;
        form->ButPrint->Click();  // cancelled: no file
    }));
    const std::string folder = dir.file("Печать");
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 3u);
    // The name comes from the title and date, with ": " and spaces turned into single underscores
    // and "_за_" before the date, then the time to the second. The optional "_N" keeps two prints
    // in the same second apart.
    const std::regex name(folder + "/Графики_флотации_секция_1_за_15.03.2026_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d(_\\d+)?\\.pdf");
    for (const auto& f : files) {
        EXPECT_TRUE(std::regex_match(f, name)) << f;
        EXPECT_EQ(vktest::ReadFileBytes(f).rfind("%PDF", 0), 0u) << f;
    }
    // The operator is told where each print went.
    ASSERT_EQ(printedTo.boxes.size(), 3u);
    for (const auto& b : printedTo.boxes) {
        EXPECT_EQ(b.caption, "Печать");
        // Each box ends with the file's path on its last line.
        const std::string path = b.text.substr(b.text.rfind('\n') + 1);
        EXPECT_TRUE(std::find(files.begin(), files.end(), path) != files.end()) << b.text;
    }
    // The two prints of the same second told different paths, so neither file overwrote the other.
    EXPECT_NE(printedTo.boxes[0].text, printedTo.boxes[1].text);
}

// The operator's road without a mouse: Enter on the focused "Печать" opens the system's print
// dialog, Enter in it prints (to a file where no printer is installed).
TEST_F(WebPrint, EnterOnPrintThenEnterInThePrintDialogPrints) {
    form->Printer.SetPdfOnlyForTests(true);
    bool dialogShown = false;
    ASSERT_TRUE(Show(Template("<p>A</p>"), {"A"}, {"1"}, [&] {
        form->activateWindow();
        vktest::PumpUntil([&] { return QApplication::activeWindow() == form.get(); }, std::chrono::seconds(5));
        form->ButPrint->setFocus();
        // This is queued before the Enter key, so it runs inside the print dialog's own modal
        // loop. It waits up to five seconds for a modal dialog that holds the focus.
        QTimer::singleShot(0, form.get(), [&] {
            QDialog* dialog = nullptr;
            vktest::PumpUntil([&] {
                dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return dialog != nullptr && QApplication::focusWidget() != nullptr &&
                       QApplication::focusWidget()->window() == dialog;
            }, std::chrono::seconds(5));
            if (dialog == nullptr) return;
            dialogShown = true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Rejecting a dialog that Enter left open lets the test end instead of hanging.
            if (QApplication::activeModalWidget() == dialog) dialog->reject();  // Enter did nothing
        });
        QTest::keyClick(form->ButPrint, Qt::Key_Return);
    }));
    EXPECT_TRUE(dialogShown);
    const std::string folder = dir.file("Печать");
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(vktest::ReadFileBytes(files[0]).rfind("%PDF", 0), 0u);
}

TEST_F(WebPrint, WithoutAPrinterAFolderThatCannotBeMadeIsTold) {
    // "blocked" is a plain file, so no folder can be made beneath it.
    vktest::WriteFileBytes(dir.file("blocked"), "");
    vk::SetProgramPathForTests(dir.file("blocked/Velskar"));
    form->Printer.SetPdfOnlyForTests(true);
    int dialogs = 0;
    form->Printer.PrintDialog = [&dialogs](QPrinter&, QWidget*) { return ++dialogs > 0; };
    ASSERT_TRUE(Show(Template("<p>A</p>"), {"A"}, {"1"}, [this] { form->ButPrint->Click(); }));
    // The folder is checked before the dialog, so the failure is told without the dialog ever
    // showing.
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(printedTo.boxes.size(), 1u);
    EXPECT_EQ(printedTo.boxes[0].caption, "Ошибка");
    EXPECT_EQ(printedTo.boxes[0].text.rfind("Не могу создать папку " + dir.file("blocked/Печать"), 0), 0u)
        << printedTo.boxes[0].text;
}

TEST_F(WebPrint, WithAPrinterNothingIsToldAndNoFileIsMade) {
    form->Printer.SetPdfOnlyForTests(false);
    const std::string pdf = dir.file("printer.pdf");
    form->Printer.PrintDialog = [&pdf](QPrinter& printer, QWidget*) {
        // With a printer present, the print goes to the printer alone.
        printer.setOutputFormat(QPrinter::PdfFormat);  // stands in for the printer's spool
        printer.setOutputFileName(vk::ui::QStr(pdf));
        return true;
    };
    ASSERT_TRUE(Show(Template("<p>A</p>"), {"A"}, {"1"}, [this] { form->ButPrint->Click(); }));
    EXPECT_EQ(vktest::ReadFileBytes(pdf).rfind("%PDF", 0), 0u);
    EXPECT_TRUE(printedTo.boxes.empty());
    // No "Печать" folder is made, so with a printer no file is written beside the program.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Печать")));
}

TEST_F(WebPrint, PreviewAndPageSetupUseTheOnePrinter) {
    const std::string t = Template("<p>A</p>");
    QPrinter* previewed = nullptr;
    QPrinter* setUp = nullptr;
    int painted = 0;
    form->Printer.PreviewDialog = [&](QPrinter& p, QWidget*, const std::function<void(QPrinter*)>& paint) {
        previewed = &p;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(vk::ui::QStr(dir.file("preview.pdf")));
        paint(&p);
        ++painted;
        return true;
    };
    form->Printer.PageSetupDialog = [&](QPrinter& p, QWidget*) {
        setUp = &p;
        return true;
    };
    ASSERT_TRUE(Show(t, {"A"}, {"1"}, [this] {
        form->ButPageSetup->Click();
        form->ButPreview->Click();
    }));
    // Page setup and preview both work on the one QPrinter of the window. Settings made in one
    // therefore carry to the other and to printing.
    EXPECT_EQ(previewed, &form->Printer.Printer());
    EXPECT_EQ(setUp, &form->Printer.Printer());
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(vktest::ReadFileBytes(dir.file("preview.pdf")).rfind("%PDF", 0), 0u);
}

}  // namespace

namespace {
// The five-graph page as the operator sees it: the window's caption and its four buttons in
// navy bold, the title, the date and each chart's title as text (markup in a value shown as
// typed), each picture at the template's width in the order of its title, and all five
// pictures in the print.
TEST_F(WebPrint, FilledGraphPageShowsItsTitlesPicturesAndButtons) {
    // The five-graph template comes from the source tree. Its tags are the title, the date,
    // LabelName1..5 and pic1..5.BMP, and each value is paired with its tag by position.
    const std::string templatePath = std::string(std::getenv("VELSKAR_SOURCE_DIR")) + "/Template/PrintWeb5.html";
    std::vector<std::string> tags{"QRLabelTitle", "QRLabelDate"}, values{"Графики параметров флотации секции 1", "15.03.2026"};
    for (int i = 1; i <= 5; ++i) {
        tags.push_back("LabelName" + std::to_string(i));
        values.push_back("График " + std::to_string(i) + " <плотность & расход>");
    }
    // One plain colour per picture, so each can be found on the screen after scaling.
    const QRgb colours[5] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF, 0x00FFFF};
    for (int i = 0; i < 5; ++i) {
        QImage img(800, 260, QImage::Format_RGB32);
        img.fill(colours[i]);
        const std::string pic = dir.file("FL_pic" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(img.save(vk::ui::QStr(pic), "BMP"));
        tags.push_back("pic" + std::to_string(i + 1) + ".BMP");
        values.push_back(pic);
    }
    const std::string pdf = dir.file("graphs.pdf");
    form->Printer.PrintDialog = [&pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(vk::ui::QStr(pdf));
        return true;
    };
    // Where a picture's colour lies on the screen: its rows and the widest run in one row.
    struct Found {
        int top = -1, width = 0;
    };
    // For each row it counts the pixels of the colour. `top` is the first row with any, and
    // `width` is the largest count in a row. A picture 680 pixels wide therefore gives about 680.
    const auto find = [](const QImage& img, QRgb colour) {
        Found f;
        for (int y = 0; y < img.height(); ++y) {
            int n = 0;
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == colour;
            if (n > 0 && f.top < 0) f.top = y;
            f.width = std::max(f.width, n);
        }
        return f;
    };
    QImage top, bottom;
    // A fixed size makes the first screen hold the first two pictures but not the fifth, which the
    // checks rely on.
    form->resize(1000, 800);
    ASSERT_TRUE(Show(templatePath, tags, values, [&] {
        // Events are processed before each grab so the layout and painting are done, and again
        // after scrolling to the end.
        vk::ui::ProcessMessages();
        top = form->grab().toImage();
        auto* bar = form->CppWebBrowser1->verticalScrollBar();
        bar->setValue(bar->maximum());
        vk::ui::ProcessMessages();
        bottom = form->grab().toImage();
        form->ButPrint->Click();
    }));
    vktest::SaveShot(top, "webprint.png");
    vktest::SaveShot(bottom, "webprint_end.png");

    EXPECT_EQ(form->Caption(), "Печать графиков работы");
    // The buttons left to right along the top, their captions in navy bold.
    const std::vector<std::pair<TButton*, const char*>> buttons{{form->ButPrint, "Печать"},
                                                               {form->ButPageSetup, "Параметры страницы"},
                                                               {form->ButPreview, "Предварительный просмотр"},
                                                               {form->ButClose, "Закрыть"}};
    int left = -1;
    for (const auto& [button, caption] : buttons) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(button->Caption(), caption);
        const QRect r(button->mapTo(form.get(), QPoint(0, 0)), button->size());
        // Each button starts right of the previous one's right edge, so they do not overlap. All
        // of them lie above the browser.
        EXPECT_GT(r.left(), left);
        left = r.right();
        EXPECT_LT(r.bottom(), form->CppWebBrowser1->mapTo(form.get(), QPoint(0, 0)).y());
        EXPECT_TRUE(button->font().bold());
        int navy = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = top.pixelColor(x, y);
                // A pixel counts as navy when blue is above 90 and red and green are below 60.
                // More than 15 such pixels in a button means its caption is painted in that
                // colour.
                navy += c.blue() > 90 && c.red() < 60 && c.green() < 60;
            }
        EXPECT_GT(navy, 15) << "navy text";
    }
    EXPECT_EQ(form->ButClose->Kind(), bkCancel);

    // The texts in the template's order, a value's markup shown as typed.
    const QStringList lines = form->CppWebBrowser1->toPlainText().split('\n', Qt::SkipEmptyParts);
    QStringList expected{QStringLiteral("Графики параметров флотации секции 1"), QStringLiteral("Дата: 15.03.2026")};
    for (int i = 1; i <= 5; ++i) expected << QStringLiteral("График %1 <плотность & расход>").arg(i);
    QStringList shown;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty() && l.trimmed() != QChar(0xFFFC)) shown << l.trimmed();
    EXPECT_EQ(shown, expected);
    EXPECT_NE(Page().find("График 1 &lt;плотность &amp; расход&gt;"), std::string::npos);

    // The first pictures at the top, in order, at the template's width (680); the last at the end.
    const Found first = find(top, colours[0]), second = find(top, colours[1]), last = find(bottom, colours[4]);
    ASSERT_GE(first.top, 0) << "the first picture is shown";
    ASSERT_GE(second.top, 0) << "the second picture is shown";
    EXPECT_LT(first.top, second.top);
    // The pictures were 800 pixels wide, and the page shows them at 680, within 2 pixels.
    EXPECT_NEAR(first.width, 680, 2);
    EXPECT_NEAR(second.width, 680, 2);
    ASSERT_GE(last.top, 0) << "the last picture is shown at the end of the page";
    EXPECT_NEAR(last.width, 680, 2);
    // The fifth picture is absent from the first screen, so finding it at the end shows that the
    // scroll reached it.
    EXPECT_LT(find(top, colours[4]).top, 0) << "the last picture lies below the first screen";

    const std::string bytes = vktest::ReadFileBytes(pdf);
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
    // All five pictures are in the print, once each.
    EXPECT_EQ(CountPdfName(bytes, "/Subtype\\s*/Image"), 5);
}
}  // namespace
