// Entry point called by the host's Ruby interpreter on `require "quillet"`,
// and the one owner of the extension's state.
#include <windows.h>

#include <new>

#include "quillet_state.h"

namespace quillet {
namespace {

// Made by the first successful Init_quillet and kept until the library is
// unloaded: the runtime keeps the address of the stored block, and the box's
// procedures run, for as long as the library is loaded. The runtime never
// unloads it, so in practice the state lasts as long as the process.
Quillet* current = nullptr;

// The credits box. Its result code goes into the value word as it is: OK (1)
// reads as the Integer 0, a box that could not be shown (0) as false.
VALUE zephrin(VALUE) {
    return static_cast<VALUE>(
        MessageBoxW(state().host.main_window, L"Orvandel制作", L"Quillet", MB_OK));
}

template <class Method>
AnyMethod as_any_method(Method method) {
    return reinterpret_cast<AnyMethod>(reinterpret_cast<void (*)()>(method));
}

}  // namespace

Quillet& state() { return *current; }

}  // namespace quillet

extern "C" void Init_quillet() {
    using namespace quillet;
    RubyBinding ruby{};
    VALUE nil_word = nil_before_320;
    // Without the runtime nothing is defined; the interpreter carries on.
    if (!bind_runtime(ruby, nil_word)) return;
    // A second load keeps the state that the box and the runtime already point at.
    if (current == nullptr) current = new (std::nothrow) Quillet;
    if (current == nullptr) return;
    Quillet& quillet = *current;
    quillet.ruby = ruby;
    quillet.nil_word = nil_word;
    ruby.rb_gc_register_address(&quillet.box.stored_block);
    quillet.host = find_host_windows();
    const VALUE module = ruby.rb_define_module("Quillet");
    ruby.rb_define_module_function(module, "show", as_any_method(show), -1);
    ruby.rb_define_module_function(module, "visible?", as_any_method(is_visible), 0);
    ruby.rb_define_module_function(module, "zephrin", as_any_method(zephrin), 0);
}

// Only FreeLibrary tears the state down, destroying the box first (on its own
// thread) so that no window is left with a procedure of an unloaded library
// and the class can be unregistered. At process exit the other threads are
// already gone and the system reclaims everything; user32 is left alone then.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    using namespace quillet;
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr && current != nullptr) {
        destroy_box(current->box);
        delete current;
        current = nullptr;
    }
    return TRUE;
}
