#include "front_end/console.h"

#include <utility>

#include "front_end/platform.h"

namespace dravel {

void tell(std::string line) {
    line += '\n';
    // Nothing sensible is left to do when standard error itself fails.
    (void)platform::write_stream(platform::Stream::error, line);
}

int end_with(std::string line, int status) {
    tell(std::move(line));
    return status;
}

bool print(std::string_view text) {
    if (auto written = platform::write_stream(platform::Stream::output, text); !written) {
        tell("无法写入标准输出: " + written.error());
        return false;
    }
    return true;
}

}  // namespace dravel
