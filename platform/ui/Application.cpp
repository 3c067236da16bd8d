#include "platform/ui/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QMetaObject>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTimer>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <unistd.h>

#include "platform/core/Hooks.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/XDisplay.h"

namespace vk::ui {
namespace {

std::string g_title;
MessageBoxInterceptor g_interceptor;
std::atomic<bool> g_sessionEnd{false};
int g_signalPipe[2] = {-1, -1};

void OnTerminateSignal(int) {
    g_sessionEnd.store(true);
    if (g_signalPipe[1] >= 0) {
        const char c = 1;
        ssize_t r = ::write(g_signalPipe[1], &c, 1);
        (void)r;
    }
}

void InstallSignalHandling() {
    if (g_signalPipe[0] >= 0) return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buf[16];
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
        }
        RequestSessionEnd();
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminateSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

const char* const kMenuImageSize = "vkMenuImageSize";

// The desktop's style, with two differences. Its standard pictures are made once: Qt asks the
// style for the title bar's pictures in every MDI frame it builds (for the frame's system menu),
// and the style decodes them from their files each time, about 30 kB a frame; kept here, every
// frame holds the same ones. And a menu whose pictures come from an image list shows them at the
// list's size.
class TProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap sp, const QStyleOption* option, const QWidget* widget) const override {
        // A picture asked for an option, or mirrored for a right-to-left widget, is made each time.
        const bool mirrored = widget != nullptr ? widget->isRightToLeft() : QGuiApplication::isRightToLeft();
        if (option != nullptr || mirrored) return QProxyStyle::standardIcon(sp, option, widget);
        QIcon& icon = pictures_[sp];
        if (icon.isNull()) icon = QProxyStyle::standardIcon(sp, nullptr, widget);
        return icon;
    }

    // A menu bar's title is marked while the keyboard is on the bar (F10 or a lone Alt put it
    // there), as it is while its menu is open: the style itself marks only an open one's.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuBarItem && (option->state & State_Selected) && widget != nullptr && widget->hasFocus()) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem marked = *item;
                marked.state |= State_Sunken;
                QProxyStyle::drawControl(element, &marked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SmallIconSize) {
            // The style measures a menu's items with the menu named in the option only.
            const QWidget* asker = widget;
            if (asker == nullptr && option != nullptr) asker = qobject_cast<const QWidget*>(option->styleObject);
            if (const int size = MenuImageSize(asker); size > 0) return size;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    mutable std::map<StandardPixmap, QIcon> pictures_;
};

int RealMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    if (g_interceptor) return g_interceptor(text, caption, flags);
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (flags & 0xF0u) {
    case vk::MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case vk::MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case vk::MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case vk::MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QPushButton* yes = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    switch (flags & 0x0Fu) {
    case vk::MB_YESNO:
        yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        cancel = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        break;
    case vk::MB_OKCANCEL:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setDefaultButton(ok);
        break;
    default:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        break;
    }
    box.exec();
    QAbstractButton* pressed = box.clickedButton();
    if ((flags & 0x0Fu) == vk::MB_YESNO) return pressed == yes ? vk::IDYES : vk::IDNO;
    if (cancel != nullptr && pressed == cancel) return vk::IDCANCEL;
    return vk::IDOK;
}

// The keyboard goes back to the window that had it when the window that took it closes: a
// window manager does that, and the programs' own X session has none, so the X server would
// leave the focus on its root window and the operator's keys would reach nothing. Every top-level
// window the programs show (forms, dialogs, message boxes) passes here; each activation is kept,
// latest first, and hiding the latest activates the one before it that is still on screen.
// A window that took the keyboard from another program (by a click, or by coming up with it)
// gives it back to that program's window instead (an alarm put away with the mouse over the
// client leaves the client the F-keys), and never to a window of ours that lies under it. Where
// none of these is left, the topmost window still on screen gets it (under a window manager,
// which moves the keyboard on itself from a window that goes, only from one sent behind). The
// same happens when the program ends while one of its windows holds the keyboard, or has just
// put it away.
class TFocusReturn : public QObject {
    // How the keyboard came to the window that has it.
    struct TArrival {
        QPointer<QWidget> window;       // ours, which took it
        bool fromOtherProgram = false;  // no window of ours had it then
        unsigned long holder = 0;       // the other program's X window that had it, when known
    };
    // A window that held the keyboard and is leaving the operator's way, until it goes on.
    struct TLeaving {
        TArrival arrival;
        QPointer<QWidget> window;
        unsigned long id = 0;  // its X window
    };
    // Another program's window that had the keyboard as a window of ours came up to take it.
    struct TShown {
        QPointer<QWidget> window;
        unsigned long holder = 0;
    };

public:
    explicit TFocusReturn(QObject* parent) : QObject(parent) { WatchPresses(); }

    // `w` leaves the operator's way: hidden, or sent behind the others.
    void PutAway(QWidget* w) {
        if (w == nullptr) return;
        Forget(w);
        if (lastActive_ != w) {
            // Put away by the very click that is giving it the keyboard (a quick click): the
            // server's word that the keyboard arrived comes after, and it goes back then.
            const WId id = w->internalWinId();
            if (id != 0 && LastPress().window == id) awayBeforeActive_ = w;
            return;
        }
        Leave(w);
        // After the hide has reached the window system: the window is gone from the screen.
        QTimer::singleShot(0, this, [this] { GoOn(false); });
    }

    // The program ends: its windows go with it, with no message loop left to give the keyboard
    // back afterwards. Without a window manager (one gives the keyboard on itself when they go)
    // the keyboard that one of them holds, or has just put away, goes back now.
    void ProgramEnds() {
        if (!OnXDisplay() || WindowManagerRuns()) return;
        if (!leaving_.has_value() && lastActive_ != nullptr && lastActive_->isVisible()) Leave(lastActive_);
        GoOn(true);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t != QEvent::WindowActivate && t != QEvent::WindowDeactivate && t != QEvent::Hide && t != QEvent::Show)
            return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || !w->isWindow()) return false;
        if (t == QEvent::Show) {
            Shown(w);
            return false;
        }
        if (t == QEvent::WindowDeactivate) {
            // Looked at once the event is through: a window being hidden is deactivated first
            // (its hide follows at once); one that stays on screen has lost the keyboard to
            // another window (whose activation follows) or to another program, and then there
            // is nothing of ours to give back when a window hides later.
            QTimer::singleShot(0, this, [this, p = QPointer<QWidget>(w)] {
                if (p != nullptr && p->isVisible() && lastActive_ == p && QApplication::activeWindow() != p)
                    lastActive_ = nullptr;
            });
            return false;
        }
        if (t == QEvent::Hide) {
            if (shown_.window == w) shown_ = {};
            PutAway(w);
            return false;
        }
        // Where the keyboard came from: a window of ours, or another program (whose window is
        // known when a click here took it there, or when this window came up and took it, and
        // no window manager was quicker).
        const TPress press = LastPress();
        ForgetPress();
        unsigned long holder = 0;
        if (press.window != 0 && press.window == w->internalWinId())
            holder = press.keyboardHolder;
        else if (lastActive_ == nullptr && shown_.window == w)
            holder = shown_.holder;
        shown_ = {};
        arrival_ = {w, lastActive_ == nullptr || holder != 0, holder};
        Forget(w);
        history_.prepend(w);
        lastActive_ = w;
        // The keyboard arrived at a window already put away: it goes back now.
        const bool away = !w->isVisible() || awayBeforeActive_ == w;
        awayBeforeActive_ = nullptr;
        if (away) PutAway(w);
        return false;
    }

private:
    void Forget(QWidget* w) {
        history_.removeIf([w](const QPointer<QWidget>& p) { return p.isNull() || p == w; });
    }
    // A window about to be mapped that will take the keyboard as it comes up: which other
    // program's window has it now, read before this one takes it. A window manager gives the
    // keyboard back itself to a window that is hidden, but one that is only sent behind the
    // others keeps it there, so the holder is wanted with a window manager too.
    void Shown(QWidget* w) {
        if (QApplication::activeWindow() != nullptr || w->testAttribute(Qt::WA_ShowWithoutActivating) ||
            (w->windowType() & Qt::Popup) == Qt::Popup || !OnXDisplay())
            return;
        shown_ = {w, OtherProgramsKeyboard()};
    }
    // `w`, the window with the keyboard, leaves the operator's way; the keyboard goes on later.
    void Leave(QWidget* w) {
        lastActive_ = nullptr;
        leaving_ = TLeaving{arrival_.window == w ? arrival_ : TArrival{}, w, w->internalWinId()};
        arrival_ = {};
    }
    // The keyboard of the window that left goes on, if it has not gone yet; `ending`: every
    // window of ours goes with the program.
    void GoOn(bool ending) {
        if (!leaving_.has_value()) return;
        const TLeaving leaving = *leaving_;
        leaving_.reset();
        GiveBack(leaving, ending);
    }
    void GiveBack(const TLeaving& leaving, bool ending) {
        const bool managed = WindowManagerRuns();
        // Without a window manager the keyboard moves on only while it is still where the window
        // left it: on the window (sent behind the others), or fallen to no window (the window
        // went from the screen). Anywhere else someone has taken it meanwhile.
        if (!managed && OnXDisplay() && !StillLeft(leaving.id, ending)) return;
        const TArrival& arrival = leaving.arrival;
        if (arrival.fromOtherProgram) {
            // A window manager gives the keyboard of a window that goes back itself, to the
            // window that had it before; a window that only went behind the others keeps it.
            const bool hidden = leaving.window == nullptr || !leaving.window->isVisible();
            if (hidden && managed) return;
            if (arrival.holder != 0 && WindowViewable(arrival.holder) && HandKeyboard(arrival.holder, managed)) return;
        }
        if (!ending && ActivatePrevious(leaving.window)) return;
        const unsigned long from = leaving.id;
        if (managed) {
            // A window manager leaves the keyboard on a window that only went behind the others,
            // however it came there (the window manager itself may have given it, when the
            // operator switched windows there): it goes to the window now on top, unless it has
            // moved on meanwhile.
            const bool sentBehind = leaving.window != nullptr && leaving.window->isVisible();
            if (!sentBehind || InputFocusWindow() != from) return;
        }
        const unsigned long top = TopmostShownWindow(
            [from, ending](unsigned long id) { return id == from || (ending && IsProgramWindow(id)); });
        if (top != 0) HandKeyboard(top, managed);
    }
    // Gives the keyboard to the X window `id`. A window manager is asked to: it may still have
    // to act on what it was asked before (the window that goes asked for the keyboard as it
    // came up), and the keyboard set here directly would go back to that window afterwards.
    static bool HandKeyboard(unsigned long id, bool managed) {
        return managed ? RequestActivation(id) : SetInputFocus(id);
    }
    static bool StillLeft(unsigned long from, bool ending) {
        const unsigned long focus = InputFocusWindow();
        return focus == from || IsNoWindow(focus) || (ending && IsProgramWindow(focus));
    }
    // True when a window of ours has the keyboard or is given it.
    bool ActivatePrevious(QWidget* from) {
        QWidget* active = QApplication::activeWindow();
        if (active != nullptr && active != from && active->isVisible()) return true;  // someone has it already
        for (const QPointer<QWidget>& p : history_) {
            if (p.isNull() || p == from || !p->isVisible() || p->isMinimized()) continue;
            p->activateWindow();
            return true;
        }
        return false;
    }
    QList<QPointer<QWidget>> history_;
    QPointer<QWidget> lastActive_;
    TArrival arrival_;
    std::optional<TLeaving> leaving_;
    TShown shown_;
    QPointer<QWidget> awayBeforeActive_;
};

QPointer<TFocusReturn> g_focusReturn;

void GuiBeep() {
    if (qApp != nullptr) QApplication::beep();
}

}  // namespace

void PutWindowAway(QWidget* window) {
    if (g_focusReturn != nullptr) g_focusReturn->PutAway(window);
}

void ReturnKeyboardAtEnd() {
    if (g_focusReturn != nullptr) g_focusReturn->ProgramEnds();
}

bool IsGuiThread() {
    return qApp != nullptr && QThread::currentThread() == qApp->thread();
}

QApplication* InitApplication(int& argc, char** argv) {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    auto* app = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new TProgramStyle);
    vk::InstallFontSubstitutes();
    // What no window gives a font of its own (menus, hints, drop-down lists, Qt's dialogs)
    // takes the forms' default font rather than the desktop's:
    // one face and its shaping tables fewer in memory (a line edit lays out its empty text in
    // the default font before it takes its form's).
    QApplication::setFont(vk::ToQFont(vk::TFont()));
    vk::SetBeepHook([](unsigned) {
        if (IsGuiThread()) {
            GuiBeep();
        } else if (qApp != nullptr) {
            QMetaObject::invokeMethod(qApp, [] { GuiBeep(); }, Qt::QueuedConnection);
        }
    });
    vk::SetMessageBoxHook([](const std::string& text, const std::string& caption, unsigned flags) {
        return ShowMessageBox(text, caption, flags);
    });
    InstallSignalHandling();
    g_focusReturn = new TFocusReturn(app);
    app->installEventFilter(g_focusReturn);
    LoadStandardTranslations();
    return app;
}

bool LoadStandardTranslations() {
    static QTranslator* loaded = nullptr;
    if (loaded != nullptr) return true;
    auto* t = new QTranslator(qApp);
    // The operators read Russian whatever the machine's locale: the print, preview, page set-up,
    // colour, font and file dialogs and the standard buttons take Qt's own Russian texts.
    if (!t->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    loaded = t;
    return true;
}

QApplication* InitApplication() {
    static int argc = 1;
    static char name[] = "velskar";
    static char* argv[] = {name, nullptr};
    return InitApplication(argc, argv);
}

void SetMenuImageSize(QWidget* menu, int size) { menu->setProperty(kMenuImageSize, size); }
int MenuImageSize(const QWidget* menu) { return menu != nullptr ? menu->property(kMenuImageSize).toInt() : 0; }

void SetApplicationTitle(const std::string& title) { g_title = title; }
const std::string& ApplicationTitle() { return g_title; }

void ProcessMessages() {
    if (qApp != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SleepProcessing(unsigned ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < static_cast<qint64>(ms)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

int RunMessageLoop() {
    if (g_sessionEnd.load()) return 0;
    return QApplication::exec();
}

void QuitMessageLoop() {
    // exit, not quit: Qt's quit first asks every window to close and is called off when one
    // stays open, so a session end could leave the program running.
    if (qApp != nullptr) QCoreApplication::exit(0);
}

bool SessionEndRequested() { return g_sessionEnd.load(); }

void RequestSessionEnd() {
    g_sessionEnd.store(true);
    // A session end asks no questions: a modal box or dialog that is up is answered "no" (its
    // own loop ends), then the main loop ends.
    for (int i = 0; i < 32 && qApp != nullptr; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        QCoreApplication::processEvents();
    }
    QuitMessageLoop();
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    if (qApp == nullptr) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return vk::IDOK;
    }
    if (IsGuiThread()) return RealMessageBox(text, caption, flags);
    QMetaObject::invokeMethod(
        qApp, [text, caption, flags] { RealMessageBox(text, caption, flags); }, Qt::QueuedConnection);
    return vk::IDOK;
}

void SetMessageBoxInterceptor(MessageBoxInterceptor interceptor) { g_interceptor = std::move(interceptor); }

void SafeCall(const std::function<void()>& handler) {
    if (!handler) return;
    try {
        handler();
    } catch (const std::exception& e) {
        ShowMessageBox(e.what(), g_title, vk::MB_OK | vk::MB_ICONERROR);
    } catch (...) {
        ShowMessageBox("Неизвестная ошибка.", g_title, vk::MB_OK | vk::MB_ICONERROR);
    }
}

}  // namespace vk::ui
