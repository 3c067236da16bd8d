/*
 * Builds the tank-level graph window on top of TGraphWindow. The constructor creates one chart
 * with three curves and, under it, a bottom panel with a legend arrow, caption and value field for
 * each curve; it then binds the sources and runs the base setup. Cursor changes, showing the
 * window and the base's refill all route to LevelGraphBakLevelChange, which reads the three curves
 * at the cursor moment into the fields. Curve pens are taken from the legend arrows. For printing,
 * the chart is saved as a picture with the legend drawn onto its bitmap.
 */
#include "windows/GraphBakLevel.h"

#include <QDateEdit>

#include <algorithm>
#include <filesystem>

#include "platform/core/DateTime.h"
#include "platform/core/Process.h"
#include "windows/WebPrint.h"
#include "windows/LabelFonts.h"

namespace vk::windows {

TFormGraphBakLevel::TFormGraphBakLevel(QWidget* owner, TGraphDataSource source) : TGraphWindow(owner, std::move(source)) {
    SetName("FormGraphBakLevel");
    BuildCommon("График уровней в баках суточных запасов реагентов");
    SetColor(vk::clMoneyGreen);
    SetClientSize(812, 516);
    // The error_code overload reports failure in ec instead of throwing, and ec is not checked, so
    // construction goes on either way.
    std::error_code ec;
    const std::string dir = vk::ProgramDir() + "/config";
    std::filesystem::create_directories(dir, ec);
    ConfigFile = dir + "/FormGraphBakLevel.INI";
    PanelTop->SetHeight(35);
    PanelTop->SetColor(vk::clMoneyGreen);
    PanelTopRight->SetColor(vk::clMoneyGreen);
    PanelTopRight->SetBounds(0, 0, 215, 35);
    LabelTop = new TLabel(PanelTop);
    LabelTop->SetName("LabelTop");
    LabelTop->SetFont("Times New Roman", 19, true);
    LabelTop->SetFontColor(vk::clNavy);
    LabelTop->SetCaption("Графики  изменения уровней в баках флотоконцентрата");
    LabelTop->SetTop(7);

    TLevelGraph* g = MakeChart("LevelGraphBakLevel", Client());
    LevelGraphBakLevel = g;
    g->SetColor(vk::clSkyBlue);
    g->SetBackColor(vk::clMoneyGreen);
    g->SetGraphSubHeight(95);
    g->SetGraphCount(3);
    g->SetYMax(101);
    g->SetYLabelStep(10);
    g->SetShowBorder(false);
    g->SetAlign(alClient);
    g->OnChange = [this](TLevelGraph*) { LevelGraphBakLevelChange(); };
    LabelTitle4 = new TLabel(g);
    LabelTitle4->SetName("LabelTitle4");
    LabelTitle4->SetFont("Arial", 16, true);
    LabelTitle4->SetCaption("            %");
    LabelTitle4->SetTransparent(true);
    LabelTitle4->SetTop(1);
    // Graphs is a null-terminated list: the point window's loop over owner->Graphs stops at the
    // first null. Only this one chart is in it.
    Graphs[0] = g;
    Graphs[1] = nullptr;

    PanelBottom = new TPanel(g);
    PanelBottom->SetName("PanelBottom");
    PanelBottom->SetColor(vk::clSkyBlue);
    PanelBottom->SetHeight(74);
    PanelBottom->SetAlign(alBottom);
    // Left and right flanks, sized by PanelBottomResize, keep the centre panel that holds the
    // legend and values centred.
    auto side = [this](const char* name, TAlign align) {
        auto* p = new TPanel(PanelBottom);
        p->SetName(name);
        p->SetColor(vk::clMoneyGreen);
        p->SetBevelOuter(bvNone);
        p->SetWidth(50);
        p->SetAlign(align);
        return p;
    };
    PanelBottomLeft = side("PanelBottomLeft", alLeft);
    PanelBottomRight = side("PanelBottomRight", alRight);
    PanelBottomCenter = side("PanelBottomCenter", alClient);

    auto label = [this](const char* caption, int x, int y) {
        auto* l = new TLabel(PanelBottomCenter);
        l->SetFont("Times New Roman", 14, true);
        l->SetFontColor(vk::clNavy);
        l->SetCaption(caption);
        l->SetLeft(x);
        l->SetTop(y);
        return l;
    };
    label("Дата, время:", 8, 27)->SetName("Label3");
    OutFieldCurTime = new TLabel(PanelBottomCenter);
    OutFieldCurTime->SetName("OutFieldCurTime");
    OutFieldCurTime->SetAutoSize(false);
    OutFieldCurTime->SetTransparent(false);
    OutFieldCurTime->SetColor(vk::clWhite);
    OutFieldCurTime->SetFont("Arial", 14, true);
    OutFieldCurTime->setFrameStyle(QFrame::Box);
    OutFieldCurTime->SetAlignment(taCenter);
    OutFieldCurTime->SetBounds(100, 24, 160, 22);
    const char* captions[3] = {"Уровень в баке секции 1:", "Уровень в баке секции 2:", "Уровень в общем баке:"};
    const char* labelNames[3] = {"LabelS1", "LabelS2", "LabelSM"};
    const char* fieldNames[3] = {"OutFieldCursorValS1", "OutFieldCursorValS2", "OutFieldCursorValM"};
    const TColor colors[3] = {vk::clRed, vk::clBlue, vk::clGreen};
    TOutField** fields[3] = {&OutFieldCursorValS1, &OutFieldCursorValS2, &OutFieldCursorValM};
    for (int k = 0; k < 3; ++k) {
        // Legend rows are 22 pixels apart, starting at y = 4: 4, 26, 48.
        const int y = 4 + k * 22;
        auto* a = new TArrow(PanelBottomCenter);
        a->SetName("ArrowLegend" + std::to_string(k + 1));
        a->SetColor(colors[k]);
        a->SetArrowWidth(3);
        a->SetBounds(280, y + 4, 36, 12);
        ArrowLegend[k] = a;
        LabelLegend[k] = label(captions[k], 322, y);
        LabelLegend[k]->SetName(labelNames[k]);
        auto* f = new TOutField(PanelBottomCenter);
        f->SetName(fieldNames[k]);
        // As with the point window's mask, a negative value (no value) shows blank.
        f->SetOutFormat("##0.0 %; ;  ");
        f->SetBounds(545, y, 80, 20);
        *fields[k] = f;
    }

    Sources = {
        {0, 0, "URFK1", false},
        {0, 1, "URFK2", false},
        {0, 2, "URFK12_1", false},
    };
    // 30000 ms: the update timer fires every 30 seconds.
    TimerUpdate->SetInterval(30000);
    ComboBox1->SetItemIndex(2);
    ApplyComponentConfig();
    FinishSetup();
    // Pens are set again after FinishSetup, so they follow the arrows as they stand after it.
    SetGraphPens();
    OnResize = [this] { FormResize(); };
    OnShow = [this] { LevelGraphBakLevelChange(); };
}

// The limits are saved when the window is destroyed.
TFormGraphBakLevel::~TFormGraphBakLevel() { SaveLimits(); }

void TFormGraphBakLevel::ApplyComponentConfig() {
    LoadComponentLooks();
    // Run after the looks are loaded, so the pens reflect the arrows as loaded.
    SetGraphPens();
}

void TFormGraphBakLevel::SetGraphPens() {
    vk::TPen pen;
    // Curve 0 first gets a blue 2-pixel pen. The loop overwrites it from arrow 0, so this pen
    // remains only when arrow 0 is missing.
    pen.SetColor(vk::clBlue);
    pen.SetWidth(2);
    LevelGraphBakLevel->SetGraphPen(0, pen);
    // Stops at the first null arrow; curves from that one on keep their current pens.
    for (int k = 0; k < 3 && ArrowLegend[k] != nullptr; ++k) {
        pen.SetWidth(ArrowLegend[k]->ArrowWidth());
        pen.SetColor(ArrowLegend[k]->Color());
        LevelGraphBakLevel->SetGraphPen(k, pen);
    }
}

void TFormGraphBakLevel::LevelGraphBakLevelChange() {
    // All three fields and the time label use this one cursor moment.
    const vk::TDateTime t = LevelGraphBakLevel->CursorTime();
    OutFieldCursorValS1->SetOutValue(LevelGraphBakLevel->GetPoint(0, t));
    OutFieldCursorValS2->SetOutValue(LevelGraphBakLevel->GetPoint(1, t));
    OutFieldCursorValM->SetOutValue(LevelGraphBakLevel->GetPoint(2, t));
    OutFieldCurTime->SetCaption(vk::FormatDateTime("dd.mm.yyyy hh:nn:ss", t));
}

void TFormGraphBakLevel::FormResize() {
    const int w = PanelTop->Width();
    PanelTopRight->SetLeft(w - PanelTopRight->Width());
    // Centres the title in the width left of the right panel. For example, width 812, right panel
    // 215 and title 400 give a left of (812 - 215 - 400) / 2 = 98.
    LabelTop->SetLeft((w - PanelTopRight->Width() - LabelTop->Width()) / 2);
    PanelBottomResize();
    WaitPanel->SetLeft((ClientWidth() - WaitPanel->Width()) / 2);
    WaitPanel->SetTop((ClientHeight() - WaitPanel->Height()) / 2);
}

void TFormGraphBakLevel::PanelBottomResize() {
    // The centre panel keeps 630 pixels, and its widest control ends at 625. For example, a width
    // of 812 gives flanks of 91 each.
    const int side = (PanelBottom->Width() - 630) / 2;
    PanelBottomLeft->SetWidth(side);
    PanelBottomRight->SetWidth(side);
}

std::string TFormGraphBakLevel::PrintTemplate() const { return TemplateLevel; }

bool TFormGraphBakLevel::PrintPictures(std::vector<std::string>& tags, std::vector<std::string>& values) {
    std::string path;
    // The callback given is DrawPrintedLegend, which draws on the chart's bitmap and records the
    // boxes it covers.
    const bool ok = SaveChartPicture(LevelGraphBakLevel, 1000, 500, true, "DIV_pic0.bmp", path,
                                     [this](std::vector<QRect>& boxes) { DrawPrintedLegend(boxes); });
    // The tag is added whether or not the save succeeded; ok carries the outcome to the caller.
    tags.push_back("pic1.BMP");
    values.push_back(path);
    return ok;
}

}  // namespace vk::windows

namespace vk::windows {

void TFormGraphBakLevel::DrawPrintedLegend(std::vector<QRect>& boxes) {
    vk::TBitmap& bitmap = LevelGraphBakLevel->Bitmap();
    vk::TCanvas& canvas = *bitmap.Canvas();
    constexpr int LineLength = 36, TextGap = 6, ItemGap = 30, Bottom = 12;
    struct TItem {
        TArrow* arrow;
        std::string text;
        vk::TFont font;
        int width = 0, height = 0;
    };
    std::vector<TItem> items;
    int total = 0;
    for (int k = 0; k < 3; ++k) {
        if (ArrowLegend[k] == nullptr || LabelLegend[k] == nullptr) continue;
        TItem it{ArrowLegend[k], LabelLegend[k]->Caption(), {}};
        // The caption without the colon that leads to its value field in the window.
        if (!it.text.empty() && it.text.back() == ':') it.text.pop_back();
        it.font.SetName(LabelFontName(LabelLegend[k]));
        it.font.SetSize(LabelFontSize(LabelLegend[k]));
        it.font.SetStyle(LabelLegend[k]->font().bold() ? vk::fsBold : 0u);
        it.font.SetColor(LabelLegend[k]->FontColor());
        canvas.Font()->Assign(it.font);
        it.width = canvas.TextWidth(it.text);
        it.height = canvas.TextHeight(it.text);
        // Each item takes its line, a gap and its text, with ItemGap between items. For example,
        // text widths 150, 150 and 130 give 3 * (36 + 6) + 430 + 2 * 30 = 616.
        total += (items.empty() ? 0 : ItemGap) + LineLength + TextGap + it.width;
        items.push_back(std::move(it));
    }
    // Starts at the left edge when the legend is wider than the bitmap.
    int x = std::max(0, (bitmap.Width() - total) / 2);
    // A clear brush draws the text without filling its background.
    canvas.Brush()->SetStyle(vk::bsClear);
    for (const TItem& it : items) {
        // Each text sits Bottom pixels above the bitmap's lower edge, and its line is drawn at the
        // text's vertical middle.
        const int y = bitmap.Height() - Bottom - it.height;
        const int mid = y + it.height / 2;
        // At least 1, so a zero-width arrow still draws and still gives a non-empty box.
        const int w = std::max(1, it.arrow->ArrowWidth());
        canvas.Pen()->SetColor(it.arrow->Color());
        canvas.Pen()->SetWidth(w);
        canvas.MoveTo(x, mid);
        canvas.LineTo(x + LineLength, mid);
        boxes.push_back(QRect(x, mid - w / 2, LineLength, w));
        x += LineLength + TextGap;
        canvas.Font()->Assign(it.font);
        canvas.TextOut(x, y, it.text);
        boxes.push_back(QRect(x, y, it.width, it.height));
        x += it.width + ItemGap;
    }
}

}  // namespace vk::windows
