// The stand-in host: a Win32 program named sketchup.exe that plays the host
// application around the extension (windows, host API, Ruby runtime) and
// drives the text box through real window messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "../standin_ruby.h"

namespace host {

using standin::VALUE;

// What the host is, set by the scenario before the extension loads.
struct HostSetup {
    std::wstring main_class =
        L"Afx:0000000140000000:b:0000000000010003:0000000000000006:0000000000000000";
    const char* version = "24.0.594";  // nullptr: the host writes nothing
    std::uint64_t view_width = 640;
    std::uint64_t view_height = 480;
    // Class of the main window's view child that hosts up to 22 have.
    std::wstring view_class = L"AfxFrameOrView140u";
    // Class of a top-level window that another process shows above the host's
    // windows; empty for none.
    std::wstring decoy_class;
    // Loads the extension on a thread of its own, not the one owning the windows.
    bool load_on_other_thread = false;
};

extern HostSetup host_setup;

struct Windows {
    HWND main = nullptr;
    HWND palette = nullptr;  // an owned tool window above the main window
    HWND toolbar = nullptr;
    HWND class_view = nullptr;  // the class-named view of hosts up to 22
    HWND first_size_view = nullptr;
    HWND last_size_view = nullptr;  // the match that the size search meets last
    HWND decoy = nullptr;           // the other process's window, when there is one
};

struct Host {
    const standin::Runtime* ruby = nullptr;
    std::vector<const standin::Runtime*> other_runtimes;  // loaded too, but listed later
    VALUE quillet = 0;                                    // 0 when the extension defined nothing
    Windows windows;
};

using Arguments = std::vector<std::string>;

struct Scenario {
    const char* name;
    void (*configure)(const Arguments& arguments);  // may be null
    void (*run)(Host& host, const Arguments& arguments);
};

extern const Scenario scenarios[];
extern const std::size_t scenario_count;

// --- checks: a failed check prints where and why and marks the run failed ---
void check(bool condition, const char* what, const char* file, int line);
void check_equal(long long actual, long long expected, const char* what, const char* file,
                 int line);
void check_text(const std::string& actual, const std::string& expected, const char* what,
                const char* file, int line);
bool any_check_failed();
std::string number_text(long long number);

#define CHECK(condition) ::host::check((condition), #condition, __FILE__, __LINE__)
#define CHECK_EQ(actual, expected)                                                                 \
    ::host::check_equal(static_cast<long long>(actual), static_cast<long long>(expected), #actual, \
                        __FILE__, __LINE__)
#define CHECK_TEXT(actual, expected) \
    ::host::check_text((actual), (expected), #actual, __FILE__, __LINE__)

// --- the interpreter side ---
VALUE ruby_string(Host& host, const std::string& utf8);
standin::CallResult call_quillet(Host& host, const char* method,
                                 std::initializer_list<VALUE> arguments, VALUE block = 0);
// The same from a new thread, which ends before this returns.
standin::CallResult call_quillet_on_new_thread(Host& host, const char* method,
                                               std::initializer_list<VALUE> arguments,
                                               VALUE block = 0);
bool quillet_visible(Host& host);
std::string block_argument(Host& host, VALUE block, int index);
std::string exception_class(Host& host, const standin::CallResult& result);

// --- the box as the user and the screen see it ---
HWND box_window();
HWND edit_field();
std::wstring edit_text();
RECT window_rect(HWND window);
// The edit field's formatting rectangle with its left margin taken off again.
RECT format_rect();
int font_height();                           // the height the box's font was asked for
SIZE text_extent(const std::wstring& text);  // measured in the box's font on the edit field

// Dispatches messages, as the host's own loop would, until the queue has
// stayed idle for `idle_rounds` waits of 20 ms.
void pump(int idle_rounds = 3);
void press_key(WORD key, bool with_control = false);
void type_characters(const std::wstring& text);
void click_at(POINT screen_point);

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& text);

}  // namespace host
