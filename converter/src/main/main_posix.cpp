// POSIX entry of the command line: raw-byte arguments, checked as UTF-8.
// Kept apart from the platform services so that other programs (the preview)
// can link those without this main().
#ifndef _WIN32

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "main/front_end.h"
#include "util/utf8.h"

int main(int argc, char** argv) {
    // A reader that closes the pipe early must produce the write error
    // message, not end the program by a signal.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!dravel::check_utf8(argument)) return dravel::reject_argument(static_cast<std::size_t>(i));
        arguments.emplace_back(argument);
    }
    return dravel::run_front_end(arguments);
}

#endif  // !_WIN32
