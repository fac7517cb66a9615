// The edit box behind `Quillet.show` and `Quillet.visible?`.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ruby_binding.h"
#include "unique_any.h"

namespace quillet {

// One box per process, made by the first `show` and made again when the host
// destroys it.
struct TextBox {
    HWND window = nullptr;
    HWND edit_field = nullptr;
    // The Edit class's own procedure, behind the box's handling of keys.
    WNDPROC previous_edit_proc = nullptr;
    // Made with the edit field, released when the box window is destroyed:
    // the edit field draws with it but does not own it.
    win32::unique_font font;
    // Held only when this extension registered the class; one left registered
    // by an earlier load of the extension is used as it is.
    win32::unique_window_class box_class;
    // Logical pixels per inch over 96 on the first box made; 0 before.
    float font_scale = 0.0f;
    // Read again by every `show`.
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    std::int32_t centre_x = 0;
    std::int32_t centre_y = 0;
    VALUE stored_text = 0;
    // The block's Proc as last read back from `@block`; the runtime's collector
    // is told about this address.
    VALUE stored_block = 0;
};

// Quillet.show(text) or Quillet.show(text, x, y) with a block.
VALUE show(int argument_count, VALUE* arguments, VALUE receiver);
// Quillet.visible?
VALUE is_visible(VALUE receiver);

// Destroys the box when called on its own thread, so that its class can go.
void destroy_box(TextBox& box);

}  // namespace quillet
