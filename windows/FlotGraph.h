#pragma once
// The flotation graph window of one section: five charts of the section's minute records
// (pulp flow, pulp density, solids load, collector and frother flow with their specific
// consumptions on the right axis) over a shift or a production day; the pattern of
// TGraphWindow with its own charts, titles, zoom buttons and cursor-value window.
#include <string>

#include "windows/GraphWindow.h"

namespace vk::windows {

class TFormGraphFLPoint;

class TFormFlotGraph : public TGraphWindow {
public:
    // section 0 builds the section-1 window, any other value the section-2 window.
    TFormFlotGraph(QWidget* owner, const std::string& text, int section, TGraphDataSource source);
    ~TFormFlotGraph() override;

    TLabel* LabelLeft = nullptr;
    TLabel* LabelTop = nullptr;
    TLevelGraph* LevelGraphRP = nullptr;
    TLevelGraph* LevelGraphPP = nullptr;
    TLevelGraph* LevelGraphWP = nullptr;
    TLevelGraph* LevelGraphRS = nullptr;
    TLevelGraph* LevelGraphRN = nullptr;
    TLabel* LabelTitle[5] = {};
    TSpeedButton* ZoomButtons[5] = {};
    TLabel* LabelLegendRSLeft = nullptr;
    TLabel* LabelLegendRSRight = nullptr;
    TLabel* LabelLegendRPLeft = nullptr;
    TLabel* LabelLegendRPRight = nullptr;

    int Section = 0;
    std::string SectionText;
    TColor SectionColor = 0;
    TFormGraphFLPoint* Satellite = nullptr;

    void ApplyComponentConfig() override;
    void SetGraphPens();
    void SButLevelGraphZoomClick(int tag) { InverseZoom(tag); }
    void CmdShowSatelliteClick();
    void FormResize();
    void ShowAllGraphs() override;

protected:
    std::string ReloadFailText() const override { return "Ошибка в TFormFlotGraph::Reload()"; }
    std::string UpdateFailText() const override { return "Ошибка в TFormFlotGraph::CheckForUpdates()."; }
    std::string TimerFailText() const override { return "Ошибка в TFormFlotGraph::TimerUpdateTimer"; }
    std::string PrintTemplate() const override;
    std::string PrintTitle() const override { return LabelTop->Caption(); }
    bool PrintPictures(std::vector<std::string>& tags, std::vector<std::string>& values) override;
};

}  // namespace vk::windows
