#pragma once
// The cursor-value windows of the graph windows: a small always-on-top dialog with the values
// of a graph window's curves at its cursor in figures (right-axis curves turned back into the
// right axis's units), the cursor moment, and buttons that step the cursor one data step back
// or forward. It follows the cursor every 100 ms and hides itself when its graph window is no
// longer the main window's last shown child.
//  - TFormGraphFLPoint: the five charts of a flotation graph window; steps all five cursors.
//  - TFormGraphFtPoint (GraphFtPoint.h): the section-1 chart of the flocculant window; steps
//    that chart's cursor alone.
#include <string>
#include <vector>

#include "components/LevelGraph.h"
#include "components/OutField.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

namespace vk::windows {

class TGraphWindow;

class TGraphPointBase : public TForm {
public:
    TGraphWindow* GraphWindow = nullptr;
    TLabel* LabelDateTime = nullptr;     // "Дата, время:"
    TLabel* OutFieldDateTime = nullptr;  // the cursor moment as text
    TSpeedButton* ButGoLeft = nullptr;
    TSpeedButton* ButGoRight = nullptr;
    TTimer* Timer1 = nullptr;

    void Timer1Timer();
    void ShowPointValues();
    void ButGoLeftClick() { Step(-1); }
    void ButGoRightClick() { Step(+1); }

protected:
    TGraphPointBase(TGraphWindow* owner, int clientWidth, int clientHeight);
    // Escape closes the window (it has no button that would take the key).
    void keyPressEvent(QKeyEvent* e) override;
    // On its first showing the window goes where it covers neither the main window's menu nor
    // its tool bar: a window placed at the screen centre stays there, one without a place of
    // its own goes to the top right of the frame's client area, below the graph window's title
    // strip. Later showings keep where the operator put it.
    void PlaceClearOfBars();
    bool OwnPlace = false;  // placed by its Position (the screen centre)
    struct TPointRow {
        TOutField* Field;
        TLevelGraph* Chart;
        int Curve;
        bool RightAxis;
    };
    // A label and its value field at row y; the field's left is fieldLeft.
    TOutField* AddRow(const std::string& caption, const std::string& name, int y, int fieldLeft, TLevelGraph* chart,
                      int curve, bool rightAxis);
    // "Дата, время:", the moment and the two step buttons at y. Where the label, the moment and
    // the buttons do not fit side by side (a narrow window), the label goes above the moment.
    void AddFooter(int y);
    void Step(int direction);

    std::vector<TPointRow> Rows;
    TLevelGraph* CursorChart = nullptr;     // the cursor moment shown
    TLevelGraph* StepChart = nullptr;       // its step and interval bound the stepping
    std::vector<TLevelGraph*> Stepped;      // the charts whose cursor a step moves

private:
    bool placedClear_ = false;
};

class TFormGraphFLPoint : public TGraphPointBase {
public:
    // `owner` is the flotation graph window; the charts are its pulp flow, density, solids
    // load, collector and frother charts. Every chart of `owner` steps.
    TFormGraphFLPoint(TGraphWindow* owner, TLevelGraph* flow, TLevelGraph* density, TLevelGraph* solids,
                      TLevelGraph* collector, TLevelGraph* frother);
    TOutField* OutFieldRP = nullptr;
    TOutField* OutFieldPP = nullptr;
    TOutField* OutFieldWP = nullptr;
    TOutField* OutFieldRS0 = nullptr;
    TOutField* OutFieldRS1 = nullptr;
    TOutField* OutFieldRN0 = nullptr;
    TOutField* OutFieldRN1 = nullptr;
};

}  // namespace vk::windows
