#include "platform/ui/PagePrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "platform/core/Process.h"
#include "platform/ui/Controls.h"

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

TPagePrinter::TPagePrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    printer_->setPageSize(QPageSize(QPageSize::A4));
    pdfOnly_ = QPrinterInfo::availablePrinterNames().isEmpty();
    if (pdfOnly_) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(QStr(vk::ProgramDir() + "/Print.pdf"));
    }
    PrintDialog = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog d(&printer, parent);
        return d.exec() == QDialog::Accepted;
    };
    PreviewDialog = [](QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) {
        QPrintPreviewDialog d(&printer, parent);
        d.setWindowState(Qt::WindowMaximized);
        QObject::connect(&d, &QPrintPreviewDialog::paintRequested, &d, [&paint](QPrinter* pr) { paint(pr); });
        d.exec();
    };
    PageSetupDialog = [](QPrinter& printer, QWidget* parent) {
        QPageSetupDialog d(&printer, parent);
        return d.exec() == QDialog::Accepted;
    };
}

bool TPagePrinter::Print(const QTextDocument& doc, QWidget* parent) {
    if (!PrintDialog(*printer_, parent)) return false;
    return PrintDocument(doc, *printer_, Footer);
}

void TPagePrinter::Preview(const QTextDocument& doc, QWidget* parent) {
    PreviewDialog(*printer_, parent, [this, &doc](QPrinter* pr) { PrintDocument(doc, *pr, Footer); });
}

bool TPagePrinter::PageSetup(QWidget* parent) { return PageSetupDialog(*printer_, parent); }

}  // namespace vk::ui
