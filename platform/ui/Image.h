#pragma once
// TImage: a window-less picture on a form (a QLabel showing a pixmap). Stretch scales the
// picture to the control, Center centres it, otherwise it sits at the top left.
#include <string>

#include <QPixmap>

#include "platform/ui/Controls.h"

class TImage : public TControlT<QLabel> {
public:
    explicit TImage(QWidget* parent);
    const QPixmap& Picture() const { return picture_; }
    void SetPicture(const QPixmap& p);
    // Any picture file Qt reads; false, the picture unchanged, when unreadable.
    bool LoadFromFile(const std::string& path);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool s);
    bool Center() const { return center_; }
    void SetCenter(bool c);

private:
    void Show();
    QPixmap picture_;
    bool stretch_ = false;
    bool center_ = false;
};
