// The seams the shared windows meet through: the windows registered for edit mode are rewired
// while they live and never after they went; one element's click is hooked for its editor in
// edit mode and unhooked only where the hook set it; a shared window variable reads null once
// its window has been destroyed, with nobody clearing it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GuiMain.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "windows/EditorDialogs.h"
#include "windows/FormColorConfig.h"
#include "windows/FormMnemo.h"
#include "windows/OperatorForms.h"
#include "windows/EditModeWindows.h"

using namespace vk::windows;

namespace {

// A switch of edit mode reaches every registered window that still lives, once, with the rewire
// it registered last; a window destroyed before the switch, or by another window's rewire
// during it, is not rewired.
TEST(EditModeWindows, TheRegisteredWindowsThatLiveAreRewired) {
    struct Case {
        const char* what;
        // What happens between the registration of windows "a" and "b" and the switch.
        std::function<void(std::map<std::string, TForm*>& windows, std::map<std::string, int>& calls)> before;
        int a, b, replaced;
    } cases[] = {
        {"both live", [](auto&, auto&) {}, 1, 1, 0},
        {"b destroyed before the switch",
         [](auto& w, auto&) {
             delete w["b"];
             w["b"] = nullptr;
         },
         1, 0, 0},
        {"b destroyed by a's rewire",
         [](auto& w, auto& calls) {
             RegisterEditModeWindow(w["a"], [&w, &calls] {
                 ++calls["a"];
                 delete w["b"];
                 w["b"] = nullptr;
             });
         },
         1, 0, 0},
        {"a registered again",
         [](auto& w, auto& calls) { RegisterEditModeWindow(w["a"], [&calls] { ++calls["replaced"]; }); }, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, TForm*> windows{{"a", new TForm()}, {"b", new TForm()}};
        std::map<std::string, int> calls;
        RegisterEditModeWindow(windows["a"], [&calls] { ++calls["a"]; });
        RegisterEditModeWindow(windows["b"], [&calls] { ++calls["b"]; });
        c.before(windows, calls);
        RewireEditMode();
        EXPECT_EQ(calls["a"], c.a);
        EXPECT_EQ(calls["b"], c.b);
        EXPECT_EQ(calls["replaced"], c.replaced);
        for (auto& [name, w] : windows) delete w;
        calls.clear();
        RewireEditMode();  // the windows have gone: nothing runs
        EXPECT_TRUE(calls.empty());
    }
}

// In edit mode the element's click becomes the editor's and the cursor a cross; outside it a
// click the hook set is removed and the cursor restored, and a click the hook did not set stays.
TEST(EditModeWindows, HookEditClickHooksAndUnhooksOnlyItsOwnClick) {
    struct Case {
        const char* what;
        bool foreignClick;  // the element has a click of its own before
        bool hookedBefore;  // edit mode hooked it before
        bool editMode;
        const char* clickAfter;  // "editor", "foreign", "" (none)
        Qt::CursorShape cursor;
    } cases[] = {
        {"edit mode on", false, false, true, "editor", Qt::CrossCursor},
        {"edit mode on over a click of its own", true, false, true, "editor", Qt::CrossCursor},
        {"edit mode off after a hook", false, true, false, "", Qt::ArrowCursor},
        {"edit mode off, never hooked", true, false, false, "foreign", Qt::ArrowCursor},
    };
    const bool saved = EditMode;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm window;
        auto* label = new TLabel(window.Client());
        std::string clicked;
        if (c.foreignClick) label->OnClick = [&clicked] { clicked = "foreign"; };
        auto hook = [&] { HookEditClick(label->OnClick, label, [&clicked] { clicked = "editor"; }); };
        if (c.hookedBefore) {
            EditMode = true;
            hook();
        }
        EditMode = c.editMode;
        hook();
        if (label->OnClick) label->OnClick();
        EXPECT_EQ(clicked, c.clickAfter);
        EXPECT_EQ(label->cursor().shape(), c.cursor);
    }
    EditMode = saved;
}

// A shared variable holds its window while it lives and reads null once the window is destroyed,
// alone or with the window that owns it; a window made again after that is held again.
TEST(SharedWindowVariables, ReadNullOnceTheirWindowIsDestroyed) {
    struct Case {
        const char* what;
        std::function<void(QWidget* owner)> make;
        std::function<std::vector<QWidget*>()> read;
        bool destroyOwner;  // the owner goes (else the window alone)
    } cases[] = {
        {"the mimic, with its owner", [](QWidget* owner) { FormMnemo = new TFormMnemo(owner, nullptr); },
         [] { return std::vector<QWidget*>{FormMnemo}; }, true},
        {"the about box, alone", [](QWidget* owner) { FormAbout = new TFormAbout(owner); },
         [] { return std::vector<QWidget*>{FormAbout}; }, false},
        {"the element editors, with their owner", [](QWidget* owner) { CreateEditorDialogs(owner); },
         [] {
             return std::vector<QWidget*>{FormArrowEdit, FormEditBarrel, FormOutFieldEdit, FormEditPoligon,
                                          FormEditPump};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 2; ++round) {  // made again after the first went
            auto* owner = new TForm();
            c.make(owner);
            for (QWidget* w : c.read()) {
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(w->parentWidget(), owner);
            }
            if (c.destroyOwner) delete owner;
            else {
                for (QWidget* w : c.read()) delete w;
                delete owner;
            }
            for (QWidget* w : c.read()) EXPECT_EQ(w, nullptr);
        }
    }
}

}  // namespace
