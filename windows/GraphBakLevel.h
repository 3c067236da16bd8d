#pragma once
// The tank-level graph window: the levels (%) of the reagent day tanks of sections 1 and 2 and
// of the common tank as three curves of one chart over a shift or a production day, with the
// three levels and the moment at the chart's cursor below it. The pattern of TGraphWindow; the
// client reads it through its second connection.
#include <string>

#include "components/Arrow.h"
#include "components/OutField.h"
#include "windows/GraphWindow.h"

namespace vk::windows {

class TFormGraphBakLevel : public TGraphWindow {
public:
    TFormGraphBakLevel(QWidget* owner, TGraphDataSource source);
    ~TFormGraphBakLevel() override;

    TLabel* LabelTop = nullptr;
    TLevelGraph* LevelGraphBakLevel = nullptr;
    TLabel* LabelTitle4 = nullptr;
    TPanel* PanelBottom = nullptr;
    TPanel* PanelBottomLeft = nullptr;
    TPanel* PanelBottomCenter = nullptr;
    TPanel* PanelBottomRight = nullptr;
    TLabel* OutFieldCurTime = nullptr;  // the cursor moment as text
    TOutField* OutFieldCursorValS1 = nullptr;
    TOutField* OutFieldCursorValS2 = nullptr;
    TOutField* OutFieldCursorValM = nullptr;
    TArrow* ArrowLegend[3] = {};
    TLabel* LabelLegend[3] = {};  // LabelS1, LabelS2, LabelSM: the captions beside the arrows

    void ApplyComponentConfig() override;
    void SetGraphPens();
    // The value fields at the chart's cursor.
    void LevelGraphBakLevelChange();
    void FormResize();
    void PanelBottomResize();
    void ShowAllGraphs() override { FormResize(); }

protected:
    void AfterFill() override { LevelGraphBakLevelChange(); }
    int ReloadTick() const override { return 5; }
    // The update reads on the level connection whether or not the main one is open, so a client
    // started while the server was down fills today's chart once the server answers; each
    // failed read meanwhile is an event.
    bool UpdateTestsConnection() const override { return false; }
    std::string ReloadFailText() const override { return "Ошибка в TFormGraphDSUS::Reload()"; }
    std::string UpdateFailText() const override { return "Ошибка в TFormGraphDSUS::CheckForUpdates()."; }
    std::string TimerFailText() const override { return "Ошибка в TFormGraphDSUS::TimerUpdateTimer"; }
    std::string PrintTemplate() const override;
    std::string PrintTitle() const override { return LabelTop->Caption(); }
    bool PrintPictures(std::vector<std::string>& tags, std::vector<std::string>& values) override;

private:
    // The legend of the panel under the chart, drawn under the picture's time scale: a line in
    // each curve's pen and its caption, side by side and centred. Adds the boxes drawn.
    void DrawPrintedLegend(std::vector<QRect>& boxes);
};

}  // namespace vk::windows
