/*
 * Builds the flocculant graph window on TGraphWindow: two stacked charts, one per flotation
 * section, each drawing current flow on pen 0 and specific consumption on pen 1 against a right
 * scale. The section-1 chart also carries a two-entry legend. The constructor creates the widgets
 * and fills Sources, then runs ApplyComponentConfig, FinishSetup and SetGraphPens. The legend
 * arrows decide the pen colours and widths: SetGraphPens copies them onto both charts and onto the
 * legend labels. FormResize keeps the two charts at equal height and places the captions and
 * legend, and PrintPictures calls it before saving each chart as a picture for the print template.
 */
#include "windows/FlokGraph.h"

#include <QDateEdit>
#include <QMenu>

#include "platform/core/Process.h"
#include "windows/GraphFtPoint.h"
#include "windows/WebPrint.h"

namespace vk::windows {

TFormFlokGraph::TFormFlokGraph(QWidget* owner, TGraphDataSource source) : TGraphWindow(owner, std::move(source)) {
    SetName("FormFlokGraph");
    BuildCommon("График расхода флокулянта");
    SetClientSize(903, 615);
    ConfigFile = vk::ProgramDir() + "/FormFlokGraph.INI";
    ShiftKind = 2;
    PanelTop->SetHeight(51);
    PanelTop->SetColor(vk::clCream);
    PanelTopRight->SetAlign(alNone);
    PanelTopRight->SetColor(vk::clCream);
    // Unaligned, so the left that PanelTopResize sets beside LabelTop2 is the one that stays.
    PanelTopRight->SetBounds(0, 9, 215, 40);
    LabelTop2 = new TLabel(PanelTop);
    LabelTop2->SetName("LabelTop2");
    LabelTop2->SetFont("Times New Roman", 19, true);
    LabelTop2->SetFontColor(vk::clNavy);
    LabelTop2->SetCaption("График расхода флокулянта за");
    LabelTop2->SetTop(16);

    // k = 0 builds the section-1 chart and k = 1 the section-2 chart, with the same scales: the
    // left axis runs to 400 in steps of 50, and the right axis from 40 to 320 in steps of 40.
    for (int k = 0; k < 2; ++k) {
        TLevelGraph* g = MakeChart(k == 0 ? "LevelGraphS1" : "LevelGraphS2", Client());
        g->SetBackColor(vk::clCream);
        g->SetGraphTop(k == 0 ? 28 : 26);
        g->SetGraphLeft(60);
        g->SetGraphSubWidth(60);
        g->SetGraphSubHeight(20);
        g->SetGraphCount(2);
        g->SetYMax(400);
        g->SetYLabelStep(50);
        g->SetShowRightScale(true);
        g->SetRightYMin(40);
        g->SetRightYMax(320);
        g->SetRightScaleStep(40);
        g->SetHeight(271);
        // Section 1 is a top band and section 2 takes the remaining client area, so FormResize
        // only has to size the first chart.
        g->SetAlign(k == 0 ? alTop : alClient);
        auto label = [g](const char* name, const char* caption) {
            auto* l = new TLabel(g);
            l->SetName(name);
            l->SetFont("Times New Roman", 14, true);
            l->SetCaption(caption);
            l->SetTransparent(true);
            return l;
        };
        TLabel* left = label(k == 0 ? "Label1" : "Label3", "л/ч");
        // Only the left-unit label is placed here; the right-unit labels (Label2, Label4) and the
        // section names are placed by PanelTopResize.
        left->SetBounds(8, 4, left->Width(), left->Height());
        (k == 0 ? Label2 : Label4) = label(k == 0 ? "Label2" : "Label4", "мл/т");
        TLabel* name = label(k == 0 ? "LabelName1" : "LabelName2", k == 0 ? " Секция №1" : " Секция №2");
        name->SetFont("Arial", 16, true);
        name->SetFontColor(vk::clNavy);
        // The name is resized to its new font here, so the width that PanelTopResize centres by is
        // the real one.
        name->adjustSize();
        (k == 0 ? LabelName1 : LabelName2) = name;
        Graphs[k] = g;
        (k == 0 ? LevelGraphS1 : LevelGraphS2) = g;
    }
    // The null entry ends the chart list for code that walks Graphs until it meets null.
    Graphs[2] = nullptr;

    // The arrows and labels are children of LevelGraphS1 only, so the legend shows on the
    // section-1 chart alone. The arrows start red and blue at width 3, and LoadComponentLooks may
    // replace these before SetGraphPens reads them.
    auto legend = [this](const char* arrowName, const char* labelName, const char* caption, TColor color, TArrow*& arrow,
                         TLabel*& label) {
        arrow = new TArrow(LevelGraphS1);
        arrow->SetName(arrowName);
        arrow->SetColor(color);
        arrow->SetArrowWidth(3);
        arrow->SetBounds(0, 8, 40, 12);
        label = new TLabel(LevelGraphS1);
        label->SetName(labelName);
        label->SetFont("Times New Roman", 14, true);
        label->SetCaption(caption);
        label->SetTransparent(true);
    };
    legend("ArrowLegendTRS", "LabelLegendTRS", "Текущий расход", vk::clRed, ArrowLegendTRS, LabelLegendTRS);
    legend("ArrowLegendURS", "LabelLegendURS", "Удельный расход", vk::clBlue, ArrowLegendURS, LabelLegendURS);

    QAction* sat = PopupMenu1->addAction(QString::fromUtf8("Показать цифровые значения"));
    sat->setObjectName("CmdShowSatellite");
    QObject::connect(sat, &QAction::triggered, this, [this] { CmdShowSatelliteClick(); });

    // Each row ties a column to a chart (first number) and a pen (second): TRFL1 and ZRFL1 feed
    // section 1, TRFL2 and ZRFL2 feed section 2, and only the pen-1 rows carry the true flag.
    Sources = {
        {0, 0, "TRFL1", false},
        {0, 1, "ZRFL1", true},
        {1, 0, "TRFL2", false},
        {1, 1, "ZRFL2", true},
    };
    TimerUpdate->SetInterval(1000);
    ComboBox1->SetItemIndex(2);
    ApplyComponentConfig();
    FinishSetup();
    SetGraphPens();
    OnResize = [this] { FormResize(); };
}

// The limits are written out when the window is destroyed.
TFormFlokGraph::~TFormFlokGraph() {
    SaveLimits();
}

void TFormFlokGraph::ApplyComponentConfig() {
    LoadComponentLooks();
    SetGraphPens();
}

// One pen object is reused, and each pair of settings sets both width and colour, so nothing
// carries over from the first pair to the second. For example, a red arrow of width 3 gives pen 0
// of both charts red at width 3, and its label turns red too.
void TFormFlokGraph::SetGraphPens() {
    vk::TPen pen;
    pen.SetWidth(ArrowLegendTRS->ArrowWidth());
    pen.SetColor(ArrowLegendTRS->Color());
    LevelGraphS1->SetGraphPen(0, pen);
    LevelGraphS2->SetGraphPen(0, pen);
    LabelLegendTRS->SetFontColor(ArrowLegendTRS->Color());
    pen.SetWidth(ArrowLegendURS->ArrowWidth());
    pen.SetColor(ArrowLegendURS->Color());
    LevelGraphS1->SetGraphPen(1, pen);
    LevelGraphS2->SetGraphPen(1, pen);
    LabelLegendURS->SetFontColor(ArrowLegendURS->Color());
}

// The cursor-value window is created once, bound to the section-1 chart, and later clicks only
// show it again.
void TFormFlokGraph::CmdShowSatelliteClick() {
    if (FormGraphFtPoint == nullptr) FormGraphFtPoint = new TFormGraphFtPoint(this, LevelGraphS1);
    FormGraphFtPoint->Show();
}

// The chart is unaligned while its height changes, then aligned to the top again. With a client
// height of 615 and a top panel of 51, the height is (615 - 51) / 2 = 282, and the section-2 chart
// fills the other 282.
void TFormFlokGraph::FormResize() {
    LevelGraphS1->SetAlign(alNone);
    LevelGraphS1->SetHeight((ClientHeight() - PanelTop->Height()) / 2);
    LevelGraphS1->SetAlign(alTop);
    PanelTopResize();
}

// The title and the right panel are centred as one group with a 4-pixel allowance. With a panel
// width of 903, a title of 400 and a right panel of 215, the group is 619, so the title starts at
// 142 and the right panel at 542.
void TFormFlokGraph::PanelTopResize() {
    const int w = PanelTop->Width();
    const int group = LabelTop2->Width() + 4 + PanelTopRight->Width();
    LabelTop2->SetLeft((w - group) / 2);
    PanelTopRight->SetLeft(LabelTop2->Left() + LabelTop2->Width());
    // The legend sits at the right of the section-1 chart, specific consumption outermost.
    const int gw = LevelGraphS1->Width();
    // With a chart width of 903, an arrow of 40 and a label of 120, the arrow starts at 903 - 40 -
    // 120 - 60 = 683 and its label 5 pixels after it, at 728.
    ArrowLegendURS->SetLeft(gw - ArrowLegendURS->Width() - LabelLegendURS->Width() - 20 - 40);
    LabelLegendURS->SetBounds(ArrowLegendURS->Left() + ArrowLegendURS->Width() + 5, 2, LabelLegendURS->Width(),
                              LabelLegendURS->Height());
    // The current-flow entry ends 30 pixels before the specific-consumption arrow. With a label of
    // 110 and an arrow of 40, that arrow starts at 683 - 110 - 40 - 30 = 503.
    ArrowLegendTRS->SetLeft(ArrowLegendURS->Left() - LabelLegendTRS->Width() - ArrowLegendTRS->Width() - 30);
    LabelLegendTRS->SetBounds(ArrowLegendTRS->Left() + ArrowLegendTRS->Width() + 5, 2, LabelLegendTRS->Width(),
                              LabelLegendTRS->Height());
    Label2->SetBounds(gw - Label2->Width() - 10, 4, Label2->Width(), Label2->Height());
    // Label4 sits on the section-2 chart, but both charts have the same width, so it shares
    // Label2's left.
    Label4->SetBounds(Label2->Left(), 4, Label4->Width(), Label4->Height());
    LabelName1->SetBounds((gw - LabelName1->Width()) / 2, 2, LabelName1->Width(), LabelName1->Height());
    LabelName2->SetBounds((gw - LabelName2->Width()) / 2, 2, LabelName2->Width(), LabelName2->Height());
    // The wait panel is centred in the client area.
    WaitPanel->SetLeft((ClientWidth() - WaitPanel->Width()) / 2);
    WaitPanel->SetTop((ClientHeight() - WaitPanel->Height()) / 2);
}

std::string TFormFlokGraph::PrintTemplate() const { return TemplateFlok; }

bool TFormFlokGraph::PrintPictures(std::vector<std::string>& tags, std::vector<std::string>& values) {
    // The legend's place follows the window's size; a window never opened has not laid it out.
    FormResize();
    std::string paths[2];
    bool ok = true;
    for (int k = 0; k < 2; ++k) {
        TLevelGraph* g = Graphs[k];
        // Each chart is widened for its picture and left at 120 afterwards.
        g->SetGraphSubWidth(150);
        // The section-1 picture carries the legend, drawn 30 pixels further left.
        if (k == 0) {
            ArrowLegendURS->SetLeft(ArrowLegendURS->Left() - 30);
            LabelLegendURS->SetLeft(LabelLegendURS->Left() - 30);
        }
        // ok is the right operand, so every chart is still saved after an earlier save fails. Each
        // picture is 1000 by 400, and the flag is true for section 1 only.
        ok = SaveChartPicture(g, 1000, 400, k == 0, "FLOK_pic" + std::to_string(k) + ".bmp", paths[k]) && ok;
        if (k == 0) {
            ArrowLegendURS->SetLeft(ArrowLegendURS->Left() + 30);
            LabelLegendURS->SetLeft(LabelLegendURS->Left() + 30);
        }
        g->SetGraphSubWidth(120);
    }
    // Tags and values are appended in pairs: pic1 gets the section-1 picture, and the section
    // names fill the LabelName entries.
    tags.insert(tags.end(), {"pic1.BMP", "pic2.BMP", "LabelName1", "LabelName2"});
    values.insert(values.end(), {paths[0], paths[1], LabelName1->Caption(), LabelName2->Caption()});
    return ok;
}

}  // namespace vk::windows
