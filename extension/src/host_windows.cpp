/*
 * Finds out which host version is running and which of its windows and threads the extension has
 * to work with. Functions exported by the host's executable give the version and, for newer hosts,
 * the size of the model view; the windows themselves are found by enumerating and comparing class
 * names or sizes. A piece that cannot be found ends as 0 or null and does not stop the rest.
 */
#include "host_windows.h"

#include <cstdint>
#include <cwchar>

#include "win32_lookup.h"

namespace quillet {

namespace {

struct HLROutput {
    void* ptr;
};

// A null pointer means the host has no such export, so test before calling. The lookup goes by
// name alone and cannot check these signatures.
struct HostFunctions {
    int (*SUGetVersionStringUtf8)(std::size_t length, char* version);
    int (*SUHLROutputCreate)(HLROutput* output);
    int (*SUHLROutputGetScreenDimensions)(HLROutput output, std::uint64_t* width,
                                          std::uint64_t* height);
    int (*SUHLROutputRelease)(HLROutput* output);
};

struct ViewSearch {
    std::uint64_t width;
    std::uint64_t height;
    HWND found;
};

struct MainWindowSearch {
    DWORD process;
    HWND found;
};

// MFC builds the "Afx:" names at run time with handle values in them, so only fixed pieces can be
// compared. The Qt names contain the Qt version and must match in full.
bool is_main_window_class(const wchar_t* name) {
    return (std::wcsstr(name, L"Afx:") != nullptr && std::wcsstr(name, L":b:") != nullptr) ||
           std::wcscmp(name, L"Qt5155QWindowIcon") == 0 ||
           std::wcscmp(name, L"Qt652QWindowIcon") == 0;
}

BOOL CALLBACK check_top_level_window(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<MainWindowSearch*>(search_address);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search.process) return TRUE;
    // Climbing to the root owner lets a dialog or tool window of this process lead to the main
    // window too. That owner is what gets stored, and returning FALSE ends the enumeration.
    const HWND root_owner = GetAncestor(window, GA_ROOTOWNER);
    wchar_t class_name[MAX_PATH] = {};
    if (root_owner == nullptr || GetClassNameW(root_owner, class_name, MAX_PATH) == 0) return TRUE;
    if (!is_main_window_class(class_name)) return TRUE;
    search.found = root_owner;
    return FALSE;
}

// Enumeration callback: every descendant is looked at, the last match wins.
BOOL CALLBACK match_view_size(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<ViewSearch*>(search_address);
    RECT outer{};
    // The signs are checked before the casts, since a negative difference would wrap to a huge
    // unsigned value. The whole window rectangle is compared, borders included.
    if (GetWindowRect(window, &outer) && outer.right - outer.left >= 0 &&
        outer.bottom - outer.top >= 0 &&
        static_cast<std::uint64_t>(outer.right - outer.left) == search.width &&
        static_cast<std::uint64_t>(outer.bottom - outer.top) == search.height) {
        search.found = window;
    }
    return TRUE;
}

// FindWindowExW would match the class name in any case; the view's must match exactly.
HWND find_child_of_class(HWND parent, const wchar_t* class_name) {
    // Looks at direct children only; with no parent, these are the desktop's top-level windows.
    const HWND first = GetWindow(parent != nullptr ? parent : GetDesktopWindow(), GW_CHILD);
    for (HWND child = first; child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[MAX_PATH] = {};
        if (GetClassNameW(child, name, MAX_PATH) != 0 && std::wcscmp(name, class_name) == 0)
            return child;
    }
    return nullptr;
}

HostFunctions bind_host_functions() {
    HostFunctions host{};
    const HMODULE executable = GetModuleHandleW(nullptr);
    look_up(executable, "SUGetVersionStringUtf8", host.SUGetVersionStringUtf8);
    look_up(executable, "SUHLROutputCreate", host.SUHLROutputCreate);
    look_up(executable, "SUHLROutputGetScreenDimensions", host.SUHLROutputGetScreenDimensions);
    look_up(executable, "SUHLROutputRelease", host.SUHLROutputRelease);
    return host;
}

unsigned read_host_version(const HostFunctions& host) {
    // Zero-filled, so a missing function leaves an empty text, which reads as version 0.
    char version[20] = {};
    if (host.SUGetVersionStringUtf8 != nullptr)
        host.SUGetVersionStringUtf8(sizeof version, version);
    version[sizeof version - 1] = '\0';
    return major_version(version);
}

HWND find_main_window() {
    MainWindowSearch search{GetCurrentProcessId(), nullptr};
    EnumWindows(check_top_level_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Falls back to the calling thread both without a main window and when Windows reports no thread
// for it.
DWORD find_ui_thread(HWND main) {
    const DWORD owner = main != nullptr ? GetWindowThreadProcessId(main, nullptr) : 0;
    return owner != 0 ? owner : GetCurrentThreadId();
}

HWND find_view_window(const HostFunctions& host, unsigned host_major, HWND main_window) {
    // An unknown version, 0, takes this path as well.
    if (host_major <= 22) return find_child_of_class(main_window, L"AfxFrameOrView140u");
    if (host.SUHLROutputCreate == nullptr || host.SUHLROutputGetScreenDimensions == nullptr ||
        host.SUHLROutputRelease == nullptr) {
        return nullptr;
    }
    HLROutput output{nullptr};
    host.SUHLROutputCreate(&output);
    // Starts at 0 x 0, so a size call that writes nothing ends at the check below instead of
    // searching with stray numbers.
    ViewSearch search{0, 0, nullptr};
    host.SUHLROutputGetScreenDimensions(output, &search.width, &search.height);
    host.SUHLROutputRelease(&output);
    // A view that is not on screen reports 0 x 0; no window of that size is the view.
    if (search.width == 0 && search.height == 0) return nullptr;
    EnumChildWindows(main_window, match_view_size, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

// "23.1" gives 23, "9.0" stops at the point and gives 9, " 8" gives 8. The terminator of a shorter
// text stops the loops before they read past it.
unsigned major_version(const char* version_text) {
    unsigned number = 0;
    const char* digits = version_text;
    const char* const end = version_text + 2;
    while (digits != end && *digits == ' ') ++digits;
    for (; digits != end && *digits >= '0' && *digits <= '9'; ++digits) {
        number = number * 10 + static_cast<unsigned>(*digits - '0');
    }
    return number;
}

// The order matters: the thread and the view are derived from the main window, and the version
// decides how the view is searched.
HostWindows find_host_windows() {
    const HostFunctions host = bind_host_functions();
    HostWindows windows;
    windows.major = read_host_version(host);
    windows.main_window = find_main_window();
    windows.ui_thread = find_ui_thread(windows.main_window);
    windows.view_window = find_view_window(host, windows.major, windows.main_window);
    return windows;
}

}  // namespace quillet
