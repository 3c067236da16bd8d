#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <cstdlib>

namespace vktest {

// Keeps a picture for a person to look at, only when VELSKAR_SCREENSHOT_DIR names a folder.
inline void SaveShot(const QImage& img, const char* name) {
    if (const char* dir = std::getenv("VELSKAR_SCREENSHOT_DIR")) img.save(QString::fromUtf8(dir) + "/" + name);
}
inline void SaveShot(const QPixmap& pix, const char* name) { SaveShot(pix.toImage(), name); }

}  // namespace vktest
