// Test interface of the stand-in Ruby runtime: what the stand-in host uses to
// play the interpreter and to read back what the extension did.
#pragma once

#include <cstdint>

namespace standin {

using VALUE = std::uintptr_t;

inline constexpr VALUE false_word = 0x00;
inline constexpr VALUE true_word = 0x14;
inline constexpr VALUE fixnum(long long n) { return static_cast<VALUE>(n) * 2 + 1; }

// What a block does when it is called.
enum class BlockAction {
  record,             // keep the text it was given
  raise,              // keep the text, then raise a RuntimeError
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
  VALUE (*new_object)();
  // The value of a constant, 0 when it is undefined.
  VALUE (*constant)(const char* name);
  int (*method_count)(VALUE module);
  const char* (*method_name)(VALUE module, int index);
  int (*method_arity)(VALUE module, int index);
  // Sends a method defined with rb_define_module_function, with an optional block (0 for none).
  CallResult (*call)(VALUE receiver, const char* method, int argument_count, const VALUE* arguments, VALUE block);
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
