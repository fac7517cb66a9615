#include "mirelda_to_sontrak/forward_convert.h"

#include <optional>
#include <utility>

#include "mirelda_to_sontrak/convert_plate.h"
#include "util/output_text.h"
#include "drivers/panel_batch.h"
#include "util/text_rules.h"

namespace dravel {
namespace {

constexpr std::string_view xml_declaration = R"(<?xml version="1.0" encoding="utf-8"?>)";
constexpr std::string_view root_start_tag = R"(<ProducData_ExpXML Version="2">)";
constexpr std::string_view root_end_tag = "</ProducData_ExpXML>";

}  // namespace

std::string plate_key(xml::Node plate, std::size_t index) {
    // The first of these that exists decides, even when it is empty.
    for (const std::string_view name : {"numbercode", "newnumbercode", "platenumber"}) {
        const auto value = plate.attr(name);
        if (!value) continue;
        const std::string_view key = trim_text(*value);
        if (key.empty()) break;
        return std::string(key);
    }
    return "idx-" + integer_text(index);
}

std::vector<xml::Node> select_plates(const xml::Document& document, const BarcodeList* barcodes) {
    return select_panel_elements(document, "plate", barcodes, plate_key);
}

Result<DriverOutput> forward_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log) {
    auto parsed = xml::parse_document(text);
    if (!parsed) return fail("XML 解析失败: " + parsed.error());
    const xml::Document& document = parsed.value();

    const std::vector<xml::Node> plates = select_plates(document, barcodes);
    if (plates.empty()) return fail("未找到任何板件 (<plate>) 数据");

    DriverOutput output;
    output.total = plates.size();
    // The envelope lines and the panels, joined by line feeds. The panels
    // are written straight into the document, reserved at once for more than
    // the usual size (a panel list converts to about twice its size): room
    // that is never written costs only address space, and the document is
    // not copied while it grows.
    std::string& document_text = output.document;
    reserve_room(document_text, 3 * text.size() + 4096);
    document_text += xml_declaration;
    document_text += '\n';
    document_text += root_start_tag;
    output.converted = convert_panels(
        plates, "platenickname", barcodes, log, [&](xml::Node plate, const std::string& name) {
            // Sizes are read raw: " 600" does not convert and counts as 0.
            const double width = plate.number("width");
            const double depth = plate.number("depth");
            if (width == 0 || depth == 0) {
                output.warnings.push_back("板件 '" + name + "' 尺寸为0，跳过");
                return false;
            }
            document_text += '\n';
            if (append_plate(document_text, plate, width, depth, log)) return true;
            document_text.pop_back();
            output.warnings.push_back("板件 '" + name + "' 转换失败，跳过");
            return false;
        });
    document_text += '\n';
    document_text += root_end_tag;
    return output;
}

}  // namespace dravel
