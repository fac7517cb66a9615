// A large input is outlined in two halves and decoded beside its outline on
// more than one thread: whatever the text, the outline, the document and
// the first error must be those of one thread.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dravel/convert_document.h"
#include "util/xml_outline.h"

namespace dravel {
namespace {

// Past the sizes from which the input is decoded aside and outlined in halves.
constexpr std::size_t large = std::size_t{5} << 20;

// A plate takes about 130 bytes, so each half of a list holds roughly 20,000. The number goes into
// the name and the code, so plates that come out in the wrong order or twice change the text of
// the result.
std::string plate(std::size_t i, std::string_view name) {
    return "<plate platenickname=\"" + std::string(name) + std::to_string(i) +
           "\" width=\"600\" depth=\"400\" numbercode=\"" + std::to_string(880000 + i) +
           "\"><bandings><banding bandingfront=\"1\"/></bandings></plate>\n";
}

// `middle` stands between the plates where the text reaches half its size;
// `head` and `tail` open and close the plates' ancestors.
std::string plate_list(std::string_view head, std::string_view middle, std::string_view tail,
                       std::string_view name = "板") {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    text += head;
    // Stops at the first plate that reaches half the size, so middle begins less than one plate's
    // length past that point, close to where the text is divided.
    for (std::size_t i = 0; text.size() < large / 2; ++i) text += plate(i, name);
    text += middle;
    // Numbering starts again at 0, so the second half repeats the names of the first. The tail is
    // added after the full size is reached, so the text cannot end up below it.
    for (std::size_t i = 0; text.size() < large; ++i) text += plate(i, name);
    text += tail;
    return text;
}

// Flattens an outline into one string, so that two can be compared whole. A root patchs with one
// span from 10 to 20 in its first list and none in its second gives "patchs| 10-20|". The bar is
// written for an empty list too, so a span cannot move to another list unnoticed.
std::string outline_text(const Result<xml::Outline>& outline) {
    if (!outline) return "error: " + outline.error();
    std::string text(outline.value().root_name);
    for (const std::vector<xml::ElementSpan>& spans : outline.value().spans) {
        text += "|";
        for (const xml::ElementSpan& span : spans) {
            text.append(" ").append(std::to_string(span.begin));
            text.append("-").append(std::to_string(span.end));
        }
    }
    return text;
}

// Joins everything a conversion returns, log and warnings in their order included, so one
// comparison covers the document, its messages and the counts.
std::string conversion_text(const Result<ConversionResult>& result) {
    if (!result) return "error: " + result.error();
    std::string text = result.value().document;
    for (const std::string& line : result.value().log) text += "\nlog: " + line;
    for (const std::string& line : result.value().warnings) text += "\nwarning: " + line;
    return text + "\n" + std::to_string(result.value().converted) + "/" +
           std::to_string(result.value().total);
}

struct Case {
    const char* what;
    std::string text;
    bool converts;
};

// Built anew for each test and not kept as a constant: twelve texts of more than 5 MiB each would
// otherwise stay in memory for the whole run.
std::vector<Case> cases() {
    const std::string head = "<patchs><patch><plates>\n";
    const std::string tail = "</plates></patch></patchs>\n";
    // A reader starting at the middle cannot know which elements are open there, or whether it
    // stands in a comment. The cases make such a guess wrong: a plate inside a comment, a change
    // of parents, a plate within a plate. Where both halves hold an error, &early; comes first and
    // must be the one reported.
    return {
        {"plain list", plate_list(head, "", tail), true},
        {"the middle's plate in a comment",
         plate_list(head, "<!-- <plate width=\"1\"> -->\n<plate/>", tail), true},
        {"the second half's plates under other parents",
         plate_list(head, "</plates></patch><patch><others>\n", "</others></patch></patchs>"),
         true},
        {"a plate inside a plate in the second half",
         plate_list(head, "<plate><plate/></plate>\n", tail), true},
        {"an error between the plates of the second half", plate_list(head, "&bad;\n", tail),
         false},
        {"an error inside a plate of the second half",
         plate_list(head, "<plate width=\"1\" width=\"2\"/>\n", tail), false},
        {"an error in the first half and in the second",
         plate_list(head + "&early;", "&late;", tail), false},
        {"the root never closed", plate_list(head, "", "</plates></patch>"), false},
        {"a second root after the first", plate_list(head, "", tail + "<patchs/>"), false},
        {"a namespace declared on the plates' parent",
         plate_list("<patchs><patch><plates xmlns:p=\"urn:p\">\n", "", tail), true},
        {"a byte order mark", std::string("\xEF\xBB\xBF").append(plate_list(head, "", tail)), true},
        {"invalid UTF-8 in the second half", plate_list(head, "<!-- \xFF -->", tail), false},
    };
}

TEST(LargeInput, OutlinesInHalvesAsInOnePass) {
    const std::array<xml::WatchedName, 2> watched{xml::WatchedName{"plate", nullptr},
                                                  xml::WatchedName{"PanelProduc", nullptr}};
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // Both ways of reading are compared, as an error inside a plate lies in the content that
        // one of them passes over.
        for (const auto reading :
             {xml::OutlineReading::pass_over_watched_content, xml::OutlineReading::whole}) {
            EXPECT_EQ(outline_text(xml::outline_document(c.text, watched, reading, 2)),
                      outline_text(xml::outline_document(c.text, watched, reading, 1)));
        }
    }
}

TEST(LargeInput, ConvertsOnTwoThreadsAsOnOne) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const std::string one = conversion_text(convert_document(c.text, {.threads = 1}));
        // Checks the reference itself first; otherwise two equally wrong results would pass. The
        // message is cut to 200 characters because the text can be several megabytes long.
        EXPECT_EQ(one.starts_with("error: "), !c.converts) << one.substr(0, 200);
        EXPECT_EQ(conversion_text(convert_document(c.text, {.threads = 2})), one);
    }
    // Decoded text that is not the input's bytes: the outline of the bytes
    // is not kept.
    const std::string list = plate_list("<patchs><plates>\n", "", "</plates></patchs>", "P");
    // The two bytes are the UTF-16 little-endian byte order mark. The XML declaration in the text
    // still says utf-8, so the mark has to decide.
    std::string utf16 = "\xFF\xFE";
    for (const char c : list) {
        // Adding a zero byte turns a character into UTF-16 for ASCII alone, which is why this list
        // is named with P: a character of three UTF-8 bytes would become three wrong ones.
        utf16 += c;
        utf16 += '\0';
    }
    const std::string one = conversion_text(convert_document(utf16, {.threads = 1}));
    // The UTF-8 form of the same list must give the same result, which shows that the decoding is
    // right before the thread counts are compared.
    EXPECT_EQ(conversion_text(convert_document(list, {.threads = 1})), one);
    EXPECT_EQ(conversion_text(convert_document(utf16, {.threads = 2})), one);
}

}  // namespace
}  // namespace dravel
