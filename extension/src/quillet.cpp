// Entry point called by the host's Ruby interpreter on `require "quillet"`.
#include <windows.h>

#include "host_windows.h"
#include "ruby_binding.h"
#include "text_box.h"

namespace quillet {
namespace {

// The credits box. Its result code goes into the value word as it is: OK (1)
// reads as the Integer 0, a box that could not be shown (0) as false.
VALUE zephrin(VALUE) {
    return static_cast<VALUE>(MessageBoxW(main_window, L"Orvandel制作", L"Quillet", MB_OK));
}

template <class Method>
AnyMethod as_any_method(Method method) {
    return reinterpret_cast<AnyMethod>(reinterpret_cast<void (*)()>(method));
}

}  // namespace
}  // namespace quillet

extern "C" void Init_quillet() {
    using namespace quillet;
    // Without the runtime nothing is defined; the interpreter carries on.
    if (!bind_runtime()) return;
    ruby.rb_gc_register_address(&stored_block);
    bind_host_functions();
    read_host_version();
    main_window = find_main_window();
    ui_thread = find_ui_thread(main_window);
    view_window = find_view_window();
    const VALUE module = ruby.rb_define_module("Quillet");
    ruby.rb_define_module_function(module, "show", as_any_method(show), -1);
    ruby.rb_define_module_function(module, "visible?", as_any_method(is_visible), 0);
    ruby.rb_define_module_function(module, "zephrin", as_any_method(zephrin), 0);
}
