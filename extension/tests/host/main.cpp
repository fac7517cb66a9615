// sketchup.exe <scenario> [arguments]: sets up the host windows and API, loads
// the runtime found beside it (or in its runtime folder), loads quillet.so,
// calls Init_quillet and runs the scenario. Exit status 0 when every check held.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host.h"

namespace host {
// Plays the host for one test run, with everything the extension can observe decided by
// `host_setup`. The scenario's configure step fills that object first; the window builder and the
// exported SU functions then answer from it. After that come the decoy process, the windows, the
// runtimes and the extension, in that order, so each finds the earlier ones in place. Started with
// `--decoy`, the same executable is instead the second process, which just shows a window. Setup
// problems end with status 2, failed checks with 1.
HostSetup host_setup;
}  // namespace host

namespace {

using host::host_setup;

// Counted on success only; main compares the two right after Init, so an output created but not
// released by then fails the run.
int created_outputs = 0;
int released_outputs = 0;
// Its address is the one valid output handle; the value is not read.
int sentinel = 0;

}  // namespace

// The host API, exported by name from the executable as the real host does.
extern "C" {

// The length must cover the terminating zero: "24.0.594" needs 9 bytes, and with 8 the call
// returns 1 and leaves the buffer untouched.
__declspec(dllexport) int SUGetVersionStringUtf8(std::size_t length, char* version) {
    if (host_setup.version == nullptr) return 1;
    const std::size_t size = std::strlen(host_setup.version) + 1;
    if (length < size) return 1;
    std::memcpy(version, host_setup.version, size);
    return 0;
}

// The caller's handle must be null on entry, so an uninitialised or still held one is refused and
// not counted.
__declspec(dllexport) int SUHLROutputCreate(void** output) {
    if (output == nullptr || *output != nullptr) return 1;
    *output = &sentinel;
    ++created_outputs;
    return 0;
}

__declspec(dllexport) int SUHLROutputGetScreenDimensions(void* output, std::uint64_t* width,
                                                         std::uint64_t* height) {
    // Both sizes must arrive as zero, which catches a caller that passes uninitialised variables.
    if (output != &sentinel || *width != 0 || *height != 0) return 1;
    *width = host_setup.view_width;
    *height = host_setup.view_height;
    return 0;
}

// Takes the handle's address and nulls it, so a second release through the same variable fails and
// leaves the count alone.
__declspec(dllexport) int SUHLROutputRelease(void** output) {
    if (output == nullptr || *output != &sentinel) return 1;
    *output = nullptr;
    ++released_outputs;
    return 0;
}

}  // extern "C"

namespace {

// Colours only tell the windows apart on a screenshot.
HWND make_window(const wchar_t* class_name, DWORD style, int x, int y, int width, int height,
                 HWND parent, int colour = COLOR_WINDOW) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(colour);
    window_class.lpszClassName = class_name;
    // The result is ignored because a repeated name fails and leaves the first registration in
    // place. The colour therefore counts only for the first window of a class.
    RegisterClassExW(&window_class);  // several windows share a class
    return CreateWindowExW(0, class_name, L"", style, x, y, width, height, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

constexpr DWORD child_style = WS_CHILD | WS_VISIBLE;

// Main window with a toolbar, the class-named view, and windows of the view
// size: one direct child, then (lower in z-order) a frame whose child is the
// last match, then near misses and an empty window below everything.
host::Windows create_host_windows() {
    host::Windows windows;
    windows.main = make_window(host_setup.main_class.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 1200,
                               900, nullptr, COLOR_APPWORKSPACE);
    windows.toolbar = make_window(L"HostToolbar", child_style | WS_TABSTOP, 0, 0, 1200, 40,
                                  windows.main, COLOR_BTNFACE);
    windows.class_view =
        make_window(host_setup.view_class.c_str(), child_style, 300, 100, 500, 400, windows.main);
    windows.first_size_view = make_window(L"HostView", child_style, 20, 60, 640, 480, windows.main);
    // The frame is larger than its child by 10 pixels on each side, so the frame does not match
    // the default 640 by 480 itself and does not clip the child that does.
    const HWND frame =
        make_window(L"HostFrame", child_style, 500, 380, 660, 500, windows.main, COLOR_BTNSHADOW);
    windows.last_size_view = make_window(L"HostView", child_style, 10, 10, 640, 480, frame);
    // One pixel too wide, one too high, and one that is matched only by a reported size of 0 by 0.
    const HWND misses[] = {
        make_window(L"HostPanel", child_style, 30, 700, 641, 480, windows.main),
        make_window(L"HostPanel", child_style, 40, 710, 640, 481, windows.main),
        make_window(L"HostPanel", child_style, 50, 720, 0, 0, windows.main),
    };
    const HWND bottom_up[] = {windows.toolbar, windows.class_view, windows.first_size_view,
                              frame,           misses[0],          misses[1],
                              misses[2]};
    // Each window goes below those handled before it, so the array ends up in order from top to
    // bottom: the toolbar highest, the empty panel lowest.
    for (const HWND window : bottom_up)
        SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // For a WS_POPUP window the parent argument names the owner, so the palette is a top-level
    // window and not a child.
    windows.palette = make_window(L"HostPalette", WS_POPUP | WS_VISIBLE | WS_BORDER, 1000, 60, 150,
                                  300, windows.main, COLOR_BTNFACE);
    SetForegroundWindow(windows.main);
    host::pump();
    // Owned windows stay above their owner; Wine needs telling once the
    // activation has settled.
    SetWindowPos(windows.palette, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    host::pump();
    return windows;
}

std::wstring executable_folder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Keeps the trailing backslash, so file names can be appended directly. Without any backslash,
    // npos + 1 wraps to 0 and the folder is empty.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

const standin::Runtime* runtime_interface(HMODULE runtime) {
    const auto entry = reinterpret_cast<standin::RuntimeEntry>(reinterpret_cast<void (*)()>(
        runtime ? GetProcAddress(runtime, "standin_runtime") : nullptr));
    return entry ? entry() : nullptr;
}

// The host's runtimes: those in its runtime folder when it has one, else
// those beside it, in the order the folder lists them; the first is the one
// the extension must bind to.
std::vector<const standin::Runtime*> load_runtimes(const std::wstring& folder) {
    std::vector<const standin::Runtime*> runtimes;
    for (const wchar_t* place : {L"runtime\\", L""}) {
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder + place + L"x64-*-ruby*.dll").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            // A runtime that fails to load is stored as null, not skipped, so that main can refuse
            // the whole set.
            runtimes.push_back(
                runtime_interface(LoadLibraryW((folder + place + found.cFileName).c_str())));
        } while (FindNextFileW(search, &found));
        FindClose(search);
        // Stops at the first place with a match, so runtimes from the two folders are never mixed.
        break;
    }
    return runtimes;
}

// sketchup.exe --decoy <class>: a window of another process, shown until ended.
int run_decoy(const char* class_name) {
    const std::wstring name = host::widen(class_name);
    // Placed at y 950, below the main window's 900 pixels, so the two do not overlap.
    make_window(name.c_str(), WS_POPUP | WS_VISIBLE, 1200, 950, 40, 40, nullptr, COLOR_HIGHLIGHT);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

// Receives the address of a function pointer variable, since a function pointer itself is not
// portably convertible to `void*`. The variable must outlive the call.
DWORD WINAPI run_init(void* init_address) {
    (*static_cast<void (**)()>(init_address))();
    return 0;
}

struct Decoy {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
};

Decoy start_decoy(const std::wstring& class_name) {
    Decoy decoy;
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // CreateProcessW may write to the command line, hence a modifiable string. Only the path is
    // quoted: a class name with a space would arrive as two arguments and miss the `--decoy` test
    // in main.
    std::wstring command = L"\"" + std::wstring(path) + L"\" --decoy " + class_name;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(path, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &decoy.process)) {
        return decoy;
    }
    // Up to 500 tries 20 ms apart give the new process about 10 seconds; after that the window
    // stays null.
    for (int attempt = 0; attempt < 500 && decoy.window == nullptr; ++attempt) {
        for (HWND window = FindWindowW(class_name.c_str(), nullptr); window != nullptr;
             window = FindWindowExW(nullptr, window, class_name.c_str(), nullptr)) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            // Other processes may have windows of the same class, so only the started process's
            // own counts.
            if (process == decoy.process.dwProcessId) decoy.window = window;
        }
        if (decoy.window == nullptr) Sleep(20);
    }
    return decoy;
}

const host::Scenario* find_scenario(const char* name) {
    for (std::size_t i = 0; i < host::scenario_count; ++i) {
        if (std::strcmp(host::scenarios[i].name, name) == 0) return &host::scenarios[i];
    }
    return nullptr;
}

}  // namespace

int main(int argument_count, char** argument_values) {
    if (argument_count == 3 && std::strcmp(argument_values[1], "--decoy") == 0)
        return run_decoy(argument_values[2]);
    const host::Scenario* scenario =
        argument_count >= 2 ? find_scenario(argument_values[1]) : nullptr;
    if (scenario == nullptr) {
        std::fputs("usage: sketchup.exe <scenario> [arguments]\n", stderr);
        return 2;
    }
    const host::Arguments arguments(argument_values + 2, argument_values + argument_count);
    // Must come before the decoy and the windows, which read `host_setup` as they are made.
    if (scenario->configure) scenario->configure(arguments);

    Decoy decoy;
    if (!host_setup.decoy_class.empty()) {
        decoy = start_decoy(host_setup.decoy_class);
        if (decoy.window == nullptr) {
            std::fputs("the decoy window did not appear\n", stderr);
            return 2;
        }
    }
    host::Host host;
    host.windows = create_host_windows();
    if (decoy.window != nullptr) {
        host.windows.decoy = decoy.window;
        // The host's windows were created later and lie above the decoy, so it is raised again,
        // without activation to leave the foreground window as it is.
        SetWindowPos(decoy.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Focus events from the display arrive late on a loaded machine; a late
    // one would take the focus from the box once it opens.
    for (int wait = 0; wait < 20 && GetForegroundWindow() != host.windows.main; ++wait)
        host::pump();
    // Fifteen idle waits of 20 ms: the queue must stay quiet for about 300 ms, against 60 ms by
    // default.
    host::pump(15);
    const std::wstring folder = executable_folder();
    const std::vector<const standin::Runtime*> runtimes = load_runtimes(folder);
    if (runtimes.empty() || std::count(runtimes.begin(), runtimes.end(), nullptr) != 0) {
        std::fputs("the stand-in runtime could not be loaded\n", stderr);
        return 2;
    }
    host.ruby = runtimes.front();
    host.other_runtimes.assign(runtimes.begin() + 1, runtimes.end());

    const HMODULE extension = LoadLibraryW((folder + L"quillet.so").c_str());
    const auto init = reinterpret_cast<void (*)()>(reinterpret_cast<void (*)()>(
        extension ? GetProcAddress(extension, "Init_quillet") : nullptr));
    if (init == nullptr) {
        std::fputs("quillet.so or its Init_quillet could not be loaded\n", stderr);
        return 2;
    }
    if (host_setup.load_on_other_thread) {
        void (*init_function)() = init;
        const HANDLE loader = CreateThread(nullptr, 0, run_init, &init_function, 0, nullptr);
        // This wait dispatches no messages, so an Init that sends one to a host window from the
        // loader thread would block until the 15 seconds are over. It also keeps `init_function`
        // alive while the thread reads it.
        if (loader == nullptr || WaitForSingleObject(loader, 15000) != WAIT_OBJECT_0) {
            std::fputs("the loading thread did not finish\n", stderr);
            return 2;
        }
        CloseHandle(loader);
    } else {
        init();
    }
    host.quillet = host.ruby->constant("Quillet");
    // A mismatch only marks the run failed; the scenario still runs.
    CHECK_EQ(created_outputs, released_outputs);

    scenario->run(host, arguments);
    host::pump();

    // Faults are gathered after the last pump, so those caused by messages the scenario left in
    // the queue count too.
    for (int i = 0; i < host.ruby->fault_count(); ++i) {
        host::check(false, host.ruby->fault(i), "stand-in runtime", 0);
    }
    // The decoy's message loop has no exit of its own, so the process is ended from here.
    if (decoy.window != nullptr) {
        TerminateProcess(decoy.process.hProcess, 0);
        CloseHandle(decoy.process.hProcess);
        CloseHandle(decoy.process.hThread);
    }
    const bool passed = !host::any_check_failed();
    std::fputs(passed ? "passed\n" : "FAILED\n", stdout);
    return passed ? 0 : 1;
}
