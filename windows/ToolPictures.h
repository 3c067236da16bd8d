#pragma once
// The pictures of the main windows' actions, drawn in code: 64x32 for the tool bar and the
// action list, 32x32 for the menu.
#include <QPixmap>

namespace vk::windows {

enum class TToolPicture {
    MainMenu, Exit, About, Mnemo, SetupColors, SetupMain, TimeSet, GraphFlot1, GraphFlot2,
    GraphFlok, GraphLevel, ControlForm, SvodTable, TryToConnect, ControlLog, BaseView, Print,
    Hardware, Monitor, Emulator
};

QPixmap ToolPicture(TToolPicture kind, int width, int height);

}  // namespace vk::windows
