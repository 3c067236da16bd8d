#pragma once
// TDensMeter: a gauge panel. The Caption at the top, a horizontal bar of coloured cells filled
// from the left up to OutValue (OutMin at the left end, OutMax at the right), and below it a
// framed box with OutValue formatted by OutFormat.
//
// The cell colours come from StrCellColors, one integer text per line (decimal, or hexadecimal
// with "0x"), cell 0 first; the table holds 10 colours and at most 10 cells are drawn, however
// large CellCount is. A line that is not an integer raises EConvertError to whoever changed the
// list; the colours read before it keep their new values. A range with OutMax not above OutMin,
// or a value that is no number, fills no cell.
//
// CellCount only stores: the new count shows at the next repaint something else causes (an
// uncover too: the picture is drawn anew at every paint, the redraw mark is never cleared).
// TermoCellCount is stored and saved only.
//
// Appearance keys (section = Name): TermoTop, TermoHeight, TermoXSpace, OutTop, TermoCellCount,
// CellCount, TermoBackColor, OutXSpace, OutHeight, OutMin, OutMax, OutValue, OutFormat,
// TermoPen*, Pen*, OutFont*, StrCellColors*. OutBrush and OutPen are not stored.
// No window places this element; it is kept as a part of the element library.
#include <stdexcept>
#include <string>
#include <vector>

#include "components/Element.h"

// The integer conversion error of a cell colour line.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TDensMeter : public TWindowedElement {
public:
    static constexpr int MaxCells = 10;

    explicit TDensMeter(QWidget* owner);

    int TermoTop() const { return termoTop_; }
    void SetTermoTop(int v) { Set(termoTop_, v); }
    int TermoHeight() const { return termoHeight_; }
    void SetTermoHeight(int v) { Set(termoHeight_, v); }
    int TermoXSpace() const { return termoXSpace_; }
    void SetTermoXSpace(int v) { Set(termoXSpace_, v); }
    int OutTop() const { return outTop_; }
    void SetOutTop(int v) { Set(outTop_, v); }
    int OutXSpace() const { return outXSpace_; }
    void SetOutXSpace(int v) { Set(outXSpace_, v); }
    int OutHeight() const { return outHeight_; }
    void SetOutHeight(int v) { Set(outHeight_, v); }
    const vk::TFont* OutFont() const { return &outFont_; }
    void SetOutFont(const vk::TFont* f) { CopyStyle(outFont_, f); }
    const std::string& OutFormat() const { return outFormat_; }
    void SetOutFormat(const std::string& v) { Set(outFormat_, v); }
    int TermoCellCount() const { return termoCellCount_; }
    void SetTermoCellCount(int v) { Set(termoCellCount_, v); }
    const vk::TPen* TermoPen() const { return &termoPen_; }
    void SetTermoPen(const vk::TPen* p) { CopyStyle(termoPen_, p); }
    double OutMin() const { return outMin_; }
    void SetOutMin(double v) { Set(outMin_, v); }
    double OutMax() const { return outMax_; }
    void SetOutMax(double v) { Set(outMax_, v); }
    const vk::TPen* Pen() const { return &pen_; }
    void SetPen(const vk::TPen* p) { CopyStyle(pen_, p); }
    double OutValue() const { return outValue_; }
    void SetOutValue(double v) { Set(outValue_, v); }
    TColor TermoBackColor() const { return termoBackColor_; }
    void SetTermoBackColor(TColor c) { Set(termoBackColor_, c); }
    const std::vector<std::string>& StrCellColors() const { return strCellColors_; }
    // Copies the lines and reads the colours (EConvertError on a line that is not an integer).
    void SetStrCellColors(const std::vector<std::string>& lines);
    int CellCount() const { return cellCount_; }
    void SetCellCount(int v) { vk::SetProperty(cellCount_, v); }
    const vk::TBrush* OutBrush() const { return &outBrush_; }
    void SetOutBrush(const vk::TBrush* b) { CopyStyle(outBrush_, b); }
    const vk::TPen* OutPen() const { return &outPen_; }
    void SetOutPen(const vk::TPen* p) { CopyStyle(outPen_, p); }
    // The panel's font: the caption's.
    const vk::TFont* Font() const { return &font_; }
    void SetFont(const vk::TFont* f) { CopyStyle(font_, f); }
    // The panel's colour: the background of the whole control.
    void SetColor(TColor c) {
        if (c == TWindowedElement::Color()) return;
        TWindowedElement::SetColor(c);
        UpdateChanges();
    }
    void SetCaption(const std::string& c) {
        if (c == Caption()) return;
        TWindowedElement::SetCaption(c);
        UpdateChanges();
    }

    // The colour of cell i (black outside the table).
    TColor CellColor(int i) const { return i >= 0 && i < MaxCells ? cellColors_[i] : vk::clBlack; }

    // False when the file could not be written.
    bool SaveConfig();
    // The argument's section, or Name's when empty. False when a value could not be read (a
    // cell colour line that is not an integer); the values read before it stay.
    bool LoadConfig(const std::string& section);

    static void Register();

protected:
    void Paint(vk::TCanvas& canvas) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void ReadColors();
    void PaintBackGround(vk::TCanvas& c);
    void PaintTermo(vk::TCanvas& c);
    void PaintOut(vk::TCanvas& c);

    int termoTop_ = 20;
    int termoHeight_ = 10;
    int termoXSpace_ = 10;
    int outTop_ = 35;
    int outXSpace_ = 20;
    int outHeight_ = 40;
    vk::TFont outFont_;
    std::string outFormat_ = "##0.0";
    int termoCellCount_ = 4;
    vk::TPen termoPen_;
    double outMin_ = 0.0;
    double outMax_ = 200.0;
    vk::TPen pen_;
    double outValue_ = 0.0;
    TColor termoBackColor_ = vk::clBlack;
    std::vector<std::string> strCellColors_ = std::vector<std::string>(MaxCells, "0x000000FF");
    int cellCount_ = 4;
    vk::TBrush outBrush_;
    vk::TPen outPen_;
    vk::TFont font_;
    TColor cellColors_[MaxCells] = {};
};
