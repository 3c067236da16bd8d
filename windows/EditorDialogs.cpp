/*
 * Builds the five element editors and the helpers they share: a replaceable colour picker, a
 * pen-width parser, a font chooser and a report for an unwritten looks file. Each dialog works on
 * its Target, which the caller sets before ShowModal. FormShow first writes the target's look to
 * its file, and the preview editors then load the preview from that file and section. Применить
 * moves the preview's look to the target, Отменить reloads the target from its file, and Сохранить
 * для всей группы writes the target and closes with OK.
 */
#include "windows/EditorDialogs.h"

#include <QColorDialog>
#include <QFont>
#include <QFontInfo>

#include <algorithm>

#include "foundation/Eventlog.h"
#include "foundation/ui/Senkarutil.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Hooks.h"
#include "platform/ui/FontDialog.h"
#include "windows/ElementStyle.h"

namespace vk::windows {

// Null until CreateEditorDialogs runs; a QPointer turns null again if its dialog is destroyed,
// which the editor functions test before use.
QPointer<TFormArrowEdit> FormArrowEdit;
QPointer<TFormEditBarrel> FormEditBarrel;
QPointer<TFormOutFieldEdit> FormOutFieldEdit;
QPointer<TFormEditPoligon> FormEditPoligon;
QPointer<TFormEditPump> FormEditPump;

// Packs the chosen colour with red in the low byte, green next and blue above it: red 255, green
// 128, blue 0 gives 0x0080FF. A cancelled dialog yields an invalid colour and leaves chosen
// untouched.
std::function<bool(TColor, TColor&)> PickColor = [](TColor start, TColor& chosen) {
    const QColor c = QColorDialog::getColor(vk::ToQColor(start), nullptr);
    if (!c.isValid()) return false;
    chosen = static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
    return true;
};

void ReportUnsavedLook(const std::string& what) { EventPost("Не удалось записать файл оформления: " + what, 0); }

bool ParseWidth(const std::string& text, int& width) {
    int v = 0;
    if (!vk::TryStrToInt(text, v)) {
        // Shown as an escaped conversion error is shown: the program's title, the error icon.
        vk::ui::ShowMessageBox(vk::NotAnIntegerMessage(text), vk::ui::ApplicationTitle(), vk::MB_OK | vk::MB_ICONERROR);
        return false;
    }
    // The looks files keep only these widths: any other would be lost at the next load.
    if (!IsStoredPenWidth(v)) {
        vk::ui::ShowMessageBox("Толщина " + vk::IntToStr(v) + " вне пределов от " + vk::IntToStr(MinStoredPenWidth) +
                                   " до " + vk::IntToStr(MaxStoredPenWidth) + ".",
                               "Ошибка", vk::MB_OK | vk::MB_ICONERROR);
        return false;
    }
    // The width is written only after both checks pass, so a rejected text leaves the caller's
    // value as it was.
    width = v;
    return true;
}

bool ChooseFont(QWidget* parent, const QFont& shown, TColor shownColor, const std::string& ownName, int ownPoints,
                TColor ground, TChosenFont& out) {
    // The dialog finds neither a typeface it does not list nor a size in pixels: it starts
    // from the typeface and point size the screen really uses.
    const QFontInfo info(shown);
    QFont start(info.family());
    start.setPointSize(std::max(1, info.pointSize()));
    start.setBold(shown.bold());
    start.setItalic(shown.italic());
    QFont chosen = start;
    TColor color = shownColor;
    if (!vk::ui::ExecuteFontDialog(parent, chosen, color, ground)) return false;
    // A typeface left as it started keeps ownName, so an element named by a typeface the dialog
    // does not list keeps that name instead of the substitute.
    out.name = chosen.family() == start.family() ? ownName : chosen.family().toStdString();
    // The size changes only if the dialog returns a positive size different from the start:
    // starting at 10, choosing 12 gives 12, while leaving 10 gives ownPoints, which a caller may
    // pass as 0 for unchanged.
    out.points = chosen.pointSize() > 0 && chosen.pointSize() != start.pointSize() ? chosen.pointSize() : ownPoints;
    out.bold = chosen.bold();
    out.italic = chosen.italic();
    out.color = color;
    return true;
}

namespace {

// Every editor shares this frame: a tool-window border, centred, navy text and a 360 by 300 client
// area that the fixed positions below are laid out in.
void SetupDialog(TForm* f, const char* name, const char* caption) {
    f->SetName(name);
    f->SetCaption(caption);
    f->SetBorderStyle(bsToolWindow);
    f->SetPosition(poScreenCenter);
    f->SetFontColor(vk::clNavy);
    f->SetClientSize(360, 300);
}

// The caption label and the edit sit at x 180, to the right of the preview; every editor names its
// edit Edit1.
TEdit* WidthEdit(TForm* f, const char* caption, const char* text) {
    auto* l = new TLabel(f->Client());
    l->SetCaption(caption);
    l->SetBounds(180, 14, 170, 20);
    auto* e = new TEdit(f->Client());
    e->SetName("Edit1");
    e->SetText(text);
    e->SetBounds(180, 36, 80, 24);
    return e;
}

TButton* Button(TForm* f, const char* name, const char* caption, int x, int y, int w) {
    auto* b = new TButton(f->Client());
    b->SetName(name);
    b->SetCaption(caption);
    b->SetBounds(x, y, w, 28);
    return b;
}

TBitBtn* BitButton(TForm* f, const char* name, const char* caption, TBitBtnKind kind, int x, int y, int w) {
    auto* b = new TBitBtn(f->Client());
    b->SetName(name);
    b->SetKind(kind);
    b->SetCaption(caption);
    b->SetBounds(x, y, w, 28);
    if (kind != bkCustom) b->SetModalResult(mrNone);  // the handlers decide
    return b;
}

template <class T>
int PenWidthOf(const T* e) {
    return e->Pen()->Width();
}

}  // namespace

// --- arrow ---------------------------------------------------------------------------------------

TFormArrowEdit::TFormArrowEdit(QWidget* owner) : TForm(owner) {
    SetupDialog(this, "FormArrowEdit", "Свойства стрелок:");
    Arrow1 = new TArrow(Client());
    Arrow1->SetName("Arrow1");
    Arrow1->SetBounds(20, 20, 140, 110);
    Arrow1->SetColor(vk::clRed);
    Arrow1->SetArrowWidth(3);
    Edit1 = WidthEdit(this, "Толщина:", "3");
    ButColor = Button(this, "ButColor", "Цвет", 180, 74, 160);
    ButUse = Button(this, "ButUse", "Применить", 20, 176, 150);
    BitBtn1 = BitButton(this, "BitBtn1", "Закрыть", bkCustom, 190, 176, 150);
    BitBtn2 = BitButton(this, "BitBtn2", "Отменить", bkCancel, 20, 214, 150);
    BitBtn3 = BitButton(this, "BitBtn3", "Сохранить для всей группы", bkCustom, 20, 252, 320);
    ButColor->OnClick = [this] { ButColorClick(); };
    ButUse->OnClick = [this] { ButUseClick(); };
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    BitBtn3->OnClick = [this] { BitBtn3Click(); };
    // Enter in the width edit is routed as key 13, the only key Edit1KeyDown acts on.
    QObject::connect(Edit1, &QLineEdit::returnPressed, Edit1, [this] { Edit1KeyDown(13); });
    OnShow = [this] { FormShow(); };
}

void TFormArrowEdit::FormShow() {
    if (Target == nullptr) return;
    Arrow1->SetArrowWidth(Target->ArrowWidth());
    Arrow1->SetColor(Target->Color());
    Edit1->SetText(std::to_string(Target->ArrowWidth()));
    // Writes the target's current look to its file before any change is made; a failed write is
    // only reported and the dialog still opens.
    if (!Target->SaveConfig()) ReportUnsavedLook(Target->ConfigName());
}

void TFormArrowEdit::Edit1KeyDown(int key) {
    int w = 0;
    if (key == 13 && ParseWidth(Edit1->Text(), w)) Arrow1->SetArrowWidth(w);
}

void TFormArrowEdit::ButColorClick() {
    TColor c = Arrow1->Color();
    // c serves as both start and result: on cancel PickColor leaves it alone and the preview is
    // not touched.
    if (PickColor(c, c)) Arrow1->SetColor(c);
}

bool TFormArrowEdit::ButUseClick() {
    int w = 0;
    // A bad width aborts the whole apply, so a colour chosen meanwhile does not reach the target
    // either.
    if (!ParseWidth(Edit1->Text(), w)) return false;
    Arrow1->SetArrowWidth(w);
    if (Target != nullptr) {
        // The arrow target is changed directly from the preview, not through its file, so its own
        // section still holds what FormShow wrote.
        Target->SetArrowWidth(w);
        Target->SetColor(Arrow1->Color());
    }
    return true;
}

void TFormArrowEdit::BitBtn2Click() {
    // Reloads the target from its appearance file, which in this dialog only FormShow and BitBtn3
    // write.
    if (Target != nullptr) Target->LoadConfig("");
    SetModalResult(mrCancel);
}

void TFormArrowEdit::BitBtn3Click() {
    // The target's look as it stands (what "Применить" gave it, or the look at opening).
    if (Target != nullptr && !Target->SaveConfig()) ReportUnsavedLook(Target->ConfigName());
    // mrOk is the result EditWithDialog waits for before it passes the look on to the target's Tag
    // group.
    SetModalResult(mrOk);
}

// --- the preview editors ----------------------------------------------------------------------------

template <class P>
TPreviewEditor<P>::TPreviewEditor(QWidget* owner, const char* name, const char* caption, const char* previewName,
                                  const char* widthCaption)
    : TForm(owner) {
    SetupDialog(this, name, caption);
    Preview = new P(this->Client());
    Preview->SetName(previewName);
    Preview->SetBounds(20, 20, 140, 120);
    Edit1 = WidthEdit(this, widthCaption, "2");
    ButUse = Button(this, "ButUse", "Применить", 20, 176, 150);
    BitBtn2 = BitButton(this, "BitBtn2", "Отменить", bkCancel, 190, 176, 150);
    BitBtn3 = BitButton(this, "BitBtn3", "Сохранить для всей группы", bkCustom, 20, 214, 320);
    ButUse->OnClick = [this] { ButUseClick(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    BitBtn3->OnClick = [this] { BitBtn3Click(); };
    QObject::connect(Edit1, &QLineEdit::returnPressed, Edit1, [this] { Edit1KeyDown(13); });
    this->OnShow = [this] { FormShow(); };
    // Colour buttons start at 70 and step down by 34 each, so three buttons sit at 70, 104 and
    // 138.
    nextButtonTop_ = 70;
}

template <class P>
TButton* TPreviewEditor<P>::AddColorButton(const char* name, const char* caption, std::function<TColor()> get,
                                           std::function<void(TColor)> set) {
    TButton* b = Button(this, name, caption, 180, nextButtonTop_, 160);
    nextButtonTop_ += 34;
    b->OnClick = [get, set] {
        TColor c = get();
        // The handler calls get for the starting colour and calls set only when the pick is
        // confirmed.
        if (PickColor(c, c)) set(c);
    };
    return b;
}

template <class P>
void TPreviewEditor<P>::FormShow() {
    if (Target == nullptr) return;
    // The target's look is written first, so the preview's load below reads the look the target
    // has now.
    if (!Target->SaveConfig()) ReportUnsavedLook(Target->ConfigName());
    Preview->SetConfigName(Target->ConfigName());
    // The preview takes the target's file and reads the target's section, so it shows the same
    // look under its own name.
    Preview->LoadConfig(Target->Name());
    Preview->UpdateChanges();
    Edit1->SetText(std::to_string(PenWidthOf(Preview)));
}

template <class P>
void TPreviewEditor<P>::Edit1KeyDown(int key) {
    int w = 0;
    if (key == 13 && ParseWidth(Edit1->Text(), w)) SetPenWidthOf(Preview, w);
}

template <class P>
bool TPreviewEditor<P>::ButUseClick() {
    // The preview's look as it stands: its width comes from Enter in the edit, not from here.
    if (!Preview->SaveConfig()) {
        // If the preview cannot be written, the target is not reloaded, since it would read a
        // stale section.
        ReportUnsavedLook(Preview->ConfigName());
        return false;
    }
    // The target reads the section written under the preview's name, so its own section keeps the
    // look from opening.
    if (Target != nullptr) Target->LoadConfig(Preview->Name());
    return true;
}

template <class P>
void TPreviewEditor<P>::BitBtn2Click() {
    // Применить wrote only the preview's section, so the target's own section still holds what
    // FormShow stored when this reload runs.
    if (Target != nullptr) Target->LoadConfig("");
    this->SetModalResult(mrCancel);
}

template <class P>
void TPreviewEditor<P>::BitBtn3Click() {
    // The target's look as it stands (what "Применить" gave it, or the look at opening).
    if (Target != nullptr && !Target->SaveConfig()) ReportUnsavedLook(Target->ConfigName());
    this->SetModalResult(mrOk);
}

// The member definitions live in this file, so only these four element types can be used as P.
template class TPreviewEditor<TBarrel>;
template class TPreviewEditor<TOutField>;
template class TPreviewEditor<TPoligon>;
template class TPreviewEditor<TPump>;

TFormEditBarrel::TFormEditBarrel(QWidget* owner)
    : TPreviewEditor<TBarrel>(owner, "FormEditBarrel", "Свойства индикатора уровня", "TestBarrel", "Толщина стенок:") {
    TBarrel* p = Preview;
    p->SetColor(vk::clGray);
    p->SetUpColor(vk::clAqua);
    p->SetDownColor(vk::clNavy);
    p->SetMaxLevel(10);
    p->SetWaterLevel(8);
    SetPenColorOf(p, vk::clYellow);
    ButWallColor = AddColorButton("ButWallColor", "Цвет стенок", [p] { return p->Pen()->Color(); },
                                  [p](TColor c) { SetPenColorOf(p, c); });
    ButDownColor = AddColorButton("ButDownColor", "Цвет внизу", [p] { return p->DownColor(); },
                                  [p](TColor c) { p->SetDownColor(c); });
    BitBtn1 = AddColorButton("BitBtn1", "Цвет вверху", [p] { return p->UpColor(); },
                             [p](TColor c) { p->SetUpColor(c); });
}

TFormOutFieldEdit::TFormOutFieldEdit(QWidget* owner)
    : TPreviewEditor<TOutField>(owner, "FormOutFieldEdit", "Свойства поля вывода:", "TestOutField",
                                "Толщина границы:") {
    TOutField* p = Preview;
    // A sample value and format, so that the font and colours can be judged on real text.
    p->SetOutFormat("##0 т");
    p->SetOutValue(297);
    SetPenColorOf(p, vk::clGray);
    p->SetBounds(20, 60, 140, 40);
    // The form's text is set back to window text, unlike the navy that SetupDialog gives the other
    // editors.
    SetFontColor(vk::clWindowText);
    ButBrushColor = AddColorButton("ButBrushColor", "Цвет фона", [p] { return p->Brush()->Color(); },
                                   [p](TColor c) { SetBrushColorOf(p, c); });
    ButBorderColor = AddColorButton("ButBorderColor", "Цвет границы", [p] { return p->Pen()->Color(); },
                                    [p](TColor c) { SetPenColorOf(p, c); });
    ButFont = Button(this, "ButFont", "Шрифт", 180, nextButtonTop_, 160);
    ButFont->OnClick = [this, p] {
        TChosenFont f;
        // The field's own fill, or what shows through it.
        const bool filled = !p->Transparent() && p->Brush()->Style() != vk::bsClear;
        const TColor ground = filled ? p->Brush()->Color() : vk::FromQColor(p->palette().color(QPalette::Window));
        // Passing ownPoints 0 makes an unchanged size come back as 0, which the size step below
        // skips.
        if (!ChooseFont(this, vk::ToQFont(*p->Font()), p->Font()->Color(), p->Font()->Name(), 0, ground, f)) return;
        vk::TFont font;
        // The change is built on a copy of the current font, so the properties the dialog does not
        // touch stay as they were.
        font.Assign(*p->Font());
        font.SetName(f.name);
        font.SetColor(f.color);
        if (f.points > 0) font.SetSize(f.points);  // 0: the size was left as it was
        // Bold and italic are cleared and then set from the choice; other style bits, such as
        // underline, survive.
        font.SetStyle((font.Style() & ~(vk::fsBold | vk::fsItalic)) | (f.bold ? vk::fsBold : 0u) |
                      (f.italic ? vk::fsItalic : 0u));
        p->SetFont(&font);
    };
}

// The polygon's and the pump's look: yellow fill, red walls, a button for each.
template <class P>
template <class E>
void TPreviewEditor<P>::AddWallAndFillButtons(E* p, TButton*& pen, TButton*& brush) {
    SetBrushColorOf(p, vk::clYellow);
    SetPenColorOf(p, vk::clRed);
    pen = AddColorButton("ButPenColor", "Цвет стенок", [p] { return p->Pen()->Color(); },
                         [p](TColor c) { SetPenColorOf(p, c); });
    brush = AddColorButton("ButBrushColor", "Цвет заливки", [p] { return p->Brush()->Color(); },
                           [p](TColor c) { SetBrushColorOf(p, c); });
}

TFormEditPoligon::TFormEditPoligon(QWidget* owner)
    : TPreviewEditor<TPoligon>(owner, "FormEditPoligon", "Свойства многоугольника:", "TestPoligon",
                               "Толщина стенок:") {
    TPoligon* p = Preview;
    p->SetPointList({"50; 0", "75;75", "0; 50", "75;25", "50;100", "25;25", "100;50", "25;75"});
    AddWallAndFillButtons(p, ButPenColor, ButBrushColor);
}

TFormEditPump::TFormEditPump(QWidget* owner)
    : TPreviewEditor<TPump>(owner, "FormEditPump", "Свойства насоса:", "TestPump", "Толщина стенок:") {
    TPump* p = Preview;
    AddWallAndFillButtons(p, ButPenColor, ButBrushColor);
}

void CreateEditorDialogs(QWidget* owner) {
    // Only the arrow dialog is checked: once it exists the call does nothing, and if it was
    // destroyed all five are created again.
    if (FormArrowEdit != nullptr) return;
    FormArrowEdit = new TFormArrowEdit(owner);
    FormEditBarrel = new TFormEditBarrel(owner);
    FormOutFieldEdit = new TFormOutFieldEdit(owner);
    FormEditPoligon = new TFormEditPoligon(owner);
    FormEditPump = new TFormEditPump(owner);
}

}  // namespace vk::windows
