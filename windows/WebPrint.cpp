/*
 * Fills an HTML print template with escaped values, writes the result as a numbered cp1251 page
 * file and shows it in a modal window whose buttons all use one page printer. ShowTemplate reads
 * the template and converts it to UTF-8. It splits the template into lines, has ReplaceTags
 * substitute the values, writes the page whole and points the TWebBrowser at it. The browser's
 * loadResource converts the file back from cp1251 as it reads it.
 */
#include "windows/WebPrint.h"

#include <QFile>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "foundation/Utils.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Hooks.h"

namespace vk::windows {

// A QPointer: it reads null before the window exists and after it is destroyed, and the free
// ShowTemplate relies on that.
QPointer<TFormWebPrint> FormWebPrint;

namespace {
// Splits on '\n' and drops one trailing '\r' per line, so CRLF and LF files both work. A final
// newline adds no empty line, and empty text gives no lines. Example: "a\r\nb\n" gives {"a", "b"}.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

// Every line gets CRLF, the last one included. Example: {"a", "b"} gives "a\r\nb\r\n", so a split
// and join adds a final line break.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

// The whole file, or an error naming it.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Не могу прочитать файл " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written beside its place and renamed over it: a reader never sees half a page.
void WriteFileWhole(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            throw std::runtime_error("Не могу записать файл " + path);
        }
    }
    // The stream's scope closed it before this point, so the whole text is on disk before the file
    // takes the page's name. The rename replaces an existing page of that name.
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        throw std::runtime_error("Не могу записать файл " + path + ": " + ec.message());
    }
}
}  // namespace

TWebBrowser::TWebBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
}

void TWebBrowser::Navigate(const std::string& path) {
    // A page of the same name was shown before: forget its cached pictures and text.
    clearHistory();
    document()->clear();
    setSource(QUrl::fromLocalFile(vk::ui::QStr(path)), QTextDocument::HtmlResource);
    reload();
}

QVariant TWebBrowser::loadResource(int type, const QUrl& name) {
    // Only local HTML pages are decoded here, and a page file that cannot be opened gives an empty
    // result. Pictures and other resources load the default way.
    if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
        QFile f(name.toLocalFile());
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = f.readAll();
        return vk::ui::QStr(vk::Cp1251ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
    }
    return QTextBrowser::loadResource(type, name);
}

TFormWebPrint::TFormWebPrint(QWidget* owner) : TForm(owner) {
    SetName("FormWebPrint");
    SetCaption("Печать графиков работы");
    SetPosition(poScreenCenter);
    SetFont("MS Sans Serif", -13, true);
    SetFontColor(vk::clNavy);
    SetClientSize(900, 700);
    BuildComponents();
    SetWindowState(wsMaximized);
}

void TFormWebPrint::BuildComponents() {
    PanelTop = new TPanel(Client());
    PanelTop->SetName("PanelTop");
    PanelTop->SetHeight(44);
    PanelTop->SetAlign(alTop);
    auto button = [this](TButton* b, const std::string& name, const std::string& caption, int left, int width) {
        b->SetName(name);
        b->SetCaption(caption);
        b->SetBounds(left, 8, width, 28);
        return b;
    };
    // The buttons sit 8 px apart in one row: each left is the previous left plus its width plus 8,
    // e.g. 126 + 180 + 8 = 314.
    ButPrint = button(new TButton(PanelTop), "ButPrint", "Печать", 8, 110);
    ButPrint->OnClick = [this] { ButPrintClick(); };
    ButPageSetup = button(new TButton(PanelTop), "ButPageSetup", "Параметры страницы", 126, 180);
    ButPageSetup->OnClick = [this] { ButPageSetupClick(); };
    ButPreview = button(new TButton(PanelTop), "ButPreview", "Предварительный просмотр", 314, 230);
    ButPreview->OnClick = [this] { ButPreviewClick(); };
    ButClose = new TBitBtn(PanelTop);
    button(ButClose, "ButClose", "Закрыть", 552, 110);
    ButClose->SetKind(bkCancel);
    CppWebBrowser1 = new TWebBrowser(Client());
    CppWebBrowser1->setObjectName("CppWebBrowser1");
    CppWebBrowser1->setProperty("vkAlign", static_cast<int>(alClient));
    vk::ui::RealignChildren(Client());
}

// A '/' is added only when TemplateDir is non-empty and lacks one. An empty TemplateDir leaves the
// bare file name, which is relative to the current folder.
std::string TemplatePath(const std::string& fileName) {
    std::string dir = TemplateDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + fileName;
}

bool TFormWebPrint::ShowTemplate(const std::string& templatePath, const std::vector<std::string>* tags,
                                 const std::vector<std::string>* values) {
    if (tags == nullptr || values == nullptr || tags->size() != values->size()) return false;
    if (!std::filesystem::is_regular_file(templatePath)) {
        vk::ui::ShowMessageBox("Не могу открыть файл шаблона.", "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
        return false;
    }
    TagList.clear();
    ValueList.clear();
    Page = SplitLines(vk::Cp1251ToUtf8(ReadFileBytes(templatePath)));
    TagList = *tags;
    // Titles, dates, numbers and paths are text on the page, never markup.
    for (const auto& v : *values) ValueList.push_back(vk::ui::HtmlEscape(v));
    ReplaceTags(Page);
    const int old = PageNumber;
    // Example: after page 3 the next is 0, and after 0 it is 1. The first call after start, with
    // PageNumber 0, writes Type1.html.
    PageNumber = old > 2 ? 0 : old + 1;
    PagePath = (std::filesystem::current_path() / ("Type" + std::to_string(PageNumber) + ".html")).string();
    WriteFileWhole(PagePath, vk::Utf8ToCp1251(JoinLines(Page)));
    CppWebBrowser1->Navigate(PagePath);
    // A print without a printer is a file named by what it shows: the page's title, else the
    // template's own, and the day it shows.
    std::string title, day;
    // The raw, unescaped values are used here, because the title is plain text for the printer. If
    // a tag appears twice, its last value wins.
    for (size_t i = 0; i < tags->size(); ++i) {
        if ((*tags)[i] == "QRLabelTitle") title = (*values)[i];
        if ((*tags)[i] == "QRLabelDate") day = (*values)[i];
    }
    if (title.empty()) title = vk::ui::StdStr(CppWebBrowser1->document()->metaInformation(QTextDocument::DocumentTitle));
    const std::string za = " за";
    // The test compares UTF-8 bytes. Example: title "T" with day "D" gives "T за D". A title
    // already ending in " за" also ends as "T за D", with the word not doubled. With no day the
    // title is left as it is.
    const bool endsWithZa = title.size() >= za.size() && title.compare(title.size() - za.size(), za.size(), za) == 0;
    if (!day.empty()) title += (endsWithZa ? " " : za + " ") + day;
    Printer.DocumentName = title;
    ShowModal();
    return true;
}

void TFormWebPrint::ReplaceTags(std::vector<std::string>& page) const {
    if (TagList.size() != ValueList.size()) return;
    // Works on the joined text, so a tag broken across lines still matches, then splits the text
    // back into lines. Tags are replaced in list order, and each search sees the earlier
    // replacements.
    std::string text = JoinLines(page);
    for (size_t i = 0; i < TagList.size(); ++i) {
        if (TagList[i].empty()) continue;
        const size_t at = text.find(TagList[i]);
        if (at == std::string::npos) continue;
        text.replace(at, TagList[i].size(), ValueList[i]);
    }
    page = SplitLines(text);
}

// All three buttons share one Printer, so the page setup chosen also applies to printing and
// preview.
void TFormWebPrint::ButPrintClick() { Printer.Print(*CppWebBrowser1->document(), this); }
void TFormWebPrint::ButPageSetupClick() { Printer.PageSetup(this); }
void TFormWebPrint::ButPreviewClick() { Printer.Preview(*CppWebBrowser1->document(), this); }

bool ShowTemplate(const std::string& templatePath, const std::vector<std::string>& tags,
                  const std::vector<std::string>& values) {
    if (FormWebPrint == nullptr) return false;
    return FormWebPrint->ShowTemplate(templatePath, &tags, &values);
}

}  // namespace vk::windows
