// The font dialog with the text's colour, rendered offscreen and used by keyboard as an operator
// uses it: Tab from the effects to the colour list and the swatch button, Enter accepts, Escape
// cancels without change, the colour dialog behind the swatch button.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/FontDialog.h"
#include "platform/ui/Graphics.h"
#include "support/GuiEnvironment.h"
#include "support/Screenshot.h"

namespace {

using vk::ui::TFontDialog;

void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, mods);
}

QCheckBox* LastEffect(TFontDialog& d) {
    for (QGroupBox* g : d.findChildren<QGroupBox*>())
        if (auto checks = g->findChildren<QCheckBox*>(); !checks.isEmpty()) return checks.back();
    return nullptr;
}

// The modal dialog that is open now, once it has the keyboard.
template <class D>
D* OpenDialog() {
    auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
    if (d != nullptr) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    }
    return d;
}

// From the last effects box, Tab reaches the colour list.
void TabToColorList(TFontDialog& d) {
    QCheckBox* last = LastEffect(d);
    ASSERT_NE(last, nullptr);
    last->setFocus();
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), d.ColorList());
}

// Answers the colour dialog that the next step opens, by keyboard: the colour typed into its
// "HTML:" field and Enter, or Escape when `answer` is invalid.
void AnswerColorDialog(QColor answer) {
    QTimer::singleShot(0, [answer] {
        auto* c = OpenDialog<QColorDialog>();
        ASSERT_NE(c, nullptr);
        if (answer.isValid()) {
            QLineEdit* html = nullptr;
            for (QLineEdit* e : c->findChildren<QLineEdit*>())
                if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()) == nullptr) html = e;
            ASSERT_NE(html, nullptr);
            html->setFocus();
            html->selectAll();
            QTest::keyClicks(html, answer.name());
            QTest::keyClick(html, Qt::Key_Return);
            EXPECT_EQ(c->result(), QDialog::Accepted);
        } else {
            QTest::keyClick(c->focusWidget() != nullptr ? c->focusWidget() : c, Qt::Key_Escape);
        }
        if (c->isVisible()) {
            ADD_FAILURE() << "the colour dialog stayed open";
            c->reject();
        }
    });
}

// Enter on the swatch button opens the colour dialog; back in the font dialog, Shift+Tab
// returns to the colour list.
void ColorDialogThroughTheButton(TFontDialog& d, QColor answer) {
    TabToColorList(d);
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), d.ColorButton());
    AnswerColorDialog(answer);
    Press(Qt::Key_Return);
    // The window system hands the keyboard back to the font dialog.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    Press(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), d.ColorList());
}

TEST(FontDialog, KeyboardChoosesTheColourAndEscapeChangesNothing) {
    struct Case {
        const char* what;
        TColor start;
        std::function<void(TFontDialog&)> operate;
        bool ok;
        TColor color;
        int points;
    };
    const Case cases[] = {
        {"Enter with nothing touched gives a system colour back as it was", vk::clWindowText,
         [](TFontDialog& d) {
             EXPECT_EQ(d.ColorList()->currentText().toStdString(), "Другой");
             Press(Qt::Key_Return);
         },
         true, vk::clWindowText, 12},
        {"a named colour from the list", vk::clRed,
         [](TFontDialog& d) {
             TabToColorList(d);
             EXPECT_EQ(d.ColorList()->currentText().toStdString(), "Красный");
             for (int i = 0; i < 3; ++i) Press(Qt::Key_Down);
             EXPECT_EQ(d.ColorList()->currentText().toStdString(), "Синий");
             Press(Qt::Key_Return);
         },
         true, vk::clBlue, 12},
        {"a colour and a size together", vk::clRed,
         [](TFontDialog& d) {
             QFont f = d.currentFont();
             f.setPointSize(18);
             d.setCurrentFont(f);
             TabToColorList(d);
             Press(Qt::Key_Up);
             Press(Qt::Key_Return);
         },
         true, vk::clSilver, 18},
        {"Escape after a change cancels it", vk::clRed,
         [](TFontDialog& d) {
             TabToColorList(d);
             Press(Qt::Key_Down);
             EXPECT_EQ(d.TextColor(), vk::clLime);
             Press(Qt::Key_Escape);
         },
         false, vk::clRed, 12},
        {"another colour from the colour dialog", vk::clRed,
         [](TFontDialog& d) {
             ColorDialogThroughTheButton(d, QColor(0x12, 0x34, 0x56));
             EXPECT_EQ(d.ColorList()->currentText().toStdString(), "Другой");
             Press(Qt::Key_Return);
         },
         true, vk::RGBColor(0x12, 0x34, 0x56), 12},
        {"the colour dialog cancelled keeps the colour", vk::clRed,
         [](TFontDialog& d) {
             ColorDialogThroughTheButton(d, QColor());
             EXPECT_EQ(d.ColorList()->currentText().toStdString(), "Красный");
             Press(Qt::Key_Return);
         },
         true, vk::clRed, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFont font(QStringLiteral("Liberation Serif"), 12);
        TColor color = c.start;
        QTimer::singleShot(0, [&c] {
            auto* d = OpenDialog<TFontDialog>();
            ASSERT_NE(d, nullptr);
            c.operate(*d);
            if (d->isVisible()) {
                ADD_FAILURE() << "the font dialog stayed open";
                d->reject();
            }
        });
        EXPECT_EQ(vk::ui::ExecuteFontDialog(nullptr, font, color), c.ok);
        EXPECT_EQ(color, c.color);
        EXPECT_EQ(font.pointSize(), c.points);
        EXPECT_EQ(font.family().toStdString(), "Liberation Serif");
        EXPECT_FALSE(font.bold());
        EXPECT_FALSE(font.italic());
    }
}

// The dialog opens on the style the text has, whatever language its style names are shown in,
// so OK with nothing touched gives the same style back.
TEST(FontDialog, OkWithNothingTouchedKeepsTheStyle) {
    struct Case {
        const char* family;
        bool bold, italic;
    } cases[] = {{"Liberation Serif", false, false}, {"Liberation Serif", true, false},
                 {"Liberation Sans", false, true},   {"Liberation Sans", true, true},
                 {"DejaVu Sans", false, false},      {"DejaVu Sans", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        QFont font(QString::fromUtf8(c.family), 12);
        font.setBold(c.bold);
        font.setItalic(c.italic);
        TColor color = vk::clNavy;
        QTimer::singleShot(0, [] {
            auto* d = OpenDialog<TFontDialog>();
            ASSERT_NE(d, nullptr);
            d->accept();
        });
        ASSERT_TRUE(vk::ui::ExecuteFontDialog(nullptr, font, color));
        EXPECT_EQ(font.family().toStdString(), c.family);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.pointSize(), 12);
        EXPECT_EQ(color, vk::clNavy);
    }
}

// Checks the style list shows the four styles by their Russian names, then chooses `shown` in
// it by keyboard and presses Enter.
void ChooseStyle(TFontDialog& d, const std::string& shown) {
    QListView* list = d.StyleList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(d.StyleLine(), nullptr);
    std::vector<std::string> names;
    int row = -1;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        const QModelIndex at = list->model()->index(i, 0);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(list->itemDelegateForIndex(at));
        ASSERT_NE(delegate, nullptr);
        names.push_back(delegate->displayText(at.data(), QLocale()).toStdString());
        if (names.back() == shown) row = i;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Курсив", "Обычный", "Полужирный", "Полужирный курсив"}));
    ASSERT_GE(row, 0);
    d.StyleLine()->setFocus();  // the line gives the keyboard to the list
    ASSERT_EQ(QApplication::focusWidget(), list);
    Press(Qt::Key_Home);
    for (int i = 0; i < row; ++i) Press(Qt::Key_Down);
    EXPECT_EQ(d.StyleLine()->text().toStdString(), shown);
    if (shown == "Полужирный курсив") vktest::SaveShot(d.grab(), "font_dialog_styles.png");
    Press(Qt::Key_Return);
}

// The style list and the line above it show the typeface's styles by their Russian names; the
// style chosen by keyboard under its Russian name gives the font of that style.
TEST(FontDialog, StylesAreShownInRussianAndGiveTheirFont) {
    struct Case {
        const char* shown;
        bool bold, italic;
    } cases[] = {{"Обычный", false, false},
                 {"Полужирный", true, false},
                 {"Курсив", false, true},
                 {"Полужирный курсив", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Each choice starts from the opposite style, so the font must change to match it.
        QFont font(QStringLiteral("Liberation Serif"), 12);
        font.setBold(!c.bold);
        font.setItalic(!c.italic);
        TColor color = vk::clNavy;
        QTimer::singleShot(0, [&c] {
            auto* d = OpenDialog<TFontDialog>();
            ASSERT_NE(d, nullptr);
            ChooseStyle(*d, c.shown);
            if (d->isVisible()) {
                ADD_FAILURE() << "the font dialog stayed open";
                d->reject();
            }
        });
        EXPECT_TRUE(vk::ui::ExecuteFontDialog(nullptr, font, color));
        EXPECT_EQ(font.family().toStdString(), "Liberation Serif");
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.pointSize(), 12);
    }
    // Names other than the four are shown as the typeface gives them.
    EXPECT_EQ(TFontDialog::StyleShownAs(QStringLiteral("Book")).toStdString(), "Book");
}

bool HasColour(const QImage& img, const QColor& c) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == c) return true;
    return false;
}

// The colour row sits in the effects group, in Russian, with a swatch in the chosen colour; the
// sample text takes the colour.
TEST(FontDialog, TheColourRowIsShownInRussianUnderTheEffects) {
    TFontDialog d(QFont(QStringLiteral("Liberation Serif"), 12), vk::clRed);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    vktest::SaveShot(d.grab(), "font_dialog.png");

    QGroupBox* effects = LastEffect(d) != nullptr ? qobject_cast<QGroupBox*>(LastEffect(d)->parentWidget()) : nullptr;
    ASSERT_NE(effects, nullptr);
    for (QWidget* w : std::initializer_list<QWidget*>{d.ColorList(), d.ColorButton()}) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->parentWidget(), effects);
        EXPECT_TRUE(effects->rect().contains(w->geometry())) << w->objectName().toStdString();
    }
    std::vector<std::string> names;
    for (int i = 0; i < d.ColorList()->count(); ++i) names.push_back(d.ColorList()->itemText(i).toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"Черный", "Бордовый", "Зеленый", "Оливковый", "Темно-синий",
                                               "Фиолетовый", "Сине-зеленый", "Серый", "Серебряный", "Красный",
                                               "Ярко-зеленый", "Желтый", "Синий", "Фуксия", "Голубой", "Белый"}));
    for (int i = 0; i < TFontDialog::NamedColorCount; ++i)
        EXPECT_TRUE(HasColour(d.ColorList()->itemIcon(i).pixmap(24, 14).toImage(), vk::ToQColor(TFontDialog::NamedColor(i))))
            << names[i];
    auto* caption = qobject_cast<QLabel*>(effects->findChild<QLabel*>());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text().toStdString(), "&Цвет:");
    EXPECT_EQ(caption->buddy(), d.ColorList());
    EXPECT_EQ(d.ColorButton()->text().toStdString(), "Другой...");
    EXPECT_TRUE(HasColour(d.ColorButton()->grab().toImage(), QColor(255, 0, 0)));

    auto* sample = d.findChild<QLineEdit*>();
    for (QGroupBox* g : d.findChildren<QGroupBox*>())
        if (g != effects) sample = g->findChild<QLineEdit*>();
    ASSERT_NE(sample, nullptr);
    d.SetTextColor(vk::clBlue);
    EXPECT_EQ(sample->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_TRUE(HasColour(d.ColorButton()->grab().toImage(), QColor(0, 0, 255)));
    vktest::SaveShot(d.grab(), "font_dialog_blue.png");

    // Qt's own parts of the dialog speak Russian too, where its translations are installed.
    const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    if (QFile::exists(qm)) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Выбор шрифта");
        EXPECT_EQ(effects->title().toStdString(), "Эффекты");
    }
    d.close();
}

}  // namespace

// The sample reads in every colour: on the element's own background when the text reads on it,
// else on white or black, whichever contrasts with the text (white text on a white box was blank).
TEST(FontDialog, TheSampleIsDrawnOnAGroundItsColourReadsOn) {
    struct Case {
        const char* what;
        TColor color;
        std::optional<TColor> element;
        TColor ground;
    };
    const Case cases[] = {
        {"white, no element ground", vk::clWhite, std::nullopt, vk::clBlack},
        {"black, no element ground", vk::clBlack, std::nullopt, vk::clWhite},
        {"yellow, no element ground", vk::clYellow, std::nullopt, vk::clBlack},
        {"white on a teal element", vk::clWhite, vk::clTeal, vk::clTeal},
        {"black on a silver element", vk::clBlack, vk::clSilver, vk::clSilver},
        {"white on a white element", vk::clWhite, vk::clWhite, vk::clBlack},
        {"black on a navy element", vk::clBlack, vk::clNavy, vk::clWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFontDialog d(QFont(QStringLiteral("Arial"), 14), c.color, nullptr, c.element);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        ASSERT_NE(d.Sample(), nullptr);
        EXPECT_EQ(d.SampleGround(), c.ground);
        const QImage shot = d.Sample()->grab().toImage();
        if (&c == cases) vktest::SaveShot(d.grab(), "font_dialog_white.png");
        vktest::SaveShot(shot, (std::string("font_sample_") + std::to_string(&c - cases) + ".png").c_str());
        // Inside the frame: the ground, and the text's pixels, which differ from it.
        const QRect inside = d.Sample()->rect().adjusted(4, 4, -4, -4);
        const QColor ground = vk::ToQColor(c.ground), text = vk::ToQColor(c.color);
        int onGround = 0, textLike = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor p = shot.pixelColor(x, y);
                const auto near = [&p](const QColor& q) {
                    return std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                               std::abs(p.blue() - q.blue()) <
                           60;
                };
                onGround += near(ground);
                textLike += near(text);
            }
        EXPECT_GT(onGround, inside.width() * inside.height() / 2) << "the ground";
        EXPECT_GT(textLike, 30) << "the text, apart from its ground";
        d.close();
    }
}
