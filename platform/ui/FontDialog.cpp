#include "platform/ui/FontDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdlib>

#include "platform/ui/Graphics.h"

namespace vk::ui {

namespace {

struct TNamedColor {
    TColor color;
    const char* name;
};
// The sixteen named colours the operators pick text colours from, in the list's order.
constexpr TNamedColor kNamed[TFontDialog::NamedColorCount] = {
    {vk::clBlack, "Черный"},   {vk::clMaroon, "Бордовый"},  {vk::clGreen, "Зеленый"},
    {vk::clOlive, "Оливковый"}, {vk::clNavy, "Темно-синий"}, {vk::clPurple, "Фиолетовый"},
    {vk::clTeal, "Сине-зеленый"}, {vk::clGray, "Серый"},      {vk::clSilver, "Серебряный"},
    {vk::clRed, "Красный"},    {vk::clLime, "Ярко-зеленый"}, {vk::clYellow, "Желтый"},
    {vk::clBlue, "Синий"},     {vk::clFuchsia, "Фуксия"},   {vk::clAqua, "Голубой"},
    {vk::clWhite, "Белый"},
};

QIcon Swatch(TColor c) {
    QPixmap pix(24, 14);
    pix.fill(vk::ToQColor(c));
    QPainter p(&pix);
    p.setPen(Qt::black);
    p.drawRect(0, 0, pix.width() - 1, pix.height() - 1);
    return QIcon(pix);
}

// Qt's dialog finds the start font's style in its list by the style's name. A font without one
// is looked up by a translated name ("Обычный") that the typeface's own names ("Regular") never
// match, and the dialog opens on the list's first style instead (Bold Italic, say), which OK
// would then hand back. The name of the style really drawn matches.
QFont WithStyleName(QFont f) {
    if (f.styleName().isEmpty()) f.setStyleName(QFontInfo(f).styleName());
    return f;
}

// Qt's dialog has two groups: the effects (the strike-out and underline boxes) and the sample.
QGroupBox* GroupWith(QFontDialog* d, bool checkBoxes) {
    for (QGroupBox* g : d->findChildren<QGroupBox*>())
        if ((g->findChild<QCheckBox*>() != nullptr) == checkBoxes) return g;
    return nullptr;
}

// Text reads on a ground whose lightness differs from its own by at least this much (0..255).
constexpr int kReadableLightness = 64;

bool Reads(const QColor& text, const QColor& ground) {
    return std::abs(qGray(text.rgb()) - qGray(ground.rgb())) >= kReadableLightness;
}

}  // namespace

TColor TFontDialog::NamedColor(int index) {
    return index >= 0 && index < NamedColorCount ? kNamed[index].color : vk::clBlack;
}

TFontDialog::TFontDialog(const QFont& font, TColor color, QWidget* parent, std::optional<TColor> ground)
    : QFontDialog(WithStyleName(font), parent), color_(color), ground_(ground) {
    setOption(QFontDialog::DontUseNativeDialog);
    auto* caption = new QLabel(QString::fromUtf8("&Цвет:"));
    list_ = new QComboBox;
    list_->setObjectName(QStringLiteral("ColorList"));
    for (const TNamedColor& n : kNamed) list_->addItem(Swatch(n.color), QString::fromUtf8(n.name));
    caption->setBuddy(list_);
    button_ = new QPushButton(QString::fromUtf8("Другой..."));
    button_->setObjectName(QStringLiteral("ColorButton"));
    button_->setToolTip(QString::fromUtf8("Выбрать другой цвет"));
    auto* row = new QHBoxLayout;
    row->addWidget(list_, 1);
    row->addWidget(button_);

    QGroupBox* effects = GroupWith(this, true);
    if (auto* box = effects != nullptr ? qobject_cast<QVBoxLayout*>(effects->layout()) : nullptr) {
        box->addWidget(caption);
        box->addLayout(row);
        // Tab goes from the effects on to the colour, the next choice below them.
        const QList<QCheckBox*> checks = effects->findChildren<QCheckBox*>();
        if (!checks.isEmpty()) {
            QWidget::setTabOrder(checks.back(), list_);
            QWidget::setTabOrder(list_, button_);
        }
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // Another arrangement of Qt's dialog: the colour row goes below everything.
        auto* all = new QHBoxLayout;
        all->addWidget(caption);
        all->addLayout(row, 1);
        grid->addLayout(all, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (QGroupBox* sample = GroupWith(this, false)) sample_ = sample->findChild<QLineEdit*>();

    connect(list_, &QComboBox::activated, this, [this](int i) {
        if (i < NamedColorCount) SetTextColor(kNamed[i].color);
    });
    connect(button_, &QPushButton::clicked, this, [this] { PickOtherColor(); });
    ShowColor();
}

void TFontDialog::SetTextColor(TColor c) {
    color_ = c;
    ShowColor();
}

TColor TFontDialog::SampleGround() const {
    const QColor text = vk::ToQColor(color_);
    if (ground_ && Reads(text, vk::ToQColor(*ground_))) return *ground_;
    return qGray(text.rgb()) >= 128 ? vk::clBlack : vk::clWhite;
}

void TFontDialog::PickOtherColor() {
    const QColor c =
        QColorDialog::getColor(vk::ToQColor(color_), this, QString(), QColorDialog::DontUseNativeDialog);
    if (c.isValid()) SetTextColor(vk::FromQColor(c));
}

void TFontDialog::ShowColor() {
    int index = -1;
    for (int i = 0; i < NamedColorCount; ++i)
        if (kNamed[i].color == color_) index = i;
    // A colour outside the list (a system colour, or one from the colour dialog) shows as an
    // extra last row with its own swatch.
    if (index < 0) {
        if (list_->count() == NamedColorCount) list_->addItem(QString::fromUtf8("Другой"));
        index = NamedColorCount;
        list_->setItemIcon(index, Swatch(color_));
    } else if (list_->count() > NamedColorCount) {
        list_->removeItem(NamedColorCount);
    }
    {
        const QSignalBlocker quiet(list_);
        list_->setCurrentIndex(index);
    }
    button_->setIcon(Swatch(color_));
    if (sample_ != nullptr) {
        QPalette p = sample_->palette();
        p.setColor(QPalette::Text, vk::ToQColor(color_));
        p.setColor(QPalette::Base, vk::ToQColor(SampleGround()));
        sample_->setPalette(p);
    }
}

bool ExecuteFontDialog(QWidget* parent, QFont& font, TColor& color, std::optional<TColor> ground) {
    TFontDialog d(font, color, parent, ground);
    if (d.exec() != QDialog::Accepted) return false;
    font = d.selectedFont();
    color = d.TextColor();
    return true;
}

}  // namespace vk::ui
