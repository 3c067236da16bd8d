#pragma once
// The font dialog of the windows: Qt's font dialog with the text's colour in its "Эффекты" group,
// as the operators know it: a list of the sixteen named colours with their swatches, and a
// swatch button that opens the colour dialog for any other colour. The texts are Russian (Qt's
// own parts through the translations the program loads, the colour row ours, and the four common
// style names a typeface gives in English: "Regular", "Bold", "Italic", "Bold Italic"). Enter accepts,
// Escape cancels and changes nothing; Tab reaches the colour list after the effects.
//
// A colour the operator does not touch comes back as it went in, a system colour included.
// The sample ("Пример") is drawn on the element's own background when the caller gives it and the
// text colour reads on it; otherwise on white or black, whichever the text colour reads on (white
// text is never shown on a white box).
// Every window asks through ExecuteFontDialog; a test answers the dialog as the operator would,
// through QApplication::activeModalWidget(). Window thread only.
#include <QFont>
#include <QFontDialog>

#include <optional>

#include "platform/core/Color.h"

class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;

namespace vk::ui {

class TFontDialog : public QFontDialog {
public:
    // `ground`: the background of the element whose font is chosen, when it has one.
    TFontDialog(const QFont& font, TColor color, QWidget* parent = nullptr, std::optional<TColor> ground = {});

    TColor TextColor() const { return color_; }
    void SetTextColor(TColor c);
    // The colour list: the sixteen named colours, then "Другой" while the colour is none of them.
    QComboBox* ColorList() const { return list_; }
    // The swatch button "Другой...": opens the colour dialog on the current colour.
    QPushButton* ColorButton() const { return button_; }
    // The sample line of the dialog and the ground it is drawn on now.
    QLineEdit* Sample() const { return sample_; }
    TColor SampleGround() const;
    // Qt's list of the typeface's styles and the line above it (null when not found).
    QListView* StyleList() const { return styleList_; }
    QLineEdit* StyleLine() const { return styleLine_; }
    // The name a style is shown by: the Russian one of the four common names, else as given.
    static QString StyleShownAs(const QString& style);

    // The named colours of the list, in its order.
    static constexpr int NamedColorCount = 16;
    static TColor NamedColor(int index);

private:
    void PickOtherColor();
    void ShowColor();
    TColor color_;
    std::optional<TColor> ground_;
    QComboBox* list_ = nullptr;
    QPushButton* button_ = nullptr;
    QLineEdit* sample_ = nullptr;
    QListView* styleList_ = nullptr;
    QLineEdit* styleLine_ = nullptr;
};

// Asks for a font and its colour, starting from `font` and `color`, in a dialog owned by
// `parent`, the sample on `ground` (the element's background, when it has one). On OK both take
// the choice and the result is true; on cancel both stay unchanged.
bool ExecuteFontDialog(QWidget* parent, QFont& font, TColor& color, std::optional<TColor> ground = {});

}  // namespace vk::ui
