#include "platform/ui/PagePrinter.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/core/DateTime.h"
#include "platform/core/Hooks.h"
#include "platform/core/Process.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

namespace vk::ui {

std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

bool PrintDocument(const QTextDocument& source, QPrinter& printer, const std::string& footer) {
    QPainter p;
    if (!p.begin(&printer)) return false;
    // The copy keeps the source as its parent, so pictures the source loaded are found again.
    std::unique_ptr<QTextDocument> doc(source.clone(const_cast<QTextDocument*>(&source)));
    // Layout in the screen's units, scaled to the printer's resolution.
    const double scale = printer.logicalDpiY() / 96.0;
    const double footerPx = footer.empty() ? 0.0 : std::ceil(p.fontMetrics().height() * 1.8);
    const double pageW = printer.width() / scale;
    const double pageH = std::max(50.0, (printer.height() - footerPx) / scale);
    doc->documentLayout()->setPaintDevice(nullptr);
    doc->setPageSize(QSizeF(pageW, pageH));
    const int pages = std::max(1, doc->pageCount());
    // One page per pass; the count is the layout's own, so a long list ends.
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage()) return false;
        p.save();
        p.scale(scale, scale);
        p.translate(0, -i * pageH);
        const QRectF clip(0, i * pageH, pageW, pageH);
        p.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = clip;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(&p, ctx);
        p.restore();
        if (!footer.empty()) {
            QString text = QStr(footer);
            text.replace(QStringLiteral("&[Page]"), QString::number(i + 1));
            const QRectF band(0, printer.height() - footerPx, printer.width(), footerPx);
            p.drawText(band, Qt::AlignHCenter | Qt::AlignBottom, text);
        }
    }
    return p.end();
}

namespace {

// Enter on a focused tool button presses it, as Space does.
class TEnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() != Qt::NoModifier)
            return false;
        static_cast<QAbstractButton*>(o)->click();
        return true;
    }
};

// The preview's print button serves the keyboard too: Ctrl+P prints, and Tab reaches the button
// (a tool bar's buttons take no focus of their own), where Enter or Space presses it. The button
// is the one whose action bears the dialog's own word for printing.
void PrintByKeyboard(QPrintPreviewDialog& d) {
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QToolBar* bar : d.findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            if (a->text() != print) continue;
            a->setShortcut(QKeySequence::Print);
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
                button->setFocusPolicy(Qt::TabFocus);
                button->installEventFilter(new TEnterPresses(button));
            }
        }
    }
}

}  // namespace

TPagePrinter::TPagePrinter() {
    PrintDialog = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog d(&printer, parent);
        return d.exec() == QDialog::Accepted;
    };
    PreviewDialog = [](QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) {
        QPrintPreviewDialog d(&printer, parent);
        d.setWindowState(Qt::WindowMaximized);
        FillAvailableScreen(&d);
        PrintByKeyboard(d);
        QObject::connect(&d, &QPrintPreviewDialog::paintRequested, &d, [&paint](QPrinter* pr) { paint(pr); });
        return d.exec() == QDialog::Accepted;
    };
    PageSetupDialog = [](QPrinter& printer, QWidget* parent) {
        QPageSetupDialog d(&printer, parent);
        return d.exec() == QDialog::Accepted;
    };
}

TPagePrinter::~TPagePrinter() = default;

QPrinter& TPagePrinter::Printer() {
    if (printer_ == nullptr) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageSize(QPageSize(QPageSize::A4));
        if (margins_) printer_->setPageMargins(*margins_, QPageLayout::Millimeter);
        if (!pdfOnlyForced_) pdfOnly_ = QPrinterInfo::availablePrinterNames().isEmpty();
        if (pdfOnly_) printer_->setOutputFormat(QPrinter::PdfFormat);
    }
    return *printer_;
}

bool TPagePrinter::PdfOnly() {
    Printer();
    return pdfOnly_;
}

void TPagePrinter::SetPdfOnlyForTests(bool pdfOnly) {
    pdfOnly_ = pdfOnly;
    pdfOnlyForced_ = true;
}

void TPagePrinter::SetPageMargins(const QMarginsF& millimetres) {
    margins_ = millimetres;
    if (printer_ != nullptr) printer_->setPageMargins(millimetres, QPageLayout::Millimeter);
}

std::string TPagePrinter::PdfFolder() { return vk::ProgramDir() + "/Печать"; }

std::string TPagePrinter::NewPdfPath(std::string& error) const {
    const std::string folder = PdfFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "Не могу создать папку " + folder + ": " + ec.message();
        return {};
    }
    // What was printed, as a file name: no separators, no characters a shell or a copy to
    // another system would trip over.
    std::string what;
    for (const char c : DocumentName.empty() ? std::string("Печать") : DocumentName) {
        const bool plain = (c & 0x80) != 0 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                           (c >= 'a' && c <= 'z') || c == '-' || c == '.';
        if (plain) what += c;
        else if (!what.empty() && what.back() != '_') what += '_';
    }
    while (!what.empty() && (what.back() == '_' || what.back() == '.')) what.pop_back();
    if (what.empty()) what = "Печать";
    const std::string base = folder + "/" + what + "_" + vk::FormatDateTime("yyyy-mm-dd_hh-nn-ss", vk::Now());
    // A name no file has and no earlier print of this program was given (a print may still be
    // in its dialog, or was cancelled). No file is made ahead: the print dialog would ask
    // whether to overwrite it.
    static std::set<std::string> given;
    for (int n = 1; n < 100000; ++n) {
        const std::string path = base + (n > 1 ? "_" + std::to_string(n) : std::string()) + ".pdf";
        std::error_code exists;
        if (given.count(path) != 0 || std::filesystem::symlink_status(path, exists).type() !=
                                          std::filesystem::file_type::not_found)
            continue;
        given.insert(path);
        return path;
    }
    error = "Не могу создать файл " + base + ".pdf";
    return {};
}

bool TPagePrinter::ClaimPdf() {
    if (!PdfOnly()) return true;
    std::string error;
    const std::string path = NewPdfPath(error);
    if (path.empty()) {
        ShowMessageBox(error, "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
        return false;
    }
    Printer().setOutputFormat(QPrinter::PdfFormat);
    Printer().setOutputFileName(QStr(path));
    return true;
}

bool TPagePrinter::ReportPdf(bool printed) {
    if (!PdfOnly()) return printed;
    const std::string written = StdStr(Printer().outputFileName());
    std::error_code ec;
    // The preview draws its pages without writing the file: only pages in the file count.
    const auto size = std::filesystem::file_size(written, ec);
    printed = printed && !ec && size > 0;
    if (printed && !written.empty())
        ShowMessageBox("Принтер не установлен. Страницы сохранены в файл:\n" + written, "Печать",
                       vk::MB_OK | vk::MB_ICONINFORMATION);
    return printed;
}

bool TPagePrinter::Print(const QTextDocument& doc, QWidget* parent) {
    if (!ClaimPdf()) return false;
    const bool printed = PrintDialog(Printer(), parent) && PrintDocument(doc, Printer(), Footer);
    return ReportPdf(printed);
}

bool TPagePrinter::Preview(const QTextDocument& doc, QWidget* parent) {
    if (!ClaimPdf()) return false;
    const bool printed =
        PreviewDialog(Printer(), parent, [this, &doc](QPrinter* pr) { PrintDocument(doc, *pr, Footer); });
    return ReportPdf(printed);
}

bool TPagePrinter::PageSetup(QWidget* parent) { return PageSetupDialog(Printer(), parent); }

}  // namespace vk::ui
