#include "platform/ui/FontDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>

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

// Shows the style list's names as the operators read them; the list keeps the typeface's own
// names, by which the dialog finds the chosen font.
class TStyleNames : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        return TFontDialog::StyleShownAs(QStyledItemDelegate::displayText(value, locale));
    }
};

// Text reads on a ground whose lightness differs from its own by at least this much (0..255).
constexpr int kReadableLightness = 64;

bool Reads(const QColor& text, const QColor& ground) {
    return std::abs(qGray(text.rgb()) - qGray(ground.rgb())) >= kReadableLightness;
}

}  // namespace

QString TFontDialog::StyleShownAs(const QString& style) {
    static const std::pair<const char*, const char*> names[] = {
        {"Regular", "Обычный"}, {"Bold", "Полужирный"}, {"Italic", "Курсив"}, {"Bold Italic", "Полужирный курсив"}};
    for (const auto& [given, shown] : names)
        if (style == QLatin1String(given)) return QString::fromUtf8(shown);
    return style;
}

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

    // Qt's style list: the one of its lists that holds the start typeface's styles. It and the
    // line above it (which takes the keyboard for it) are refilled with the typeface's names at
    // every change of typeface or style, so both show them through the Russian names each time.
    const QStringList styles = QFontDatabase::styles(currentFont().family());
    for (QListView* v : findChildren<QListView*>())
        if (auto* m = qobject_cast<QStringListModel*>(v->model()); m != nullptr && m->stringList() == styles)
            styleList_ = v;
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (styleList_ != nullptr && e->focusProxy() == styleList_) styleLine_ = e;
    if (styleList_ != nullptr) styleList_->setItemDelegate(new TStyleNames(styleList_));
    if (styleLine_ != nullptr) {
        const auto shown = [this](const QString& text) {
            if (const QString russian = StyleShownAs(text); russian != text) styleLine_->setText(russian);
        };
        connect(styleLine_, &QLineEdit::textChanged, this, shown);
        shown(styleLine_->text());
    }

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
