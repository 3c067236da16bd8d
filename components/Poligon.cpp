#include "components/Poligon.h"

#include "components/ElementRegistry.h"
#include "foundation/ui/Senkarutil.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"

TPoligon::TPoligon(QWidget* owner) : TGraphicElement(owner) {
    brush_.SetColor(vk::clYellow);
    pen_.SetColor(vk::clRed);
    Own(brush_);
    Own(pen_);
    SetBounds(Left(), Top(), 100, 100);
    RefrshPointList();
}

void TPoligon::SetPointList(const std::vector<std::string>& lines) {
    if (lines == pointList_) return;
    pointList_ = lines;
    RefrshPointList();
    PropertyChanged();
}

void TPoligon::SetXFlip(bool on) {
    if (!vk::SetProperty(xFlip_, on)) return;
    RefrshPointList();
    PropertyChanged();
}

void TPoligon::RefrshPointList() {
    const size_t n = pointList_.size();
    if (n < 3) {
        pointCount_ = 0;
        return;
    }
    if (n > static_cast<size_t>(MaxPoints)) {
        vk::MessageBox(TooManyPointsText, "Ошибка", vk::MB_ICONERROR);
        return;
    }
    double xs[MaxPoints], ys[MaxPoints];
    for (size_t i = 0; i < n; ++i) {
        const std::string& line = pointList_[i];
        const size_t p = line.find(';');
        double x = 0, y = 0;
        if (p == std::string::npos || p == 0 || !vk::TryStrToFloat(line.substr(0, p), x) ||
            !vk::TryStrToFloat(line.substr(p + 1), y)) {
            vk::MessageBox(BadPointText, "Ошибка", vk::MB_ICONERROR);
            return;
        }
        xs[i] = xFlip_ ? 100 - x : x;
        ys[i] = y;
    }
    for (size_t i = 0; i < n; ++i) {
        pointX_[i] = xs[i];
        pointY_[i] = ys[i];
    }
    pointCount_ = static_cast<int>(n);
}

void TPoligon::Paint(vk::TCanvas& c) {
    if (pointCount_ < 3) return;
    c.Pen()->Assign(pen_);
    c.Brush()->Assign(brush_);
    const int w = Width(), h = Height();
    for (int i = 0; i < pointCount_; ++i)
        screenPoints_[i] = {vk::TruncPixel(w * pointX_[i] * 0.01), vk::TruncPixel(h * pointY_[i] * 0.01)};
    c.Polygon(ScreenPoints());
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
