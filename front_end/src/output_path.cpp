/*
 * Derives output paths and parent folders from the text of a path alone, without asking the file
 * system. The style is a parameter, so the rules of either platform can be applied on both. The
 * functions that take a path apart scan from its end and stop at the root measured by root_length,
 * so a drive, share or leading separator is not cut away or mistaken for a file name.
 */
#include "front_end/output_path.h"

#include <algorithm>

#include "base/text_rules.h"

namespace dravel {
namespace {

bool is_separator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::windows && c == '\\');
}

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Length of the leading part that no component can take away: "/" on POSIX;
// on Windows a drive ("D:"), a network root ("\\server\share"), a device or
// verbatim prefix ("\\.\pipe", "\\?\D:", "\\?\UNC\server\share"), each with
// the one separator that follows it.
std::size_t root_length(std::string_view path, PathStyle style) {
    const auto separator_at = [&](std::size_t i) {
        return i < path.size() && is_separator(path[i], style);
    };
    // Starts past the end are clamped, so the nested calls below also work on paths that stop
    // early, such as \\server.
    const auto component_end = [&](std::size_t from) {
        from = std::min(from, path.size());
        while (from < path.size() && !separator_at(from)) ++from;
        return from;
    };

    std::size_t length = 0;
    if (style == PathStyle::windows) {
        if (separator_at(0) && separator_at(1)) {
            const std::size_t head_end = component_end(2);
            const std::string_view head = path.substr(2, head_end - 2);
            if (head == "?" || head == ".") {
                const std::size_t name_begin = std::min(head_end + 1, path.size());
                const std::size_t name_end = component_end(name_begin);
                const std::string_view name = path.substr(name_begin, name_end - name_begin);
                // For \\?\UNC\server\share\x the name ends at 7, the server at 14 and the share at
                // 20; the separator after it makes the root 21 long.
                length = equals_ignoring_ascii_case(name, "UNC")
                             ? component_end(component_end(name_end + 1) + 1)
                             : name_end;
            } else {
                length = component_end(head_end + 1);  // server, then share
            }
        } else if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':') {
            // D:a.xml has a root of 2, while D:\a.xml has 3 because the separator is added below.
            length = 2;
        }
    }
    if (separator_at(length)) ++length;
    return std::min(length, path.size());
}

}  // namespace

std::string default_output_path(std::string_view input, PathStyle style) {
    return path_with_extension(input, style, "Sontrak.xml");
}

std::string path_with_extension(std::string_view input, PathStyle style,
                                std::string_view extension) {
    const std::size_t root = root_length(input, style);
    std::size_t end = input.size();
    std::size_t begin = end;
    std::string_view name;
    for (;;) {
        while (end > root && is_separator(input[end - 1], style)) --end;
        begin = end;
        while (begin > root && !is_separator(input[begin - 1], style)) --begin;
        name = input.substr(begin, end - begin);
        // Windows opens "jobs\a.xml\." as jobs\a.xml; keeping such a path
        // unchanged would overwrite the input with its own conversion.
        if (name != ".") break;
        // For jobs\a.xml\. the first pass finds the name "." and moves the end before it; the
        // second finds a.xml, and the output starts with jobs\a.
        end = begin;
    }
    // A bare root or a path ending in .. has no file name to change and comes back as it was, so
    // the result can equal the input.
    if (name.empty() || name == "..") return std::string(input);

    const std::size_t dot = name.rfind('.');
    // Only the last extension is replaced: a.b.xml keeps a.b. A dot at the start of the name is
    // not an extension, so .jobs keeps its whole name.
    const std::size_t cut = (dot != std::string_view::npos && dot != 0) ? begin + dot : end;
    std::string output(input.substr(0, cut));
    output += '.';
    output += extension;
    return output;
}

// Takes off the whole double suffix, in any letter case: a.Sontrak.xml becomes a.Mirelda.xml,
// where replacing only the last extension would give a.Sontrak.Mirelda.xml.
std::string reverse_output_path(std::string_view input, PathStyle style) {
    constexpr std::string_view suffix = ".SONTRAK.XML";
    std::string_view path = input;
    while (!path.empty() && is_separator(path.back(), style)) path.remove_suffix(1);
    if (path.size() > suffix.size()) {
        const std::size_t cut = path.size() - suffix.size();
        // A name that is nothing but the suffix would leave an empty stem, so it takes the general
        // way below.
        if (equals_ignoring_ascii_case(path.substr(cut), suffix) &&
            !is_separator(path[cut - 1], style)) {
            return std::string(path.substr(0, cut)) + ".Mirelda.xml";
        }
    }
    return path_with_extension(input, style, "Mirelda.xml");
}

std::string path_in_folder(std::string_view folder, std::string_view name, PathStyle style) {
    std::string path(folder);
    // D: followed by a separator would mean the root of the drive instead of its current folder,
    // so the name is joined directly: D:a.xml.
    const bool drive_only = style == PathStyle::windows && path.size() == 2 && path[1] == ':';
    if (!path.empty() && !is_separator(path.back(), style) && !drive_only) {
        path += style == PathStyle::windows ? '\\' : '/';
    }
    path += name;
    return path;
}

std::string parent_folder(std::string_view path, PathStyle style) {
    const std::size_t root = root_length(path, style);
    std::size_t end = path.size();
    while (end > root && is_separator(path[end - 1], style)) --end;
    std::size_t begin = end;
    while (begin > root && !is_separator(path[begin - 1], style)) --begin;
    // Nothing follows the root, so there is no parent. Code that climbs from folder to folder
    // relies on this empty result to stop.
    if (begin == end) return {};
    while (begin > root && is_separator(path[begin - 1], style)) --begin;
    return std::string(path.substr(0, begin));
}

}  // namespace dravel
