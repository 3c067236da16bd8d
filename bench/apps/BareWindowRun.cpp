// The yardstick: a bare maximised Qt Widgets window, measured as the programs are.
#include <QApplication>
#include <QMainWindow>

#include "MemoryProbe.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.showMaximized();
    vkbench::MeasureFromTheLoop(&window);
    return app.exec();
}
