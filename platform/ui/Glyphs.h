#pragma once
// Small pictures drawn in code for bitmap buttons and tray icons, so the programs carry no
// picture files.
#include <QPixmap>

#include "platform/core/Color.h"

namespace vk::ui {
QPixmap GlyphCross(int size = 16);       // a red cross: close, end
QPixmap GlyphCheck(int size = 16);       // a green tick: apply, OK
QPixmap GlyphHideDown(int size = 16);    // a bar with an arrow down: hide to the tray
QPixmap GlyphPlay(int size = 16);        // a green triangle: start
QPixmap GlyphStop(int size = 16);        // a red square: stop
QPixmap GlyphSend(int size = 16);        // an arrow right: send
// A round lamp in the given colour with a darker rim and an inner mark; `size` square.
QPixmap LampIcon(TColor fill, int size = 32, bool mark = false);
}  // namespace vk::ui
