/*
 * Turns local times and file names into text for people, for file names and for text files. The
 * time functions share helpers that append fixed-width fields, so their results have a constant
 * length and sort by time as plain text. Nothing here reads the clock or touches a file.
 */
#include "tool/hot_folder_text.h"

#include <algorithm>

namespace dravel::tool {
namespace {

// Clamping keeps the field two digits wide: 7 gives "07" and 120 gives "99".
void append_two_digits(std::string& out, int value) {
    const int clamped = std::clamp(value, 0, 99);
    out += static_cast<char>('0' + clamped / 10);
    out += static_cast<char>('0' + clamped % 10);
}

// Four digits in two halves: 987 gives "09" and "87".
void append_date(std::string& out, const platform::LocalTime& time) {
    const int year = std::clamp(time.year, 0, 9999);
    append_two_digits(out, year / 100);
    append_two_digits(out, year % 100);
    out += '-';
    append_two_digits(out, time.month);
    out += '-';
    append_two_digits(out, time.day);
}

void append_clock(std::string& out, const platform::LocalTime& time, char separator) {
    append_two_digits(out, time.hour);
    out += separator;
    append_two_digits(out, time.minute);
    out += separator;
    append_two_digits(out, time.second);
}

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string clock_text(const platform::LocalTime& time) {
    std::string text;
    append_clock(text, time, ':');
    return text;
}

std::string date_text(const platform::LocalTime& time) {
    std::string text;
    append_date(text, time);
    return text;
}

// The clock takes "-" here because Windows allows no colon in a file name.
std::string name_time_text(const platform::LocalTime& time) {
    std::string text;
    append_date(text, time);
    text += ' ';
    append_clock(text, time, '-');
    return text;
}

// A name without control characters is returned as it is, backslashes included. Otherwise
// backslashes are doubled, so that a real one followed by "n" differs from an escaped line feed;
// byte 0x1B shows as \x1b.
std::string shown_name(std::string_view name) {
    if (std::none_of(name.begin(), name.end(),
                     [](char c) { return is_control(static_cast<unsigned char>(c)); })) {
        return std::string(name);
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            shown += "\\\\";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (is_control(byte)) {
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 0x0F];
        } else {
            shown += c;
        }
    }
    return shown;
}

// For Windows a UTF-8 byte order mark goes in front and each line feed gets a carriage return. The
// text must come with bare line feeds, as an existing "\r\n" would get a second "\r".
std::string text_file_bytes(std::string_view text, bool windows) {
    if (!windows) return std::string(text);
    std::string bytes = "\xEF\xBB\xBF";
    for (const char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

}  // namespace dravel::tool
