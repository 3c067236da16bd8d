#pragma once
// The operator windows a main window opens by its actions. Each variable is null until the
// window exists; a program creates the windows it has and stores them here, and every action
// on a window that is not there does nothing (ShowChild of null).
#include <atomic>
#include <functional>

class QWidget;
class TForm;

namespace vk::windows {

extern TForm* FormMnemo;          // mimic diagram
extern TForm* FormMainMenu;       // main menu
extern TForm* FormFlotGraph1;     // flotation graphs of section 1
extern TForm* FormFlotGraph2;     // flotation graphs of section 2
extern TForm* FormFlokGraph;      // flocculant graphs
extern TForm* FormGraphBakLevel;  // tank-level graphs
extern TForm* FormSvodTable;      // summary table
extern TForm* FormLogView;        // control-log view (client)
extern TForm* FormBaseView;       // database browser (client)
extern TForm* FormAbout;          // about box (modal)
extern TForm* FormSetupMain;      // general settings (modal; both programs make it at start)
extern TForm* FormColorConfig;    // colour settings (modal)

// Edit mode: while set, the mimic and the graph windows route clicks on their flow lines,
// labels and output fields to the element editors. Switched by the colour dialog; not stored.
extern bool EditMode;

// 1 while the program's message loop runs; the main window's first tick waits for it.
extern std::atomic<int> AppRunning;

// What the windows of later building steps plug in; each is empty until its window exists,
// and the main windows skip what is empty. The one convention for a window that is not built
// yet: the main windows show it through its variable above (null does nothing) and call its
// own routines only through these hooks, never through a cast of the variable. When the
// window lands, it fills its hooks; once every window is there, the hooks become direct calls
// and this struct goes.
struct TWindowHooks {
    // Creates a flotation graph window of a section (index 0 or 1), owned by `owner`.
    std::function<TForm*(QWidget* owner, int sectionIndex)> CreateFlotGraph;
    // The graph window's ShowAllGraphs.
    std::function<void(TForm* graphWindow)> ShowAllGraphs;
    // The graph windows' PrintGraphs (they fill their pages through ShowTemplate, WebPrint.h).
    std::function<void(TForm* window)> PrintGraphs;
    // The mimic's UpdateSectionColors.
    std::function<void(bool forced)> UpdateSectionColors;
};
extern TWindowHooks WindowHooks;

}  // namespace vk::windows
