#pragma once

// The one owner of a Win32 handle of any kind: it is closed exactly once, by
// whoever holds it last, so a handle can be neither closed twice nor left
// open. Includers choose their own <windows.h> settings (NOMINMAX,
// WIN32_LEAN_AND_MEAN) before including this.
#ifdef _WIN32

#include <windows.h>

#include <utility>

namespace win32 {

// What closing needs beside the handle, for the kinds that need nothing.
struct no_context {};

// A kind of handle says how to recognise "no handle" (Win32 has more than one
// such value for some kinds) and how to close one:
//   handle_type, context_type,
//   static bool is_none(handle_type), static bool close(handle_type, context_type).
// Whatever the kind, the owner holds a value-initialised handle for "none".
template <class Kind>
class unique_any {
public:
    using handle_type = typename Kind::handle_type;
    using context_type = typename Kind::context_type;

    unique_any() = default;
    explicit unique_any(handle_type handle, context_type context = {})
        : handle_(Kind::is_none(handle) ? handle_type{} : handle), context_(context) {}
    unique_any(unique_any&& other) noexcept
        : handle_(std::exchange(other.handle_, handle_type{})), context_(other.context_) {}
    unique_any& operator=(unique_any&& other) noexcept {
        if (this != &other) {
            (void)close();
            handle_ = std::exchange(other.handle_, handle_type{});
            context_ = other.context_;
        }
        return *this;
    }
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;
    ~unique_any() { (void)close(); }

    handle_type get() const { return handle_; }
    explicit operator bool() const { return handle_ != handle_type{}; }

    // Closes now; false (with GetLastError set) when closing fails.
    bool close() {
        return handle_ == handle_type{} ||
               Kind::close(std::exchange(handle_, handle_type{}), context_);
    }

private:
    handle_type handle_{};
    context_type context_{};
};

// Files, pipes, processes and the like: CreateFileW gives INVALID_HANDLE_VALUE
// on failure, other calls null.
struct kernel_handle_kind {
    using handle_type = HANDLE;
    using context_type = no_context;
    static bool is_none(HANDLE handle) {
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    }
    static bool close(HANDLE handle, no_context) { return CloseHandle(handle) != 0; }
};
using unique_handle = unique_any<kernel_handle_kind>;

// FindFirstFileW's search, which CloseHandle must not close.
struct find_handle_kind {
    using handle_type = HANDLE;
    using context_type = no_context;
    static bool is_none(HANDLE handle) {
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    }
    static bool close(HANDLE handle, no_context) { return FindClose(handle) != 0; }
};
using unique_find = unique_any<find_handle_kind>;

// A window's device context from GetDC (the screen's for a null window):
// ReleaseDC needs the window it came from.
struct window_dc_kind {
    using handle_type = HDC;
    using context_type = HWND;
    static bool is_none(HDC context) { return context == nullptr; }
    static bool close(HDC context, HWND window) { return ReleaseDC(window, context) == 1; }
};
using unique_window_dc = unique_any<window_dc_kind>;

inline unique_window_dc window_dc(HWND window) { return unique_window_dc(GetDC(window), window); }

// Fonts, brushes, pens and bitmaps made by the program (not stock objects).
template <class Object>
struct gdi_object_kind {
    using handle_type = Object;
    using context_type = no_context;
    static bool is_none(Object object) { return object == nullptr; }
    static bool close(Object object, no_context) { return DeleteObject(object) != 0; }
};
using unique_font = unique_any<gdi_object_kind<HFONT>>;

// A window class registration, named by its atom: UnregisterClassW needs the
// instance it was registered with, and fails while windows of it remain.
struct window_class_kind {
    using handle_type = ATOM;
    using context_type = HINSTANCE;
    static bool is_none(ATOM atom) { return atom == 0; }
    static bool close(ATOM atom, HINSTANCE instance) {
        // The atom in the low word of the name pointer, as MAKEINTATOM makes it.
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the API's own way to pass an atom
        return UnregisterClassW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)),
                                instance) != 0;
    }
};
using unique_window_class = unique_any<window_class_kind>;

}  // namespace win32

#endif  // _WIN32
