/*
 * Connects the extension to the Ruby library already loaded in the host process. The library's
 * file is searched beside the executable, its name leads to the loaded module, and the functions
 * are then taken from that module. The same file name also decides which word stands for nil.
 */
#include "ruby_binding.h"

#include <shlwapi.h>
#include <windows.h>

#include <cwchar>

#include "unique_any.h"
#include "win32_lookup.h"

namespace quillet {

// For "x64-ucrt-ruby320.dll" the last seven characters are "320.dll", which gives 320. A shorter
// name returns early, as the pointer would otherwise start before the text.
int runtime_generation(const wchar_t* file_name) {
    const std::size_t length = std::wcslen(file_name);
    if (length < 7) return 0;
    const wchar_t* digits = file_name + length - 7;
    const wchar_t* const end = digits + 3;
    while (digits != end && *digits == L' ') ++digits;
    int number = 0;
    for (; digits != end && *digits >= L'0' && *digits <= L'9'; ++digits) {
        number = number * 10 + (*digits - L'0');
    }
    return number;
}

namespace {

bool find_runtime_file(WIN32_FIND_DATAW& found) {
    wchar_t pattern[MAX_PATH + 32] = {};
    const DWORD length = GetModuleFileNameW(nullptr, pattern, MAX_PATH);
    // A return value equal to the buffer size means that the path was cut off.
    if (length == 0 || length >= MAX_PATH) return false;
    PathRemoveFileSpecW(pattern);
    // The pattern starts with a backslash: "\x64" must not become a hex escape.
    if (wcscat_s(pattern, MAX_PATH + 32, L"\\x64-*-ruby*.dll") != 0) return false;
    // The search handle closes here, while `found` keeps the first match.
    return static_cast<bool>(win32::unique_find(FindFirstFileW(pattern, &found)));
}

// Stops at the first missing function and leaves `r` partly filled.
bool look_up_functions(HMODULE runtime, RubyBinding& r) {
    return look_up(runtime, "rb_define_module", r.rb_define_module) &&
           look_up(runtime, "rb_define_module_function", r.rb_define_module_function) &&
           look_up(runtime, "rb_errinfo", r.rb_errinfo) && look_up(runtime, "rb_warn", r.rb_warn) &&
           look_up(runtime, "rb_block_given_p", r.rb_block_given_p) &&
           look_up(runtime, "rb_iv_get", r.rb_iv_get) &&
           look_up(runtime, "rb_iv_set", r.rb_iv_set) &&
           look_up(runtime, "rb_block_proc", r.rb_block_proc) &&
           look_up(runtime, "rb_num2long", r.rb_num2long) &&
           look_up(runtime, "rb_intern", r.rb_intern) &&
           look_up(runtime, "rb_string_value_cstr", r.rb_string_value_cstr) &&
           look_up(runtime, "rb_utf8_str_new_cstr", r.rb_utf8_str_new_cstr) &&
           look_up(runtime, "rb_inspect", r.rb_inspect) &&
           look_up(runtime, "rb_funcall", r.rb_funcall) &&
           look_up(runtime, "rb_protect", r.rb_protect) &&
           look_up(runtime, "rb_set_errinfo", r.rb_set_errinfo) &&
           look_up(runtime, "rb_gc_register_address", r.rb_gc_register_address);
}

}  // namespace

bool bind_runtime(RubyBinding& ruby, VALUE& nil_word) {
    WIN32_FIND_DATAW found{};
    if (!find_runtime_file(found)) return false;
    // The host loads its runtime; loading it here would start a second one.
    const HMODULE runtime = GetModuleHandleW(found.cFileName);
    if (runtime == nullptr) return false;
    // Filled locally first, so that a failed lookup does not touch the caller's binding.
    RubyBinding functions{};
    if (!look_up_functions(runtime, functions)) return false;
    ruby = functions;
    // A name without a readable number gives 0 and so the older nil word.
    nil_word = runtime_generation(found.cFileName) >= 320 ? nil_from_320 : nil_before_320;
    return true;
}

}  // namespace quillet
