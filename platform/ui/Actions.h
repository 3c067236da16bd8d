#pragma once
// Actions and what shows them: image lists, the main menu, pop-up menus and tool bars. An
// action carries caption, hint, short cut, image, Enabled and Visible; every menu item and
// tool button bound to it follows those and runs its OnExecute. OnUpdate runs before a menu
// opens and on a window timer the frame owns, so an action can switch itself.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>

#include <string>
#include <vector>

#include "platform/ui/Controls.h"

class TForm;

class TImageList {
public:
    TImageList(int width, int height) : width_(width), height_(height) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    // Adds a picture (scaled to the list's size) and returns its index.
    int Add(const QPixmap& p);
    // An empty picture for an index out of range.
    QPixmap Get(int index) const;

private:
    int width_;
    int height_;
    std::vector<QPixmap> images_;
};

class TAction : public QAction {
public:
    explicit TAction(QObject* owner);
    std::string Name() const { return objectName().toStdString(); }
    void SetName(const std::string& n) { setObjectName(vk::ui::QStr(n)); }
    std::string Caption() const;  // without the '&' markers
    // '&' marks the accelerator letter, as in "Вы&xод".
    void SetCaption(const std::string& c);
    std::string Hint() const { return toolTip().toStdString(); }
    void SetHint(const std::string& h);
    std::string Category() const { return category_; }
    void SetCategory(const std::string& c) { category_ = c; }
    // Key text such as "F1" or "Alt+F1"; empty for none.
    void SetShortCut(const std::string& keys);
    std::string ShortCut() const { return shortcut().toString(QKeySequence::PortableText).toStdString(); }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i, const TImageList* images);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool e) { setEnabled(e); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool v) { setVisible(v); }
    // Runs OnExecute when the action is enabled; true when a handler ran.
    bool Execute();
    void Update() { vk::ui::SafeCall(OnUpdate); }
    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;
    int Tag = 0;

private:
    std::string category_;
    int imageIndex_ = -1;
};

// A menu (the main menu's top items, their submenus, or a pop-up menu). With `images`, an
// action's item shows the picture of the action's image index in that list, at the list's size
// (the tool bar keeps the action's own picture).
class TMenuItem {
public:
    explicit TMenuItem(QMenu* menu, const TImageList* images = nullptr);
    void Add(TAction* a);
    void AddSeparator();
    TMenuItem AddSubmenu(const std::string& caption);
    QMenu* Menu() const { return menu_; }

private:
    QMenu* menu_;
    const TImageList* images_;
};

// The form's main menu bar. Its items show their actions' pictures from `Images` when set
// (before the items are added).
class TMainMenu {
public:
    explicit TMainMenu(TForm* form);
    void SetImages(const TImageList* images) { images_ = images; }
    TMenuItem AddItem(const std::string& caption);
    QMenuBar* Bar() const { return bar_; }

private:
    QMenuBar* bar_;
    const TImageList* images_ = nullptr;
};

class TToolBar : public QToolBar {
public:
    explicit TToolBar(TForm* form);
    // Size of every tool button.
    void SetButtonSize(int w, int h);
    void SetShowHint(bool s) { showHint_ = s; }
    void AddButton(TAction* a);
    void AddSeparator() { addSeparator(); }
    // Any control (an info panel, a lamp) placed at the end of the bar.
    void AddControl(QWidget* w) { addWidget(w); }

private:
    int buttonW_ = 23;
    int buttonH_ = 22;
    bool showHint_ = true;
};
