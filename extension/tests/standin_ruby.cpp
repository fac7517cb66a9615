// A stand-in for the host's Ruby runtime library: the part of the extension
// interface that the extension calls, with the real value-word conventions of
// 64-bit Windows (31-bit fixnums, flonums, a 32-bit long), and raises and
// other non-local exits as long jumps to the innermost rb_protect.
//
// Raises jump over the frames between the raise and rb_protect without
// running destructors: every function here that can raise keeps no object
// with a destructor alive at the point of the raise.
#include <windows.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "standin_ruby.h"

#ifndef STANDIN_NIL
#error "STANDIN_NIL must give the nil word of the runtime generation"
#endif

using standin::BlockAction;
using standin::VALUE;
using ID = std::uintptr_t;

namespace {

// The build chooses the nil word, so the extension can be tested against more than one runtime
// generation. Nothing here may assume its number; the tests read it from Runtime::nil.
constexpr VALUE nil = STANDIN_NIL;
using standin::raise_state;

// throw_record: what the runtime leaves pending after a throw, break or
// return; internal, it answers no method.
enum class Kind { string, block, module, exception, object, bignum, heap_float, throw_record };

// The function pointer is stored with a neutral type, and run_method casts it back to the
// signature its arity calls for. Calling it through any other signature would be undefined.
struct Method {
    std::string name;
    void (*function)();
    int arity;
};

// One record serves every kind of heap value, and `kind` decides which fields have a meaning.
// Fixnums, flonums, nil, true and false are plain words and never have an Object.
struct Object {
    Kind kind = Kind::object;
    std::string text;  // string bytes, module name, exception message, block message
    std::string class_name;
    BlockAction action = BlockAction::record;
    int exit_state = 0;  // a block leaving by a non-local exit: its rb_protect state
    bool uninspectable = false;
    long long integer = 0;  // a Bignum's value (the tests need no wider ones)
    double number = 0.0;    // a heap Float's value
    // One entry per call of a block, in call order, holding a copy of the text passed to it.
    std::vector<std::string> arguments;
    std::vector<Method> methods;
    std::map<std::string, VALUE> variables;
};

// One catch point, living in rb_protect's own stack frame and linked to the one around it. The
// five words are the buffer that __builtin_setjmp requires.
struct ProtectFrame {
    void* jump[5];
    ProtectFrame* outer;
};

// Every object handed out as a VALUE. Entries are never removed, so an object word stays usable
// for the life of the process, and as_object can tell a real object from a stray word.
std::set<const Object*> live_objects;
std::map<std::string, VALUE> constants;
std::map<std::string, ID> symbols;
std::vector<std::string> warnings;
std::vector<std::string> faults;
std::vector<VALUE*> registered_addresses;
ProtectFrame* innermost = nullptr;
// The pending value of the last non-local exit. It survives rb_protect and stays until
// rb_set_errinfo or test_call replaces it, which lets a test see whether the extension cleaned up
// after a raise it caught.
VALUE errinfo = nil;
int jump_state = 0;  // the state the innermost rb_protect reports after a jump
// The block passed to the method now running, 0 for none. test_call sets it and puts the former
// one back.
VALUE current_block = 0;

Object* new_object(Kind kind, const char* class_name) {
    auto* object = new Object;
    object->kind = kind;
    object->class_name = class_name;
    return object;
}

// Registration is what makes an object visible: as_object answers null for an Object that has not
// passed through here.
VALUE keep(Object* object) {
    live_objects.insert(object);
    return reinterpret_cast<VALUE>(object);
}

// The word is only looked up as an address and not dereferenced first, so fixnums, flonums, nil
// and garbage all give null instead of a bad read.
Object* as_object(VALUE value) {
    auto* object = reinterpret_cast<Object*>(value);
    return live_objects.count(object) ? object : nullptr;
}

Object* as_kind(VALUE value, Kind kind) {
    Object* object = as_object(value);
    return object && object->kind == kind ? object : nullptr;
}

std::string word_text(VALUE value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    return "0x" + std::string(digits, end);
}

void note_fault(const std::string& text) { faults.push_back(text); }

// What the real runtime would not survive: said at once, as the process ends.
[[noreturn]] void crash(const char* what) {
    std::fputs("stand-in runtime: crash: ", stdout);
    std::fputs(what, stdout);
    std::fputs("\n", stdout);
    // ExitProcess does not go through the C library's exit, so the message is flushed by hand or
    // it could be lost.
    std::fflush(stdout);
    ExitProcess(70);
}

VALUE make_string(const std::string& bytes) {
    Object* object = new_object(Kind::string, "String");
    object->text = bytes;
    return keep(object);
}

VALUE make_exception(const char* class_name, const std::string& message,
                     bool uninspectable = false) {
    Object* object = new_object(Kind::exception, class_name);
    object->text = message;
    object->uninspectable = uninspectable;
    return keep(object);
}

// A fixnum n is stored as 2n + 1, so the low bit alone marks it: 5 is the word 11.
bool is_fixnum(VALUE value) { return (value & 1) != 0; }

// The shift must be done on the signed type to keep the sign: -5 is stored as -9, and -9 >> 1
// gives -5 again.
long long fixnum_value(VALUE value) {
    return static_cast<long long>(static_cast<std::intptr_t>(value) >> 1);
}

bool is_flonum(VALUE value) { return (value & 3) == 2; }

// The pattern 0x3000000000000000 would encode to this same word, which is why to_flonum turns that
// one pattern away and leaves it to the heap.
constexpr VALUE positive_zero_flonum = 0x8000000000000002;

VALUE rotate_left_3(VALUE bits) { return (bits << 3) | (bits >> 61); }
VALUE rotate_right_3(VALUE bits) { return (bits >> 3) | (bits << 61); }

// Floats whose exponent lies near that of 1.0 are immediate words: the bits
// rotated left by three, with the low two bits 0b10; +0.0 has a word of its
// own. Every other Float (NaN, infinities, very large or small) is a heap object.
bool to_flonum(double number, VALUE& word) {
    const auto bits = std::bit_cast<VALUE>(number);
    // The three bits below the sign bit. Only 3 (011) and 4 (100) qualify, because in these the
    // upper two bits are the inverse of the third or follow from it, so they can be dropped and
    // rebuilt later.
    const VALUE exponent_top = (bits >> 60) & 7;
    if (bits != 0x3000000000000000 && (exponent_top == 3 || exponent_top == 4)) {
        // The rotation brings the sign to bit 2 and the lowest of the three exponent bits to bit
        // 63; the low two bits are then overwritten by the tag. 1.0 is 0x3FF0000000000000, rotates
        // to 0xFF80000000000001 and becomes 0xFF80000000000002.
        word = (rotate_left_3(bits) & ~VALUE{1}) | 2;
        return true;
    }
    // Only +0.0 has all bits clear. -0.0 has its sign bit set, fails both tests and becomes a heap
    // Float.
    if (bits == 0) {
        word = positive_zero_flonum;
        return true;
    }
    return false;
}

double flonum_value(VALUE word) {
    if (word == positive_zero_flonum) return 0.0;
    // Bit 63 tells which two exponent bits the tag replaced: 1 means 01, 0 means 10, hence 2 minus
    // the bit. For 0xFF80000000000002 that puts 1 back in the low bits, and rotating right by
    // three gives 0x3FF0000000000000, which is 1.0.
    const VALUE sign_of_exponent = word >> 63;
    return std::bit_cast<double>(rotate_right_3((2 - sign_of_exponent) | (word & ~VALUE{3})));
}

// The class name Ruby uses in conversion messages.
std::string type_text(VALUE value) {
    if (value == nil) return "nil";
    if (value == standin::true_word) return "true";
    if (value == standin::false_word) return "false";
    if (is_fixnum(value)) return "Integer";
    if (is_flonum(value)) return "Float";
    if (const Object* object = as_object(value)) return object->class_name;
    return "an unknown value " + word_text(value);
}

// Returns the exception instead of raising it, so that the strings joined here are destroyed
// before the caller jumps.
VALUE conversion_error(VALUE value, const char* target) {
    return make_exception("TypeError",
                          "no implicit conversion of " + type_text(value) + " into " + target);
}

// The state and pending value are stored before the jump because rb_protect reads them on the
// other side. The frame is not unlinked here; rb_protect does that when it regains control.
[[noreturn]] void jump(int state, VALUE pending) {
    errinfo = pending;
    jump_state = state;
    if (innermost == nullptr) crash("a non-local exit with no rb_protect to catch it");
    __builtin_longjmp(innermost->jump, 1);
}

[[noreturn]] void raise_value(VALUE exception) { jump(raise_state, exception); }

// Each message is built in a function that has returned before the jump.
[[noreturn]] void raise_error(const char* class_name, const char* message) {
    // The temporary std::string made from `message` ends with this statement. Folding both
    // statements into a form that keeps it alive across the jump would leak it.
    const VALUE exception = make_exception(class_name, message);
    raise_value(exception);
}

std::string inspect_text(const Object& object) {
    switch (object.kind) {
        case Kind::string: return '"' + object.text + '"';
        case Kind::exception: return "#<" + object.class_name + ": " + object.text + ">";
        case Kind::module: return object.text;
        default: return "#<" + object.class_name + ">";
    }
}

// A flonum has no digits printed: it falls through to type_text and reads "Float". Bignums and
// heap Floats likewise show only their class, as "#<Integer>" and "#<Float>".
VALUE inspect_value(VALUE value) {
    if (value == nil) return make_string("nil");
    if (is_fixnum(value)) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, fixnum_value(value)).ptr;
        return make_string(std::string(digits, end));
    }
    if (const Object* object = as_object(value)) return make_string(inspect_text(*object));
    return make_string(type_text(value));
}

VALUE bignum_range_error() {
    return make_exception("RangeError", "bignum too big to convert into 'long'");
}

// Ten significant digits are enough to write 2147483648 in full, while 1e10 comes out as "1e+10".
VALUE float_range_error(double number) {
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, number, std::chars_format::general, 10).ptr;
    return make_exception("RangeError",
                          "float " + std::string(digits, end) + " out of range of integer");
}

// Covers both forms of a Float. `number` is left as it was when the answer is false.
bool is_float(VALUE value, double& number) {
    if (is_flonum(value)) {
        number = flonum_value(value);
        return true;
    }
    const Object* object = as_kind(value, Kind::heap_float);
    if (object != nullptr) number = object->number;
    return object != nullptr;
}

// 1073741823 is the largest value that stays a word; 1073741824 becomes a Bignum object although
// it still fits a 32-bit long.
VALUE new_integer(long long value) {
    if (value >= standin::fixnum_min && value <= standin::fixnum_max) return standin::fixnum(value);
    Object* object = new_object(Kind::bignum, "Integer");
    object->integer = value;
    return keep(object);
}

// The "%s"-and-"%%" subset of the runtime's formatter.
std::string format_warning(const char* format, va_list arguments) {
    std::string text;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            text += *c;
        } else if (c[1] == '%') {
            text += '%';
            ++c;
        } else if (c[1] == 's') {
            text += va_arg(arguments, const char*);
            ++c;
        } else {
            // The type of the next argument is unknown from here on, so reading further would be
            // unsound. The text built so far is still returned; a lone % at the end of the format
            // lands here too.
            note_fault(std::string("rb_warn format with an unsupported directive: ") + format);
            break;
        }
    }
    return text;
}

// rb_protect passes a single VALUE to its function, so test_call packs the whole call in this
// record and hands over its address. The record lives on test_call's stack for the length of the
// call.
struct MethodCall {
    const Method* method;
    int argument_count;
    VALUE* arguments;
    VALUE receiver;
};

VALUE run_method(VALUE call_address) {
    const MethodCall& call = *reinterpret_cast<const MethodCall*>(call_address);
    // Arity -1 is the variable form: the method gets the count, the array and the receiver, and
    // checks the count itself.
    if (call.method->arity == -1) {
        return reinterpret_cast<VALUE (*)(int, VALUE*, VALUE)>(call.method->function)(
            call.argument_count, call.arguments, call.receiver);
    }
    // For a fixed arity the count is checked before the method runs, so calling an arity 0 method
    // with one argument raises ArgumentError without entering it.
    if (call.argument_count != call.method->arity)
        raise_error("ArgumentError", "wrong number of arguments");
    return reinterpret_cast<VALUE (*)(VALUE)>(call.method->function)(call.receiver);
}

}  // namespace

// The runtime's extension interface.
extern "C" {

// Runs the function with a new innermost catch point. A normal return gives its result and state
// 0; a jump gives nil and the state of the exit, with the pending value left in errinfo for the
// caller to read and clear. `state` may be null.
__declspec(dllexport) VALUE rb_protect(VALUE (*function)(VALUE), VALUE argument, int* state) {
    ProtectFrame frame{};
    frame.outer = innermost;
    innermost = &frame;
    // Gives 0 when the buffer is first filled and 1 when jump comes back through it, so the code
    // after this block runs only for a non-local exit.
    if (__builtin_setjmp(frame.jump) == 0) {
        const VALUE result = function(argument);
        // The frame is about to leave the stack, so it must be unlinked on this path as well as
        // after a jump, or the next raise would jump into a dead frame.
        innermost = frame.outer;
        if (state) *state = 0;
        return result;
    }
    innermost = frame.outer;
    if (state) *state = jump_state;
    return nil;
}

// Defining a known name again returns the same module, with the methods it already has.
__declspec(dllexport) VALUE rb_define_module(const char* name) {
    const auto known = constants.find(name);
    if (known != constants.end()) return known->second;
    Object* module = new_object(Kind::module, "Module");
    module->text = name;
    return constants[name] = keep(module);
}

__declspec(dllexport) void rb_define_module_function(VALUE module_value, const char* name,
                                                     VALUE (*function)(...), int arity) {
    Object* module = as_kind(module_value, Kind::module);
    if (module == nullptr || (arity != -1 && arity < 0)) {
        note_fault(std::string("rb_define_module_function misused for ") + name);
        return;
    }
    // A second definition of a name is appended, not replaced: method_count counts both, and
    // test_call runs the later one.
    module->methods.push_back({name, reinterpret_cast<void (*)()>(function), arity});
}

__declspec(dllexport) VALUE rb_errinfo() { return errinfo; }

#ifndef STANDIN_WITHOUT_SET_ERRINFO
// A throw record is refused like any other non-exception, and errinfo keeps its former value. The
// library lacks this export when STANDIN_WITHOUT_SET_ERRINFO is defined.
__declspec(dllexport) void rb_set_errinfo(VALUE exception) {
    // The real runtime raises here; from a window procedure that would be fatal.
    if (exception != nil && as_kind(exception, Kind::exception) == nullptr) {
        note_fault("rb_set_errinfo given " + word_text(exception) +
                   ", neither nil nor an exception");
        return;
    }
    errinfo = exception;
}
#endif

__declspec(dllexport) void rb_warn(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    warnings.push_back(format_warning(format, arguments));
    va_end(arguments);
}

__declspec(dllexport) int rb_block_given_p() { return current_block != 0; }

__declspec(dllexport) VALUE rb_block_proc() {
    if (current_block == 0)
        raise_error("ArgumentError", "tried to create Proc object without a block");
    return current_block;
}

// A variable that was never set reads as nil without a fault; only a receiver that is no object
// counts as misuse.
__declspec(dllexport) VALUE rb_iv_get(VALUE object_value, const char* name) {
    Object* object = as_object(object_value);
    if (object == nullptr) {
        note_fault(std::string("rb_iv_get on a value that is no object: ") + name);
        return nil;
    }
    const auto found = object->variables.find(name);
    return found == object->variables.end() ? nil : found->second;
}

__declspec(dllexport) VALUE rb_iv_set(VALUE object_value, const char* name, VALUE value) {
    Object* object = as_object(object_value);
    if (object == nullptr) {
        note_fault(std::string("rb_iv_set on a value that is no object: ") + name);
        return value;
    }
    object->variables[name] = value;
    return value;
}

// As the runtime converts on 64-bit Windows, where long has 32 bits: every
// fixnum fits, a Float is truncated toward zero when its integral part fits,
// a Bignum converts when it fits, and anything else must be an Integer already
// (none of the stand-in's other objects has to_int).
__declspec(dllexport) long rb_num2long(VALUE number) {
    static_assert(sizeof(long) == 4);
    if (number == nil) raise_error("TypeError", "no implicit conversion from nil to integer");
    if (is_fixnum(number)) {
        const long long value = fixnum_value(number);
        // Such a word can only be built by hand with the wrong range in mind: 2^30 tagged as
        // 2147483649 is recorded as a fault, yet still converts to 1073741824.
        if (value < standin::fixnum_min || value > standin::fixnum_max) {
            note_fault("a fixnum word beyond the 31-bit fixnum range: " + word_text(number));
        }
        return static_cast<long>(value);
    }
    double real = 0.0;
    if (is_float(number, real)) {
        // Both limits are exact doubles; NaN fails both comparisons.
        if (real < 2147483648.0 && real > -2147483649.0) return static_cast<long>(real);
        // Reached by NaN, the infinities and values such as 2147483648.0. Just inside the limits,
        // 2147483647.9 gives 2147483647 and -2147483648.9 gives -2147483648.
        raise_value(float_range_error(real));
    }
    if (const Object* bignum = as_kind(number, Kind::bignum)) {
        // Being a Bignum does not mean being too big: 2000000000 is above the fixnum range but
        // converts, while 3000000000 raises RangeError.
        if (bignum->integer < LONG_MIN || bignum->integer > LONG_MAX)
            raise_value(bignum_range_error());
        return static_cast<long>(bignum->integer);
    }
    if (as_kind(number, Kind::throw_record))
        crash("rb_num2long of the runtime's internal throw record");
    raise_value(conversion_error(number, "Integer"));
}

__declspec(dllexport) ID rb_intern(const char* name) {
    const auto known = symbols.find(name);
    if (known != symbols.end()) return known->second;
    // The id is taken from the table's size before the insertion, so the first name gets 0x10C and
    // the second 0x20C, and an id is never 0 or used twice.
    const ID id = (symbols.size() + 1) * 0x100 + 0x0C;
    symbols[name] = id;
    return id;
}

// The pointer returned leads into the object's own text, not to a copy. Anything but a String
// raises TypeError, so a caller has to be ready for a non-local exit.
__declspec(dllexport) char* rb_string_value_cstr(volatile VALUE* string) {
    const VALUE value = *string;
    if (as_kind(value, Kind::throw_record))
        crash("rb_string_value_cstr of the runtime's internal throw record");
    Object* object = as_kind(value, Kind::string);
    if (object == nullptr) raise_value(conversion_error(value, "String"));
    // A C string would end at the first null byte, so "a\0b" is refused instead of being silently
    // cut to "a".
    if (object->text.find('\0') != std::string::npos)
        raise_error("ArgumentError", "string contains null byte");
    return object->text.data();
}

__declspec(dllexport) VALUE rb_utf8_str_new_cstr(const char* text) { return make_string(text); }

__declspec(dllexport) VALUE rb_inspect(VALUE value) {
    if (as_kind(value, Kind::throw_record))
        crash("rb_inspect of the runtime's internal throw record");
    const Object* object = as_kind(value, Kind::exception);
    // This lets a test make the reporting of an exception raise in its turn: a caller that
    // inspects errinfo outside a second rb_protect is thrown out to the next catch point.
    if (object != nullptr && object->uninspectable)
        raise_error("NoMethodError", "undefined method 'inspect'");
    return inspect_value(value);
}

__declspec(dllexport) VALUE rb_funcall(VALUE receiver, ID method, int count, ...) {
    VALUE argument = nil;
    // The variable argument is read only when the count promises one, and va_end comes before any
    // code that can jump.
    if (count >= 1) {
        va_list arguments;
        va_start(arguments, count);
        argument = va_arg(arguments, VALUE);
        va_end(arguments);
    }
    Object* block = as_kind(receiver, Kind::block);
    const Object* text = as_kind(argument, Kind::string);
    if (block == nullptr || method != rb_intern("call") || count != 1 || text == nullptr) {
        note_fault("rb_funcall other than a block's call with one String");
        raise_error("NoMethodError", "undefined method");
    }
    // The text is stored before the block raises or leaves, so a test can read what was passed
    // however the call ended.
    block->arguments.push_back(text->text);
    // The leaving state wins over the action. What stays pending is a throw record, which
    // rb_inspect, rb_num2long and rb_string_value_cstr answer with a crash, so the caller must
    // look at the state before touching errinfo.
    if (block->exit_state != 0) jump(block->exit_state, keep(new_object(Kind::throw_record, "")));
    if (block->action == BlockAction::record) return nil;
    const VALUE exception = make_exception("RuntimeError", block->text,
                                           block->action == BlockAction::raise_uninspectable);
    raise_value(exception);
}

#ifndef STANDIN_WITHOUT_GC_REGISTER
// Nothing is collected here; the address is only noted so that a test can check which variables
// were registered. The library lacks this export when STANDIN_WITHOUT_GC_REGISTER is defined.
__declspec(dllexport) void rb_gc_register_address(VALUE* address) {
    registered_addresses.push_back(address);
}
#endif

}  // extern "C"

// The test interface.
namespace {

// The length is explicit so that a test can make a String with null bytes inside.
VALUE test_new_string(const char* utf8, std::size_t length) {
    return make_string(std::string(utf8, length));
}

VALUE test_new_block(BlockAction action, const char* message) {
    Object* block = new_object(Kind::block, "Proc");
    block->action = action;
    block->text = message ? message : "";
    return keep(block);
}

VALUE test_new_leaving_block(int state) {
    const VALUE block = test_new_block(BlockAction::record, "");
    as_object(block)->exit_state = state;
    return block;
}

// 1.0 comes back as a word, while NaN, 1e300 and -0.0 become heap Floats, so both paths of
// is_float can be reached from a test.
VALUE test_new_float(double number) {
    VALUE word = 0;
    if (to_flonum(number, word)) return word;
    Object* object = new_object(Kind::heap_float, "Float");
    object->number = number;
    return keep(object);
}

VALUE test_new_object() { return keep(new_object(Kind::object, "Object")); }

VALUE test_constant(const char* name) {
    const auto found = constants.find(name);
    return found == constants.end() ? 0 : found->second;
}

const Method* method_at(VALUE module_value, int index) {
    const Object* module = as_kind(module_value, Kind::module);
    if (module == nullptr || index < 0 || static_cast<std::size_t>(index) >= module->methods.size())
        return nullptr;
    return &module->methods[static_cast<std::size_t>(index)];
}

int test_method_count(VALUE module_value) {
    const Object* module = as_kind(module_value, Kind::module);
    return module ? static_cast<int>(module->methods.size()) : 0;
}

const char* test_method_name(VALUE module, int index) {
    const Method* method = method_at(module, index);
    return method ? method->name.c_str() : nullptr;
}

int test_method_arity(VALUE module, int index) {
    const Method* method = method_at(module, index);
    // -1 is a valid arity, so INT_MIN stands for no such method.
    return method ? method->arity : INT_MIN;
}

standin::CallResult test_call(VALUE receiver, const char* name, int argument_count,
                              const VALUE* arguments, VALUE block) {
    const Object* module = as_kind(receiver, Kind::module);
    const Method* method = nullptr;
    for (int i = 0; module && i < test_method_count(receiver); ++i) {
        // The loop does not stop at the first match, so the last definition of a name wins.
        if (module->methods[static_cast<std::size_t>(i)].name == name)
            method = &module->methods[static_cast<std::size_t>(i)];
    }
    if (method == nullptr)
        return {nil, make_exception("NoMethodError", std::string("undefined method ") + name)};
    VALUE copied[8] = {};
    // The method receives a writable array, while the test's own is const, so it works on a copy.
    for (int i = 0; i < argument_count && i < 8; ++i) copied[i] = arguments[i];
    MethodCall call{method, argument_count, copied, receiver};
    // A method can be called while another is running, so the outer block is saved. Restoring it
    // after rb_protect covers raises too, as they end there and do not jump past this function.
    const VALUE outer_block = current_block;
    current_block = block;
    int state = 0;
    const VALUE result = rb_protect(run_method, reinterpret_cast<VALUE>(&call), &state);
    current_block = outer_block;
    if (state == 0) return {result, 0};
    const VALUE exception = errinfo;
    // Cleared only for an exit that reached this call. After a normal return errinfo is left
    // alone, so test_errinfo shows an exception that the extension caught but did not clear.
    errinfo = nil;
    return {nil, exception};
}

int test_block_call_count(VALUE block_value) {
    const Object* block = as_kind(block_value, Kind::block);
    // -1 means the value is no block, as against 0 for a block that was never called.
    return block ? static_cast<int>(block->arguments.size()) : -1;
}

const char* test_block_argument(VALUE block_value, int index, std::size_t* length) {
    const Object* block = as_kind(block_value, Kind::block);
    if (block == nullptr || index < 0 || static_cast<std::size_t>(index) >= block->arguments.size())
        return nullptr;
    // The pointer given back leads into the block's own list, which can move its strings when the
    // block is called again, so a test should use it before that.
    const std::string& argument = block->arguments[static_cast<std::size_t>(index)];
    *length = argument.size();
    return argument.c_str();
}

int test_warning_count() { return static_cast<int>(warnings.size()); }
// Unlike the method lookups, an index outside the list does not give null: `at` throws
// std::out_of_range.
const char* test_warning(int index) { return warnings.at(static_cast<std::size_t>(index)).c_str(); }
VALUE test_errinfo() { return errinfo; }

const char* test_exception_class(VALUE exception) {
    const Object* object = as_kind(exception, Kind::exception);
    // A throw record is not of the exception kind, so a call left by throw, break or return gives
    // an empty name here.
    return object ? object->class_name.c_str() : "";
}

// Goes through the extension's own entry point, so asking a value that is no object adds a fault.
VALUE test_instance_variable(VALUE object, const char* name) { return rb_iv_get(object, name); }
int test_registered_address_count() { return static_cast<int>(registered_addresses.size()); }
VALUE* test_registered_address(int index) {
    return registered_addresses.at(static_cast<std::size_t>(index));
}
int test_fault_count() { return static_cast<int>(faults.size()); }
const char* test_fault(int index) { return faults.at(static_cast<std::size_t>(index)).c_str(); }

// The entries are matched to the fields of standin::Runtime by position. Several neighbours share
// a type, so a new function must take the same place in both lists; a swap could compile
// unnoticed.
const standin::Runtime test_interface{
    nil,
    test_new_string,
    test_new_block,
    test_new_leaving_block,
    new_integer,
    test_new_float,
    test_new_object,
    test_constant,
    test_method_count,
    test_method_name,
    test_method_arity,
    test_call,
    test_block_call_count,
    test_block_argument,
    test_warning_count,
    test_warning,
    test_errinfo,
    test_exception_class,
    test_instance_variable,
    test_registered_address_count,
    test_registered_address,
    test_fault_count,
    test_fault,
};

}  // namespace

// The C linkage keeps the exported name plain, so the host can look it up as "standin_runtime".
// The table is static and needs no release.
extern "C" __declspec(dllexport) const standin::Runtime* standin_runtime() {
    return &test_interface;
}
