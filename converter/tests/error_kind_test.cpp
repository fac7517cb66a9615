/*
 * Sends failing inputs through convert_document and stream_document and checks that both report
 * the same kind, text and cause. A separate test lets a report sink refuse, and expects its own
 * error to come back unchanged from convert_with_report. The last test maps the kinds to the exit
 * status of the program.
 */
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "dravel/convert_document.h"
#include "exit_status.h"

namespace dravel {
namespace {

// The programs decide on the kind, never on the text, so every failure of
// the entry must say which it is, whichever entry and direction fails.
TEST(ErrorKind, EachFailureOfTheEntrySaysItsKind) {
    // An empty barcode list selects everything, so a document without plates gives no_panels. A
    // list that matches no plate gives nothing_selected with the same text, which leaves the kind
    // as the one way to tell them apart.
    struct Case {
        std::string_view bytes;
        Direction direction;
        BarcodeList barcodes;
        ErrorKind kind;
        // Compared as a prefix: the row for the undecodable byte gives just the start of its
        // message.
        std::string_view text;
        // Line and column count from 1 and point at the start of the offending markup. In the
        // first XML row "<patchs>" takes 8 columns and the plate tag 22, so the closing tag starts
        // at column 31.
        std::optional<XmlFault> fault = std::nullopt;  // for ErrorKind::xml
    };
    // clang-format off
    const Case cases[] = {
        {"\xEF\xBB\xBF\xB0\xE5", Direction::forward, {}, ErrorKind::decoding,
         "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xFF<a/>", Direction::reverse, {}, ErrorKind::decoding, "无法解码输入 XML: "},
        {"<patchs><plate numbercode=\"A\"></patchs>", Direction::forward, {}, ErrorKind::xml,
         "XML 解析失败: expected 'plate' tag, not 'patchs' at 1:31",
         XmlFault{XmlFaultKind::close_tag_mismatch, 1, 31}},
        {"<patchs>\n<plate numbercode=\"A\"/></patch>", Direction::by_content, {"A"},
         ErrorKind::xml, "XML 解析失败: expected 'patchs' tag, not 'patch' at 2:24",
         XmlFault{XmlFaultKind::close_tag_mismatch, 2, 24}},
        {"<patchs><plate numbercode=\"A\" numbercode=\"B\"/></patchs>", Direction::forward, {},
         ErrorKind::xml, "XML 解析失败: attribute 'numbercode' at 1:31 is already defined",
         XmlFault{XmlFaultKind::duplicate_attribute, 1, 31}},
        {"<patchs/>", Direction::forward, {}, ErrorKind::no_panels,
         "未找到任何板件 (<plate>) 数据"},
        {"<ProducData_ExpXML/>", Direction::reverse, {}, ErrorKind::no_panels,
         "未找到任何板件 (<PanelProduc>) 数据"},
        {"<patchs><plate numbercode=\"A\"/></patchs>", Direction::forward, {"B"},
         ErrorKind::nothing_selected, "未找到任何板件 (<plate>) 数据"},
        {"<ProducData_ExpXML><PanelProduc Barcode0=\"A\"/></ProducData_ExpXML>",
         Direction::reverse, {"B"}, ErrorKind::nothing_selected,
         "未找到任何板件 (<PanelProduc>) 数据"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto collected = convert_document(c.bytes, c.direction, c.barcodes);
        ASSERT_FALSE(collected.ok());
        EXPECT_EQ(collected.error_kind(), c.kind);
        EXPECT_TRUE(collected.error().starts_with(c.text)) << collected.error();
        // The cause is a variant, and get_if yields null when it holds something other than an
        // XmlFault.
        const auto* fault = std::get_if<XmlFault>(&collected.failure().cause);
        // Checks both directions: an XML failure must carry its fault and another kind must not.
        // It also guards the reads of c.fault below.
        ASSERT_EQ(fault != nullptr, c.fault.has_value());
        if (fault != nullptr) {
            EXPECT_EQ(fault->kind, c.fault->kind);
            EXPECT_EQ(fault->line, c.fault->line);
            EXPECT_EQ(fault->column, c.fault->column);
        }

        // The sink accepts each piece it is given, so a failure here comes from the conversion and
        // not from the receiver.
        const auto streamed =
            stream_document(c.bytes, {.direction = c.direction, .barcodes = c.barcodes},
                            [](std::string_view) { return success(); });
        ASSERT_FALSE(streamed.ok());
        EXPECT_EQ(streamed.error_kind(), c.kind);
        // The whole text is compared this time, not a prefix.
        EXPECT_EQ(streamed.error(), collected.error());
        // index() tells which alternative the cause holds; the position inside the fault is not
        // compared again.
        EXPECT_EQ(streamed.failure().cause.index(), collected.failure().cause.index());
    }
}

// A listener's or a sink's refusal ends the conversion as it was told,
// kind and text, for the program that made it to recognise.
TEST(ErrorKind, TheCallersOwnErrorComesBackWithItsKind) {
    const std::string_view bytes = "<patchs><plate numbercode=\"A\"/></patchs>";
    // Refuses whatever event it gets. The plate has no size, which a forward conversion answers
    // with a warning and not an error, so the refusal is what ends the run.
    const ReportSink refuse = [](const ReportEvent&) -> Result<void> {
        return fail(ErrorKind::wrong_direction, "另一种文件");
    };
    const auto told = convert_with_report(
        bytes, {.direction = Direction::by_content, .barcodes = BarcodeList{}}, {}, refuse);
    ASSERT_FALSE(told.ok());
    EXPECT_EQ(told.error_kind(), ErrorKind::wrong_direction);
    EXPECT_EQ(told.error(), "另一种文件");
}

// dravel ends every failure with 1, whatever its kind: scripts have read
// its statuses for years.
TEST(ErrorKind, DravelEndsEveryKindOfFailureWithOne) {
    // The list is written by hand, so a kind added to the enum is covered once it is added here
    // too.
    const ErrorKind kinds[] = {
        ErrorKind::unspecified,
        ErrorKind::decoding,
        ErrorKind::xml,
        ErrorKind::no_panels,
        ErrorKind::nothing_selected,
        ErrorKind::input_output,
        ErrorKind::out_of_memory,
        ErrorKind::usage,
        ErrorKind::refused,
        ErrorKind::findings,
        ErrorKind::wrong_direction,
    };
    for (const ErrorKind kind : kinds) {
        EXPECT_EQ(exit_status::of_failure(kind), 1) << static_cast<int>(kind);
    }
    EXPECT_EQ(exit_status::written, 0);
}

}  // namespace
}  // namespace dravel
