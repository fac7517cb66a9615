#pragma once

// The hot folder's texts for the people at the line: the time they carry,
// names that cannot break a line, and files that every Notepad shows well.

#include <string>
#include <string_view>

#include "front_end/platform.h"

namespace dravel::tool {

// "14:03:27"
std::string clock_text(const platform::LocalTime& time);
// "2026-12-18"
std::string date_text(const platform::LocalTime& time);
// "2026-12-18 14-03-27": the time in a file name, which may hold no colon on Windows.
std::string name_time_text(const platform::LocalTime& time);

// A file name as a line shows it: control characters (a line feed, an
// escape) written as "\n", "\x1b", and a backslash before them doubled only
// when the name holds any, so that a plain name reads as itself.
std::string shown_name(std::string_view name);

// A text file's bytes for `native`: on Windows a UTF-8 byte-order mark and
// CRLF line ends, which every Notepad reads as UTF-8; elsewhere the text itself.
std::string text_file_bytes(std::string_view text, bool windows);

inline constexpr bool windows_text_files =
#ifdef _WIN32
    true;
#else
    false;
#endif

}  // namespace dravel::tool
