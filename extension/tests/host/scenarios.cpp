// The scenarios: each drives the extension the way a host script and a user
// would and reads back what the box, the runtime and the windows show.
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "host.h"

namespace host {
namespace {

using standin::BlockAction;
using standin::CallResult;
using standin::false_word;
using standin::fixnum;
using standin::true_word;

VALUE new_block(Host& host, BlockAction action = BlockAction::record, const char* message = "") {
    return host.ruby->new_block(action, message);
}

CallResult show(Host& host, const std::string& text, VALUE block) {
    return call_quillet(host, "show", {ruby_string(host, text)}, block);
}

long long parse_number(const std::string& text) {
    long long number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

int screen_dpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

float screen_scale() { return static_cast<float>(screen_dpi()) / 96.0f; }

int nearest(double value) { return static_cast<int>(std::nearbyint(value)); }

int width_of(const RECT& rect) { return rect.right - rect.left; }
int height_of(const RECT& rect) { return rect.bottom - rect.top; }

// The box stands centred on `centre`, whatever its size.
void check_centred_on(POINT centre) {
    const RECT box = window_rect(box_window());
    CHECK_EQ(box.left, nearest(centre.x - width_of(box) * 0.5));
    CHECK_EQ(box.top, nearest(centre.y - height_of(box) * 0.5));
}

// Size of the box for `lines` lines whose longest is `longest`, in the box's font.
SIZE expected_box_size(const std::wstring& longest, int lines) {
    const SIZE extent = text_extent(longest);
    const float scale = screen_scale();
    int width = nearest(static_cast<float>(extent.cx) + 30.0f * scale);
    if (static_cast<float>(width) < 30.0f * scale) width = nearest(30.0f * scale);
    int height = nearest(static_cast<float>(lines * extent.cy) + 6.0f * scale);
    if (static_cast<float>(height) < 30.0f * scale) height = nearest(30.0f * scale);
    return {width, height};
}

void check_box_size(const SIZE& expected) {
    const RECT box = window_rect(box_window());
    CHECK_EQ(width_of(box), expected.cx);
    CHECK_EQ(height_of(box), expected.cy);
    const RECT edit = window_rect(edit_field());
    CHECK_EQ(width_of(edit), expected.cx);
    CHECK_EQ(height_of(edit), expected.cy);
}

void press_enter_and_expect(Host& host, VALUE block, const std::string& handed_over) {
    const int calls = host.ruby->block_call_count(block);
    press_key(VK_RETURN);
    CHECK(!quillet_visible(host));
    CHECK_EQ(host.ruby->block_call_count(block), calls + 1);
    CHECK_TEXT(block_argument(host, block, calls), handed_over);
}

// The host's own tool window lies above its main window, so the main-window
// search meets it first and must go to its root owner.
void check_palette_above_main(Host& host) {
    HWND first_of_ours = nullptr;
    for (HWND window = GetTopWindow(nullptr); window != nullptr && first_of_ours == nullptr;
         window = GetWindow(window, GW_HWNDNEXT)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window)) first_of_ours = window;
    }
    CHECK(IsWindowVisible(host.windows.palette));
    CHECK(first_of_ours == host.windows.palette);
}

void module_functions(Host& host, const Arguments&) {
    CHECK(host.quillet != 0);
    check_palette_above_main(host);
    const char* names[] = {"show", "visible?", "zephrin"};
    const int arities[] = {-1, 0, 0};
    CHECK_EQ(host.ruby->method_count(host.quillet), 3);
    for (int i = 0; i < 3 && i < host.ruby->method_count(host.quillet); ++i) {
        CHECK_TEXT(host.ruby->method_name(host.quillet, i), names[i]);
        CHECK_EQ(host.ruby->method_arity(host.quillet, i), arities[i]);
    }
    CHECK(!quillet_visible(host));
    // The stored block's address is known to the collector before any show.
    CHECK_EQ(host.ruby->registered_address_count(), 1);
    if (host.ruby->registered_address_count() == 1) CHECK_EQ(*host.ruby->registered_address(0), 0);
    // Without a block nothing happens and nothing is stored.
    const CallResult result = show(host, "a", 0);
    CHECK_EQ(result.exception, 0);
    CHECK_EQ(result.value, true_word);
    CHECK(box_window() == nullptr);
    CHECK_EQ(host.ruby->instance_variable(host.quillet, "@block"), host.ruby->nil);
}

void enter_hands_text(Host& host, const Arguments&) {
    SetCursorPos(500, 400);
    pump();
    const VALUE block = new_block(host);
    const std::string text = "h\xC3\xA9llo \xE4\xBD\xA0\xE5\xA5\xBD";  // "héllo 你好"
    const CallResult result = show(host, text, block);
    CHECK_EQ(result.exception, 0);
    CHECK_EQ(result.value, true_word);
    CHECK(quillet_visible(host));
    CHECK(IsWindowVisible(box_window()));
    CHECK_TEXT(narrow(edit_text()), text);
    CHECK(GetFocus() == edit_field());
    DWORD selection_start = 1, selection_end = 0;
    SendMessageW(edit_field(), EM_GETSEL, reinterpret_cast<WPARAM>(&selection_start),
                 reinterpret_cast<LPARAM>(&selection_end));
    CHECK_EQ(selection_start, 0);
    CHECK_EQ(selection_end, widen(text).size());
    check_centred_on({500, 400});
    check_box_size(expected_box_size(widen(text), 1));

    // The windows as made.
    const HWND box = box_window();
    CHECK(GetWindow(box, GW_OWNER) == host.windows.main);
    CHECK_EQ(static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE)) & ~DWORD{WS_VISIBLE},
             WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER);
    CHECK_EQ(GetClassLongPtrW(box, GCL_STYLE), CS_HREDRAW | CS_VREDRAW);
    CHECK(reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(box, GCLP_HBRBACKGROUND)) ==
          GetStockObject(LTGRAY_BRUSH));
    CHECK(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(box, GWLP_HINSTANCE)) ==
          GetModuleHandleW(nullptr));
    CHECK_EQ(static_cast<DWORD>(GetWindowLongW(edit_field(), GWL_STYLE)) & 0x500010C4u,
             0x500010C4u);
    CHECK_EQ(GetWindowLongPtrW(edit_field(), GWLP_ID), 0);
    CHECK_EQ(SendMessageW(edit_field(), EM_GETLIMITTEXT, 0, 0), 512);
    CHECK_EQ(font_height(), nearest(24.0f * screen_scale()));

    // @block holds the Proc, and the collector sees the word the extension keeps.
    CHECK_EQ(host.ruby->instance_variable(host.quillet, "@block"), block);
    CHECK_EQ(*host.ruby->registered_address(0), block);

    press_enter_and_expect(host, block, text);
    CHECK_TEXT(narrow(edit_text()), text);  // Enter inserted no line break
    CHECK(GetFocus() != edit_field());
}

void enter_in_empty_box(Host& host, const Arguments&) {
    const VALUE block = new_block(host);
    show(host, "", block);
    CHECK(quillet_visible(host));
    press_key(VK_RETURN);
    CHECK(!quillet_visible(host));
    CHECK_EQ(host.ruby->block_call_count(block), 0);
}

void escape_closes(Host& host, const Arguments&) {
    const VALUE block = new_block(host);
    show(host, "abc", block);
    press_key(VK_ESCAPE);
    CHECK(!quillet_visible(host));
    CHECK_TEXT(narrow(edit_text()), "abc");

    // Key code 0x0A closes as well.
    show(host, "abc", block);
    CHECK(quillet_visible(host));
    SendMessageW(edit_field(), WM_KEYDOWN, 0x0A, 1);
    pump();
    CHECK(!quillet_visible(host));

    // The characters of Escape, Enter and line feed are swallowed.
    show(host, "abc", block);
    SendMessageW(edit_field(), EM_SETSEL, 3, 3);
    for (const WPARAM character : {0x1B, 0x0D, 0x0A}) {
        CHECK_EQ(SendMessageW(edit_field(), WM_CHAR, character, 1), -1);
    }
    pump();
    CHECK_TEXT(narrow(edit_text()), "abc");
    CHECK(quillet_visible(host));
    CHECK_EQ(host.ruby->block_call_count(block), 0);
}

void focus_loss_closes(Host& host, const Arguments&) {
    const VALUE block = new_block(host);
    SetCursorPos(600, 300);
    show(host, "abc", block);
    CHECK(quillet_visible(host));
    click_at({900, 200});  // on the main window, away from the box
    CHECK(!quillet_visible(host));

    show(host, "abc", block);
    CHECK(quillet_visible(host));
    SetFocus(host.windows.toolbar);
    pump();
    CHECK(!quillet_visible(host));
    CHECK_EQ(host.ruby->block_call_count(block), 0);
}

void ctrl_enter_new_line(Host& host, const Arguments&) {
    SetCursorPos(640, 512);
    pump();
    const VALUE block = new_block(host);
    show(host, "ab", block);
    const RECT before = window_rect(box_window());
    CHECK_EQ(height_of(before), expected_box_size(L"ab", 1).cy);
    SendMessageW(edit_field(), EM_SETSEL, 2, 2);
    press_key(VK_RETURN, true);
    CHECK_TEXT(narrow(edit_text()), "ab\r\n");
    CHECK_EQ(SendMessageW(edit_field(), EM_GETLINECOUNT, 0, 0), 2);
    CHECK(quillet_visible(host));
    CHECK_EQ(host.ruby->block_call_count(block), 0);
    // One line higher, still centred on the same point.
    check_box_size(expected_box_size(L"ab", 2));
    const int line_height = text_extent(L"ab").cy;
    if (height_of(before) > nearest(30.0f * screen_scale())) {
        CHECK_EQ(height_of(window_rect(box_window())) - height_of(before), line_height);
    }
    check_centred_on({640, 512});
    press_enter_and_expect(host, block, "ab\r\n");
}

void typing_limit(Host& host, const Arguments&) {
    const VALUE block = new_block(host);
    show(host, "", block);
    type_characters(std::wstring(600, L'x'));
    CHECK_EQ(GetWindowTextLengthW(edit_field()), 512);
    press_enter_and_expect(host, block, std::string(512, 'x'));
}

void long_prefill_whole(Host& host, const Arguments&) {
    std::string text;
    for (int i = 0; i < 700; ++i) text += static_cast<char>('a' + i % 26);
    const VALUE block = new_block(host);
    show(host, text, block);
    CHECK_EQ(GetWindowTextLengthW(edit_field()), 700);
    // Only the first 512 characters of a line are measured.
    check_box_size(expected_box_size(widen(text.substr(0, 512)), 1));
    press_enter_and_expect(host, block, text);
}

void three_line_geometry(Host& host, const Arguments&) {
    SetCursorPos(600, 500);
    pump();
    const VALUE block = new_block(host);
    show(host, "ab\r\nthe middle line is the longest\r\nxyz", block);
    const std::wstring middle = L"the middle line is the longest";
    const SIZE extent = text_extent(middle);
    const SIZE size = expected_box_size(middle, 3);
    check_box_size(size);
    check_centred_on({600, 500});
    const RECT format = format_rect();
    CHECK_EQ(format.left, nearest((size.cx - extent.cx) * 0.5));
    CHECK_EQ(format.top, nearest((size.cy - 3 * extent.cy) * 0.5));

    // Of two lines of the same length the earlier one is measured.
    show(host, "iii\r\nWWW", block);
    CHECK(text_extent(L"iii").cx != text_extent(L"WWW").cx);
    check_box_size(expected_box_size(L"iii", 2));

    // A show while the box is open refills and moves it.
    SetCursorPos(400, 300);
    pump();
    show(host, "moved", block);
    check_centred_on({400, 300});
    CHECK_TEXT(narrow(edit_text()), "moved");
}

// Run at 96 and at 144 logical pixels per inch; the argument is the dpi set up.
void empty_box_metrics(Host& host, const Arguments& arguments) {
    const int dpi = static_cast<int>(parse_number(arguments.at(0)));
    CHECK_EQ(screen_dpi(), dpi);
    const int side = dpi == 144 ? 45 : 30;
    show(host, "", new_block(host));
    CHECK(quillet_visible(host));
    check_box_size({side, side});
    CHECK_EQ(font_height(), dpi == 144 ? 36 : 24);
    // The text block is centred with halves rounded to even: 22.5 gives 22.
    const RECT format = format_rect();
    CHECK_EQ(format.left, nearest(side * 0.5));
    CHECK_EQ(format.top, nearest(side * 0.5));
}

void show_without_block(Host& host, const Arguments&) {
    const VALUE block = new_block(host);
    show(host, "a", block);
    const CallResult result = show(host, "b", 0);
    CHECK_EQ(result.exception, 0);
    CHECK_EQ(result.value, true_word);
    CHECK(quillet_visible(host));
    CHECK_TEXT(narrow(edit_text()), "a");
    CHECK_EQ(host.ruby->instance_variable(host.quillet, "@block"), block);
    press_enter_and_expect(host, block, "a");
}

void unsupported_argument_counts(Host& host, const Arguments&) {
    const VALUE first = new_block(host);
    show(host, "x", first);
    const VALUE second = new_block(host);
    const CallResult two = call_quillet(host, "show", {ruby_string(host, "y"), fixnum(5)}, second);
    CHECK_EQ(two.exception, 0);
    CHECK_EQ(two.value, false_word);
    CHECK(quillet_visible(host));
    CHECK_TEXT(narrow(edit_text()), "x");
    CHECK_EQ(host.ruby->instance_variable(host.quillet, "@block"), second);
    const VALUE third = new_block(host);
    const CallResult none = call_quillet(host, "show", {}, third);
    CHECK_EQ(none.value, false_word);
    // Enter in the box that is still open calls the newest block.
    press_enter_and_expect(host, third, "x");
    CHECK_EQ(host.ruby->block_call_count(first), 0);
    CHECK_EQ(host.ruby->block_call_count(second), 0);
}

// Coordinates convert as the runtime's rb_num2long does where long has 32
// bits: Floats are truncated toward zero, and what does not fit raises.
void coordinate_conversion(Host& host, const Arguments&) {
    const auto integer = [&host](long long value) { return host.ruby->new_integer(value); };
    const auto real = [&host](double value) { return host.ruby->new_float(value); };
    const VALUE text = ruby_string(host, "t");
    struct Refused {
        VALUE x, y;
        const char* raised;
    };
    const Refused refused[] = {
        {ruby_string(host, "1"), fixnum(5), "TypeError"},  // a String is not converted implicitly
        {fixnum(5), host.ruby->nil, "TypeError"},
        {integer(1LL << 31), fixnum(0), "RangeError"},
        {fixnum(0), integer(-(1LL << 31) - 1), "RangeError"},
        {integer(1LL << 40), fixnum(0), "RangeError"},
        {real(2147483648.0), fixnum(0), "RangeError"},
        {fixnum(0), real(-2147483649.0), "RangeError"},
        {real(1e300), fixnum(0), "RangeError"},
        {fixnum(0), real(std::numeric_limits<double>::quiet_NaN()), "RangeError"},
        {real(-std::numeric_limits<double>::infinity()), fixnum(0), "RangeError"},
    };
    for (const Refused& c : refused) {
        const VALUE block = new_block(host);
        const CallResult result = call_quillet(host, "show", {text, c.x, c.y}, block);
        CHECK_TEXT(exception_class(host, result), c.raised);
        CHECK_EQ(host.ruby->instance_variable(host.quillet, "@block"), block);
        CHECK(box_window() == nullptr);
    }

    // Truncated toward zero, then taken in the view's client coordinates.
    POINT centre{10, 20};
    ClientToScreen(host.windows.last_size_view, &centre);
    const VALUE first = new_block(host);
    CallResult result = call_quillet(host, "show", {text, real(10.7), real(20.2)}, first);
    CHECK_EQ(result.value, true_word);
    CHECK(quillet_visible(host));
    check_centred_on(centre);
    centre = {-7, 0};
    ClientToScreen(host.windows.last_size_view, &centre);
    call_quillet(host, "show", {text, real(-7.9), real(-0.5)}, first);
    check_centred_on(centre);

    // Refused while open: the box stays as it is, but the block is already the new one.
    const RECT before = window_rect(box_window());
    const VALUE second = new_block(host);
    result =
        call_quillet(host, "show", {ruby_string(host, "u"), fixnum(1), integer(1LL << 31)}, second);
    CHECK_TEXT(exception_class(host, result), "RangeError");
    CHECK(quillet_visible(host));
    CHECK_TEXT(narrow(edit_text()), "t");
    CHECK_EQ(window_rect(box_window()).left, before.left);
    press_enter_and_expect(host, second, "t");
    CHECK_EQ(host.ruby->block_call_count(first), 0);

    // The ends of the 32-bit range that the view's offset cannot push past it.
    const VALUE accepted[][2] = {
        {integer(1LL << 30), fixnum(0)},  // the least Integer that is no fixnum
        {fixnum(0), integer(-(1LL << 31))},
        {real(-2147483648.9), fixnum(0)},
    };
    for (const auto& point : accepted) {
        result = call_quillet(host, "show", {text, point[0], point[1]}, first);
        CHECK_EQ(result.exception, 0);
        CHECK_EQ(result.value, true_word);
        press_key(VK_ESCAPE);
    }
}

// A raise is reported with the exception's inspect text. A throw, break or
// return leaves no exception but the runtime's internal record, which must
// not be inspected. The argument is the nil word this runtime generation uses.
void failing_block(Host& host, const Arguments& arguments) {
    if (!arguments.empty()) CHECK_EQ(host.ruby->nil, parse_number(arguments[0]));
    const VALUE raising = new_block(host, BlockAction::raise, "100% %s %d broken");
    show(host, "first", raising);
    press_enter_and_expect(host, raising, "first");
    CHECK_EQ(host.ruby->warning_count(), 1);
    if (host.ruby->warning_count() >= 1)
        CHECK_TEXT(host.ruby->warning(0), "#<RuntimeError: 100% %s %d broken>");
    CHECK_EQ(host.ruby->errinfo(), host.ruby->nil);

    for (const int state : {standin::throw_state, standin::break_state, standin::return_state}) {
        const VALUE leaving = host.ruby->new_leaving_block(state);
        show(host, "leaving", leaving);
        const int warnings = host.ruby->warning_count();
        press_enter_and_expect(host, leaving, "leaving");
        CHECK_EQ(host.ruby->warning_count(), warnings + 1);
        if (host.ruby->warning_count() == warnings + 1) {
            CHECK_TEXT(
                host.ruby->warning(warnings),
                "quillet: block left by a non-local exit (state " + number_text(state) + ")");
        }
        CHECK_EQ(host.ruby->errinfo(), host.ruby->nil);
    }

    const int warnings = host.ruby->warning_count();
    const VALUE working = new_block(host);
    show(host, "second", working);
    press_enter_and_expect(host, working, "second");
    CHECK_EQ(host.ruby->warning_count(), warnings);
}

// With several runtime files, the first one the folder lists decides both
// the nil word and the runtime the module is defined in.
void first_match_decides(Host& host, const Arguments& arguments) {
    CHECK(!host.other_runtimes.empty());
    CHECK(host.quillet != 0);
    for (const standin::Runtime* other : host.other_runtimes)
        CHECK_EQ(other->constant("Quillet"), 0);
    failing_block(host, arguments);
}

void uninspectable_exception(Host& host, const Arguments&) {
    const VALUE raising = new_block(host, BlockAction::raise_uninspectable, "no inspect");
    show(host, "first", raising);
    press_enter_and_expect(host, raising, "first");
    CHECK_EQ(host.ruby->warning_count(), 0);
    CHECK_EQ(host.ruby->errinfo(), host.ruby->nil);
    const VALUE working = new_block(host);
    show(host, "second", working);
    press_enter_and_expect(host, working, "second");
}

void text_not_string(Host& host, const Arguments&) {
    SetFocus(host.windows.toolbar);
    pump();
    CHECK(GetFocus() == host.windows.toolbar);
    const VALUE block = new_block(host);
    const CallResult number = call_quillet(host, "show", {fixnum(42)}, block);
    CHECK_TEXT(exception_class(host, number), "TypeError");
    CHECK(GetFocus() == host.windows.toolbar);
    CHECK(!quillet_visible(host));
    CHECK_EQ(host.ruby->instance_variable(host.quillet, "@block"), block);
    const CallResult nul = show(host, std::string("a\0b", 3), block);
    CHECK_TEXT(exception_class(host, nul), "ArgumentError");
    CHECK(GetFocus() == host.windows.toolbar);
    CHECK(!quillet_visible(host));
    show(host, "fine", block);
    CHECK(quillet_visible(host));
    CHECK(GetFocus() == edit_field());
}

void box_recreated(Host& host, const Arguments&) {
    const VALUE block = new_block(host);
    show(host, "a", block);
    const int height = font_height();
    DestroyWindow(box_window());
    pump();
    CHECK(box_window() == nullptr);
    CHECK(!quillet_visible(host));
    const CallResult result = show(host, "b", block);
    CHECK_EQ(result.value, true_word);
    CHECK(quillet_visible(host));
    CHECK_TEXT(narrow(edit_text()), "b");
    CHECK_EQ(font_height(), height);
    press_enter_and_expect(host, block, "b");
}

// Arguments: version text ("-": the host writes none), reported view width
// and height, which window the point must be mapped through: "class",
// "size" or "none", and optionally the class of the class-named view.
void configure_view(const Arguments& arguments) {
    static std::string version;
    version = arguments.at(0);
    host_setup.version = version == "-" ? nullptr : version.c_str();
    host_setup.view_width = static_cast<std::uint64_t>(parse_number(arguments.at(1)));
    host_setup.view_height = static_cast<std::uint64_t>(parse_number(arguments.at(2)));
    if (arguments.size() > 4) host_setup.view_class = widen(arguments[4]);
}

void view_point(Host& host, const Arguments& arguments) {
    const std::string& expected = arguments.at(3);
    POINT centre{10, 20};
    if (expected == "class") ClientToScreen(host.windows.class_view, &centre);
    if (expected == "size") ClientToScreen(host.windows.last_size_view, &centre);
    const CallResult result = call_quillet(
        host, "show", {ruby_string(host, "v"), fixnum(10), fixnum(20)}, new_block(host));
    CHECK_EQ(result.value, true_word);
    CHECK(quillet_visible(host));
    check_centred_on(centre);
}

struct MessageBoxSeen {
    bool seen = false;
    HWND owner = nullptr;
    std::wstring caption;
    std::wstring text;
};

DWORD WINAPI dismiss_message_box(void* seen_address) {
    auto& seen = *static_cast<MessageBoxSeen*>(seen_address);
    for (int attempt = 0; attempt < 500 && !seen.seen; ++attempt) {
        const HWND box = FindWindowW(L"#32770", L"Quillet");
        if (box == nullptr) {
            Sleep(20);
            continue;
        }
        seen.seen = true;
        seen.owner = GetWindow(box, GW_OWNER);
        wchar_t text[256] = {};
        GetWindowTextW(box, text, 256);
        seen.caption = text;
        GetDlgItemTextW(box, 0xFFFF, text, 256);
        seen.text = text;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    return 0;
}

void check_zephrin(Host& host, HWND owner) {
    MessageBoxSeen seen;
    const HANDLE dismisser = CreateThread(nullptr, 0, dismiss_message_box, &seen, 0, nullptr);
    const CallResult result = call_quillet(host, "zephrin", {});
    WaitForSingleObject(dismisser, 15000);
    CloseHandle(dismisser);
    CHECK(seen.seen);
    CHECK(seen.owner == owner);
    CHECK_TEXT(narrow(seen.caption), "Quillet");
    CHECK_TEXT(narrow(seen.text), "Orvandel\xE5\x88\xB6\xE4\xBD\x9C");  // "Orvandel制作"
    CHECK_EQ(result.exception, 0);
    CHECK_EQ(result.value, 1);  // IDOK as the word: the Integer 0
}

void zephrin(Host& host, const Arguments&) { check_zephrin(host, host.windows.main); }

// Arguments: the main window's class name, "owner" or "no owner", and
// optionally the class of a window that another process shows above ours.
void configure_main_class(const Arguments& arguments) {
    host_setup.main_class = widen(arguments.at(0));
    if (arguments.size() > 2) host_setup.decoy_class = widen(arguments[2]);
}

void main_window_class(Host& host, const Arguments& arguments) {
    const HWND owner = arguments.at(1) == "owner" ? host.windows.main : nullptr;
    if (host.windows.decoy != nullptr) CHECK(GetTopWindow(nullptr) == host.windows.decoy);
    // Without a main window the thread that loaded the extension is the one.
    CHECK_EQ(
        call_quillet_on_new_thread(host, "show", {ruby_string(host, "m")}, new_block(host)).value,
        false_word);
    CHECK(box_window() == nullptr);
    show(host, "m", new_block(host));
    CHECK(quillet_visible(host));
    CHECK(GetWindow(box_window(), GW_OWNER) == owner);
    press_key(VK_ESCAPE);
    check_zephrin(host, owner);
}

// The extension was loaded on a thread of its own: only the thread that owns
// the host's main window may open the box.
void configure_load_on_other_thread(const Arguments&) { host_setup.load_on_other_thread = true; }

void show_from_other_thread(Host& host, const Arguments&) {
    const VALUE refused = new_block(host);
    CallResult result = call_quillet_on_new_thread(host, "show", {ruby_string(host, "a")}, refused);
    CHECK_EQ(result.exception, 0);
    CHECK_EQ(result.value, false_word);
    CHECK(box_window() == nullptr);
    CHECK_EQ(host.ruby->instance_variable(host.quillet, "@block"), host.ruby->nil);
    CHECK_EQ(host.ruby->block_call_count(refused), 0);

    SetCursorPos(500, 400);
    pump();
    const VALUE block = new_block(host);
    result = show(host, "b", block);
    CHECK_EQ(result.value, true_word);
    CHECK(quillet_visible(host));
    CHECK(GetWindowThreadProcessId(box_window(), nullptr) == GetCurrentThreadId());

    // Neither refilled, moved nor given another block; without a block the answer is the same.
    SetCursorPos(200, 200);
    pump();
    result = call_quillet_on_new_thread(host, "show",
                                        {ruby_string(host, "c"), fixnum(1), fixnum(2)}, refused);
    CHECK_EQ(result.value, false_word);
    result = call_quillet_on_new_thread(host, "show", {ruby_string(host, "c")});
    CHECK_EQ(result.value, false_word);
    CHECK(quillet_visible(host));
    CHECK_TEXT(narrow(edit_text()), "b");
    check_centred_on({500, 400});
    CHECK_EQ(host.ruby->instance_variable(host.quillet, "@block"), block);
    press_enter_and_expect(host, block, "b");
    CHECK_EQ(host.ruby->block_call_count(refused), 0);
}

void module_undefined(Host& host, const Arguments&) {
    CHECK_EQ(host.quillet, 0);
    CHECK_EQ(host.ruby->registered_address_count(), 0);
    CHECK(box_window() == nullptr);
}

// Arguments: a file to create once the box is open and a file whose
// appearance means the screenshot has been taken.
void screenshot(Host& host, const Arguments& arguments) {
    SetCursorPos(600, 450);
    pump();
    show(host, "Quillet text box\r\nCtrl+Enter starts a new line\r\n\xE6\x96\x87\xE6\x9C\xAC",
         new_block(host));
    CHECK(quillet_visible(host));
    const HANDLE ready = CreateFileW(widen(arguments.at(0)).c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, 0, nullptr);
    CHECK(ready != INVALID_HANDLE_VALUE);
    CloseHandle(ready);
    for (int wait = 0; wait < 1000; ++wait) {
        if (GetFileAttributesW(widen(arguments.at(1)).c_str()) != INVALID_FILE_ATTRIBUTES) break;
        pump();
    }
    press_key(VK_ESCAPE);
}

}  // namespace

const Scenario scenarios[] = {
    {"module_functions", nullptr, module_functions},
    {"enter_hands_text", nullptr, enter_hands_text},
    {"enter_in_empty_box", nullptr, enter_in_empty_box},
    {"escape_closes", nullptr, escape_closes},
    {"focus_loss_closes", nullptr, focus_loss_closes},
    {"ctrl_enter_new_line", nullptr, ctrl_enter_new_line},
    {"typing_limit", nullptr, typing_limit},
    {"long_prefill_whole", nullptr, long_prefill_whole},
    {"three_line_geometry", nullptr, three_line_geometry},
    {"empty_box_metrics", nullptr, empty_box_metrics},
    {"show_without_block", nullptr, show_without_block},
    {"unsupported_argument_counts", nullptr, unsupported_argument_counts},
    {"coordinate_conversion", nullptr, coordinate_conversion},
    {"failing_block", nullptr, failing_block},
    {"first_match_decides", nullptr, first_match_decides},
    {"uninspectable_exception", nullptr, uninspectable_exception},
    {"text_not_string", nullptr, text_not_string},
    {"box_recreated", nullptr, box_recreated},
    {"view_point", configure_view, view_point},
    {"zephrin", nullptr, zephrin},
    {"main_window_class", configure_main_class, main_window_class},
    {"show_from_other_thread", configure_load_on_other_thread, show_from_other_thread},
    {"module_undefined", nullptr, module_undefined},
    {"screenshot", nullptr, screenshot},
};
const std::size_t scenario_count = sizeof scenarios / sizeof scenarios[0];

}  // namespace host
