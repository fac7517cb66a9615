// Holds a file open the way another program (a viewer, an editor, a backup
// tool) would while dravel replaces it: share_holder PATH SHARE_MODE opens
// PATH for reading with that share mode, says "ready" on standard output and
// keeps the file open until its standard input ends.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>

extern "C" int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const DWORD share = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "ready\n", 6, &written, nullptr);
    char buffer[64];
    DWORD count = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &count, nullptr) &&
           count > 0) {
    }
    CloseHandle(file);
    return 0;
}
