/*
 * Builds one section's flotation graph window on TGraphWindow. It has five stacked charts from the
 * Design table, each with a centred title and a zoom button, and legends on the collector and
 * frother charts. Sources maps the section's columns to a chart and a pen. The section number
 * chooses the config file under config/, the background colour that ApplyComponentConfig applies,
 * and the column suffix. FirstShow lives at namespace level and is shared by every instance, so
 * only the first window shown lays out its charts from OnShow.
 */
#include "windows/FlotGraph.h"

#include <QDateEdit>
#include <QMenu>

#include <filesystem>

#include "platform/core/Process.h"
#include "windows/GraphFlPoint.h"
#include "windows/WebPrint.h"

namespace vk::windows {

namespace {
bool FirstShow = true;  // the first showing of either section's window lays the charts out

// One row per chart: the left axis maximum and label step, and, only when right is true, a second
// pen with a right scale from rightYMin to rightYMax in rightStep steps.
struct TChartDesign {
    const char* name;
    const char* title;
    double yMax, yLabelStep;
    bool right;
    double rightYMin, rightYMax, rightStep;
};
// The row index is the chart index k used by Graphs, LabelTitle, ZoomButtons and the first number
// of each Sources row.
constexpr TChartDesign Design[5] = {
    {"LevelGraphRP", "Расход исходной пульпы, м3/ч", 1001, 200, false, 0, 0, 0},
    {"LevelGraphPP", "Плотность исходной пульпы, г/л", 300, 50, false, 0, 0, 0},
    {"LevelGraphWP", "Весовая нагрузка по твердому, т/ч", 150, 25, false, 0, 0, 0},
    {"LevelGraphRS", "Расход собирателя", 1200, 200, true, 1500, 9000, 1500},
    {"LevelGraphRN", "Расход вспенивателя", 60, 10, true, 50, 400, 50},
};
}  // namespace

TFormFlotGraph::TFormFlotGraph(QWidget* owner, const std::string& /*text*/, int section, TGraphDataSource source)
    : TGraphWindow(owner, std::move(source)) {
    SetName("FormFlotGraph");
    // Any nonzero section maps to index 1, so SectionText is always "1" or "2".
    Section = section == 0 ? 0 : 1;
    SectionText = std::to_string(Section + 1);
    BuildCommon("Графики параметров процесса флотации");
    SetClientSize(1000, 760);
    ForceReload = true;
    ComboBox1->SetItemIndex(2);

    // The error-code overload of create_directories does not throw when the folder cannot be made;
    // ConfigFile is set regardless.
    std::error_code ec;
    const std::string dir = vk::ProgramDir() + "/config";
    std::filesystem::create_directories(dir, ec);
    ConfigFile = dir + "/FormFlotGraph" + SectionText + ".INI";

    LabelLeft = new TLabel(PanelTop);
    LabelLeft->SetName("LabelLeft");
    LabelLeft->SetCaption("");
    LabelTop = new TLabel(PanelTop);
    LabelTop->SetName("LabelTop");
    LabelTop->SetFont("Times New Roman", 19, true);
    LabelTop->SetFontColor(vk::clNavy);
    LabelTop->SetCaption("Графики параметров флотации секции №" + SectionText);
    // Each section has its own background, which ApplyComponentConfig gives to the charts and the
    // top panels.
    SectionColor = Section == 0 ? vk::TColor(0xF0FBFF) : vk::TColor(0xFFDDEE);

    // Pointers to the named fields let one loop fill both the fields and the Graphs array.
    TLevelGraph** charts[5] = {&LevelGraphRP, &LevelGraphPP, &LevelGraphWP, &LevelGraphRS, &LevelGraphRN};
    for (int k = 0; k < 5; ++k) {
        const auto& d = Design[k];
        TLevelGraph* g = MakeChart(d.name, Client());
        *charts[k] = g;
        // Only the frother chart, the last one, gets a taller sub height. It also takes the
        // remaining client area, while the other four are 110-pixel top bands.
        g->SetGraphSubHeight(k == 4 ? 20 : 10);
        g->SetYMax(d.yMax);
        g->SetYLabelStep(d.yLabelStep);
        if (d.right) {
            g->SetGraphCount(2);
            g->SetShowRightScale(true);
            g->SetRightYMin(d.rightYMin);
            g->SetRightYMax(d.rightYMax);
            g->SetRightScaleStep(d.rightStep);
        }
        g->SetHeight(110);
        g->SetAlign(k == 4 ? alClient : alTop);
        auto* title = new TLabel(g);
        title->SetName("LabelTitle" + std::to_string(k + 1));
        title->SetFont("Arial", 16, true);
        title->SetCaption(d.title);
        title->SetTransparent(true);
        LabelTitle[k] = title;
        auto* zoom = new TSpeedButton(g);
        // Adding 10 skips the 10-character "LevelGraph" prefix, so "LevelGraphRP" gives
        // "SButLevelGraphRPZoom".
        zoom->SetName(std::string("SButLevelGraph") + (d.name + 10) + "Zoom");
        zoom->SetCaption("[]");
        zoom->SetHint("Развернуть график на весь экран");
        // The button's index goes to InverseZoom through SButLevelGraphZoomClick.
        zoom->Tag = k;
        zoom->SetBounds(0, 2, 22, 18);
        zoom->OnClick = [this, k] { SButLevelGraphZoomClick(k); };
        ZoomButtons[k] = zoom;
        Graphs[k] = g;
    }
    // The null entry ends the list that ApplyComponentConfig walks.
    Graphs[5] = nullptr;

    // The legend's font colour later becomes the pen colour in SetGraphPens, so a restyled legend
    // recolours its line.
    auto legend = [](TLevelGraph* parent, const char* name, const char* caption, TColor color) {
        auto* l = new TLabel(parent);
        l->SetName(name);
        l->SetFont("Times New Roman", 14, true);
        l->SetFontColor(color);
        l->SetCaption(caption);
        l->SetTransparent(true);
        return l;
    };
    LabelLegendRSLeft = legend(LevelGraphRS, "LabelLegendRSLeft", "Текущий расход, л/ч", vk::clRed);
    LabelLegendRSRight = legend(LevelGraphRS, "LabelLegendRSRight", "Удельный расход, мл/т", vk::clBlue);
    LabelLegendRPLeft = legend(LevelGraphRN, "LabelLegendRPLeft", "Текущий расход, л/ч", vk::clRed);
    LabelLegendRPRight = legend(LevelGraphRN, "LabelLegendRPRight", "Удельный расход, мл/т", vk::clBlue);

    QAction* sat = PopupMenu1->addAction(QString::fromUtf8("Показать цифровые значения"));
    sat->setObjectName("CmdShowSatellite");
    QObject::connect(sat, &QAction::triggered, this, [this] { CmdShowSatelliteClick(); });

    const std::string n = SectionText;
    // Appends the section number to a column name: for section 1, "RVF" becomes "RVF1".
    auto col = [&](const char* base) { return std::string(base) + n; };
    Sources = {
        {0, 0, col("RVF"), false},
        {1, 0, col("PLF"), false},
        {2, 0, col("RGF"), false},
        {3, 0, col("TRRS"), false},
        {3, 1, col("ZRRS"), true},
        {4, 0, col("TRRP"), false},
        {4, 1, col("ZRRP"), true},
    };

    ApplyComponentConfig();
    FinishSetup();
    SetGraphPens();
    OnResize = [this] { FormResize(); };
    // FirstShow is cleared before ShowAllGraphs runs, so no later showing of this window or the
    // other section's window repeats the layout.
    OnShow = [this] {
        if (FirstShow) {
            FirstShow = false;
            ShowAllGraphs();
        }
    };
}

TFormFlotGraph::~TFormFlotGraph() { SaveLimits(); }

void TFormFlotGraph::ApplyComponentConfig() {
    LoadComponentLooks();
    // Stops at the null entry after the fifth chart.
    for (int i = 0; Graphs[i] != nullptr; ++i) Graphs[i]->SetBackColor(SectionColor);
    PanelTop->SetColor(SectionColor);
    PanelTopRight->SetColor(SectionColor);
    SetGraphPens();
}

// All pens are width 2. The first three charts are fixed red, while the collector and frother pens
// copy their legend labels' font colours, which LoadComponentLooks may have changed.
void TFormFlotGraph::SetGraphPens() {
    vk::TPen pen;
    pen.SetWidth(2);
    pen.SetColor(vk::clRed);
    for (int k = 0; k < 3; ++k) Graphs[k]->SetGraphPen(0, pen);
    pen.SetColor(LabelLegendRSLeft->FontColor());
    LevelGraphRS->SetGraphPen(0, pen);
    pen.SetColor(LabelLegendRSRight->FontColor());
    LevelGraphRS->SetGraphPen(1, pen);
    pen.SetColor(LabelLegendRPLeft->FontColor());
    LevelGraphRN->SetGraphPen(0, pen);
    pen.SetColor(LabelLegendRPRight->FontColor());
    LevelGraphRN->SetGraphPen(1, pen);
}

void TFormFlotGraph::CmdShowSatelliteClick() {
    // Built once with all five charts; later clicks only show it again.
    if (Satellite == nullptr) Satellite = new TFormGraphFLPoint(this, LevelGraphRP, LevelGraphPP, LevelGraphWP, LevelGraphRS, LevelGraphRN);
    Satellite->Show();
}

void TFormFlotGraph::ShowAllGraphs() {
    TGraphWindow::ShowAllGraphs();
    FormResize();
}

// While any chart is zoomed, the base layout is skipped so the zoom is kept, but the titles,
// buttons and legends are still placed.
void TFormFlotGraph::FormResize() {
    const int w = ClientWidth();
    bool zoomed = false;
    for (int k = 0; k < 5; ++k) zoomed = zoomed || Zoomed[k];
    if (!zoomed) TGraphWindow::ShowAllGraphs();
    // The title is centred in the width left of PanelTopRight. With w = 1000, a right panel of 215
    // and a title of 500, its left is 142.
    LabelTop->SetLeft((w - PanelTopRight->Width() - LabelTop->Width()) / 2);
    LabelTop->SetTop((PanelTop->Height() - LabelTop->Height()) / 2);
    for (int k = 0; k < 5; ++k) {
        TLevelGraph* g = Graphs[k];
        LabelTitle[k]->SetLeft((g->Width() - LabelTitle[k]->Width()) / 2);
        LabelTitle[k]->SetTop(1);
        // Each zoom button sits 16 pixels inside its chart's right edge.
        ZoomButtons[k]->SetLeft(g->Width() - ZoomButtons[k]->Width() - 16);
    }
    // The left legends start 4 pixels inside the plot area given by GraphLeft.
    LabelLegendRSLeft->SetBounds(LevelGraphRS->GraphLeft() + 4, 2, LabelLegendRSLeft->Width(), LabelLegendRSLeft->Height());
    LabelLegendRPLeft->SetBounds(LevelGraphRN->GraphLeft() + 4, 2, LabelLegendRPLeft->Width(), LabelLegendRPLeft->Height());
    // The right legends are placed by the window width, 50 pixels from its right edge, and the
    // frother one shares the collector one's left.
    LabelLegendRSRight->SetLeft(w - LabelLegendRSRight->Width() - 50);
    LabelLegendRSRight->SetTop(2);
    LabelLegendRPRight->SetLeft(LabelLegendRSRight->Left());
    LabelLegendRPRight->SetTop(2);
    WaitPanel->SetLeft((w - WaitPanel->Width()) / 2);
    WaitPanel->SetTop((ClientHeight() - WaitPanel->Height()) / 2);
}

std::string TFormFlotGraph::PrintTemplate() const { return TemplateFlot; }

bool TFormFlotGraph::PrintPictures(std::vector<std::string>& tags, std::vector<std::string>& values) {
    // Lays out all charts and places titles and legends before any picture is saved.
    ShowAllGraphs();
    std::string paths[5];
    bool ok = true;
    // ok is the right operand, so a failed save does not skip the later charts.
    for (int k = 0; k < 5; ++k)
        ok = SaveChartPicture(Graphs[k], 1000, 150, true, "FL_pic" + std::to_string(k) + ".bmp", paths[k]) && ok;
    // Titles and pictures pair up in chart-list order.
    for (int k = 0; k < 5; ++k) {
        // LabelName1..5 take the titles, and pic1..5.BMP the matching picture paths, in Design
        // order.
        tags.push_back("LabelName" + std::to_string(k + 1));
        values.push_back(LabelTitle[k]->Caption());
    }
    for (int k = 0; k < 5; ++k) {
        tags.push_back("pic" + std::to_string(k + 1) + ".BMP");
        values.push_back(paths[k]);
    }
    return ok;
}

}  // namespace vk::windows
