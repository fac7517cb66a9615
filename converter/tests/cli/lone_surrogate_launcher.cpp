// Starts the program named by the first argument with one argument that holds
// an unpaired surrogate, which no Unix command line can deliver through Wine,
// and passes on its standard streams and exit status.
#include <string>
#include <utility>

#include "run_child.h"

extern "C" int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    std::wstring command_line = L"\"" + std::wstring(argv[1]) + L"\" a";
    command_line += static_cast<wchar_t>(0xD800);
    command_line += L".xml";

    return run_child(std::move(command_line), 3);
}
