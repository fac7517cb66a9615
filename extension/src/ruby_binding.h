// Binding to the host's Ruby runtime, taken by name from the runtime library
// that the host has already loaded; the extension links against no runtime.
#pragma once

#include <cstdint>

namespace quillet {

// Value words and identifiers are pointer-sized on Win64 (long is only 32 bits).
using VALUE = std::uintptr_t;
using ID = std::uintptr_t;

// The same in every runtime generation; nil is not (see nil_word).
inline constexpr VALUE false_word = 0x00;
inline constexpr VALUE true_word = 0x14;

// A module function as the runtime stores it; the runtime calls it back with
// the arguments its arity implies.
using AnyMethod = VALUE (*)(...);
using ProtectedCall = VALUE (*)(VALUE);

// The runtime functions, in lookup order. Every one must be found.
struct RubyBinding {
    VALUE (*rb_define_module)(const char* name);
    void (*rb_define_module_function)(VALUE module, const char* name, AnyMethod method, int arity);
    VALUE (*rb_errinfo)();
    void (*rb_warn)(const char* format, ...);
    int (*rb_block_given_p)();
    VALUE (*rb_iv_get)(VALUE object, const char* name);
    VALUE (*rb_iv_set)(VALUE object, const char* name, VALUE value);
    VALUE (*rb_block_proc)();
    long (*rb_num2long)(VALUE number);
    ID (*rb_intern)(const char* name);
    char* (*rb_string_value_cstr)(volatile VALUE* string);
    VALUE (*rb_utf8_str_new_cstr)(const char* text);
    VALUE (*rb_inspect)(VALUE object);
    VALUE (*rb_funcall)(VALUE receiver, ID method, int count, ...);
    VALUE (*rb_protect)(ProtectedCall call, VALUE argument, int* state);
    void (*rb_set_errinfo)(VALUE exception);
    // Keeps the stored block alive and in place while only the extension holds it.
    void (*rb_gc_register_address)(VALUE* address);
};

// nil is 0x08 before runtime 3.2 and 0x04 from 3.2 on.
inline constexpr VALUE nil_before_320 = 0x08;
inline constexpr VALUE nil_from_320 = 0x04;

// Finds the runtime beside the host executable and fills `ruby` and
// `nil_word`; false, leaving both as they were, when the runtime or any of
// its functions is missing.
bool bind_runtime(RubyBinding& ruby, VALUE& nil_word);

// The runtime generation read from a runtime file name: the three characters
// before the final ".dll", read as a decimal number (0 when not a number).
int runtime_generation(const wchar_t* file_name);

}  // namespace quillet
