/*
 * Builds the main menu form: an underlined title across the top, empty margin panels at the
 * bottom, left and right, and a client-filling centre panel holding RowCount rows stacked from the
 * top. Each row carries a function-key caption on the right, then from the left an action image, a
 * 20 px gap and an action label; the image and the label are both bound to the row's action. The
 * centre panel is a TResizePanel. Its OnResize is wired last in the constructor and calls
 * PanelCenterResize, which shows or hides the last row and shares the panel's height among the
 * visible rows.
 */
#include "windows/FormMainMenu.h"

#include <QResizeEvent>

#include "foundation/Config.h"

namespace vk::windows {

namespace {

// The centre panel reports its resizes to the menu.
class TResizePanel : public TPanel {
public:
    using TPanel::TPanel;
    TNotifyEvent OnResize;

protected:
    // Runs the base handling first, then reports through vk::ui::SafeCall, so the rows are laid
    // out after the panel already has its new height.
    void resizeEvent(QResizeEvent* e) override {
        TPanel::resizeEvent(e);
        vk::ui::SafeCall(OnResize);
    }
};

// Makes a bare spacer panel in the button-face colour. The size goes to the height for top or
// bottom docking and to the width otherwise: Panel3 (alBottom, 28) is 28 px high, while Panel1
// (alLeft, 60) is 60 px wide.
TPanel* MakeMargin(QWidget* parent, const char* name, TAlign align, int size) {
    auto* p = new TPanel(parent);
    p->SetName(name);
    p->SetBevelOuter(bvNone);
    p->SetColor(vk::clBtnFace);
    if (align == alTop || align == alBottom)
        p->SetHeight(size);
    else
        p->SetWidth(size);
    p->SetAlign(align);
    return p;
}

}  // namespace

TFormMainMenu::TFormMainMenu(QWidget* owner, const std::array<TAction*, RowCount>& actions,
                             const TImageList* pictures)
    : TForm(owner, fsMDIChild) {
    SetName("FormMainMenu");
    SetCaption("Главное меню");
    SetBorderIcons(0);
    SetFont("Times New Roman", -19, true);
    SetFontColor(vk::clNavy);

    Label1 = new TLabel(Client());
    Label1->SetName("Label1");
    Label1->SetAutoSize(false);
    Label1->SetHeight(47);
    Label1->SetAlign(alTop);
    Label1->SetAlignment(taCenter);
    Label1->SetFont("Times New Roman", -32, true);
    QFont f = Label1->font();
    f.setUnderline(true);
    Label1->setFont(f);
    Label1->SetFontColor(vk::clNavy);
    Label1->SetCaption("ГЛАВНОЕ МЕНЮ");
    Label1->setAlignment(Qt::AlignCenter);

    Panel3 = MakeMargin(Client(), "Panel3", alBottom, 28);
    Panel1 = MakeMargin(Client(), "Panel1", alLeft, 60);
    Panel2 = MakeMargin(Client(), "Panel2", alRight, 60);
    auto* center = new TResizePanel(Client());
    PanelCenter = center;
    PanelCenter->SetName("PanelCenter");
    PanelCenter->SetBevelOuter(bvNone);
    PanelCenter->SetAlign(alClient);

    struct RowDef {
        const char* name;
        const char* key;
    };
    // The row names skip PanelF7: the seventh row is PanelF8, keyed F8, and it is the row that
    // PanelCenterResize can hide. Each key caption is also part of its label's name, e.g.
    // LabelKeyF2.
    const RowDef defs[RowCount] = {{"PanelF1", "F2"}, {"PanelF2", "F3"}, {"PanelF3", "F4"}, {"PanelF4", "F5"},
                                   {"PanelF5", "F6"}, {"PanelF6", "F7"}, {"PanelF8", "F8"}};
    for (int i = 0; i < RowCount; ++i) {
        auto* row = new TPanel(PanelCenter);
        row->SetName(defs[i].name);
        row->SetHeight(60);
        row->SetAlign(alTop);
        Rows[i] = row;

        // From the right: the key text, then from the left the picture, a gap and the caption.
        auto* key = new TLabel(row);
        key->SetName(std::string("LabelKey") + defs[i].key);
        key->SetAutoSize(false);
        key->SetWidth(50);
        key->SetAlign(alRight);
        key->SetAlignment(taCenter);
        key->SetFont("Times New Roman", -19, true);
        key->SetFontColor(vk::clBlue);
        key->SetCaption(defs[i].key);
        key->setAlignment(Qt::AlignCenter);
        RowKeys[i] = key;

        auto* image = new TActionImage(row);
        // Image and label names number the rows from 1, so row index 0 gets ActionImage1 and
        // ActionLabel1.
        image->SetName(std::string("ActionImage") + std::to_string(i + 1));
        image->SetWidth(64);
        image->SetAlign(alLeft);
        image->SetCenter(true);
        image->setCursor(Qt::PointingHandCursor);
        RowImages[i] = image;

        auto* gap = new TLabel(row);
        gap->SetAutoSize(false);
        gap->SetWidth(20);
        gap->SetAlign(alLeft);

        auto* label = new TActionLabel(row);
        label->SetName(std::string("ActionLabel") + std::to_string(i + 1));
        label->SetAutoSize(false);
        label->SetAlign(alClient);
        label->SetFont("Times New Roman", -19, true);
        label->SetFontColor(vk::clNavy);
        label->setCursor(Qt::PointingHandCursor);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        RowLabels[i] = label;

        // A null entry leaves the row's image and label with no action and no picture.
        if (TAction* action = actions[i]) {
            image->SetAction(action);
            label->SetAction(action);
            const int index = action->ImageIndex();
            // The picture is taken only when the action has a non-negative image index and a list
            // was passed.
            if (index >= 0 && pictures != nullptr) image->SetPicture(pictures->Get(index));
        }
    }
    // This is wired after the loop because, until then, Rows holds null pointers that
    // PanelCenterResize would dereference.
    center->OnResize = [this] { PanelCenterResize(); };
    SetClientSize(1000, 700);
}

void TFormMainMenu::PanelCenterResize() {
    // The last row is shown only while AppConfig.Disabled is false, and this is checked again on
    // every resize of the centre panel.
    Rows[RowCount - 1]->SetVisible(!AppConfig.Disabled);
    int visible = 0;
    for (TPanel* row : Rows)
        if (row->Visible()) ++visible;
    // Guards the division below against a zero count.
    if (visible == 0) return;
    // The share is an integer: a 430 px panel gives 61 px per row with all 7 rows visible, or 71
    // px with 6 visible. The leftover pixels stay empty below the rows, and the hidden row is
    // resized too.
    const int h = PanelCenter->Height() / visible;
    for (TPanel* row : Rows) row->SetHeight(h);
}

}  // namespace vk::windows
