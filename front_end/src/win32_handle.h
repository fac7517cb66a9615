#pragma once

// The one owner of a Win32 handle: it is closed exactly once, by whoever
// holds it last, so a handle can be neither closed twice nor left open.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <utility>

namespace dravel::platform {

class UniqueHandle {
public:
    UniqueHandle() = default;
    // Takes both of Win32's "no handle" values: null and INVALID_HANDLE_VALUE.
    explicit UniqueHandle(HANDLE handle)
        : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            (void)close();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { (void)close(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Closes now; false (with GetLastError set) when CloseHandle fails.
    bool close() { return handle_ == nullptr || CloseHandle(std::exchange(handle_, nullptr)) != 0; }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace dravel::platform

#endif  // _WIN32
