// sketchup.exe <scenario> [arguments]: sets up the host windows and API, loads
// the runtime found beside it (or in its runtime folder), loads quillet.so,
// calls Init_quillet and runs the scenario. Exit status 0 when every check held.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host.h"

namespace host {
HostSetup host_setup;
}  // namespace host

namespace {

using host::host_setup;

int created_outputs = 0;
int released_outputs = 0;
int sentinel = 0;

}  // namespace

// The host API, exported by name from the executable as the real host does.
extern "C" {

__declspec(dllexport) int SUGetVersionStringUtf8(std::size_t length, char* version) {
  if (host_setup.version == nullptr) return 1;
  const std::size_t size = std::strlen(host_setup.version) + 1;
  if (length < size) return 1;
  std::memcpy(version, host_setup.version, size);
  return 0;
}

__declspec(dllexport) int SUHLROutputCreate(void** output) {
  if (output == nullptr || *output != nullptr) return 1;
  *output = &sentinel;
  ++created_outputs;
  return 0;
}

__declspec(dllexport) int SUHLROutputGetScreenDimensions(void* output, std::uint64_t* width, std::uint64_t* height) {
  if (output != &sentinel || *width != 0 || *height != 0) return 1;
  *width = host_setup.view_width;
  *height = host_setup.view_height;
  return 0;
}

__declspec(dllexport) int SUHLROutputRelease(void** output) {
  if (output == nullptr || *output != &sentinel) return 1;
  *output = nullptr;
  ++released_outputs;
  return 0;
}

}  // extern "C"

namespace {

HWND make_window(const wchar_t* class_name, DWORD style, int x, int y, int width, int height, HWND parent) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = class_name;
  RegisterClassExW(&window_class);  // several windows share a class
  return CreateWindowExW(0, class_name, L"", style, x, y, width, height, parent, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

constexpr DWORD child_style = WS_CHILD | WS_VISIBLE;

// Main window with a toolbar, the class-named view, and windows of the view
// size: one direct child, then (lower in z-order) a frame whose child is the
// last match, then near misses and an empty window below everything.
host::Windows create_host_windows() {
  host::Windows windows;
  windows.main = make_window(host_setup.main_class.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 1200, 900, nullptr);
  windows.toolbar = make_window(L"HostToolbar", child_style | WS_TABSTOP, 0, 0, 1200, 40, windows.main);
  windows.class_view = make_window(L"AfxFrameOrView140u", child_style, 300, 100, 500, 400, windows.main);
  windows.first_size_view = make_window(L"HostView", child_style, 20, 60, 640, 480, windows.main);
  const HWND frame = make_window(L"HostFrame", child_style, 500, 380, 660, 500, windows.main);
  windows.last_size_view = make_window(L"HostView", child_style, 10, 10, 640, 480, frame);
  const HWND misses[] = {
      make_window(L"HostPanel", child_style, 30, 700, 641, 480, windows.main),
      make_window(L"HostPanel", child_style, 40, 710, 640, 481, windows.main),
      make_window(L"HostPanel", child_style, 50, 720, 0, 0, windows.main),
  };
  const HWND bottom_up[] = {windows.toolbar, windows.class_view, windows.first_size_view, frame,
                            misses[0],       misses[1],           misses[2]};
  for (const HWND window : bottom_up) SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  windows.palette = make_window(L"HostPalette", WS_POPUP | WS_VISIBLE | WS_BORDER, 1000, 60, 150, 300, windows.main);
  SetForegroundWindow(windows.main);
  host::pump();
  return windows;
}

std::wstring executable_folder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The host's runtime: the one in its runtime folder when it has one, else
// the first one beside it.
HMODULE load_runtime(const std::wstring& folder) {
  for (const wchar_t* place : {L"runtime\\", L""}) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + place + L"x64-*-ruby*.dll").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    FindClose(search);
    return LoadLibraryW((folder + place + found.cFileName).c_str());
  }
  return nullptr;
}

const host::Scenario* find_scenario(const char* name) {
  for (std::size_t i = 0; i < host::scenario_count; ++i) {
    if (std::strcmp(host::scenarios[i].name, name) == 0) return &host::scenarios[i];
  }
  return nullptr;
}

}  // namespace

int main(int argument_count, char** argument_values) {
  const host::Scenario* scenario = argument_count >= 2 ? find_scenario(argument_values[1]) : nullptr;
  if (scenario == nullptr) {
    std::fputs("usage: sketchup.exe <scenario> [arguments]\n", stderr);
    return 2;
  }
  const host::Arguments arguments(argument_values + 2, argument_values + argument_count);
  if (scenario->configure) scenario->configure(arguments);

  host::Host host;
  host.windows = create_host_windows();
  const std::wstring folder = executable_folder();
  const HMODULE runtime = load_runtime(folder);
  const auto runtime_entry = reinterpret_cast<standin::RuntimeEntry>(
      reinterpret_cast<void (*)()>(runtime ? GetProcAddress(runtime, "standin_runtime") : nullptr));
  if (runtime_entry == nullptr) {
    std::fputs("the stand-in runtime could not be loaded\n", stderr);
    return 2;
  }
  host.ruby = runtime_entry();

  const HMODULE extension = LoadLibraryW((folder + L"quillet.so").c_str());
  const auto init = reinterpret_cast<void (*)()>(
      reinterpret_cast<void (*)()>(extension ? GetProcAddress(extension, "Init_quillet") : nullptr));
  if (init == nullptr) {
    std::fputs("quillet.so or its Init_quillet could not be loaded\n", stderr);
    return 2;
  }
  init();
  host.quillet = host.ruby->constant("Quillet");
  CHECK_EQ(created_outputs, released_outputs);

  scenario->run(host, arguments);
  host::pump();

  for (int i = 0; i < host.ruby->fault_count(); ++i) {
    host::check(false, host.ruby->fault(i), "stand-in runtime", 0);
  }
  const bool passed = !host::any_check_failed();
  std::fputs(passed ? "passed\n" : "FAILED\n", stdout);
  return passed ? 0 : 1;
}
