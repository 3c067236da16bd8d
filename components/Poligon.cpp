/*
 * Keeps the point list and XFlip, re-parsing the outline at construction and whenever either
 * changes, and draws that outline scaled to the current size on each paint. Pen and brush colour
 * go to and from the appearance file.
 */
#include "components/Poligon.h"

#include "components/ElementRegistry.h"
#include "foundation/ui/Senkarutil.h"

TPoligon::TPoligon(QWidget* owner) : TGraphicElement(owner) {
    brush_.SetColor(vk::clYellow);
    pen_.SetColor(vk::clRed);
    Own(brush_);
    Own(pen_);
    SetBounds(Left(), Top(), 100, 100);
    RefrshPointList();
}

void TPoligon::SetPointList(const std::vector<std::string>& lines) {
    // An equal list returns early, so nothing is re-parsed or repainted.
    if (lines == pointList_) return;
    pointList_ = lines;
    RefrshPointList();
    PropertyChanged();
}

void TPoligon::SetXFlip(bool on) {
    // When SetProperty reports false, nothing is re-parsed or repainted.
    if (!vk::SetProperty(xFlip_, on)) return;
    RefrshPointList();
    PropertyChanged();
}

// A failed parse shows its message and keeps the previous outline, so the stored list can differ
// from what is drawn.
void TPoligon::RefrshPointList() { outline_.Parse(pointList_, xFlip_); }

void TPoligon::Paint(vk::TCanvas& c) {
    if (outline_.Count < 3) return;
    c.Pen()->Assign(pen_);
    c.Brush()->Assign(brush_);
    // Kept so that ScreenPoints() returns the corners of this paint.
    screenPoints_ = outline_.ScreenPoints(Width(), Height());
    c.Polygon(screenPoints_);
}

bool TPoligon::SaveConfig() {
    return SaveSection([this](vk::TIniFile& ini, const std::string& s) {
        PenToIni(&ini, s, "Pen", &pen_);
        ini.WriteInteger(s, "BrushColor", brush_.Color());
    });
}

bool TPoligon::LoadConfig(const std::string& section) {
    return LoadSection(section, [this](vk::TIniFile& ini, const std::string& s) {
        PenFromIni(&ini, s, "Pen", &pen_);
        brush_.SetColor(ini.ReadInteger(s, "BrushColor", brush_.Color()));
    });
}

void TPoligon::Register() { vk::elements::RegisterElement<TPoligon>(); }
