/*
 * Refuses an output path that would overwrite the input or an existing panel list. The path is
 * first compared with the input by file identity; then the beginning of the file already there is
 * read and its markup scanned up to the root element, whose local name decides. A byte order mark
 * selects how the bytes are read, and UTF-16 is narrowed so that one scanner serves all encodings.
 * A beginning that ends before the root name is complete does not count as a panel list.
 */
#include "front_end/job_file_guard.h"

#include <optional>

#include "front_end/output_file.h"
#include "front_end/platform.h"

namespace dravel {
namespace {

// The markup of a UTF-16 beginning as single bytes: ASCII stays itself,
// anything else becomes a byte that no markup uses.
std::string narrowed_utf16(std::string_view bytes, bool big_endian) {
    std::string narrow;
    narrow.reserve(bytes.size() / 2);
    // Stops before an odd last byte, which is half a unit left by cutting the file at a fixed
    // size.
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
        const auto first = static_cast<unsigned char>(bytes[k]);
        const auto second = static_cast<unsigned char>(bytes[k + 1]);
        // In little-endian order the bytes 3C 00 give 0x003C, which is '<'; in big-endian order
        // the same character is 00 3C.
        const unsigned unit =
            big_endian ? (unsigned{first} << 8U) | second : (unsigned{second} << 8U) | first;
        narrow += unit < 0x80 ? static_cast<char>(unit) : '\x80';
    }
    return narrow;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool ends_name(char c) { return is_space(c) || c == '>' || c == '/'; }

// Where the markup that starts at `at` ends (just after its last byte), or
// nothing when it runs past the beginning.
std::optional<std::size_t> after(std::string_view text, std::size_t at, std::string_view close) {
    const std::size_t found = text.find(close, at);
    if (found == std::string_view::npos) return std::nullopt;
    return found + close.size();
}

// A document type may hold an internal subset in brackets, whose
// declarations and quoted texts may hold '>'.
std::optional<std::size_t> after_document_type(std::string_view text, std::size_t at) {
    // In <!DOCTYPE a [<!ENTITY b "]>">]> the quoted ]> is skipped, the inner > is passed at depth
    // 1, and only the last > at depth 0 ends the markup.
    int depth = 0;
    char quote = 0;
    for (std::size_t k = at; k < text.size(); ++k) {
        const char c = text[k];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            return k + 1;
        }
    }
    return std::nullopt;
}

// Steps over white space, processing instructions, comments and a document type until the first
// element. Other text before it, or markup without an end, gives false.
bool root_is_patchs(std::string_view text) {
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && is_space(text[at])) ++at;
        const std::string_view rest = text.substr(at);
        std::optional<std::size_t> next;
        if (rest.starts_with("<?")) {
            next = after(text, at + 2, "?>");
        } else if (rest.starts_with("<!--")) {
            // The search starts behind the opening, so the dashes of <!--> cannot also serve as
            // its close.
            next = after(text, at + 4, "-->");
        } else if (rest.starts_with("<!DOCTYPE")) {
            next = after_document_type(text, at + 9);
        } else if (rest.starts_with("<") && rest.size() > 1) {
            std::size_t end = 1;
            while (end < rest.size() && !ends_name(rest[end])) ++end;
            // A name that touches the end of the beginning may go on in the file, so even a
            // complete-looking patchs is not accepted here.
            if (end == rest.size()) return false;
            std::string_view name = rest.substr(1, end - 1);
            // A namespace prefix is dropped: x:patchs counts as patchs.
            if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos)
                name.remove_prefix(colon + 1);
            return name == "patchs";
        } else {
            return false;
        }
        if (!next) return false;
        at = *next;
    }
}

}  // namespace

bool begins_as_panel_list(std::string_view beginning) {
    if (beginning.starts_with("\xEF\xBB\xBF")) return root_is_patchs(beginning.substr(3));
    if (beginning.starts_with("\xFF\xFE"))
        return root_is_patchs(narrowed_utf16(beginning.substr(2), false));
    if (beginning.starts_with("\xFE\xFF"))
        return root_is_patchs(narrowed_utf16(beginning.substr(2), true));
    return root_is_patchs(beginning);
}

std::string panel_list_output_message(std::string_view output) {
    std::string message = "拒绝写入 ";
    message += output;
    message += ": 它是 Mirelda 板件清单，写入会使这份清单丢失";
    return message;
}

Result<void> refuse_to_destroy_job(const std::string& output, const std::string& input) {
    if (auto refused = refuse_input_as_output(output, {input}); !refused) return refused;
    // No beginning to read means there is no list to recognise, and the output is allowed.
    const std::optional<std::string> beginning =
        platform::read_file_beginning(output, job_sniff_size);
    if (beginning && begins_as_panel_list(*beginning))
        return fail(panel_list_output_message(output));
    return success();
}

}  // namespace dravel
