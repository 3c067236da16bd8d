#pragma once
// The fonts of a window's labels: set as the windows set them, and kept in
// config/<window name>.INI, a section per label (FontColor, FontSize, FontName). Window thread
// only.
#include <string>

#include "platform/core/Color.h"

class QWidget;
class TLabel;

namespace vk::windows {

// The label fonts file of a control: ./config/<name of its window>.INI.
std::string FontFileOf(QWidget* control);
// A label's font as the windows set it (the typeface name is kept as given, not as substituted).
void SetLabelFont(TLabel* label, const std::string& name, int size, TColor color);
std::string LabelFontName(const TLabel* label);
int LabelFontSize(const TLabel* label);
bool SaveFont(TLabel* label);
bool LoadFont(TLabel* label);

}  // namespace vk::windows
