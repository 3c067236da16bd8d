/*
 * Sets the fonts of a window's labels and keeps them in one INI file per window, with a section
 * named after each label. SetLabelFont turns a point size into pixels at 96 per inch unless the
 * label already shows that size, and stores the typeface name as a property. LabelFontName reads
 * that name back and LabelFontSize turns pixels back into points. SaveFont writes colour, size and
 * name in one update; LoadFont reads them, defaulting to the label's current values, and applies
 * them through SetLabelFont. Both return false on any exception.
 */
#include "windows/LabelFonts.h"

#include <QFont>

#include <cmath>

#include "components/Element.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Form.h"
#include "windows/WindowComponents.h"

namespace vk::windows {

std::string FontFileOf(QWidget* control) {
    // A control with no form gives an empty window name, so the path ends in ".INI" with nothing
    // before it.
    TForm* form = FormOf(control);
    return vk::elements::ConfigPath(".\\config\\" + (form != nullptr ? form->Name() : std::string()) + ".INI");
}

void SetLabelFont(TLabel* label, const std::string& name, int size, TColor color) {
    const bool bold = label->font().bold();
    // Whole points cannot name every pixel size (11, 15, 19 px ... lie between two): a label
    // that already shows the size asked for keeps its pixels, so saving and loading its font
    // never changes it.
    const int shownPx = label->font().pixelSize();
    // Example: size 12 gives 12*96/72 = 16 px; size 8 gives 10.67, rounded to 11 px.
    const int px = shownPx > 0 && LabelFontSize(label) == size ? shownPx
                                                                : static_cast<int>(std::lround(size * 96.0 / 72.0));
    label->SetFont(name, -px, bold);
    label->setProperty("vkFontName", vk::ui::QStr(name));
    label->SetFontColor(color);
}

std::string LabelFontName(const TLabel* label) {
    const QVariant n = label->property("vkFontName");
    return n.isValid() ? n.toString().toStdString() : label->font().family().toStdString();
}

int LabelFontSize(const TLabel* label) {
    const QFont f = label->font();
    // A font set in points reports pixelSize -1, so its point size is converted to pixels first.
    // Example: 11 px gives 8.25, rounded to 8 points, and SetLabelFont with 8 then keeps the 11
    // px.
    const double px = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
    return static_cast<int>(std::lround(px * 72.0 / 96.0));
}

bool SaveFont(TLabel* label) {
    try {
        vk::TIniFile ini(FontFileOf(label));
        const std::string s = label->Name();
        ini.BeginUpdate();
        ini.WriteInteger(s, "FontColor", static_cast<int>(label->FontColor()));
        ini.WriteInteger(s, "FontSize", LabelFontSize(label));
        ini.WriteString(s, "FontName", LabelFontName(label));
        ini.EndUpdate();  // throws when the file cannot be written
        return true;
    } catch (...) {
        return false;
    }
}

bool LoadFont(TLabel* label) {
    try {
        vk::TIniFile ini(FontFileOf(label));
        const std::string s = label->Name();
        const TColor color = static_cast<TColor>(ini.ReadInteger(s, "FontColor", static_cast<int>(label->FontColor())));
        const int size = ini.ReadInteger(s, "FontSize", LabelFontSize(label));
        const std::string name = ini.ReadString(s, "FontName", LabelFontName(label));
        // A size outside 1..200 leaves the label as it is and reports failure, just as an
        // unreadable file does.
        if (size <= 0 || size > 200) return false;
        SetLabelFont(label, name, size, color);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace vk::windows
