// A window of another program for the X tests: the client an operator types in while the
// service puts up its windows. It fills the screen (as the client's maximised frame does), takes
// the keyboard, and says on its standard output what reaches it, one line each:
//   "window <X id>"   once it has the keyboard
//   "key <name>"      each key it gets, by Qt's name (F2, Return, A)
// Commands come on its standard input, one a line: "raise" (over the other windows); it ends at
// the end of its input.
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class TKeyWindow : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* e) override {
        Say("key " + QKeySequence(e->key()).toString().toStdString());
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TKeyWindow w;
    w.setWindowTitle(QStringLiteral("Другая программа"));
    w.setStyleSheet(QStringLiteral("background: #406080; color: white; font-size: 28px;"));
    auto* text = new QLabel(QStringLiteral("Другая программа: окно, в котором работает оператор"), &w);
    text->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(&w))->addWidget(text);
    w.setGeometry(app.primaryScreen()->availableGeometry());
    w.show();
    w.activateWindow();

    QTimer untilActive;
    QObject::connect(&untilActive, &QTimer::timeout, [&] {
        if (QApplication::activeWindow() != &w) return;
        untilActive.stop();
        Say("window " + std::to_string(w.winId()));
    });
    untilActive.start(10);

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            QApplication::quit();
            return;
        }
        pending.append(buf, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (command == "raise") {
                w.raise();
                // Out to the X server now: a request made in answer to this input can otherwise
                // wait in the connection's buffer until some later X traffic of this program
                // sends it, and an idle window may have none.
                QGuiApplication::sync();
            }
        }
    });
    return QApplication::exec();
}
