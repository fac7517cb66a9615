/*
 * Supports tests that call methods on a hosted Ruby object and then observe or drive the window it
 * shows. Failed checks do not stop a test: they print a line and set one shared flag that
 * any_check_failed returns at the end. Calls and simulated input finish by pumping messages, so a
 * test can look at the window straight after a helper returns. That makes the helpers dependent on
 * running on the thread that owns the windows, as messages are dispatched only by their own
 * thread. Window handles are looked up anew on each use and not kept.
 */
#include <windows.h>

#include <charconv>
#include <cstdio>
#include <vector>

#include "host.h"

namespace host {

namespace {
// Set by report and not cleared here, so one failure marks the whole run.
bool failed = false;

void report(const char* file, int line, const std::string& text) {
    failed = true;
    std::fputs((std::string(file) + ":" + number_text(line) + ": " + text + "\n").c_str(), stdout);
    // Flushed at once so the line is not lost in the buffer if the process dies later in the test.
    std::fflush(stdout);
}
}  // namespace

std::string number_text(long long number) {
    // The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminator,
    // so the string is built from the end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return std::string(digits, end);
}

void check(bool condition, const char* what, const char* file, int line) {
    if (!condition) report(file, line, std::string("failed: ") + what);
}

void check_equal(long long actual, long long expected, const char* what, const char* file,
                 int line) {
    if (actual != expected) {
        report(file, line,
               std::string(what) + " is " + number_text(actual) + ", expected " +
                   number_text(expected));
    }
}

// Short pairs are printed whole; above 160 bytes combined, only sizes and the zero-based offset of
// the first mismatch are given. For 100 and 90 bytes that agree throughout the shorter one, the
// loop stops at its end and reports byte 90.
void check_text(const std::string& actual, const std::string& expected, const char* what,
                const char* file, int line) {
    if (actual == expected) return;
    if (actual.size() + expected.size() <= 160) {
        report(file, line,
               std::string(what) + " is \"" + actual + "\", expected \"" + expected + "\"");
        return;
    }
    std::size_t first_difference = 0;
    while (first_difference < actual.size() && first_difference < expected.size() &&
           actual[first_difference] == expected[first_difference]) {
        ++first_difference;
    }
    report(file, line,
           std::string(what) + " has " + number_text(static_cast<long long>(actual.size())) +
               " bytes, expected " + number_text(static_cast<long long>(expected.size())) +
               ", first difference at byte " +
               number_text(static_cast<long long>(first_difference)));
}

bool any_check_failed() { return failed; }

// The first conversion call only measures, the second fills the buffer. Lengths are passed
// explicitly, so no terminator is counted and embedded nulls survive. Empty input returns early
// because the API treats a zero length as an error.
std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), units);
    return text;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes,
                        nullptr, nullptr);
    return utf8;
}

VALUE ruby_string(Host& host, const std::string& utf8) {
    return host.ruby->new_string(utf8.data(), utf8.size());
}

standin::CallResult call_quillet(Host& host, const char* method,
                                 std::initializer_list<VALUE> arguments, VALUE block) {
    const std::vector<VALUE> values(arguments);
    standin::CallResult result = host.ruby->call(
        host.quillet, method, static_cast<int>(values.size()), values.data(), block);
    // Lets messages posted during the call take effect before the caller inspects the window.
    pump();
    return result;
}

namespace {
// Carries the call to the new thread and its result back. It lives on the starting thread's stack,
// so that thread has to wait before leaving its function.
struct ThreadCall {
    Host* host;
    const char* method;
    std::vector<VALUE> arguments;
    VALUE block;
    standin::CallResult result;
};

DWORD WINAPI run_thread_call(void* call_address) {
    auto& call = *static_cast<ThreadCall*>(call_address);
    call.result = call.host->ruby->call(call.host->quillet, call.method,
                                        static_cast<int>(call.arguments.size()),
                                        call.arguments.data(), call.block);
    return 0;
}
}  // namespace

standin::CallResult call_quillet_on_new_thread(Host& host, const char* method,
                                               std::initializer_list<VALUE> arguments,
                                               VALUE block) {
    // The result starts as nil with no exception, which is what the caller gets if the thread
    // cannot be created.
    ThreadCall call{&host, method, arguments, block, {host.ruby->nil, 0}};
    const HANDLE thread = CreateThread(nullptr, 0, run_thread_call, &call, 0, nullptr);
    CHECK(thread != nullptr);
    if (thread == nullptr) return call.result;
    // Whatever the call did, the window thread's own messages are dispatched
    // meanwhile, as the host's loop would.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 15000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
        pump(1);
    CHECK(WaitForSingleObject(thread, 0) == WAIT_OBJECT_0);
    CloseHandle(thread);
    pump();
    return call.result;
}

// A result that is neither true nor false records a failure and then reads as not visible.
bool quillet_visible(Host& host) {
    const standin::CallResult result = call_quillet(host, "visible?", {});
    CHECK_EQ(result.exception, 0);
    CHECK(result.value == standin::true_word || result.value == standin::false_word);
    return result.value == standin::true_word;
}

std::string block_argument(Host& host, VALUE block, int index) {
    std::size_t length = 0;
    const char* text = host.ruby->block_argument(block, index, &length);
    // The marker keeps a missing block call apart from a call that passed an empty string.
    return text ? std::string(text, length) : std::string("<no call>");
}

std::string exception_class(Host& host, const standin::CallResult& result) {
    return result.exception ? host.ruby->exception_class(result.exception) : "";
}

HWND box_window() { return FindWindowW(L"VarnetQuillet", nullptr); }

HWND edit_field() { return FindWindowExW(box_window(), nullptr, L"Edit", nullptr); }

std::wstring edit_text() {
    const HWND edit = edit_field();
    // One extra unit leaves room for the terminator GetWindowTextW writes; the resize then trims
    // to the count it returns, which excludes it.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT window_rect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Returns the field's formatting rectangle in client coordinates, with its left edge moved out by
// the left margin held in the low word. A left of 7 with a margin of 3 gives 4.
RECT format_rect() {
    RECT rect{};
    SendMessageW(edit_field(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    const LRESULT margins = SendMessageW(edit_field(), EM_GETMARGINS, 0, 0);
    rect.left -= LOWORD(margins);
    return rect;
}

// Passes lfHeight on with its sign: negative means character height, positive means cell height.
// Zero also stands for no font set.
int font_height() {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(edit_field(), WM_GETFONT, 0, 0));
    LOGFONTW description{};
    if (font == nullptr || GetObjectW(font, sizeof description, &description) == 0) return 0;
    return description.lfHeight;
}

SIZE text_extent(const std::wstring& text) {
    const HWND edit = edit_field();
    const HDC context = GetDC(edit);
    // A fresh device context has the default font, so the field's own is selected for measuring
    // and the old one put back before release.
    const HGDIOBJ previous =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(context, text.data(), static_cast<int>(text.size()), &extent);
    SelectObject(context, previous);
    ReleaseDC(edit, context);
    return extent;
}

// Returns only after idle_rounds waits in a row with no message found between them. Each wait
// lasts at most 20 ms and ends early on new input; a dispatched message resets the count, so
// follow-up messages are handled too.
void pump(int idle_rounds) {
    for (int idle = 0; idle < idle_rounds;) {
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            idle = 0;
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            ++idle;
        }
    }
}

namespace {
INPUT key_input(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}
}  // namespace

// Sends the whole sequence in one SendInput call so other input cannot fall between the strokes.
// Control goes down first and up last, so it is held for the key. The input reaches whichever
// window has keyboard focus.
void press_key(WORD key, bool with_control) {
    std::vector<INPUT> inputs;
    if (with_control) inputs.push_back(key_input(VK_CONTROL, false));
    inputs.push_back(key_input(key, false));
    inputs.push_back(key_input(key, true));
    if (with_control) inputs.push_back(key_input(VK_CONTROL, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    pump();
}

void type_characters(const std::wstring& text) {
    const HWND edit = edit_field();
    // Sent straight to the field, so this works without keyboard focus and raises no key-down or
    // key-up messages. Each UTF-16 unit is one WM_CHAR with a repeat count of 1.
    for (const wchar_t character : text) SendMessageW(edit, WM_CHAR, character, 1);
    pump();
}

void click_at(POINT screen_point) {
    // The button events carry no position and act where the cursor is, so it has to be moved
    // first.
    SetCursorPos(screen_point.x, screen_point.y);
    INPUT inputs[2]{};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
    pump();
}

}  // namespace host
