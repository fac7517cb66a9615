/*
 * Checks that begins_as_panel_list recognises a panel list from its first bytes, by the name of
 * the root element. The cases put declarations, comments, a document type, a prefix and several
 * encodings before or around that name. Whatever cannot be read as far as a complete root name
 * counts as no panel list.
 */
#include "front_end/job_file_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace dravel {
namespace {

// Each ASCII character as one UTF-16 unit, after the mark of its byte order.
std::string utf16(std::string_view ascii, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        // The braces build a string of exactly two characters, the null included; a null inside a
        // plain literal would end the text early. "<" becomes 3C 00 in little-endian and 00 3C in
        // big-endian order.
        bytes += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
}

TEST(BeginsAsPanelList, TellsAPanelListByItsRootElement) {
    // These bytes are not valid UTF-8, so the case fails if the text before the root has to decode
    // as UTF-8.
    const std::string gbk_comment = "<!-- \xB0\xE5\xBC\xFE -->";  // "板件" in GBK
    const struct {
        const char* why;
        std::string beginning;
        bool expected;
    } cases[] = {
        {"bare root", "<patchs>", true},
        {"empty root", "<patchs/>", true},
        {"root with attributes on the next line", "<patchs\n version=\"1\">", true},
        {"declaration and white space",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\t<patchs><patch>", true},
        {"UTF-8 mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><patchs>", true},
        {"comments and instructions first", "<!-- a > b -- c --><?pi x?>\n<!--x--><patchs>", true},
        {"GBK text in a comment",
         "<?xml version=\"1.0\" encoding=\"GBK\"?>" + gbk_comment + "<patchs>", true},
        {"document type with an internal subset", "<!DOCTYPE patchs [<!ENTITY a \"x>y\">]><patchs>",
         true},
        {"prefixed root", "<m:patchs xmlns:m=\"urn:x\">", true},
        {"UTF-16 little-endian with a mark", utf16("<?xml version=\"1.0\"?>\n<patchs>", false),
         true},
        {"UTF-16 big-endian with a mark", utf16("<!-- c --><patchs>", true), true},
        {"converted document",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<ProducData_ExpXML Version=\"2\">",
         false},
        {"another root that starts alike", "<patchsX>", false},
        {"another root that ends alike", "<xpatchs>", false},
        {"a child's name is not the root's", "<jobs><patchs>", false},
        {"root name cut off by the end of the beginning", "<patchs", false},
        {"comment that never ends", "<!-- <patchs>", false},
        {"text before the root", "x<patchs>", false},
        {"empty file", "", false},
        {"not XML at all", std::string("\x00\x01\x02", 3), false},
        {"UTF-16 without a mark is not looked into", utf16("<patchs>", false).substr(2), false},
        {"a non-ASCII UTF-16 unit is part of the name",
         utf16("<patchs", false) + std::string("\x7F\x01", 2) + utf16(">", false).substr(2), false},
    };
    // In the last row the bytes 7F 01 form the unit U+017F after "patchs". Skipping that unit
    // would leave "<patchs>" and wrongly give true.
    for (const auto& c : cases) EXPECT_EQ(begins_as_panel_list(c.beginning), c.expected) << c.why;
}

}  // namespace
}  // namespace dravel
