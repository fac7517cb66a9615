// The edit box behind `Quillet.show` and `Quillet.visible?`.
#pragma once

#include "ruby_binding.h"

namespace quillet {

// Quillet.show(text) or Quillet.show(text, x, y) with a block.
VALUE show(int argument_count, VALUE* arguments, VALUE receiver);
// Quillet.visible?
VALUE is_visible(VALUE receiver);

// The block's Proc as last read back from `@block`; the runtime's collector
// is told about this address.
extern VALUE stored_block;

}  // namespace quillet
