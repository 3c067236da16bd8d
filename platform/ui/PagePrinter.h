#pragma once
// Printing of rich-text pages (the HTML subset Qt's text document renders): one printer object
// per window for its print, preview and page set-up, so a page set up once prints that way.
// Where no printer is installed every print becomes a PDF file of its own in the folder
// "Печать" beside the program, named by what was printed and when
// ("<what>_<yyyy-mm-dd_hh-nn-ss>.pdf", "_2", "_3" ... for more in one second), and a box tells
// the operator the file's path. The printer is made, and the system asked for its printers, at
// the first print, preview or page set-up: asking loads the print system's libraries, megabytes
// a program that never prints need not hold. The dialogs are replaceable members, so tests drive
// the whole road offscreen. GUI thread only.
#include <QPrinter>

#include <functional>
#include <memory>
#include <optional>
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
    ~TPagePrinter();
    // The printer, made at its first use.
    QPrinter& Printer();
    // True when the system knows no printer; each print then writes a PDF file of its own.
    bool PdfOnly();
    // Tests: as if the system knew no printer (or knew one), whatever the machine has.
    void SetPdfOnlyForTests(bool pdfOnly);
    // The margins of the pages, in millimetres (the printer's own until set).
    void SetPageMargins(const QMarginsF& millimetres);
    std::string Footer;
    // What is printed: the start of the PDF file's name ("Печать" when empty).
    std::string DocumentName;
    // The folder of the PDF files: "Печать" in the program folder.
    static std::string PdfFolder();
    // A new PDF file name for DocumentName now, never given before by this program (two prints
    // never share a file); empty with `error` set when the folder cannot be made.
    std::string NewPdfPath(std::string& error) const;

    // The print dialog, then the print; false when the dialog is cancelled or printing fails.
    bool Print(const QTextDocument& doc, QWidget* parent);
    // The preview dialog showing the pages; printing from it uses the same printer. True when
    // the pages were printed from it.
    bool Preview(const QTextDocument& doc, QWidget* parent);
    // The page set-up dialog on the printer; false when cancelled.
    bool PageSetup(QWidget* parent);

    // The dialogs (defaults: QPrintDialog, QPrintPreviewDialog, QPageSetupDialog). A dialog
    // returns whether it was accepted; the preview gets the routine that paints the pages and
    // returns whether it printed.
    std::function<bool(QPrinter&, QWidget*)> PrintDialog;
    std::function<bool(QPrinter&, QWidget*, const std::function<void(QPrinter*)>&)> PreviewDialog;
    std::function<bool(QPrinter&, QWidget*)> PageSetupDialog;

private:
    // Without a printer: a new file for the next print; false (the operator told) when none.
    bool ClaimPdf();
    // After a print without a printer: tells where it went; returns whether pages were printed.
    bool ReportPdf(bool printed);
    std::unique_ptr<QPrinter> printer_;
    bool pdfOnly_ = false;
    bool pdfOnlyForced_ = false;
    std::optional<QMarginsF> margins_;
};

}  // namespace vk::ui
