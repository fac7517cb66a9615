#include "progress_line.h"

#include <string>

#include "base/output_text.h"
#include "front_end/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dravel::tool {
namespace {

bool error_is_console() {
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

// Columns a console gives the text: wide characters (CJK) take two, so that
// the padding covers all of a longer line before.
std::size_t columns_of(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        columns += length >= 3 ? 2 : 1;
        i += length;
    }
    return columns;
}

// A console of 80 columns must not wrap the line, or \r returns to its second row.
constexpr std::size_t max_columns = 78;

std::string fitted(std::string_view text) {
    std::string shown;
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t width = length >= 3 ? 2 : 1;
        if (columns + width > max_columns || i + length > text.size()) break;
        shown += text.substr(i, length);
        columns += width;
        i += length;
    }
    return shown;
}

}  // namespace

// Below this a job is over before a log reader would look.
constexpr std::uint64_t logged_job_size = 1000;

ProgressLine::ProgressLine(bool wanted) : wanted_(wanted), active_(wanted && error_is_console()) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::show(std::uint64_t number, std::uint64_t total, std::string_view name) {
    if (wanted_ && !active_) {
        if (total < logged_job_size || number * 10 < next_tenth_ * total) return;
        next_tenth_ = number * 10 / total + 1;
        std::string line = "[";
        line += integer_text(number);
        line += '/';
        line += integer_text(total);
        line += "] ";
        line += name;
        line += '\n';
        (void)platform::write_stream(platform::Stream::error, line);
        return;
    }
    if (!active_) return;
    // A console that redraws every plate of a large job slows the job down.
    const auto now = std::chrono::steady_clock::now();
    if (columns_ > 0 && number != total && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    std::string line = "[";
    line += integer_text(static_cast<std::int64_t>(number));
    line += '/';
    line += integer_text(static_cast<std::int64_t>(total));
    line += "] ";
    line += name;
    line = fitted(line);
    const std::size_t columns = columns_of(line);
    std::string text = "\r" + line;
    if (columns < columns_) text.append(columns_ - columns, ' ');
    columns_ = columns;
    (void)platform::write_stream(platform::Stream::error, text);
}

void ProgressLine::clear() {
    if (!active_ || columns_ == 0) return;
    std::string text = "\r";
    text.append(columns_, ' ');
    text += '\r';
    columns_ = 0;
    (void)platform::write_stream(platform::Stream::error, text);
}

}  // namespace dravel::tool
