#pragma once
// The form base class: every window of the programs derives from TForm. A form is a
// top-level window whose client area (Client()) holds its controls at the positions the
// window gives; it can also be the MDI frame (fsMDIForm: the client area is the MDI area,
// with the menu and tool bars above it) or an MDI child (fsMDIChild: shown inside the
// owner's MDI area).
#include <QMainWindow>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"

class QMdiArea;
class QMdiSubWindow;
class QEventLoop;
class TForm;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// Border icons as a set of flags; 0 leaves the window with no system buttons at all.
enum TBorderIcon : int { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

namespace vk::ui {
// Gives a maximised top-level window the screen's available area. Without a window manager
// nobody else does (the session "Заменять собой оболочку" starts has none), and a window
// manager that does maximise it starts from the same rectangle.
void FillAvailableScreen(QWidget* window);
// The form a widget belongs to: the nearest form among its ancestors (an MDI child is a form of
// its own inside its frame); null outside any form.
TForm* FormOf(QWidget* w);
// Marks a control that acts on Enter itself as a button would (a colour swatch opens its dialog
// on it): Enter there presses no button, and while it holds the focus no button is drawn as the
// default one.
void SetTakesEnter(QWidget* control);
}  // namespace vk::ui

class TForm : public QMainWindow, public TButtonHost {
public:
    // `owner` owns the form (it is destroyed with it); an MDI child's owner is the MDI frame.
    explicit TForm(QWidget* owner = nullptr, TFormStyle style = fsNormal);
    ~TForm() override;

    // Where the form's controls go.
    QWidget* Client() const { return client_; }

    std::string Name() const { return objectName().toStdString(); }
    void SetName(const std::string& n) { setObjectName(vk::ui::QStr(n)); }
    std::string Caption() const { return windowTitle().toStdString(); }
    void SetCaption(const std::string& c) { setWindowTitle(vk::ui::QStr(c)); }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetBounds(int l, int t, int w, int h);
    int ClientWidth() const { return client_->width(); }
    int ClientHeight() const { return client_->height(); }
    // The client area's size; the window grows by whatever its menu and bars take.
    void SetClientSize(int w, int h);

    void SetBorderStyle(TFormBorderStyle s);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderIcons(int icons);
    int BorderIcons() const { return borderIcons_; }
    void SetFormStyle(TFormStyle s);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetPosition(TPosition p) { position_ = p; }
    TPosition Position() const { return position_; }

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    void SetFont(const std::string& name, int height, bool bold, bool italic = false);
    void SetFont(const vk::TFont& f);
    void SetFontColor(TColor c);

    TWindowState WindowState() const;
    void SetWindowState(TWindowState s);

    bool Visible() const;
    void Show();
    // Shown and lifted on top like Show, but the keyboard stays where it is: for a window a
    // program puts up while another program has the keyboard.
    void ShowWithoutActivating();
    // Shown below every other window on screen, the keyboard left where it is: for a window that
    // must not come up over the program the operator works in.
    void ShowBehind();
    void Hide();
    // Asks the form to close: OnCloseQuery, then OnClose decides what closing does.
    void Close();
    // Shows the form modally and returns its modal result once a button or Close ends it.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) override;
    void BringToFront();
    // Puts the form below every other window on screen; the keyboard, when it has it, goes back
    // as when the form hides.
    void SendToBack();
    // Draws the button Enter presses as the default one: the focused button of this form (Enter
    // presses the focused button), else the buttons made Default. The
    // buttons call it when the focus comes or goes and when their Default changes.
    void MarkDefaultButton() override;

    // The MDI frame's area (null unless fsMDIForm) and its active child.
    QMdiArea* MdiArea() const { return mdiArea_; }
    TForm* ActiveMDIChild() const;
    // The subwindow an MDI child lives in (null otherwise).
    QMdiSubWindow* MdiSubWindow() const { return subWindow_; }

    // The program's main form: closing it ends the message loop.
    static void SetMainForm(TForm* f);
    static TForm* MainForm();

    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void(TCloseAction& action)> OnClose;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnResize;
    int Tag = 0;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Enter and Escape as a dialog takes them: true when the key pressed a button.
    bool DialogKey(QKeyEvent* e);
    // The visible, enabled button of this form (not of a form inside it) with the flag asked for.
    TButton* FindButton(bool cancel) const;
    // The buttons of this form itself: none of a form inside it, and none of a dialog of Qt's
    // own made over it (the print dialog, a message box), whose buttons are no TButton.
    std::vector<TButton*> OwnButtons() const;
    void ApplyWindowFlags();
    // A fixed border keeps the form at its size, except a maximised MDI child, which fills its
    // frame's client area.
    void ApplySizeRule();
    void PlaceOnFirstShow();
    // Shown without taking the keyboard, on top of the other windows or below them all.
    void ShowInactive(bool onTop);
    QWidget* Frame() const;  // the window that carries the geometry (subwindow for MDI children)

    QWidget* client_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    QMdiSubWindow* subWindow_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    TFormBorderStyle borderStyle_ = bsSizeable;
    int borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TColor color_ = vk::clBtnFace;
    int modalResult_ = 0;
    bool placed_ = false;
    QSize fixedSize_;  // the size a fixed border keeps (the last one set)
};
