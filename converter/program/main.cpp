// The entry of dravel on each platform: the arguments as UTF-8 text.
// Kept apart from the platform services so that other programs (the preview)
// can link those without this main().

#include "front_end/front_end.h"
#include "front_end/platform.h"

#ifdef _WIN32
extern "C" int wmain(int argc, wchar_t** argv) {
    return dravel::platform::run_program(argc, argv, dravel::run_front_end);
}
#else
int main(int argc, char** argv) {
    return dravel::platform::run_program(argc, argv, dravel::run_front_end);
}
#endif
