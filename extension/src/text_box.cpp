#include "text_box.h"

#include <windows.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "quillet_state.h"

namespace quillet {
namespace {

constexpr const wchar_t* box_class_name = L"VarnetQuillet";
constexpr DWORD box_style = WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER;
constexpr DWORD edit_style =
    WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;
constexpr int text_limit = 512;
// What Ctrl+Enter types, a new line.
constexpr WPARAM line_feed = L'\n';
// Enter and Escape type these; the box acts on their keys instead.
constexpr WPARAM carriage_return = L'\r';
constexpr WPARAM escape_character = L'\x1B';
// A key-down of this code (reserved, so without an SDK name) closes the box like Escape.
constexpr WPARAM line_feed_key = 0x0A;
// rb_protect's state for a raise (TAG_RAISE), the same in every runtime generation.
constexpr int raise_state = 6;

// Nearest integer, halves to even, held inside the int range.
int rounded(double value) {
    const double nearest = std::nearbyint(value);
    if (!(nearest >= static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (nearest > static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(nearest);
}

// Device contexts are never kept across a Ruby call: a raise would skip the release.
void read_screen_scales(float& horizontal, float& vertical) {
    const win32::unique_window_dc screen = win32::window_dc(nullptr);
    horizontal = static_cast<float>(GetDeviceCaps(screen.get(), LOGPIXELSX)) / 96.0f;
    vertical = static_cast<float>(GetDeviceCaps(screen.get(), LOGPIXELSY)) / 96.0f;
}

void hide_box(const TextBox& box) { ShowWindow(box.window, SW_HIDE); }

struct TextExtent {
    int lines;
    SIZE longest;
};

TextExtent measure_text(const TextBox& box) {
    const HWND edit_field = box.edit_field;
    TextExtent extent{static_cast<int>(SendMessageW(edit_field, EM_GETLINECOUNT, 0, 0)), {0, 0}};
    int longest_line = 0;
    LRESULT longest_length = -1;
    for (int line = 0; line < extent.lines; ++line) {
        const LRESULT start = SendMessageW(edit_field, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
        const LRESULT length =
            SendMessageW(edit_field, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
        if (length > longest_length) {
            longest_line = line;
            longest_length = length;
        }
    }
    // EM_GETLINE takes the buffer size in the first WORD and adds no terminator.
    wchar_t line_text[text_limit + 1] = {};
    line_text[0] = static_cast<wchar_t>(text_limit);
    LRESULT copied = SendMessageW(edit_field, EM_GETLINE, static_cast<WPARAM>(longest_line),
                                  reinterpret_cast<LPARAM>(line_text));
    if (copied < 0 || copied > text_limit) copied = 0;
    const win32::unique_window_dc context = win32::window_dc(edit_field);
    const HGDIOBJ previous_font = SelectObject(context.get(), box.font.get());
    GetTextExtentPoint32W(context.get(), line_text, static_cast<int>(copied), &extent.longest);
    SelectObject(context.get(), previous_font);
    return extent;
}

void fit_box(const TextBox& box) {
    const TextExtent extent = measure_text(box);
    const float scale_x = box.scale_x;
    const float scale_y = box.scale_y;
    const int cx = static_cast<int>(extent.longest.cx);
    const int cy = static_cast<int>(extent.longest.cy);
    const float least_width = 30.0f * scale_x;
    const float least_height = 30.0f * scale_y;
    int width = rounded(static_cast<float>(cx) + 30.0f * scale_x);
    if (static_cast<float>(width) < least_width) width = rounded(least_width);
    const int text_height = extent.lines * cy;
    int height = rounded(static_cast<float>(text_height) + 6.0f * scale_y);
    if (static_cast<float>(height) < least_height) height = rounded(least_height);
    const int left = rounded(static_cast<double>(box.centre_x) - static_cast<double>(width) * 0.5);
    const int top = rounded(static_cast<double>(box.centre_y) - static_cast<double>(height) * 0.5);
    SetWindowPos(box.window, HWND_TOP, left, top, width, height, SWP_SHOWWINDOW);
    SetWindowPos(box.edit_field, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
    RECT format{rounded((static_cast<double>(width) - cx) * 0.5),
                rounded((static_cast<double>(height) - text_height) * 0.5), width, height};
    SendMessageW(box.edit_field, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
}

// No Ruby call may raise while this runs: it owns a buffer.
bool set_edit_text(HWND edit_field, const char* utf8) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (units <= 0) return false;
    const std::unique_ptr<wchar_t[]> text(new (std::nothrow)
                                              wchar_t[static_cast<std::size_t>(units)]);
    if (!text) return false;
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.get(), units);
    // The focus moves only once the text is known to convert.
    SetFocus(edit_field);
    SetWindowTextW(edit_field, text.get());
    return true;
}

void fill_box(const Quillet& quillet) {
    const TextBox& box = quillet.box;
    volatile VALUE text = box.stored_text;
    const char* utf8 = quillet.ruby.rb_string_value_cstr(&text);
    if (!set_edit_text(box.edit_field, utf8)) return;
    SendMessageW(box.edit_field, EM_SETSEL, 0, -1);
    fit_box(box);
}

VALUE call_block(VALUE text) {
    const Quillet& quillet = state();
    const ID call = quillet.ruby.rb_intern("call");
    return quillet.ruby.rb_funcall(quillet.box.stored_block, call, 1, text);
}

// Runs under rb_protect: making the String can raise as well as the block.
VALUE call_block_with_text(VALUE utf8_address) {
    const VALUE text =
        state().ruby.rb_utf8_str_new_cstr(reinterpret_cast<const char*>(utf8_address));
    return call_block(text);
}

// Runs under rb_protect: inspect and the string conversion run user code.
VALUE warn_about_exception(VALUE) {
    const Quillet& quillet = state();
    const RubyBinding& ruby = quillet.ruby;
    VALUE inspected = ruby.rb_inspect(ruby.rb_errinfo());
    const char* message = ruby.rb_string_value_cstr(&inspected);
    ruby.rb_warn("%s", message);
    return quillet.nil_word;
}

// Runs under rb_protect: the runtime hands warnings to Ruby code, which may raise.
VALUE warn_with_text(VALUE text_address) {
    const Quillet& quillet = state();
    quillet.ruby.rb_warn("%s", reinterpret_cast<const char*>(text_address));
    return quillet.nil_word;
}

// Only a raise leaves an exception pending. A throw, break or return leaves
// the runtime's own record of the jump instead, which is no Ruby object:
// inspecting it would bring the host down, so it is only named by its state.
void report_failed_block(const Quillet& quillet, int state) {
    const RubyBinding& ruby = quillet.ruby;
    int warning_state = 0;
    if (state == raise_state) {
        ruby.rb_protect(warn_about_exception, 0, &warning_state);
    } else {
        char text[64] = "quillet: block left by a non-local exit (state ";
        const std::size_t prefix = std::strlen(text);
        char* const end = std::to_chars(text + prefix, text + sizeof text - 2, state).ptr;
        end[0] = ')';
        end[1] = '\0';
        ruby.rb_protect(warn_with_text, reinterpret_cast<VALUE>(text), &warning_state);
    }
    ruby.rb_set_errinfo(quillet.nil_word);
}

// The whole text, even when pre-filled beyond what typing may reach.
std::unique_ptr<char[]> read_edit_text(HWND edit_field) {
    const int length = GetWindowTextLengthW(edit_field);
    if (length <= 0) return nullptr;
    const std::unique_ptr<wchar_t[]> text(new (std::nothrow)
                                              wchar_t[static_cast<std::size_t>(length) + 1]);
    if (!text) return nullptr;
    const int copied = GetWindowTextW(edit_field, text.get(), length + 1);
    if (copied <= 0) return nullptr;
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.get(), copied, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return nullptr;
    std::unique_ptr<char[]> utf8(new (std::nothrow) char[static_cast<std::size_t>(bytes) + 1]);
    if (!utf8) return nullptr;
    WideCharToMultiByte(CP_UTF8, 0, text.get(), copied, utf8.get(), bytes, nullptr, nullptr);
    utf8[static_cast<std::size_t>(bytes)] = '\0';
    return utf8;
}

// The block may run anything, a new `show` or the box's destruction included:
// nothing read from the box before the call is trusted after it.
void commit_text(const Quillet& quillet) {
    const TextBox& box = quillet.box;
    hide_box(box);
    if (box.stored_block == quillet.nil_word || box.stored_block == 0) return;
    const std::unique_ptr<char[]> utf8 = read_edit_text(box.edit_field);
    if (!utf8) return;
    int state = 0;
    quillet.ruby.rb_protect(call_block_with_text, reinterpret_cast<VALUE>(utf8.get()), &state);
    if (state != 0) report_failed_block(quillet, state);
}

LRESULT CALLBACK edit_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const Quillet& quillet = state();
    if (message == WM_KEYDOWN) {
        if (wparam == VK_RETURN) {
            if (GetKeyState(VK_CONTROL) < 0) {
                return CallWindowProcW(quillet.box.previous_edit_proc, window, WM_CHAR, line_feed,
                                       lparam);
            }
            commit_text(quillet);
        } else if (wparam == VK_ESCAPE || wparam == line_feed_key) {
            hide_box(quillet.box);
        }
    } else if (message == WM_CHAR &&
               (wparam == escape_character || wparam == carriage_return || wparam == line_feed)) {
        return -1;
    }
    return CallWindowProcW(quillet.box.previous_edit_proc, window, message, wparam, lparam);
}

void create_edit_field(TextBox& box, HWND window, HINSTANCE instance) {
    box.edit_field = CreateWindowExW(0, L"Edit", L"", edit_style, 0, 0, 100, 30, window, nullptr,
                                     instance, nullptr);
    // The first box's scale holds for every later one, as their font must match.
    if (box.font_scale == 0.0f) {
        float unused = 0.0f;
        read_screen_scales(unused, box.font_scale);
    }
    if (!box.font) {
        LOGFONTW font{};
        font.lfHeight = rounded(24.0f * box.font_scale);
        static_assert(sizeof font.lfFaceName >= sizeof L"微软雅黑");
        wcscpy_s(font.lfFaceName, LF_FACESIZE, L"微软雅黑");
        box.font = win32::unique_font(CreateFontIndirectW(&font));
    }
    SendMessageW(box.edit_field, WM_SETFONT, reinterpret_cast<WPARAM>(box.font.get()), TRUE);
    SendMessageW(box.edit_field, EM_SETLIMITTEXT, text_limit, 0);
    box.previous_edit_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(box.edit_field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_proc)));
}

LRESULT CALLBACK box_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    TextBox& box = state().box;
    if (message == WM_CREATE) {
        create_edit_field(box, window, reinterpret_cast<const CREATESTRUCTW*>(lparam)->hInstance);
    } else if (message == WM_COMMAND) {
        if (HIWORD(wparam) == EN_KILLFOCUS) {
            hide_box(box);
        } else if (HIWORD(wparam) == EN_CHANGE) {
            fit_box(box);
        }
    } else if (message == WM_NCDESTROY) {
        // The edit field, the font's only user, is gone by now.
        (void)box.font.close();
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A class left registered by an earlier load counts as registered.
bool register_box_class(TextBox& box, HINSTANCE instance) {
    if (box.box_class) return true;
    WNDCLASSEXW box_class{};
    box_class.cbSize = sizeof box_class;
    box_class.style = CS_HREDRAW | CS_VREDRAW;
    box_class.lpfnWndProc = box_proc;
    box_class.hInstance = instance;
    box_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    box_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    box_class.lpszClassName = box_class_name;
    box.box_class = win32::unique_window_class(RegisterClassExW(&box_class), instance);
    return box.box_class || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void open_box(Quillet& quillet) {
    TextBox& box = quillet.box;
    if (!IsWindow(box.window)) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        if (!register_box_class(box, instance)) return;
        box.window = CreateWindowExW(0, box_class_name, L"", box_style, 100, 100, 400, 30,
                                     quillet.host.main_window, nullptr, instance, nullptr);
        if (box.window == nullptr) return;
    }
    fill_box(quillet);
}

}  // namespace

// Ruby may raise out of this function (block, conversions): it keeps nothing
// that needs destroying.
VALUE show(int argument_count, VALUE* arguments, VALUE receiver) {
    Quillet& quillet = state();
    const RubyBinding& ruby = quillet.ruby;
    TextBox& box = quillet.box;
    // A Ruby Thread runs on a thread of its own. A box made there would have no
    // message loop behind it and would tie that thread's input to the host's.
    if (GetCurrentThreadId() != quillet.host.ui_thread) return false_word;
    if (!ruby.rb_block_given_p()) return true_word;
    read_screen_scales(box.scale_x, box.scale_y);
    ruby.rb_iv_set(receiver, "@block", ruby.rb_block_proc());
    box.stored_block = ruby.rb_iv_get(receiver, "@block");
    if (argument_count >= 1) box.stored_text = arguments[0];
    if (argument_count == 1) {
        POINT pointer{0, 0};
        GetCursorPos(&pointer);
        box.centre_x = pointer.x;
        box.centre_y = pointer.y;
    } else if (argument_count == 3) {
        // long has 32 bits on Windows: the runtime raises RangeError for anything
        // wider, so the converted value is already the whole point coordinate.
        static_assert(sizeof(long) == sizeof(LONG));
        const long x = ruby.rb_num2long(arguments[1]);
        const long y = ruby.rb_num2long(arguments[2]);
        POINT point{x, y};
        // Without a view the point is taken as a screen point.
        if (quillet.host.view_window != nullptr) ClientToScreen(quillet.host.view_window, &point);
        box.centre_x = point.x;
        box.centre_y = point.y;
    } else {
        return false_word;
    }
    open_box(quillet);
    return true_word;
}

VALUE is_visible(VALUE) {
    const HWND window = state().box.window;
    return window != nullptr && IsWindowVisible(window) ? true_word : false_word;
}

void destroy_box(TextBox& box) {
    if (IsWindow(box.window) &&
        GetWindowThreadProcessId(box.window, nullptr) == GetCurrentThreadId())
        DestroyWindow(box.window);
    box.window = nullptr;
    box.edit_field = nullptr;
}

}  // namespace quillet
