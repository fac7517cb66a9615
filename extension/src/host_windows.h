// The host's version and its main and model-view windows, found once while
// the extension loads.
#pragma once

#include <windows.h>

#include <cstdint>

namespace quillet {

// 0 when the version text does not begin with a number.
extern unsigned host_major;
// Owner of the text box and the credits box; null when not found.
extern HWND main_window;
// The window whose client coordinates `Quillet.show` receives; null when not found.
extern HWND view_window;
// The host's user-interface thread, the only one on which the box may be made:
// the thread of `main_window`, or without one the thread that loaded the extension.
extern DWORD ui_thread;

// Takes the host API functions from the host executable's own exports. A host
// that lacks some of them still loads the extension: a missing version reads
// as 0 and missing view functions mean no view by size.
void bind_host_functions();

void read_host_version();
HWND find_main_window();
HWND find_view_window();
// Call on the thread that loads the extension, once `main_window` is known.
DWORD find_ui_thread(HWND main);

// The two leading characters of a version text as a decimal number.
unsigned major_version(const char* version_text);

}  // namespace quillet
