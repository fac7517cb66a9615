// Typed lookup of an export by name.
#pragma once

#include <windows.h>

namespace quillet {

template <class Function>
bool look_up(HMODULE module, const char* name, Function& function) {
    const FARPROC address = module ? GetProcAddress(module, name) : nullptr;
    // void(*)() converts to any function pointer type without a cast warning.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    return address != nullptr;
}

}  // namespace quillet
