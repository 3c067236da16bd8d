/*
 * Paints the gauge in three passes over one canvas: the panel with its centred caption, the cell
 * bar filled up to OutValue, and the framed value text. Cell colours are parsed from StrCellColors
 * into a fixed table at construction and whenever the list is set, and the bar reads only that
 * table. SaveConfig and LoadConfig move the stored keys through SaveSection and LoadSection.
 */
#include "components/DensMeter.h"

#include <algorithm>

#include "components/ElementRegistry.h"
#include "foundation/ui/Senkarutil.h"
#include "platform/core/FloatFormat.h"

using vk::TruncPixel;

TDensMeter::TDensMeter(QWidget* owner) : TWindowedElement(owner) {
    Own(outFont_);
    Own(termoPen_);
    Own(pen_);
    Own(outPen_);
    Own(outBrush_);
    Own(font_);
    // Parses the default lines so the table holds their colours before any list is set.
    ReadColors();
}

void TDensMeter::ReadColors() {
    // Lines past MaxCells are ignored; a shorter list leaves the later entries as they were.
    const int n = std::min<int>(static_cast<int>(strCellColors_.size()), MaxCells);
    // The error carries the operator's conversion text for a caller that wants to show it;
    // the only caller in the programs, LoadConfig, turns it into `false`, so no one sees it.
    for (int i = 0; i < n; ++i) {
        int v = 0;
        // Stops at the first bad line: entries before it already hold their new values, while that
        // one and those after keep their old ones.
        if (!vk::TryStrToInt(strCellColors_[i], v)) throw EConvertError(vk::NotAnIntegerMessage(strCellColors_[i]));
        cellColors_[i] = v;
    }
}

void TDensMeter::SetStrCellColors(const std::vector<std::string>& lines) {
    // Passing the gauge's own list back marks no change and rereads nothing. The list is stored
    // and the change marked before parsing, so a bad line still leaves the new list in place.
    if (&lines == &strCellColors_) return;
    strCellColors_ = lines;
    UpdateChanges();
    ReadColors();
}

void TDensMeter::Paint(vk::TCanvas& c) {
    PaintBackGround(c);
    PaintTermo(c);
    PaintOut(c);
}

void TDensMeter::paintEvent(QPaintEvent* e) {
    // Every paint draws the picture anew, so a count that only stored shows at any repaint.
    SetRedrawMark(true);
    TWindowedElement::paintEvent(e);
}

void TDensMeter::PaintBackGround(vk::TCanvas& c) {
    const int w = Width(), h = Height();
    c.Pen()->Assign(pen_);
    c.Brush()->SetColor(Color());
    c.Brush()->SetStyle(vk::bsSolid);
    c.Rectangle(0, 0, w, h);
    c.Font()->Assign(font_);
    const std::string caption = Caption();
    const int x = w / 2 - c.TextWidth(caption) / 2;
    c.SetBkMode(vk::bkTransparent);
    c.TextOut(x, 4, caption);
}

void TDensMeter::PaintTermo(vk::TCanvas& c) {
    const int x1 = termoXSpace_, x2 = Width() - termoXSpace_;
    const int y1 = termoTop_, y2 = termoTop_ + termoHeight_;
    c.Pen()->Assign(termoPen_);
    c.Brush()->SetColor(termoBackColor_);
    c.Rectangle(x1, y1, x2, y2);
    const double w = x2 - x1;
    const double span = outMax_ - outMin_;
    // Pixels per unit of value: with Width 200 and TermoXSpace 10 the bar spans 10..190, so w =
    // 180, and over 0..200 k = 0.9, putting OutValue 100 at xv = 100. A span of zero or less gives
    // k = 0 and xv = x1, so no cell is filled.
    const double k = span > 0 ? w / span : 0.0;
    const double xv = x1 + (outValue_ - outMin_) * k;
    // Only the table's cells are drawn: a larger count would only show slivers (or hang).
    const int cells = std::min(cellCount_, MaxCells);
    for (int i = 0; i < cells; ++i) {
        const double cw = w / cells;
        const int cx1 = TruncPixel(i * cw + x1);
        const int cx2 = TruncPixel(cx1 + cw);
        c.Brush()->SetColor(cellColors_[i]);
        // With 4 cells each is 45 wide: cell 0 (10..55) is filled by the first branch, and cell 1
        // (55..100) with xv = 100 takes the second, drawn to TruncPixel(xv) = 100.
        if (cx2 < xv) c.Rectangle(cx1, y1, cx2, y2);
        else if (cx1 < xv) c.Rectangle(cx1, y1, TruncPixel(xv), y2);
        // Each cell's two dividers are drawn in TermoPen and reach 4 pixels below the bar.
        c.MoveTo(cx1, y1);
        c.LineTo(cx1, y2 + 4);
        c.MoveTo(cx2, y1);
        c.LineTo(cx2, y2 + 4);
    }
}

void TDensMeter::PaintOut(vk::TCanvas& c) {
    const int x1 = outXSpace_, x2 = Width() - outXSpace_;
    const int y1 = outTop_, y2 = outTop_ + outHeight_;
    c.Pen()->Assign(outPen_);
    c.Brush()->Assign(outBrush_);
    c.Rectangle(x1, y1, x2, y2);
    c.Font()->Assign(outFont_);
    const std::string text = vk::FormatFloat(outFormat_, outValue_);
    const int x = x1 + (x2 - x1 - c.TextWidth(text)) / 2;
    const int y = y1 + (y2 - y1 - c.TextHeight(text)) / 2;
    c.SetBkMode(vk::bkTransparent);
    c.TextOut(x, y, text);
}

bool TDensMeter::SaveConfig() {
    return SaveSection([this](vk::TIniFile& ini, const std::string& s) {
        ini.WriteInteger(s, "TermoTop", termoTop_);
        ini.WriteInteger(s, "TermoHeight", termoHeight_);
        ini.WriteInteger(s, "TermoXSpace", termoXSpace_);
        ini.WriteInteger(s, "OutTop", outTop_);
        ini.WriteInteger(s, "TermoCellCount", termoCellCount_);
        ini.WriteInteger(s, "CellCount", cellCount_);
        ini.WriteInteger(s, "TermoBackColor", termoBackColor_);
        ini.WriteInteger(s, "OutXSpace", outXSpace_);
        ini.WriteInteger(s, "OutHeight", outHeight_);
        ini.WriteFloat(s, "OutMin", outMin_);
        ini.WriteFloat(s, "OutMax", outMax_);
        ini.WriteFloat(s, "OutValue", outValue_);
        ini.WriteString(s, "OutFormat", outFormat_);
        PenToIni(&ini, s, "TermoPen", &termoPen_);
        PenToIni(&ini, s, "Pen", &pen_);
        FontToIni(&ini, s, "OutFont", &outFont_);
        StringsToIni(&ini, s, "StrCellColors", &strCellColors_);
    });
}

bool TDensMeter::LoadConfig(const std::string& section) {
    return LoadSection(section, [this](vk::TIniFile& ini, const std::string& s) {
        // Each key's default is the current value, so a missing key keeps it; values go through
        // the setters as an edit would.
        SetTermoTop(ini.ReadInteger(s, "TermoTop", termoTop_));
        SetTermoHeight(ini.ReadInteger(s, "TermoHeight", termoHeight_));
        SetTermoXSpace(ini.ReadInteger(s, "TermoXSpace", termoXSpace_));
        SetOutTop(ini.ReadInteger(s, "OutTop", outTop_));
        SetTermoCellCount(ini.ReadInteger(s, "TermoCellCount", termoCellCount_));
        SetCellCount(ini.ReadInteger(s, "CellCount", cellCount_));
        SetTermoBackColor(ini.ReadInteger(s, "TermoBackColor", termoBackColor_));
        SetOutXSpace(ini.ReadInteger(s, "OutXSpace", outXSpace_));
        SetOutHeight(ini.ReadInteger(s, "OutHeight", outHeight_));
        SetOutMin(ini.ReadFloat(s, "OutMin", outMin_));
        SetOutMax(ini.ReadFloat(s, "OutMax", outMax_));
        SetOutValue(ini.ReadFloat(s, "OutValue", outValue_));
        SetOutFormat(ini.ReadString(s, "OutFormat", outFormat_));
        PenFromIni(&ini, s, "TermoPen", &termoPen_);
        PenFromIni(&ini, s, "Pen", &pen_);
        FontFromIni(&ini, s, "OutFont", &outFont_);
        // Read into a copy and applied only when StringsFromIni reports success; a bad line then
        // throws from SetStrCellColors after the keys above are already set.
        std::vector<std::string> lines = strCellColors_;
        if (StringsFromIni(&ini, s, "StrCellColors", &lines)) SetStrCellColors(lines);
    });
}

void TDensMeter::Register() { vk::elements::RegisterElement<TDensMeter>(); }
