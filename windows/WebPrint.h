#pragma once
// TFormWebPrint: the print window of the graphs and the summary table. A print routine hands it
// a template from the Template folder, a list of tags and a list of values; the window puts
// each value in place of its tag's first occurrence, writes the page as "Type<n>.html" in the
// current folder (n cycling 1, 2, 3, 0, so a page is not overwritten while the next three are
// made), shows it and lets the operator print, preview and set up the page on one printer
// object (a PDF file where no printer is installed).
//
// Values are text, never markup: each is HTML-escaped before it goes into the page. A page file
// is written whole (a temporary file renamed over it). Templates and pages are cp1251.
//
// Print routines call the free ShowTemplate below; GUI thread only.
#include <QPointer>
#include <QTextBrowser>

#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "platform/ui/PagePrinter.h"

namespace vk::windows {

// The page view: a rich-text browser that reads local pages in cp1251.
class TWebBrowser : public QTextBrowser {
public:
    explicit TWebBrowser(QWidget* parent);
    // Loads a local page file (its pictures resolve beside it or by their absolute paths).
    void Navigate(const std::string& path);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

class TFormWebPrint : public TForm {
public:
    explicit TFormWebPrint(QWidget* owner);

    int PageNumber = 0;                   // the number of the last page file
    std::vector<std::string> TagList;     // the tags of the current page
    std::vector<std::string> ValueList;   // their values (escaped), by the same index
    std::vector<std::string> Page;        // the template's lines, then the page's

    TPanel* PanelTop = nullptr;
    TButton* ButPrint = nullptr;
    TButton* ButPageSetup = nullptr;
    TButton* ButPreview = nullptr;
    TBitBtn* ButClose = nullptr;
    TWebBrowser* CppWebBrowser1 = nullptr;
    vk::ui::TPagePrinter Printer;

    // False when a list is missing or the two differ in length (nothing shown, no message), or
    // when the template does not exist ("Не могу открыть файл шаблона."). Otherwise the page is
    // written and shown modal, and true is returned after the window closes. A template that
    // cannot be read or a page that cannot be written raises an error.
    bool ShowTemplate(const std::string& templatePath, const std::vector<std::string>* tags,
                      const std::vector<std::string>* values);
    // Replaces, in order, the first occurrence of each tag in the whole text of `page` by its
    // value; nothing when the lists differ in length.
    void ReplaceTags(std::vector<std::string>& page) const;
    // The page file ShowTemplate wrote last.
    std::string PagePath;

    void ButPrintClick();
    void ButPageSetupClick();
    void ButPreviewClick();

private:
    void BuildComponents();
};

extern QPointer<TFormWebPrint> FormWebPrint;

// The entry of every print routine: fills `templatePath` with the program's print window; false
// when the program has none or ShowTemplate refuses.
bool ShowTemplate(const std::string& templatePath, const std::vector<std::string>& tags,
                  const std::vector<std::string>& values);

// The print templates' file names.
inline constexpr const char* TemplateFlot = "PrintWeb5.html";
inline constexpr const char* TemplateFlok = "PrintWeb2.html";
inline constexpr const char* TemplateLevel = "PrintWeb1.html";
inline constexpr const char* TemplateTable = "PrintWebTable.html";
// TemplateDir with a separator and the file name.
std::string TemplatePath(const std::string& fileName);

}  // namespace vk::windows
