#pragma once
// The flocculant graph window: one chart per flotation section with the current flocculant flow
// and the specific flocculant consumption (right axis) over a shift or a production day. The
// pattern of TGraphWindow, with a database fill that bridges gaps, a one-second timer that
// rests while the database connection is closed, and the limits in FormFlokGraph.INI beside
// the program.
#include <string>

#include "components/Arrow.h"
#include "windows/GraphWindow.h"

namespace vk::windows {

class TFormFlokGraph : public TGraphWindow {
public:
    TFormFlokGraph(QWidget* owner, TGraphDataSource source);
    ~TFormFlokGraph() override;

    TLabel* LabelTop2 = nullptr;
    TLevelGraph* LevelGraphS1 = nullptr;
    TLevelGraph* LevelGraphS2 = nullptr;
    TLabel* LabelName1 = nullptr;
    TLabel* LabelName2 = nullptr;
    TLabel* Label2 = nullptr;  // "мл/т" of section 1
    TLabel* Label4 = nullptr;  // "мл/т" of section 2
    TArrow* ArrowLegendTRS = nullptr;
    TLabel* LabelLegendTRS = nullptr;
    TArrow* ArrowLegendURS = nullptr;
    TLabel* LabelLegendURS = nullptr;

    void ApplyComponentConfig() override;
    void SetGraphPens();
    void CmdShowSatelliteClick();
    void FormResize();
    void PanelTopResize();
    void ShowAllGraphs() override { FormResize(); }

protected:
    std::string LimitsSection(int place) const override { return "GraphLimits" + std::to_string(place + 1); }
    bool WantRightLimits(int) const override { return true; }
    bool DatabaseGapRule() const override { return false; }
    bool YMaxFloor() const override { return false; }
    bool CenterCursorOnReload() const override { return false; }
    bool TimerWithoutConnection() const override { return false; }
    bool UpdateAfterReloadTick() const override { return true; }
    int ReloadTick() const override { return 6; }
    // The timer's failed load is posted as the timer's failure; the operator's goes to the
    // default error box.
    std::string ReloadFailText() const override { return TimerFailText(); }
    bool OperatorReloadFailureToBox() const override { return true; }
    // Edit mode leaves the charts alone: a right press shows the values menu as always.
    bool ChartScaleDialogInEditMode() const override { return false; }
    std::string UpdateFailText() const override { return "Ошибка в TFormFlotGraph::CheckForUpdates()."; }
    std::string TimerFailText() const override { return "Ошибка в TFormFlotGraph::TimerUpdateTimer"; }
    std::string PrintTemplate() const override;
    std::string PrintTitle() const override { return LabelTop2->Caption(); }
    bool PrintPictures(std::vector<std::string>& tags, std::vector<std::string>& values) override;
};

}  // namespace vk::windows
