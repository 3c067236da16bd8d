#include "platform/ui/XDisplay.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>

namespace vk::ui {
namespace {

// The few xcb requests used here, as the X protocol lays them out (the library's ABI is fixed).
struct TCookie {
    unsigned int sequence;
};
struct TScreenSaverReply {
    uint8_t response_type, pad0;
    uint16_t sequence;
    uint32_t length;
    uint16_t timeout, interval;
    uint8_t prefer_blanking, allow_exposures;
    uint8_t pad1[18];
};
struct TInputFocusReply {
    uint8_t response_type, revert_to;
    uint16_t sequence;
    uint32_t length;
    uint32_t focus;
};
struct TWindowAttributesReply {
    uint8_t response_type, backing_store;
    uint16_t sequence;
    uint32_t length, visual;
    uint16_t window_class;
    uint8_t bit_gravity, win_gravity;
    uint32_t backing_planes, backing_pixel;
    uint8_t save_under, map_is_installed, map_state, override_redirect;
    uint32_t colormap, all_event_masks, your_event_mask;
    uint16_t do_not_propagate_mask;
    uint8_t pad0[2];
};
constexpr uint8_t kScreenSaverReset = 0;
constexpr uint8_t kMapStateViewable = 2;

struct TXcb {
    TCookie (*force_screen_saver)(xcb_connection_t*, uint8_t) = nullptr;
    TCookie (*set_screen_saver)(xcb_connection_t*, int16_t, int16_t, uint8_t, uint8_t) = nullptr;
    TCookie (*get_screen_saver)(xcb_connection_t*) = nullptr;
    TScreenSaverReply* (*get_screen_saver_reply)(xcb_connection_t*, TCookie, void**) = nullptr;
    TCookie (*get_input_focus)(xcb_connection_t*) = nullptr;
    TCookie (*set_input_focus)(xcb_connection_t*, uint8_t, uint32_t, uint32_t) = nullptr;
    TInputFocusReply* (*get_input_focus_reply)(xcb_connection_t*, TCookie, void**) = nullptr;
    TCookie (*get_window_attributes)(xcb_connection_t*, uint32_t) = nullptr;
    TWindowAttributesReply* (*get_window_attributes_reply)(xcb_connection_t*, TCookie, void**) = nullptr;
    int (*flush)(xcb_connection_t*) = nullptr;
    bool ok = false;
};

template <typename F>
bool Bind(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

const TXcb& Xcb() {
    static const TXcb xcb = [] {
        TXcb x;
        // The xcb platform has loaded it already; this only finds it.
        void* lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (lib == nullptr) return x;
        x.ok = Bind(lib, "xcb_force_screen_saver", x.force_screen_saver) &&
               Bind(lib, "xcb_set_screen_saver", x.set_screen_saver) &&
               Bind(lib, "xcb_get_screen_saver", x.get_screen_saver) &&
               Bind(lib, "xcb_get_screen_saver_reply", x.get_screen_saver_reply) &&
               Bind(lib, "xcb_get_input_focus", x.get_input_focus) &&
               Bind(lib, "xcb_set_input_focus", x.set_input_focus) &&
               Bind(lib, "xcb_get_input_focus_reply", x.get_input_focus_reply) &&
               Bind(lib, "xcb_get_window_attributes", x.get_window_attributes) &&
               Bind(lib, "xcb_get_window_attributes_reply", x.get_window_attributes_reply) &&
               Bind(lib, "xcb_flush", x.flush);
        return x;
    }();
    return xcb;
}

xcb_connection_t* Connection() {
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || !Xcb().ok) return nullptr;
    return x11->connection();
}

// The saver's settings, or false without a server or an answer.
bool ReadScreenSaver(xcb_connection_t* c, TScreenSaverReply& out) {
    TScreenSaverReply* r = Xcb().get_screen_saver_reply(c, Xcb().get_screen_saver(c), nullptr);
    if (r == nullptr) return false;
    out = *r;
    std::free(r);
    return true;
}

}  // namespace

bool OnXDisplay() { return Connection() != nullptr; }

bool StopScreenSaving() {
    xcb_connection_t* c = Connection();
    TScreenSaverReply s{};
    if (c == nullptr || !ReadScreenSaver(c, s) || s.timeout == 0) return false;
    // Reset wakes a saver that runs (as a key press would); a time-out of 0 keeps it from
    // starting again. The rest of the settings stay as they were.
    Xcb().force_screen_saver(c, kScreenSaverReset);
    Xcb().set_screen_saver(c, 0, static_cast<int16_t>(s.interval), s.prefer_blanking, s.allow_exposures);
    Xcb().flush(c);
    return true;
}

int ScreenSaverTimeout() {
    xcb_connection_t* c = Connection();
    TScreenSaverReply s{};
    if (c == nullptr || !ReadScreenSaver(c, s)) return -1;
    return static_cast<int16_t>(s.timeout);
}

bool SetScreenSaverTimeout(int seconds) {
    xcb_connection_t* c = Connection();
    TScreenSaverReply s{};
    if (c == nullptr || !ReadScreenSaver(c, s)) return false;
    Xcb().set_screen_saver(c, static_cast<int16_t>(seconds), static_cast<int16_t>(s.interval), s.prefer_blanking,
                           s.allow_exposures);
    // The answer of a request sent after it: the server has taken the setting by then.
    return ReadScreenSaver(c, s);
}

unsigned long InputFocusWindow() {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return 0;
    TInputFocusReply* r = Xcb().get_input_focus_reply(c, Xcb().get_input_focus(c), nullptr);
    if (r == nullptr) return 0;
    const unsigned long focus = r->focus;
    std::free(r);
    return focus;
}

bool SetInputFocus(unsigned long id) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return false;
    constexpr uint8_t kRevertToNone = 0;
    Xcb().set_input_focus(c, kRevertToNone, static_cast<uint32_t>(id), 0 /* the current time */);
    // The answer of a request sent after it: the server has moved the focus by then.
    return InputFocusWindow() == id;
}

bool WindowViewable(unsigned long id) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return false;
    TWindowAttributesReply* r =
        Xcb().get_window_attributes_reply(c, Xcb().get_window_attributes(c, static_cast<uint32_t>(id)), nullptr);
    if (r == nullptr) return false;
    const bool viewable = r->map_state == kMapStateViewable;
    std::free(r);
    return viewable;
}

}  // namespace vk::ui
