// Entry of dravel: Unicode arguments on both platforms (wmain on Windows).
#include "main/front_end.h"
#include "main/platform.h"

#ifdef _WIN32
extern "C" int wmain(int argc, wchar_t** argv)
#else
int main(int argc, char** argv)
#endif
{
    dravel::platform::prepare_console_program();
    const auto arguments = dravel::platform::program_arguments(argc, argv);
    if (arguments.invalid_position != 0) return dravel::reject_argument(arguments.invalid_position);
    return dravel::run_front_end(arguments.texts);
}
