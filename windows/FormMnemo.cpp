/*
 * Builds and runs the flotation mimic diagram. The constructor lays out both sections and the
 * concentrate tanks through Place and its helpers, which record each element's design rectangle,
 * design font size and name; ScaleToClient maps those records onto the real client area on every
 * resize. A 500 ms timer calls UpdateSectionColors, which recolours tagged line groups by each
 * section's run state, and UpdateFromValues, which writes values, modes and the link state into
 * the elements kept in Sections and Tanks. WireElements runs at construction and on each edit-mode
 * switch: it binds editable elements to the appearance file, loads their saved looks, adopts their
 * font sizes and reapplies the section colours.
 */
#include "windows/FormMnemo.h"

#include <QFontInfo>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "components/ActionLabel.h"
#include "components/ActionPanel.h"
#include "foundation/Config.h"
#include "foundation/Eventlog.h"
#include "platform/core/Process.h"
#include "platform/ui/Graphics.h"
#include "windows/ElementStyle.h"
#include "windows/EditModeWindows.h"
#include "windows/ElementRegistrations.h"
#include "windows/LabelFonts.h"
#include "windows/WindowComponents.h"

namespace vk::windows {

namespace {

// Each element's Tag is one of these bases plus the section index. ApplySectionColors depends on
// the first five bases being 500 + 100 * i for i from 0 to 4, with the flocculant group at 1000.
constexpr int TagPulp = 500, TagCollector = 600, TagFrother = 700, TagConc = 800, TagTails = 900, TagFlok = 1000;

// Starts from the field's current font, so anything not set here is kept; the size is passed
// negated, as in every font height set in this file.
void SetFontOf(TOutField* f, int px, TColor color, bool bold = true) {
    vk::TFont font;
    font.Assign(*f->Font());
    font.SetName("Times New Roman");
    font.SetHeight(-px);
    font.SetStyle(bold ? vk::fsBold : 0u);
    font.SetColor(color);
    f->SetFont(&font);
}

}  // namespace

TFormMnemo::TFormMnemo(QWidget* owner, std::function<TStateValues()> values, std::function<bool()> linkAlive)
    : TForm(owner, fsMDIChild), ValuesSource(std::move(values)), LinkAlive(std::move(linkAlive)) {
    SetName("FormMnemo");
    SetCaption("Мнемосхема ");
    SetBorderStyle(bsSingle);
    SetBorderIcons(0);
    SetColor(vk::clBlack);
    SetFont("Times New Roman", -16, true);
    SetFontColor(vk::clYellow);
    // There is one appearance file per form name, under the program's config directory. The
    // directory is created up front, and a failure is kept in ec instead of being thrown.
    ConfigFile = vk::ProgramDir() + "/config/" + Name() + ".INI";
    std::error_code ec;
    std::filesystem::create_directories(vk::ProgramDir() + "/config", ec);

    AddLabel(Client(), "LabelTitle", "Мнемосхема обогащения методом флотации", 420, 4, 24);
    // Section 1 occupies design rows from y 40 and section 2 from y 470; every y inside
    // BuildSection is relative to that offset.
    Sections[0] = BuildSection(0, 40);
    Sections[1] = BuildSection(1, 470);
    Tanks = BuildTanks();

    PanelLinkError = Place(new TPanel(Client()), "PanelLinkError", 1170, 4, 220, 34);
    PanelLinkError->SetCaption("Сбой связи");
    PanelLinkError->SetColor(vk::clRed);
    PanelLinkError->SetFont("Times New Roman", -20, true);
    PanelLinkError->SetFontColor(vk::clWhite);
    // Place records a font size of 0, which means unscaled; setting 20 here makes the panel's
    // caption scale with the diagram.
    design_[PanelLinkError].fontPx = 20;
    PanelLinkError->SetVisible(false);

    RegisterEditModeWindow(this, [this] { WireElements(); });

    TimerUpdate = new TTimer(this, 500, true);
    TimerUpdate->SetName("TimerUpdate");
    TimerUpdate->OnTimer = [this] { TimerUpdateTimer(); };
    SetClientSize(1260, 810);
    // The looks saved while editing (flow lines, output fields, label fonts) show from the
    // first paint, not only once edit mode has been switched.
    WireElements();
}

// Stores the rectangle in design coordinates relative to the widget's parent, with font size 0
// until a caller sets one. A second element with the same name replaces the first in byName_, so
// Find returns the later one.
template <class T>
T* TFormMnemo::Place(T* w, const std::string& name, int x, int y, int width, int height) {
    w->SetName(name);
    w->SetBounds(x, y, width, height);
    design_[w] = {QRect(x, y, width, height), 0};
    byName_[name] = w;
    return w;
}

TLabel* TFormMnemo::AddLabel(QWidget* parent, const std::string& name, const std::string& caption, int x, int y,
                             int fontPx, TColor color) {
    auto* l = new TLabel(parent);
    l->SetAutoSize(false);
    // SetLabelFont receives fontPx * 72 / 96 by integer division (16 gives 12, 22 gives 16), while
    // the shown font is set in pixels.
    SetLabelFont(l, "Times New Roman", fontPx * 72 / 96, color);
    l->SetFont("Times New Roman", -fontPx, true);
    l->SetCaption(caption);
    // The box is sized to the caption at its design font: the text advance plus 6 px wide, and the
    // font size plus 8 px high.
    const int w = l->fontMetrics().horizontalAdvance(l->text()) + 6;
    Place(l, name, x, y, w, fontPx + 8);
    design_[l].fontPx = fontPx;
    return l;
}

TOutField* TFormMnemo::AddField(const std::string& name, const std::string& mask, int x, int y, int w, int h) {
    // Every field starts black with a grey frame and 18 px lime text, and it scales from 18 px.
    auto* f = Place(new TOutField(Client()), name, x, y, w, h);
    f->SetOutFormat(mask);
    SetBrushColorOf(f, vk::clBlack);
    SetPenColorOf(f, vk::clGray);
    SetFontOf(f, 18, vk::clLime);
    design_[f].fontPx = 18;
    return f;
}

TArrow* TFormMnemo::AddLine(const std::string& name, int tag, int x1, int y1, int x2, int y2, int width) {
    // The arrow draws centred in a square-free box: the long side is the line, 14 px across.
    auto* a = new TArrow(Client());
    // A line is horizontal only when both y values agree; anything else is drawn vertical and x2
    // is ignored. ArrowPulp1_1 from (130, 334) to (372, 334) becomes a 242 x 14 box at (130, 327)
    // with angle 0. ArrowConc1_1 from y 338 up to 302 becomes a 14 x 36 box at (693, 302) with
    // angle 90.
    if (y1 == y2) {
        Place(a, name, std::min(x1, x2), y1 - 7, std::abs(x2 - x1), 14);
        a->SetAngle(x2 >= x1 ? 0 : 180);
    } else {
        Place(a, name, x1 - 7, std::min(y1, y2), 14, std::abs(y2 - y1));
        a->SetAngle(y2 >= y1 ? 270 : 90);
    }
    a->SetArrowWidth(width);
    a->SetEdgeLength(10);
    a->Tag = tag;
    return a;
}

TValve* TFormMnemo::AddValve(const std::string& name, int tag, int x, int y, bool vertical) {
    // A vertical valve is 20 x 30 and a horizontal one is 30 x 20, placed at the given top-left
    // corner.
    auto* v = Place(new TValve(Client()), name, x, y, vertical ? 20 : 30, vertical ? 30 : 20);
    v->SetVertMode(vertical);
    v->Tag = tag;
    return v;
}

TMnemoSection TFormMnemo::BuildSection(int s, int y0) {
    // n is the one-based section number used in every element name, so section index 0 builds
    // names ending in 1.
    const std::string n = std::to_string(s + 1);
    TMnemoSection view;
    AddLabel(Client(), "LabelSection" + n, "Секция " + n, 10, y0, 22, vk::clWhite);

    // Pulp feed: the cone, its values, the line into the conditioning tank (АКП).
    auto* pulp = view.Pulp = Place(new TConusBox(Client()), "ConusBoxPulp" + n, 14, y0 + 150, 120, 150);
    pulp->SetConusH(45);
    pulp->SetDownW(20);
    pulp->SetWaterH(75);
    pulp->SetHalfConus(true);
    auto* src1 = new TActionLabel(pulp);
    auto* src2 = new TActionLabel(pulp);
    for (auto* l : {src1, src2}) {
        l->SetFont("Times New Roman", -16, true);
        l->SetFontColor(vk::clNavy);
    }
    src1->SetCaption("Исходная");
    src2->SetCaption("пульпа");
    // These captions are children of the pulp cone, so their positions are in the cone's frame,
    // and ScaleToClient does not give them the horizontal centring offset.
    Place(src1, "ActionLabelPulpA" + n, 14, 44, 96, 22);
    Place(src2, "ActionLabelPulpB" + n, 22, 66, 80, 22);
    // Place leaves the font size at 0; without this line the two captions would not scale.
    design_[src1].fontPx = design_[src2].fontPx = 16;
    AddLabel(Client(), "LabelPLF" + n, "Плотность", 10, y0 + 312);
    view.PLF = AddField("OutFieldPLF" + n, "###0 г/л", 120, y0 + 310, 110);
    AddLabel(Client(), "LabelRVF" + n, "Расход", 10, y0 + 342);
    view.RVF = AddField("OutFieldRVF" + n, "###0 м3/ч", 120, y0 + 340, 110);
    AddLabel(Client(), "LabelRGF" + n, "Нагрузка", 10, y0 + 372);
    view.RGF = AddField("OutFieldRGF" + n, "###0 т/ч", 120, y0 + 370, 110);
    AddLine("ArrowPulp" + n + "_1", TagPulp + s, 130, y0 + 294, 372, y0 + 294);

    auto* akp = Place(new TConusBox(Client()), "ConusBox" + n, 372, y0 + 230, 130, 160);
    akp->SetConusH(35);
    akp->SetDownW(25);
    akp->SetWaterH(75);
    akp->SetHalfConus(true);
    // The conditioning tank shares the pulp tag, so it is recoloured along with the section's pulp
    // lines.
    akp->Tag = TagPulp + s;
    SetPenColorOf(akp, vk::clSilver);
    SetPenWidthOf(akp, 2);
    auto* akpLabel = AddLabel(akp, "LabelAKP" + n, "АКП", 42, 50, 20, vk::clBlack);
    (void)akpLabel;

    // Collector (left line) and frother (right line) dosed into the conditioning tank.
    AddLabel(Client(), "LabelModeP" + n, "Режим управления", 620, y0 + 40);
    // The mask is the field's text. The timer later writes ModeText through SetOutFormat, so this
    // mask is only what shows before the first tick.
    view.ModeP = AddField("OutField_P_mode" + n, "ВЫКЛ", 620, y0 + 64, 150, 28);
    SetPenColorOf(view.ModeP, vk::clWhite);
    // OutField18..21: frother of section 1 and 2, then collector of section 1 and 2; each has
    // a look section of its own in the appearance file.
    auto* rotC = AddField("OutField" + std::to_string(20 + s), "Собиратель", 372, y0 + 40, 24, 130);
    auto* rotP = AddField("OutField" + std::to_string(18 + s), "Вспениватель", 476, y0 + 40, 24, 130);
    for (auto* r : {rotC, rotP}) {
        r->SetAlpha(900);
        r->SetTransparent(true);
        SetFontOf(r, 16, vk::clYellow);
        design_[r].fontPx = 16;
    }
    // The reagent funnel the collector and frother lines come from: a yellow funnel in a red
    // panel on a purple one.
    auto* funnelBack = Place(new TActionPanel(Client()), "ActionPanelFunnel" + n, 398, y0 + 2, 78, 36);
    funnelBack->SetColor(vk::clPurple);
    funnelBack->SetBevelOuter(bvNone);
    auto* funnelPanel = Place(new TActionPanel(funnelBack), "ActionPanelFunnelIn" + n, 4, 4, 70, 28);
    funnelPanel->SetColor(vk::clRed);
    funnelPanel->SetBevelOuter(bvNone);
    auto* funnel = Place(new TPoligon(funnelPanel), "PoligonYellow" + n, 2, 2, 66, 24);
    funnel->SetPointList({"0; 0", "0; 25", "50; 100", "100; 25", "100; 0"});
    {
        vk::TBrush b;
        b.SetColor(vk::clYellow);
        funnel->SetBrush(&b);
        vk::TPen p;
        p.SetColor(vk::clRed);
        funnel->SetPen(&p);
    }
    // The collector line and its valve share the collector tag, so both change colour with the
    // section's state.
    AddLine("ArrowTRRS" + n, TagCollector + s, 410, y0 + 36, 410, y0 + 244);
    AddValve("ValveTRRS" + n, TagCollector + s, 400, y0 + 186, true);
    AddLabel(Client(), "LabelTRRS" + n, "Текущий расход ", 200, y0 + 40);
    view.TRRS = AddField("OutFieldTRRS" + n, "###0 л/ч", 200, y0 + 64, 140);
    view.LabelZRRS = AddLabel(Client(), "LabelZRRS" + n, "Удельный расход", 200, y0 + 100);
    view.ZRRS = AddField("OutFieldZRRS" + n, "###0 мл/т", 200, y0 + 124, 140);

    AddLine("ArrowTRRP" + n, TagFrother + s, 464, y0 + 36, 464, y0 + 244);
    AddValve("ValveTRRP" + n, TagFrother + s, 454, y0 + 186, true);
    AddLabel(Client(), "LabelTRRP" + n, "Текущий расход ", 510, y0 + 104);
    view.TRRP = AddField("OutFieldTRRP" + n, "###0 л/ч", 510, y0 + 128, 140);
    view.LabelZRRP = AddLabel(Client(), "LabelZRRP" + n, "Удельный расход", 510, y0 + 160);
    view.ZRRP = AddField("OutFieldZRRP" + n, "###0 мл/т", 510, y0 + 184, 140);
    // The specific-consumption control acts on the frother valve.
    view.ArrowZRRP[0] = AddLine("ArrowZRRP" + n + "_1", TagFrother + s, 508, y0 + 197, 484, y0 + 197, 2);
    view.ArrowZRRP[1] = AddLine("ArrowZRRP" + n + "_2", TagFrother + s, 484, y0 + 190, 484, y0 + 204, 2);

    // Flotation machine: four cells fed from the conditioning tank.
    AddLine("ArrowPulp" + n + "_2", TagPulp + s, 500, y0 + 384, 580, y0 + 384);
    // The cells are 70 px wide on a 76 px pitch starting at x 580, so the fourth ends at 580 + 3 *
    // 76 + 70 = 878, just left of the tailings line at 884.
    for (int c = 0; c < 4; ++c) {
        auto* cell = Place(new TPoligon(Client()), "Poligon" + n + "_" + std::to_string(c + 1), 580 + c * 76, y0 + 300,
                           70, 92);
        cell->SetPointList({"0; 0", "0; 99", "99; 99", "99; 0"});
        vk::TBrush b;
        b.SetColor(vk::clYellow);
        cell->SetBrush(&b);
        vk::TPen p;
        p.SetColor(vk::clRed);
        p.SetWidth(2);
        cell->SetPen(&p);
    }
    // Concentrate: up from the froth and across to the section's tank.
    AddLine("ArrowConc" + n + "_1", TagConc + s, 700, y0 + 298, 700, y0 + 262);
    AddLine("ArrowConc" + n + "_2", TagConc + s, 700, y0 + 262, 1268, y0 + 262);
    AddLabel(Client(), "LabelConc" + n, "Флотоконцентрат", 720, y0 + 234);
    // Tailings: from the last cell to the vacuum filters, the flocculant joining them.
    AddLine("ArrowTails" + n + "_1", TagTails + s, 884, y0 + 350, 1040, y0 + 350);
    AddLine("ArrowTails" + n + "_2", TagTails + s, 1040, y0 + 350, 1040, y0 + 414);
    AddLabel(Client(), "LabelFilters" + n, "На вакуум-фильтры", 1050, y0 + 392);
    AddLabel(Client(), "LabelFlok" + n, "Флокулянт", 900, y0 + 40);
    AddLabel(Client(), "LabelModeF" + n, "Режим управления", 900, y0 + 66);
    view.ModeF = AddField("OutField_F_mode" + n, "ВЫКЛ", 1070, y0 + 64, 150, 28);
    SetPenColorOf(view.ModeF, vk::clWhite);
    AddLabel(Client(), "LabelTRFL" + n, "Текущий расход ", 900, y0 + 104);
    view.TRFL = AddField("OutFieldTRFL" + n, "###0 л/ч", 900, y0 + 128, 140);
    view.LabelZRFL = AddLabel(Client(), "LabelZRFL" + n, "Удельный расход", 1070, y0 + 104);
    view.ZRFL = AddField("OutFieldZRFL" + n, "###0 мл/т", 1070, y0 + 128, 140);
    // Flocculant: fed from the right through its valve, dropping into the tailings.
    AddLine("ArrowFlok" + n + "_1", TagFlok + s, 1250, y0 + 200, 1040, y0 + 200);
    AddValve("ValveTRFL" + n, TagFlok + s, 1130, y0 + 190, false);
    AddLine("ArrowFlok" + n + "_2", TagFlok + s, 1040, y0 + 200, 1040, y0 + 346);
    view.ArrowZRFL[0] = AddLine("ArrowZRFL" + n + "_1", TagFlok + s, 1145, y0 + 156, 1145, y0 + 172, 2);
    view.ArrowZRFL[1] = AddLine("ArrowZRFL" + n + "_2", TagFlok + s, 1145, y0 + 172, 1145, y0 + 190, 2);
    // A 12 px circle centred at (1040, y0 + 350), where the flocculant drop meets the tailings
    // line; its tag recolours it with the flocculant group.
    auto* dot = Place(new TShape(Client()), "ShapeFlok" + n, 1034, y0 + 344, 12, 12);
    dot->SetShape(stCircle);
    dot->Tag = TagFlok + s;
    return view;
}

TMnemoTanks TFormMnemo::BuildTanks() {
    TMnemoTanks view;
    // The reference members are bound to view's fields, so one loop fills the common tank and both
    // section tanks.
    const struct {
        const char* cone;
        const char* field;
        int y;
        TConusBox*& coneView;
        TOutField*& fieldView;
    } tanks[] = {{"ConusBoxURFK1", "OutFieldURFK1", 230, view.Section[0], view.SectionLevel[0]},
                 {"ConusBoxURFK12", "OutFieldURFK12", 470, view.Common, view.CommonLevel},
                 {"ConusBoxURFK2", "OutFieldURFK2", 660, view.Section[1], view.SectionLevel[1]}};
    for (const auto& t : tanks) {
        // All tanks share x 1268, and the common tank sits between the two section tanks at design
        // y 470.
        auto* cone = t.coneView = Place(new TConusBox(Client()), t.cone, 1268, t.y, 124, 150);
        cone->SetConusH(30);
        cone->SetDownW(20);
        SetPenColorOf(cone, vk::clSilver);
        SetPenWidthOf(cone, 2);
        auto* f = t.fieldView = AddField(t.field, "#0.#%", 1286, t.y + 40, 88, 26);
        SetBrushColorOf(f, vk::clBlack);
    }
    // Each feed into the common tank carries its own section's concentrate tag. The spans 380→470
    // and 660→620 join the section tanks' bottom or top to the common cone's top (470) or bottom
    // (620).
    AddLine("ArrowConc12_1", TagConc, 1330, 380, 1330, 470);
    AddLine("ArrowConc12_2", TagConc + 1, 1330, 660, 1330, 620);
    return view;
}

void TFormMnemo::ScaleToClient() {
    const int cw = Client()->width(), ch = Client()->height();
    // Nothing is laid out while the client area has no size.
    if (cw <= 0 || ch <= 0) return;
    // One factor for both axes keeps the proportions. A 1600 x 900 client gives min(1.143, 1.0) =
    // 1.0 and dx = (1600 - 1400) / 2 = 100. The 1260 x 810 set in the constructor gives a scale of
    // 0.9 and dx of 0.
    scale_ = std::min(static_cast<double>(cw) / DesignWidth, static_cast<double>(ch) / DesignHeight);
    const int dx = static_cast<int>((cw - DesignWidth * scale_) / 2);
    for (auto& [w, d] : design_) {
        // Only direct children of the client area are shifted by dx; nested elements are placed
        // inside a parent that is already shifted.
        const bool top = w->parentWidget() == Client();
        const double k = scale_;
        const int x = static_cast<int>(d.rect.x() * k) + (top ? dx : 0);
        const int y = static_cast<int>(d.rect.y() * k);
        // No element's width or height falls below 1 px.
        w->setGeometry(x, y, std::max(1, static_cast<int>(d.rect.width() * k)),
                       std::max(1, static_cast<int>(d.rect.height() * k)));
        if (d.fontPx <= 0) continue;
        const int px = ScaledFontPx(d.fontPx);
        // Output fields keep their font in their own font object, so the new size goes through
        // SetFont; other widgets get a Qt pixel size instead.
        if (auto* f = dynamic_cast<TOutField*>(w)) {
            vk::TFont font;
            font.Assign(*f->Font());
            font.SetHeight(-px);
            f->SetFont(&font);
        } else {
            QFont qf = w->font();
            qf.setPixelSize(px);
            w->setFont(qf);
            // Text does not shrink exactly with its pixel size: a label keeps room for all of it.
            if (auto* l = dynamic_cast<TLabel*>(w)) {
                // The width is only ever widened here, never narrowed below the scaled design
                // width.
                const int need = l->fontMetrics().horizontalAdvance(l->text()) + 2;
                if (l->width() < need) l->resize(need, l->height());
            }
        }
    }
}

int TFormMnemo::ScaledFontPx(double designPx) const {
    // Rounds the scaled size and keeps it at 8 px or more: 18 at scale 0.9 gives lround(16.2) =
    // 16, and 16 at scale 0.4 gives 8 instead of 6.
    return std::max(8, static_cast<int>(std::lround(designPx * scale_)));
}

void TFormMnemo::AdoptFontSizes() {
    for (auto& [w, d] : design_) {
        if (d.fontPx <= 0) continue;
        const auto* f = dynamic_cast<TOutField*>(w);
        // For an output field, the size is read from its component font converted to a Qt font; a
        // reading of 0 or less is skipped.
        const int shown = QFontInfo(f != nullptr ? vk::ToQFont(*f->Font()) : w->font()).pixelSize();
        // A differing size, divided by the scale, becomes the new design size. At scale 0.9, an
        // editor's 20 px on an 18 px field stores 22.2, and ScaledFontPx turns that back into
        // lround(19.98) = 20, so later resizes keep the choice.
        if (shown > 0 && shown != ScaledFontPx(d.fontPx)) d.fontPx = shown / scale_;
    }
}

void TFormMnemo::resizeEvent(QResizeEvent* e) {
    TForm::resizeEvent(e);
    // Every resize re-lays out all recorded elements from their design values.
    ScaleToClient();
}

// --- mode display ---------------------------------------------------------------------------------

std::string TFormMnemo::ModeText(bool a, bool m) {
    // Both flags set shows a blank text on a yellow brush. Automatic alone shows navy text on sky
    // blue, manual alone black on lime, and neither shows black on red.
    if (a && m) return "  ";
    if (a) return "АВТОМАТ";
    if (m) return "РУЧНОЙ";
    return "ВЫКЛ";
}

TColor TFormMnemo::ModeBrushColor(bool a, bool m) {
    if (a && m) return vk::clYellow;
    if (a) return vk::clSkyBlue;
    if (m) return vk::clLime;
    return vk::clRed;
}

TColor TFormMnemo::ModeFontColor(bool a, bool m) { return a && !m ? vk::clNavy : vk::clBlack; }

// --- section colours ----------------------------------------------------------------------------------

void TFormMnemo::UpdateSectionColors(bool forced) {
    // An unset source yields a default-constructed block.
    const TStateValues v = ValuesSource ? ValuesSource() : TStateValues{};
    for (int s = 0; s < 2; ++s) {
        // Strict: a flow equal to the limit is a stopped section (and NaN never runs).
        const bool running = v.RVF(s) > AppConfig.MIN_RVF;
        // An unforced call touches a section only when its state changed, and only such calls
        // report the change. A forced call recolours both sections without reporting.
        if (running == SectionRunning[s] && !forced) continue;
        if (running != SectionRunning[s] && !forced && OnSectionChange) OnSectionChange(s, running);
        SectionRunning[s] = running;
        ApplySectionColors(s);
    }
    // Tank colours are written on every call, whether or not a state changed.
    ApplyTankColors();
}

void TFormMnemo::ApplySectionColors(int s) {
    // Colour index i serves tag base 500 + 100 * i (0 pulp, 1 collector, 2 frother, 3 concentrate,
    // 4 tailings), and index 5 serves the flocculant group at 1000.
    const TColor* colours = SectionRunning[s] ? AppConfig.OnColors : AppConfig.OffColors;
    for (int i = 0; i < 5; ++i) SetColorByTag(this, 500 + 100 * i + s, colours[i]);
    SetColorByTag(this, 1000 + s, colours[5]);
    // The pulp feed cone has no tag, so it gets colour 0 directly.
    TConusBox* pulp = Sections[s].Pulp;
    pulp->SetWaterColor(colours[0]);
    SetPenColorOf(pulp, colours[0]);
}

void TFormMnemo::ApplyTankColors() {
    // The tanks always show the running concentrate colour, whatever state the sections are in.
    for (TConusBox* tank : {Tanks.Common, Tanks.Section[0], Tanks.Section[1]})
        tank->SetWaterColor(AppConfig.OnColors[3]);
}

// --- the update ----------------------------------------------------------------------------------------

void TFormMnemo::TimerUpdateTimer() {
    try {
        UpdateSectionColors(false);
        // Colours are updated before values. The link counts as down when no LinkAlive source is
        // set.
        UpdateFromValues(ValuesSource ? ValuesSource() : TStateValues{}, LinkAlive && LinkAlive(), vk::Now());
    } catch (const std::exception& e) {
        EventPost(std::string("Ошибка в TFormMnemo::TimerUpdateTimer: ") + e.what(), 0);
    } catch (...) {
        EventPost("Ошибка в TFormMnemo::TimerUpdateTimer", 0);
    }
}

// Cost per tick: a fixed ~50 writes through the sections' typed field pointers, by setters that
// return at once on an unchanged value; it does not grow with data. Measured offscreen
// (bench_mnemo): ~8 us with nothing changed, ~0.9 ms with every value changed and repainted,
// well inside the 500 ms period.
void TFormMnemo::UpdateFromValues(const TStateValues& v, bool linkAlive, vk::TDateTime now) {
    if (linkAlive) {
        PanelLinkError->SetVisible(false);
    } else {
        PanelLinkError->SetVisible(true);
        // The panel alternates each second, red with white text on odd seconds and white with red
        // text on even ones. With the 500 ms timer, each phase lasts about two ticks.
        const bool odd = vk::DecodeDateTime(now).second % 2 == 1;
        PanelLinkError->SetColor(odd ? vk::clRed : vk::clWhite);
        PanelLinkError->SetFontColor(odd ? vk::clWhite : vk::clRed);
    }
    // The common tank's level comes from section 0's block at SlotURFK12.
    Tanks.CommonLevel->SetOutValue(v.In[0][SlotURFK12]);
    for (int s = 0; s < 2; ++s) {
        const TMnemoSection& view = Sections[s];
        const std::pair<TOutField*, float> values[] = {
            {view.TRRS, v.TRRS[s]}, {view.TRRP, v.TRRP[s]}, {view.ZRRS, v.ZRRS[s]},
            {view.ZRRP, v.ZRRP[s]}, {view.PLF, v.PLF(s)},   {view.RGF, v.RGF[s]},
            {view.RVF, v.RVF(s)},   {view.TRFL, v.TRFL[s]}, {view.ZRFL, v.ZRFL[s]},
            {Tanks.SectionLevel[s], v.In[s][SlotURFK]}};
        // Ten values per section are written through the stored pointers, with no lookup by name.
        for (const auto& [field, value] : values) field->SetOutValue(value);
    }
    // Cone heights in whole per cent; a value that is no number leaves the cone as it was.
    const std::pair<TConusBox*, float> cones[] = {{Tanks.Common, v.In[0][SlotURFK12]},
                                                  {Tanks.Section[0], v.In[0][SlotURFK]},
                                                  {Tanks.Section[1], v.In[1][SlotURFK]}};
    for (const auto& [cone, value] : cones)
        if (std::isfinite(value) && std::fabs(value) < 1e6) cone->SetWaterH(static_cast<int>(value));

    for (int s = 0; s < 2; ++s) {
        const TMnemoSection& view = Sections[s];
        const struct {
            TOutField* field;
            uint8_t a, m;
        } modes[] = {{view.ModeP, v.AutoFlag(GroupReagent, s), v.ManualFlag(GroupReagent, s)},
                     {view.ModeF, v.AutoFlag(GroupFlocculant, s), v.ManualFlag(GroupFlocculant, s)}};
        for (const auto& md : modes) {
            const bool a = md.a != 0, m = md.m != 0;
            // The mode text replaces the field's format, the same mask the field was given at
            // construction.
            md.field->SetOutFormat(ModeText(a, m));
            SetBrushColorOf(md.field, ModeBrushColor(a, m));
            vk::TFont font;
            font.Assign(*md.field->Font());
            font.SetColor(ModeFontColor(a, m));
            md.field->SetFont(&font);
        }

        // Manual mode: the specific consumption does not apply; its field, label and arrows go.
        const bool reagentShown = v.ManualFlag(GroupReagent, s) == 0;
        const bool flokShown = v.ManualFlag(GroupFlocculant, s) == 0;
        for (QWidget* w : std::initializer_list<QWidget*>{view.ZRRP, view.LabelZRRP, view.ArrowZRRP[0],
                                                          view.ArrowZRRP[1], view.ZRRS, view.LabelZRRS})
            w->setVisible(reagentShown);
        for (QWidget* w : std::initializer_list<QWidget*>{view.ZRFL, view.LabelZRFL, view.ArrowZRFL[0],
                                                          view.ArrowZRFL[1]})
            w->setVisible(flokShown);
    }
}

// --- edit mode -----------------------------------------------------------------------------------------

void TFormMnemo::RouteElementClick(QWidget* sender) {
    // The shared router handles the click first; any font it changed is then adopted as a design
    // size before the re-layout.
    vk::windows::RouteElementClick(this, sender);
    AdoptFontSizes();
    ScaleToClient();  // a label given a larger font gets room for its text at once
}

void TFormMnemo::WireElements() {
    for (QWidget* w : ComponentsOf(this)) {
        // Each hooked click goes through this form's RouteElementClick, so every edit is followed
        // by font adoption and re-layout.
        auto hook = [this](auto* e) { HookEditClick(e->OnClick, e, [this, e] { RouteElementClick(e); }); };
        // Exact classes: an action label is no label here.
        if (auto* a = ExactlyAs<TArrow>(w)) {
            // Arrows and output fields keep their looks in this form's appearance file and load
            // them at once; labels load their saved font instead.
            a->SetConfigName(ConfigFile);
            hook(a);
            a->LoadConfig("");
        } else if (auto* f = ExactlyAs<TOutField>(w)) {
            f->SetConfigName(ConfigFile);
            hook(f);
            f->LoadConfig("");
        } else if (auto* l = ExactlyAs<TLabel>(w)) {
            hook(l);
            LoadFont(l);
        }
    }
    // Order matters here: the loaded fonts must be adopted as design sizes before ScaleToClient
    // rewrites every font from them, or the old design sizes would overwrite them.
    AdoptFontSizes();
    ScaleToClient();
    // The looks just loaded are the saved ones; the lines show their section's state again, as
    // the state was last seen (a change since is the timer's to log and colour).
    for (int s = 0; s < 2; ++s) ApplySectionColors(s);
    ApplyTankColors();
}

}  // namespace vk::windows
