#include "mirelda_to_sontrak/forward_convert.h"

#include <optional>
#include <utility>

#include "drivers/panel_batch.h"
#include "mirelda_to_sontrak/convert_plate.h"
#include "util/output_text.h"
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
                                     const LogSink& log, unsigned threads,
                                     const DocumentSink& sink) {
    auto parsed = xml::parse_document(text);
    if (!parsed) return fail("XML 解析失败: " + parsed.error());
    const xml::Document& document = parsed.value();

    const std::vector<xml::Node> plates = select_plates(document, barcodes);
    if (plates.empty()) return fail("未找到任何板件 (<plate>) 数据");

    DriverOutput output;
    output.total = plates.size();
    // The envelope lines and the panels, joined by line feeds; each panel
    // carries the line feed before it.
    std::string start(xml_declaration);
    start += '\n';
    start += root_start_tag;
    if (auto sent = sink(start); !sent) return std::move(sent).take_error();
    auto converted = convert_panels(
        plates, "platenickname", barcodes, log, threads,
        [](xml::Node plate, const std::string& name, const LogSink& plate_log, PanelOutput& panel) {
            // Sizes are read raw: " 600" does not convert and counts as 0.
            const double width = plate.number("width");
            const double depth = plate.number("depth");
            if (width == 0 || depth == 0) {
                panel.warnings.push_back("板件 '" + name + "' 尺寸为0，跳过");
                return false;
            }
            panel.text += '\n';
            if (append_plate(panel.text, plate, width, depth, plate_log)) return true;
            panel.text.clear();
            panel.warnings.push_back("板件 '" + name + "' 转换失败，跳过");
            return false;
        },
        sink, output.warnings);
    if (!converted) return std::move(converted).take_error();
    output.converted = converted.value();
    const std::string end = "\n" + std::string(root_end_tag);
    if (auto sent = sink(end); !sent) return std::move(sent).take_error();
    return output;
}

Result<DriverOutput> forward_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log, unsigned threads) {
    std::string document_text;
    // A panel list converts to about twice its size: room reserved at once
    // and never written costs only address space.
    reserve_room(document_text, 3 * text.size() + 4096);
    auto output = forward_convert(text, barcodes, log, threads, [&](std::string_view piece) {
        document_text += piece;
        return success();
    });
    if (output) output.value().document = std::move(document_text);
    return output;
}

}  // namespace dravel
