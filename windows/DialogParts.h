#pragma once
// What the settings dialogs are built from: a fixed-size dialog centred on the screen with
// navy text, its bottom panel for the closing buttons, navy labels and plain buttons placed
// at absolute positions. Window thread only.
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

namespace vk::windows {

// Name, caption, dialog border, centred on the screen, navy text, the client area's size.
void SetUpDialog(TForm& form, const std::string& name, const std::string& caption, int clientWidth,
                 int clientHeight);
// A panel 44 pixels high without bevel, docked at the bottom of the form's client area.
TPanel* MakeBottomPanel(TForm& form);
// A label fitted to its caption at (left, top), in its parent's text colour.
TLabel* MakeLabel(QWidget* parent, const std::string& caption, int left, int top);
// The same in navy.
TLabel* MakeNavyLabel(QWidget* parent, const std::string& caption, int left, int top);
TButton* MakeButton(QWidget* parent, const std::string& name, const std::string& caption, int left, int top,
                    int width, int height = 25);

}  // namespace vk::windows
