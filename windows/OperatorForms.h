#pragma once
// The operator windows both programs share, by their own classes. Each variable is null until
// the window exists and again once it has been destroyed (it clears itself: nobody clears it by
// hand); every action on a window that is not there does nothing.
// The client's own windows (control-log view, database browser) are its own variables.
#include <QPointer>

#include <atomic>

namespace vk::windows {

class TFormMnemo;
class TFormMainMenu;
class TFormFlotGraph;
class TFormFlokGraph;
class TFormGraphBakLevel;
class TFormSvodTable;
class TFormAbout;
class TFormSetupMain;
class TFormColorConfig;

extern QPointer<TFormMnemo> FormMnemo;                  // mimic diagram
extern QPointer<TFormMainMenu> FormMainMenu;            // main menu
extern QPointer<TFormFlotGraph> FormFlotGraph1;         // flotation graphs of section 1
extern QPointer<TFormFlotGraph> FormFlotGraph2;         // flotation graphs of section 2
extern QPointer<TFormFlokGraph> FormFlokGraph;          // flocculant graphs
extern QPointer<TFormGraphBakLevel> FormGraphBakLevel;  // tank-level graphs
extern QPointer<TFormSvodTable> FormSvodTable;          // summary table
extern QPointer<TFormAbout> FormAbout;                  // about box (modal)
// general settings (modal; both programs make it at start)
extern QPointer<TFormSetupMain> FormSetupMain;
extern QPointer<TFormColorConfig> FormColorConfig;      // colour settings (modal)

// Edit mode: while set, the mimic and the graph windows route clicks on their flow lines,
// labels and output fields to the element editors. Switched by the colour dialog; not stored.
extern bool EditMode;

// 1 while the program's message loop runs; the main window's first tick waits for it.
extern std::atomic<int> AppRunning;

}  // namespace vk::windows
