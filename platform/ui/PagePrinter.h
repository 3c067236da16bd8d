#pragma once
// Printing of rich-text pages (the HTML subset Qt's text document renders): one printer object
// per window for its print, preview and page set-up, so a page set up once prints that way.
// Where no printer is installed the printer writes a PDF file (the print dialog still lets the
// operator choose the file). The dialogs are replaceable members, so tests drive the whole road
// offscreen. GUI thread only.
#include <QPrinter>

#include <functional>
#include <memory>
#include <string>

class QTextDocument;
class QWidget;

namespace vk::ui {

// Text for an HTML page: & < > " ' written as entities, so a value never becomes markup.
std::string HtmlEscape(const std::string& text);

// Lays `doc` out on the printer's pages and prints them; `footer` (when not empty) is drawn
// centred under every page with "&[Page]" standing for the page number. The document itself is
// left as it was (a copy is laid out). False when the printer cannot be opened.
bool PrintDocument(const QTextDocument& doc, QPrinter& printer, const std::string& footer = "");

class TPagePrinter {
public:
    TPagePrinter();
    QPrinter& Printer() { return *printer_; }
    // True when the system knows no printer; the printer then writes PdfFileName.
    bool PdfOnly() const { return pdfOnly_; }
    std::string Footer;

    // The print dialog, then the print; false when the dialog is cancelled or printing fails.
    bool Print(const QTextDocument& doc, QWidget* parent);
    // The preview dialog showing the pages; printing from it uses the same printer.
    void Preview(const QTextDocument& doc, QWidget* parent);
    // The page set-up dialog on the printer; false when cancelled.
    bool PageSetup(QWidget* parent);

    // The dialogs (defaults: QPrintDialog, QPrintPreviewDialog, QPageSetupDialog). A dialog
    // returns whether it was accepted; the preview gets the routine that paints the pages.
    std::function<bool(QPrinter&, QWidget*)> PrintDialog;
    std::function<void(QPrinter&, QWidget*, const std::function<void(QPrinter*)>&)> PreviewDialog;
    std::function<bool(QPrinter&, QWidget*)> PageSetupDialog;

private:
    std::unique_ptr<QPrinter> printer_;
    bool pdfOnly_ = false;
};

}  // namespace vk::ui
