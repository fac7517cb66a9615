// Test interface of the stand-in Ruby runtime: what the stand-in host uses to
// play the interpreter and to read back what the extension did.
#pragma once

#include <cstdint>

namespace standin {

using VALUE = std::uintptr_t;

inline constexpr VALUE false_word = 0x00;
inline constexpr VALUE true_word = 0x14;
// Fixnums hold 31 bits on 64-bit Windows, where long has 32: only n from
// -2^30 to 2^30 - 1. Runtime::new_integer makes any Integer.
inline constexpr long long fixnum_min = -(1LL << 30);
inline constexpr long long fixnum_max = (1LL << 30) - 1;
inline constexpr VALUE fixnum(long long n) { return static_cast<VALUE>(n) * 2 + 1; }

// rb_protect's states, the runtime's tag numbers.
inline constexpr int return_state = 1;
inline constexpr int break_state = 2;
inline constexpr int raise_state = 6;
inline constexpr int throw_state = 7;

// What a block does when it is called.
enum class BlockAction {
    record,              // keep the text it was given
    raise,               // keep the text, then raise a RuntimeError
    raise_uninspectable  // keep the text, then raise an exception whose inspect raises too
};

struct CallResult {
    VALUE value;
    VALUE exception;  // 0 when nothing was raised
};

struct Runtime {
    VALUE nil;
    VALUE (*new_string)(const char* utf8, std::size_t length);
    VALUE (*new_block)(BlockAction action, const char* message);
    // A block that leaves by throw, break or return (given as its rb_protect
    // state): the pending value is then the runtime's internal record of the
    // jump, not a Ruby object, and inspecting it crashes the process.
    VALUE (*new_leaving_block)(int state);
    // An Integer: a fixnum when it fits, else a Bignum.
    VALUE (*new_integer)(long long value);
    // A Float: a flonum word when the value allows one, else a heap Float.
    VALUE (*new_float)(double value);
    VALUE (*new_object)();
    // The value of a constant, 0 when it is undefined.
    VALUE (*constant)(const char* name);
    int (*method_count)(VALUE module);
    const char* (*method_name)(VALUE module, int index);
    int (*method_arity)(VALUE module, int index);
    // Sends a method defined with rb_define_module_function, with an optional block (0 for none).
    CallResult (*call)(VALUE receiver, const char* method, int argument_count,
                       const VALUE* arguments, VALUE block);
    int (*block_call_count)(VALUE block);
    const char* (*block_argument)(VALUE block, int index, std::size_t* length);
    int (*warning_count)();
    const char* (*warning)(int index);
    VALUE (*errinfo)();
    const char* (*exception_class)(VALUE exception);
    VALUE (*instance_variable)(VALUE object, const char* name);
    int (*registered_address_count)();
    VALUE* (*registered_address)(int index);
    // Misuse of the runtime interface (wrong value words, bad calls), one text each.
    int (*fault_count)();
    const char* (*fault)(int index);
};

// Exported by the stand-in runtime as "standin_runtime".
using RuntimeEntry = const Runtime* (*)();

}  // namespace standin
