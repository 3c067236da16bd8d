#pragma once
// The element editor dialogs of edit mode. Each is built around a preview element and edits
// one target element's look (pen width and colours, an output field's font and its colour
// too), stored in the target's appearance file in a section named after the element:
//  - FormShow: the file gets the target's look at opening; the preview shows it;
//  - Enter in the width edit: the preview takes the width;
//  - "Применить": the preview's look goes to the target (through the file, under the
//    preview's own name); in the arrow dialog it reads the width edit first, in the others
//    the preview's width is the one Enter gave it;
//  - "Отменить": the target takes back the look stored at opening; the dialog closes;
//  - "Сохранить для всей группы": stores the target's look as it stands under its own name
//    and closes with OK, so the caller passes it on to the target's Tag group.
// A width is read as the program reads integers (a sign, "$" hexadecimal). A text that is not
// an integer is a conversion error, shown as the program shows one ("'7x' — не целое число.");
// an integer the looks files cannot keep (outside 0..1000) is told so. Either changes
// nothing and the dialog stays open.
// Created once per program and reused. Window thread only.
#include <QPointer>

#include <functional>
#include <string>

#include "components/Arrow.h"
#include "components/Barrel.h"
#include "components/OutField.h"
#include "components/Poligon.h"
#include "components/Pump.h"
#include "platform/ui/Form.h"

namespace vk::windows {

// The font dialog lists installed typefaces in points; the windows name fonts as the plant's
// files do ("Times New Roman", sizes in pixels). This asks for a font and its colour starting
// from the one shown and answers, on OK, what the operator chose: what they left as shown keeps
// the element's own name, size and colour. The dialog's sample is drawn on `ground`, the element's
// background as the operator sees it.
struct TChosenFont {
    std::string name;
    int points = 0;
    bool bold = false, italic = false;
    TColor color = vk::clWindowText;
};
bool ChooseFont(QWidget* parent, const QFont& shown, TColor shownColor, const std::string& ownName, int ownPoints,
                TColor ground, TChosenFont& out);

// Reports a look or font file that could not be written (an event, never a silent success).
void ReportUnsavedLook(const std::string& what);

// Parses a pen width typed into an editor: an integer (TryStrToInt) the looks files keep
// (IsStoredPenWidth). False otherwise, with the conversion error's message box ("'<text>' — не
// целое число.") or, for an integer out of range, "Толщина <n> вне пределов от 0 до 1000."
// (caption "Ошибка").
bool ParseWidth(const std::string& text, int& width);

// Asks the operator for a colour starting from `start`; false on cancel. Tests replace it.
extern std::function<bool(TColor start, TColor& chosen)> PickColor;

class TFormArrowEdit : public TForm {
public:
    explicit TFormArrowEdit(QWidget* owner);
    TArrow* Target = nullptr;
    TArrow* Arrow1 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* ButColor = nullptr;
    TButton* ButUse = nullptr;
    TBitBtn* BitBtn1 = nullptr;  // "Закрыть"
    TBitBtn* BitBtn2 = nullptr;  // "Отменить"
    TBitBtn* BitBtn3 = nullptr;  // "Сохранить для всей группы"

    void FormShow();
    void Edit1KeyDown(int key);
    void ButColorClick();
    bool ButUseClick();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn1Click() { SetModalResult(mrCancel); }
};

// The shared frame of the barrel, output-field, polygon and pump editors; P is the element.
template <class P>
class TPreviewEditor : public TForm {
public:
    TPreviewEditor(QWidget* owner, const char* name, const char* caption, const char* previewName,
                   const char* widthCaption);
    P* Target = nullptr;
    P* Preview = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* ButUse = nullptr;
    TBitBtn* BitBtn2 = nullptr;
    TBitBtn* BitBtn3 = nullptr;

    void FormShow();
    void Edit1KeyDown(int key);
    bool ButUseClick();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    // A colour button under the preview that changes one colour of it.
    TButton* AddColorButton(const char* name, const char* caption, std::function<TColor()> get,
                            std::function<void(TColor)> set);
    template <class E>
    void AddWallAndFillButtons(E* p, TButton*& pen, TButton*& brush);
    int nextButtonTop_ = 150;
};

class TFormEditBarrel : public TPreviewEditor<TBarrel> {
public:
    explicit TFormEditBarrel(QWidget* owner);
    TBarrel*& TestBarrel = Preview;
    TButton *ButWallColor = nullptr, *ButDownColor = nullptr, *BitBtn1 = nullptr;
};

class TFormOutFieldEdit : public TPreviewEditor<TOutField> {
public:
    explicit TFormOutFieldEdit(QWidget* owner);
    TOutField*& TestOutField = Preview;
    TButton *ButBrushColor = nullptr, *ButBorderColor = nullptr, *ButFont = nullptr;
};

class TFormEditPoligon : public TPreviewEditor<TPoligon> {
public:
    explicit TFormEditPoligon(QWidget* owner);
    TPoligon*& TestPoligon = Preview;
    TButton *ButPenColor = nullptr, *ButBrushColor = nullptr;
};

class TFormEditPump : public TPreviewEditor<TPump> {
public:
    explicit TFormEditPump(QWidget* owner);
    TPump*& TestPump = Preview;
    TButton *ButPenColor = nullptr, *ButBrushColor = nullptr;
};

// The program's editor dialogs; null until CreateEditorDialogs and once destroyed.
extern QPointer<TFormArrowEdit> FormArrowEdit;
extern QPointer<TFormEditBarrel> FormEditBarrel;
extern QPointer<TFormOutFieldEdit> FormOutFieldEdit;
extern QPointer<TFormEditPoligon> FormEditPoligon;
extern QPointer<TFormEditPump> FormEditPump;
// Creates the five dialogs owned by `owner` (once).
void CreateEditorDialogs(QWidget* owner);

}  // namespace vk::windows
