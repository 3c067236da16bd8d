#pragma once
// TFormMainMenu: the start page of both operator programs. A maximised MDI child listing the
// main windows as large rows, each bound to one of the main window's actions (picture, the
// action's caption and hint, the function key that opens it); a click runs the action.
// The rows share the centre panel's height evenly; the summary-table row is there only while
// the database is in use ([MySQL] Disabled clear). Window thread only.
#include <array>
#include <string>

#include "components/ActionImage.h"
#include "components/ActionLabel.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"

namespace vk::windows {

class TFormMainMenu : public TForm {
public:
    static constexpr int RowCount = 7;

    // The rows' actions in their order (PanelF1 .. PanelF8) and the pictures' list.
    TFormMainMenu(QWidget* owner, const std::array<TAction*, RowCount>& actions, const TImageList* pictures);

    TLabel* Label1 = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TPanel* Panel3 = nullptr;
    TPanel* PanelCenter = nullptr;
    // PanelF1 .. PanelF6, PanelF8 in their order from the top.
    std::array<TPanel*, RowCount> Rows{};
    std::array<TActionImage*, RowCount> RowImages{};
    std::array<TActionLabel*, RowCount> RowLabels{};
    std::array<TLabel*, RowCount> RowKeys{};

    // The summary-table row follows [MySQL] Disabled; the visible rows share the height.
    void PanelCenterResize();
};

}  // namespace vk::windows
