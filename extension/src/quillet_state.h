// Everything the extension keeps between the runtime's calls, in one place.
#pragma once

#include "host_windows.h"
#include "ruby_binding.h"
#include "text_box.h"

namespace quillet {

struct Quillet {
    RubyBinding ruby{};
    VALUE nil_word = nil_before_320;
    HostWindows host;
    TextBox box;
};

// The state made by Init_quillet. The module functions and the box's window
// procedures are called with no pointer of the extension's own, so this is
// the one way in; none of them runs before Init_quillet has made the state.
Quillet& state();

}  // namespace quillet
