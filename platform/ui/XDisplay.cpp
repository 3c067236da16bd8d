#include "platform/ui/XDisplay.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <sys/uio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <utility>
#include <vector>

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
struct TQueryTreeReply {  // the children's ids follow it
    uint8_t response_type, pad0;
    uint16_t sequence;
    uint32_t length, root, parent;
    uint16_t children_len;
    uint8_t pad1[14];
};
struct TInternAtomReply {
    uint8_t response_type, pad0;
    uint16_t sequence;
    uint32_t length, atom;
};
struct TGetPropertyReply {  // the value follows it
    uint8_t response_type, format;
    uint16_t sequence;
    uint32_t length, type, bytes_after, value_len;
    uint8_t pad0[12];
};
struct TClientMessage {
    uint8_t response_type, format;
    uint16_t sequence;
    uint32_t window, type;
    uint32_t data[5];
};
static_assert(sizeof(TClientMessage) == 32, "an X event is 32 bytes");
struct TScreenIterator {
    const uint32_t* data;  // the screen, whose first field is its root window
    int rem, index;
};
// An extension's request: the library fills in the extension's major code, the request's own
// code and its length; a request to an extension the server lacks would close the connection.
struct TExtension {
    const char* name;
    int global_id;
};
struct TQueryExtensionReply {
    uint8_t response_type, pad0;
    uint16_t sequence;
    uint32_t length;
    uint8_t present, major_opcode, first_event, first_error;
};
struct TProtocolRequest {
    size_t count;
    TExtension* ext;
    uint8_t opcode, isvoid;
};
struct TSaverInfoRequest {
    uint8_t major, minor;
    uint16_t length;
    uint32_t drawable;
};
struct TSaverInfoReply {
    uint8_t response_type, state;
    uint16_t sequence;
    uint32_t length, saver_window, ms_until_server, ms_since_user_input, event_mask;
    uint8_t kind, pad0[7];
};
constexpr uint8_t kScreenSaverReset = 0;
constexpr uint8_t kScreenSaverActive = 1;
constexpr uint8_t kSaverInfoRequest = 1;
constexpr uint8_t kSaverStateOn = 1;
constexpr uint8_t kMapStateViewable = 2;
constexpr uint16_t kClassInputOutput = 1;
constexpr uint32_t kAtomWindow = 33;
constexpr int kRequestChecked = 1;
constexpr uint8_t kClientMessage = 33;
// A window manager takes requests sent to the root window for these events.
constexpr uint32_t kSubstructureNotifyAndRedirect = 0x80000 | 0x100000;
constexpr uint32_t kSourceOperator = 2;  // a request for the operator (as a task bar makes it)

struct TXcb {
    TCookie (*force_screen_saver)(xcb_connection_t*, uint8_t) = nullptr;
    TCookie (*set_screen_saver)(xcb_connection_t*, int16_t, int16_t, uint8_t, uint8_t) = nullptr;
    TCookie (*get_screen_saver)(xcb_connection_t*) = nullptr;
    TScreenSaverReply* (*get_screen_saver_reply)(xcb_connection_t*, TCookie, void**) = nullptr;
    TCookie (*get_input_focus)(xcb_connection_t*) = nullptr;
    TCookie (*send_event)(xcb_connection_t*, uint8_t, uint32_t, uint32_t, const char*) = nullptr;
    TCookie (*set_input_focus)(xcb_connection_t*, uint8_t, uint32_t, uint32_t) = nullptr;
    TInputFocusReply* (*get_input_focus_reply)(xcb_connection_t*, TCookie, void**) = nullptr;
    TCookie (*get_window_attributes)(xcb_connection_t*, uint32_t) = nullptr;
    TWindowAttributesReply* (*get_window_attributes_reply)(xcb_connection_t*, TCookie, void**) = nullptr;
    TCookie (*query_tree)(xcb_connection_t*, uint32_t) = nullptr;
    TQueryTreeReply* (*query_tree_reply)(xcb_connection_t*, TCookie, void**) = nullptr;
    TCookie (*intern_atom)(xcb_connection_t*, uint8_t, uint16_t, const char*) = nullptr;
    TInternAtomReply* (*intern_atom_reply)(xcb_connection_t*, TCookie, void**) = nullptr;
    TCookie (*get_property)(xcb_connection_t*, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
    TGetPropertyReply* (*get_property_reply)(xcb_connection_t*, TCookie, void**) = nullptr;
    const void* (*get_setup)(xcb_connection_t*) = nullptr;
    TScreenIterator (*setup_roots_iterator)(const void*) = nullptr;
    const TQueryExtensionReply* (*get_extension_data)(xcb_connection_t*, TExtension*) = nullptr;
    unsigned int (*send_request)(xcb_connection_t*, int, iovec*, const TProtocolRequest*) = nullptr;
    void* (*wait_for_reply)(xcb_connection_t*, unsigned int, void**) = nullptr;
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
               Bind(lib, "xcb_get_input_focus", x.get_input_focus) && Bind(lib, "xcb_send_event", x.send_event) &&
               Bind(lib, "xcb_set_input_focus", x.set_input_focus) &&
               Bind(lib, "xcb_get_input_focus_reply", x.get_input_focus_reply) &&
               Bind(lib, "xcb_get_window_attributes", x.get_window_attributes) &&
               Bind(lib, "xcb_get_window_attributes_reply", x.get_window_attributes_reply) &&
               Bind(lib, "xcb_query_tree", x.query_tree) && Bind(lib, "xcb_query_tree_reply", x.query_tree_reply) &&
               Bind(lib, "xcb_intern_atom", x.intern_atom) &&
               Bind(lib, "xcb_intern_atom_reply", x.intern_atom_reply) &&
               Bind(lib, "xcb_get_property", x.get_property) &&
               Bind(lib, "xcb_get_property_reply", x.get_property_reply) &&
               Bind(lib, "xcb_get_setup", x.get_setup) &&
               Bind(lib, "xcb_setup_roots_iterator", x.setup_roots_iterator) &&
               Bind(lib, "xcb_get_extension_data", x.get_extension_data) &&
               Bind(lib, "xcb_send_request", x.send_request) &&
               Bind(lib, "xcb_wait_for_reply", x.wait_for_reply) && Bind(lib, "xcb_flush", x.flush);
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

// The reply to a request (freed here), or false without one.
template <typename R>
bool Answer(R* reply, R& out) {
    if (reply == nullptr) return false;
    out = *reply;
    std::free(reply);
    return true;
}

// The saver's settings, or false without a server or an answer.
bool ReadScreenSaver(xcb_connection_t* c, TScreenSaverReply& out) {
    return Answer(Xcb().get_screen_saver_reply(c, Xcb().get_screen_saver(c), nullptr), out);
}

// The root window of the first screen (the one the programs use).
uint32_t Root(xcb_connection_t* c) {
    const TScreenIterator it = Xcb().setup_roots_iterator(Xcb().get_setup(c));
    return it.data != nullptr ? it.data[0] : 0;
}

uint32_t Atom(xcb_connection_t* c, const char* name) {
    TInternAtomReply r{};
    const auto length = static_cast<uint16_t>(std::strlen(name));
    return Answer(Xcb().intern_atom_reply(c, Xcb().intern_atom(c, 1, length, name), nullptr), r) ? r.atom : 0;
}

// The window a window property names (0 when it names none).
uint32_t WindowProperty(xcb_connection_t* c, uint32_t window, uint32_t property) {
    TGetPropertyReply* r =
        Xcb().get_property_reply(c, Xcb().get_property(c, 0, window, property, kAtomWindow, 0, 1), nullptr);
    if (r == nullptr) return 0;
    uint32_t value = 0;
    if (r->format == 32 && r->value_len == 1) std::memcpy(&value, r + 1, sizeof value);
    std::free(r);
    return value;
}

// The root window's child that holds `id` (itself when it is one); 0 when it is none.
uint32_t TopLevel(xcb_connection_t* c, uint32_t id) {
    for (int depth = 0; depth < 64 && id != 0; ++depth) {
        TQueryTreeReply r{};
        if (!Answer(Xcb().query_tree_reply(c, Xcb().query_tree(c, id), nullptr), r)) return 0;
        if (r.parent == r.root) return id;
        id = r.parent;
    }
    return 0;
}

// Whether the window `id` carries the property `property` (of any type).
bool HasProperty(xcb_connection_t* c, uint32_t id, uint32_t property) {
    TGetPropertyReply* r = Xcb().get_property_reply(c, Xcb().get_property(c, 0, id, property, 0, 0, 0), nullptr);
    if (r == nullptr) return false;
    const bool has = r->type != 0;
    std::free(r);
    return has;
}

// The program's window that the root window's child `top` holds: a window manager puts each
// program's window into a frame of its own and marks it with WM_STATE; without one (or in a
// window the window manager left alone) it is `top` itself.
uint32_t ProgramWindowIn(xcb_connection_t* c, uint32_t top) {
    const uint32_t state = Atom(c, "WM_STATE");
    if (state == 0 || HasProperty(c, top, state)) return top;
    std::vector<uint32_t> level{top};
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<uint32_t> next;
        for (const uint32_t w : level) {
            TQueryTreeReply* r = Xcb().query_tree_reply(c, Xcb().query_tree(c, w), nullptr);
            if (r == nullptr) continue;
            const auto* children = reinterpret_cast<const uint32_t*>(r + 1);
            next.insert(next.end(), children, children + r->children_len);
            std::free(r);
        }
        for (const uint32_t w : next) {
            if (HasProperty(c, w, state)) return w;
        }
        level = std::move(next);
    }
    return top;
}

// ---- presses

TPress g_press;

// A press as the server reports it: the core event, or the input extension's (which Qt asks for
// where the server has it). Each gives the pressed window; wheel steps are not presses.
struct TReportedPress {
    uint32_t window = 0;
    bool found = false;
};
constexpr uint8_t kButtonPress = 4;
constexpr uint8_t kGenericEvent = 35;
constexpr uint16_t kInputButtonPress = 4;

bool IsWheel(uint32_t button) { return button >= 4 && button <= 7; }

TReportedPress PressIn(const uint8_t* ev, uint8_t inputMajor) {
    TReportedPress p;
    uint32_t button = 0;
    const uint8_t type = ev[0] & 0x7f;
    if (type == kButtonPress) {
        button = ev[1];
        std::memcpy(&p.window, ev + 12, sizeof p.window);
    } else if (type == kGenericEvent && inputMajor != 0 && ev[1] == inputMajor) {
        uint16_t kind = 0;
        std::memcpy(&kind, ev + 8, sizeof kind);
        if (kind != kInputButtonPress) return p;
        std::memcpy(&button, ev + 16, sizeof button);
        std::memcpy(&p.window, ev + 24, sizeof p.window);
    } else {
        return p;
    }
    p.found = !IsWheel(button);
    return p;
}

class TPressWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (message == nullptr || type != "xcb_generic_event_t") return false;
        xcb_connection_t* c = Connection();
        if (c == nullptr) return false;
        const TReportedPress press = PressIn(static_cast<const uint8_t*>(message), InputMajor(c));
        if (!press.found) return false;
        // Seen before Qt acts on the press: the keyboard is still where the operator left it.
        const unsigned long holder = OtherProgramsKeyboard();
        // A press reported twice (core and extension) keeps what the first report found.
        if (g_press.window == press.window && holder == 0 && g_press.keyboardHolder != 0) return false;
        g_press = {press.window, holder};
        return false;
    }

private:
    uint8_t InputMajor(xcb_connection_t* c) {
        if (!inputAsked_) {
            inputAsked_ = true;
            static TExtension input{"XInputExtension", 0};
            const TQueryExtensionReply* r = Xcb().get_extension_data(c, &input);
            inputMajor_ = r != nullptr && r->present ? r->major_opcode : 0;
        }
        return inputMajor_;
    }
    bool inputAsked_ = false;
    uint8_t inputMajor_ = 0;
};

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

bool ActivateScreenSaver() {
    xcb_connection_t* c = Connection();
    TScreenSaverReply s{};
    if (c == nullptr) return false;
    Xcb().force_screen_saver(c, kScreenSaverActive);
    return ReadScreenSaver(c, s);
}

bool ScreenSaverOn() {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return false;
    static TExtension saver{"MIT-SCREEN-SAVER", 0};
    const TQueryExtensionReply* ext = Xcb().get_extension_data(c, &saver);
    if (ext == nullptr || !ext->present) return false;
    TSaverInfoRequest request{0, 0, 0, Root(c)};
    iovec parts[4] = {};  // the first two are the library's own
    parts[2] = {&request, sizeof request};
    parts[3] = {nullptr, 0};
    const TProtocolRequest info{2, &saver, kSaverInfoRequest, 0};
    const unsigned int sequence = Xcb().send_request(c, kRequestChecked, parts + 2, &info);
    void* error = nullptr;
    TSaverInfoReply r{};
    const bool answered = Answer(static_cast<TSaverInfoReply*>(Xcb().wait_for_reply(c, sequence, &error)), r);
    std::free(error);
    return answered && r.state == kSaverStateOn;
}

bool WindowManagerRuns() {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return false;
    const uint32_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == 0) return false;
    // The check window names itself too; a name left behind by a window manager that has ended
    // names a window that is gone or does not.
    const uint32_t w = WindowProperty(c, Root(c), check);
    return w != 0 && WindowProperty(c, w, check) == w;
}

unsigned long InputFocusWindow() {
    xcb_connection_t* c = Connection();
    TInputFocusReply r{};
    if (c == nullptr || !Answer(Xcb().get_input_focus_reply(c, Xcb().get_input_focus(c), nullptr), r)) return 0;
    return r.focus;
}

bool IsNoWindow(unsigned long focus) {
    xcb_connection_t* c = Connection();
    return focus <= 1 || (c != nullptr && focus == Root(c));
}

bool IsProgramWindow(unsigned long id) {
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (w->handle() != nullptr && w->winId() == id) return true;
    }
    return false;
}

unsigned long OtherProgramsKeyboard() {
    const unsigned long focus = InputFocusWindow();
    return !IsNoWindow(focus) && !IsProgramWindow(focus) ? focus : 0;
}

unsigned long TopmostShownWindow(const std::function<bool(unsigned long)>& passOver) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return 0;
    TQueryTreeReply* r = Xcb().query_tree_reply(c, Xcb().query_tree(c, Root(c)), nullptr);
    if (r == nullptr) return 0;
    // The root's children, bottom first.
    const auto* children = reinterpret_cast<const uint32_t*>(r + 1);
    const std::vector<uint32_t> stack(children, children + r->children_len);
    std::free(r);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        TWindowAttributesReply a{};
        if (!Answer(Xcb().get_window_attributes_reply(c, Xcb().get_window_attributes(c, *it), nullptr), a)) continue;
        if (a.map_state != kMapStateViewable || a.window_class != kClassInputOutput || a.override_redirect) continue;
        const uint32_t window = ProgramWindowIn(c, *it);
        if (!passOver(window)) return window;
    }
    return 0;
}

bool SetInputFocus(unsigned long id) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return false;
    constexpr uint8_t kRevertToNone = 0;
    Xcb().set_input_focus(c, kRevertToNone, static_cast<uint32_t>(id), 0 /* the current time */);
    // The answer of a request sent after it: the server has moved the focus by then.
    return InputFocusWindow() == id;
}

bool RequestActivation(unsigned long id) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return false;
    TClientMessage m{};
    m.response_type = kClientMessage;
    m.format = 32;
    m.window = static_cast<uint32_t>(id);
    m.type = Atom(c, "_NET_ACTIVE_WINDOW");
    m.data[0] = kSourceOperator;  // data[1]: the time, now
    Xcb().send_event(c, 0, Root(c), kSubstructureNotifyAndRedirect, reinterpret_cast<const char*>(&m));
    Xcb().flush(c);
    return true;
}

bool WindowViewable(unsigned long id) {
    xcb_connection_t* c = Connection();
    TWindowAttributesReply r{};
    if (c == nullptr ||
        !Answer(Xcb().get_window_attributes_reply(c, Xcb().get_window_attributes(c, static_cast<uint32_t>(id)), nullptr),
                r))
        return false;
    return r.map_state == kMapStateViewable;
}

bool StackedAbove(unsigned long upper, unsigned long lower) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return false;
    const uint32_t a = TopLevel(c, static_cast<uint32_t>(upper));
    const uint32_t b = TopLevel(c, static_cast<uint32_t>(lower));
    TQueryTreeReply* r = Xcb().query_tree_reply(c, Xcb().query_tree(c, Root(c)), nullptr);
    if (r == nullptr) return false;
    // The root's children, bottom first.
    const auto* children = reinterpret_cast<const uint32_t*>(r + 1);
    int ia = -1, ib = -1;
    for (int i = 0; i < r->children_len; ++i) {
        if (children[i] == a) ia = i;
        if (children[i] == b) ib = i;
    }
    std::free(r);
    return a != 0 && b != 0 && ia > ib && ib >= 0;
}

void WatchPresses() {
    static TPressWatch* watch = nullptr;
    if (watch != nullptr || qGuiApp == nullptr) return;
    watch = new TPressWatch;
    qGuiApp->installNativeEventFilter(watch);
}

TPress LastPress() { return g_press; }

void ForgetPress() { g_press = {}; }

}  // namespace vk::ui
