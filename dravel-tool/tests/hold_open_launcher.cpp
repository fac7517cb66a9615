// hold_open_launcher read|none FILE PROGRAM [ARGUMENT...]: keeps FILE open
// while PROGRAM runs, as another program would, and passes on PROGRAM's
// standard streams and exit status. "read" lets others read the file but not
// write, replace or delete it, as an editor or a spreadsheet does; "none"
// lets others do nothing with it.
#include <string>
#include <string_view>
#include <utility>

#include "run_child.h"

namespace {

// One argument as the program's command-line parser reads it back:
// backslashes count only before a quote.
void append_quoted(std::wstring& line, std::wstring_view argument) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

}  // namespace

extern "C" int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 125;
    const std::wstring_view mode = argv[1];
    if (mode != L"read" && mode != L"none") return 125;
    const HANDLE held = CreateFileW(argv[2], GENERIC_READ, mode == L"read" ? FILE_SHARE_READ : 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 126;

    std::wstring command_line;
    for (int i = 3; i < argc; ++i) {
        if (i > 3) command_line += L' ';
        append_quoted(command_line, argv[i]);
    }
    const int status = run_child(std::move(command_line), 127);
    CloseHandle(held);
    return status;
}
