// The host's version and its main and model-view windows, found once while
// the extension loads.
#pragma once

#include <windows.h>

namespace quillet {

struct HostWindows {
    // 0 when the version text does not begin with a number.
    unsigned major = 0;
    // Owner of the text box and the credits box; null when not found.
    HWND main_window = nullptr;
    // The window whose client coordinates `Quillet.show` receives; null when not found.
    HWND view_window = nullptr;
    // The host's user-interface thread, the only one on which the box may be
    // made: the thread of `main_window`, or without one the thread that loaded
    // the extension.
    DWORD ui_thread = 0;
};

// Call on the thread that loads the extension. The host API functions come
// from the host executable's own exports; a host that lacks some of them still
// loads the extension: a missing version reads as 0 and missing view functions
// mean no view by size.
HostWindows find_host_windows();

// The two leading characters of a version text as a decimal number.
unsigned major_version(const char* version_text);

}  // namespace quillet
