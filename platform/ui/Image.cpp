/*
 * TImage keeps the picture and the Stretch flag and pushes both to the QLabel in Show, which runs
 * after each picture or stretch change; Center only changes the label's alignment.
 */
#include "platform/ui/Image.h"

TImage::TImage(QWidget* parent) : TControlT<QLabel>(parent) {
    setAutoFillBackground(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TImage::SetPicture(const QPixmap& p) {
    picture_ = p;
    Show();
}

bool TImage::LoadFromFile(const std::string& path) {
    QPixmap p;
    if (!p.load(vk::ui::QStr(path))) return false;
    SetPicture(p);
    return true;
}

void TImage::SetStretch(bool s) {
    stretch_ = s;
    Show();
}

void TImage::SetCenter(bool c) {
    center_ = c;
    setAlignment(c ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

void TImage::Show() {
    setScaledContents(stretch_);
    setPixmap(picture_);
}
