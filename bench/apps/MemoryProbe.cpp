#include "MemoryProbe.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vkbench {
namespace {

int SettleMs() {
    const char* s = std::getenv("VELSKAR_MEMORY_SETTLE_S");
    const int seconds = s != nullptr ? std::atoi(s) : 20;
    return (seconds > 0 ? seconds : 20) * 1000;
}

// "Rss" and "Anonymous" of /proc/self/smaps_rollup, in kB.
std::pair<long, long> ResidentKb() {
    std::ifstream in("/proc/self/smaps_rollup");
    long rss = 0, anon = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key;
        long value = 0;
        if (!(fields >> key >> value)) continue;  // the first line names the range
        if (key == "Rss:") rss = value;
        if (key == "Anonymous:") anon = value;
    }
    return {rss, anon};
}

void Report(const char* moment) {
    const char* fd = std::getenv("VELSKAR_MEMORY_REPORT_FD");
    if (fd == nullptr) return;
    const auto [rss, anon] = ResidentKb();
    const std::string line = std::string(moment) + " " + std::to_string(rss) + " " + std::to_string(anon) + "\n";
    if (write(std::atoi(fd), line.data(), line.size()) < 0) std::perror("report");
}

// Lets the program run (paint, read, tick) for `ms`.
void RunFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Shows each page of every page control of the windows on screen once, then the first again.
void ShowEveryPage() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        for (QTabWidget* tabs : top->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible()) continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                RunFor(100);
            }
            tabs->setCurrentIndex(current);
        }
    }
}

// Runs every action of the main window but the exit, one after the other; a modal window an
// action puts up is shown a moment, its pages too, and closed (as Escape would).
void OpenEveryWindow(QWidget* main) {
    QTimer closer;
    closer.setInterval(400);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ShowEveryPage();
            modal->close();
        }
    });
    closer.start();
    for (QAction* action : main->actions()) {
        if (action->objectName() == "ActionExit") continue;
        action->trigger();
        RunFor(300);
        ShowEveryPage();
    }
}

}  // namespace

void MeasureFromTheLoop(QWidget* main) {
    const int settle = SettleMs();
    QTimer::singleShot(settle, [settle, main] {
        Report("start");
        OpenEveryWindow(main);
        QTimer::singleShot(settle, [] {
            Report("windows");
            QCoreApplication::exit(0);
        });
    });
}

}  // namespace vkbench
