// Looks at the game from outside, the way a desktop does: finds its top-level window on an X
// display, closes it with a WM_DELETE_WINDOW client message, and reads the JSON files it leaves.
//
//   smoke_probe wait-window TITLE TIMEOUT_MS   print the id of a viewable top-level titled TITLE
//   smoke_probe titles                         print the title of every viewable top-level
//   smoke_probe close WINDOW_ID                ask the window to close, as a window manager does
//   smoke_probe wm-class WINDOW_ID             print the instance and the class of WM_CLASS
//   smoke_probe icon-sizes WINDOW_ID           print the WxH of each image in _NET_WM_ICON
//   smoke_probe json-get FILE KEY              print a string member of a JSON object file
//   smoke_probe json-set FILE KEY VALUE        set a string member of a JSON object file
//   smoke_probe knowledge-keys FILE            check a knowledge file, print its keys in order
//   smoke_probe knowledge-drop FILE KEY...     remove positions from a knowledge file, in place
//
// Exit status: 0 on success, 1 when the check or the wait failed, 2 on bad usage.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

struct Display_ {
    Display* dpy = XOpenDisplay(nullptr);
    ~Display_() {
        if (dpy != nullptr) XCloseDisplay(dpy);
    }
};

// A client without a window manager stays out of the way of failures on windows that vanish
// between listing and reading.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

std::optional<std::string> utf8_title(Display* dpy, Window w) {
    Atom net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, net_wm_name, 0, 1 << 16, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        std::string title(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (type == utf8 && format == 8) return title;
    }
    XTextProperty prop{};
    if (XGetWMName(dpy, w, &prop) != 0 && prop.value != nullptr) {
        char** list = nullptr;
        int n = 0;
        std::optional<std::string> title;
        if (Xutf8TextPropertyToTextList(dpy, &prop, &list, &n) >= Success && n > 0) {
            title = list[0];
            XFreeStringList(list);
        }
        XFree(prop.value);
        return title;
    }
    return std::nullopt;
}

bool viewable(Display* dpy, Window w) {
    XWindowAttributes attrs{};
    return XGetWindowAttributes(dpy, w, &attrs) != 0 && attrs.map_state == IsViewable;
}

// Without a window manager the toplevels are children of the root; with one they may be
// reparented, so look one level deeper as well.
std::vector<std::pair<Window, std::string>> titled_toplevels(Display* dpy) {
    std::vector<std::pair<Window, std::string>> found;
    auto children = [dpy](Window w) {
        Window root_ret = 0, parent = 0;
        Window* kids = nullptr;
        unsigned int n = 0;
        std::vector<Window> out;
        if (XQueryTree(dpy, w, &root_ret, &parent, &kids, &n) != 0 && kids != nullptr) {
            out.assign(kids, kids + n);
            XFree(kids);
        }
        return out;
    };
    for (Window top : children(DefaultRootWindow(dpy))) {
        if (!viewable(dpy, top)) continue;
        if (auto t = utf8_title(dpy, top)) {
            found.emplace_back(top, *t);
            continue;
        }
        for (Window inner : children(top)) {
            if (auto t = utf8_title(dpy, inner); t && viewable(dpy, inner))
                found.emplace_back(inner, *t);
        }
    }
    return found;
}

int wait_window(const std::string& title, long timeout_ms) {
    Display_ d;
    if (d.dpy == nullptr) {
        std::cerr << "cannot open display\n";
        return 1;
    }
    XSetErrorHandler(ignore_x_errors);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        for (const auto& [w, t] : titled_toplevels(d.dpy)) {
            if (t == title) {
                std::printf("0x%lx\n", w);
                return 0;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::cerr << "no viewable window titled \"" << title << "\" within " << timeout_ms
              << " ms; titled windows:";
    for (const auto& [w, t] : titled_toplevels(d.dpy)) std::cerr << " \"" << t << "\"";
    std::cerr << "\n";
    return 1;
}

int list_titles() {
    Display_ d;
    if (d.dpy == nullptr) return 1;
    XSetErrorHandler(ignore_x_errors);
    for (const auto& [w, t] : titled_toplevels(d.dpy)) std::printf("0x%lx %s\n", w, t.c_str());
    return 0;
}

int close_window(Window w) {
    Display_ d;
    if (d.dpy == nullptr) return 1;
    Atom protocols = XInternAtom(d.dpy, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(d.dpy, "WM_DELETE_WINDOW", False);

    // A window manager only sends the message to clients that take part in the protocol.
    Atom* offered = nullptr;
    int n = 0;
    bool takes_part = false;
    if (XGetWMProtocols(d.dpy, w, &offered, &n) != 0) {
        for (int i = 0; i < n; ++i) takes_part = takes_part || offered[i] == delete_window;
        XFree(offered);
    }
    if (!takes_part) {
        std::cerr << "window does not offer WM_DELETE_WINDOW\n";
        return 1;
    }

    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(delete_window);
    ev.xclient.data.l[1] = CurrentTime;
    if (XSendEvent(d.dpy, w, False, NoEventMask, &ev) == 0) return 1;
    XSync(d.dpy, False);
    return 0;
}

int wm_class(Window w) {
    Display_ d;
    if (d.dpy == nullptr) return 1;
    XClassHint hint{};
    if (XGetClassHint(d.dpy, w, &hint) == 0) {
        std::cerr << "no WM_CLASS\n";
        return 1;
    }
    std::printf("%s %s\n", hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return 0;
}

// _NET_WM_ICON is a list of width, height and width * height pixels.
int icon_sizes(Window w) {
    Display_ d;
    if (d.dpy == nullptr) return 1;
    Atom icon = XInternAtom(d.dpy, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d.dpy, w, icon, 0, 1 << 22, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success ||
        data == nullptr || format != 32) {
        if (data) XFree(data);
        std::cerr << "no _NET_WM_ICON\n";
        return 1;
    }
    // Format 32 comes back as longs, whatever their size.
    const long* values = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i + 2 <= count;) {
        const unsigned long width = static_cast<unsigned long>(values[i]);
        const unsigned long height = static_cast<unsigned long>(values[i + 1]);
        std::printf("%lux%lu\n", width, height);
        i += 2 + width * height;
    }
    XFree(data);
    return 0;
}

std::optional<Json> read_json(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return std::nullopt;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        return Json::parse(buf.str());
    } catch (const std::exception& e) {
        std::cerr << path << ": " << e.what() << "\n";
        return std::nullopt;
    }
}

int json_get(const std::string& path, const std::string& key) {
    auto doc = read_json(path);
    if (!doc) return 1;
    if (!doc->is_object() || !doc->contains(key) || !(*doc)[key].is_string()) {
        std::cerr << path << ": no text member \"" << key << "\"\n";
        return 1;
    }
    std::cout << (*doc)[key].get<std::string>() << "\n";
    return 0;
}

int json_set(const std::string& path, const std::string& key, const std::string& value) {
    auto doc = read_json(path);
    if (!doc || !doc->is_object()) return 1;
    (*doc)[key] = value;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << doc->dump(2, ' ', false);
    return out ? 0 : 1;
}

// The keys of "sequences", after checking the document is the shape the game writes.
int knowledge_keys(const std::string& path) {
    auto doc = read_json(path);
    if (!doc) return 1;
    if (!doc->is_object() || !doc->contains("sequences") || !(*doc)["sequences"].is_object()) {
        std::cerr << path << ": no \"sequences\" object\n";
        return 1;
    }
    const Json& seq = (*doc)["sequences"];
    if (!doc->contains("total_sequences") || !(*doc)["total_sequences"].is_number_integer() ||
        (*doc)["total_sequences"].get<long long>() != static_cast<long long>(seq.size())) {
        std::cerr << path << ": \"total_sequences\" does not match the " << seq.size()
                  << " entries\n";
        return 1;
    }
    for (const auto& [key, entry] : seq.items()) {
        if (!entry.is_object() || !entry.contains("outcome") || !entry.contains("confidence")) {
            std::cerr << path << ": entry \"" << key << "\" lacks outcome or confidence\n";
            return 1;
        }
        std::cout << key << "\n";
    }
    return 0;
}

// Leaves the computer something to learn again at the next start.
int knowledge_drop(const std::string& path, const std::vector<std::string>& keys) {
    auto doc = read_json(path);
    if (!doc || !doc->is_object() || !doc->contains("sequences")) return 1;
    Json& seq = (*doc)["sequences"];
    for (const std::string& key : keys) seq.erase(key);
    (*doc)["total_sequences"] = seq.size();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << doc->dump(2, ' ', false);
    return out ? 0 : 1;
}

int usage() {
    std::cerr << "usage: smoke_probe wait-window TITLE TIMEOUT_MS | titles | close WINDOW_ID |\n"
                 "       wm-class WINDOW_ID | icon-sizes WINDOW_ID |\n"
                 "       json-get FILE KEY | json-set FILE KEY VALUE | knowledge-keys FILE |\n"
                 "       knowledge-drop FILE KEY...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string& cmd = args[0];
    try {
        if (cmd == "wait-window" && args.size() == 3)
            return wait_window(args[1], std::stol(args[2]));
        if (cmd == "titles" && args.size() == 1) return list_titles();
        if (cmd == "close" && args.size() == 2)
            return close_window(static_cast<Window>(std::stoul(args[1], nullptr, 0)));
        if (cmd == "wm-class" && args.size() == 2)
            return wm_class(static_cast<Window>(std::stoul(args[1], nullptr, 0)));
        if (cmd == "icon-sizes" && args.size() == 2)
            return icon_sizes(static_cast<Window>(std::stoul(args[1], nullptr, 0)));
        if (cmd == "json-get" && args.size() == 3) return json_get(args[1], args[2]);
        if (cmd == "json-set" && args.size() == 4) return json_set(args[1], args[2], args[3]);
        if (cmd == "knowledge-keys" && args.size() == 2) return knowledge_keys(args[1]);
        if (cmd == "knowledge-drop" && args.size() >= 3)
            return knowledge_drop(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    return usage();
}
