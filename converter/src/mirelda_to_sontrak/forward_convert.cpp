#include "mirelda_to_sontrak/forward_convert.h"

#include <unordered_set>
#include <utility>

#include "mirelda_to_sontrak/convert_plate.h"
#include "util/output_text.h"
#include "util/text_rules.h"

namespace dravel {
namespace {

constexpr std::string_view xml_declaration = R"(<?xml version="1.0" encoding="utf-8"?>)";
constexpr std::string_view root_start_tag = R"(<ProducData_ExpXML Version="2">)";
constexpr std::string_view root_end_tag = "</ProducData_ExpXML>";

// Sizes are read raw: " 600" does not convert and counts as 0.
double size_attribute(const xml::Document& document, const xml::Element& plate,
                      std::string_view name) {
    const auto text = xml::attribute(document, plate, name);
    if (!text) return 0;
    return parse_number(*text).value_or(0);
}

std::string plate_name(const xml::Document& document, const xml::Element& plate,
                       std::size_t number) {
    const auto nickname = xml::attribute(document, plate, "platenickname");
    if (nickname && !nickname->empty()) return std::string(*nickname);
    return "板件" + integer_text(number);
}

bool is_selection(const BarcodeList* barcodes) { return barcodes && !barcodes->empty(); }

}  // namespace

std::string plate_key(const xml::Document& document, const xml::Element& plate,
                      std::size_t index) {
    // The first of these that exists decides, even when it is empty.
    for (const std::string_view name : {"numbercode", "newnumbercode", "platenumber"}) {
        const auto value = xml::attribute(document, plate, name);
        if (!value) continue;
        const std::string_view key = trim_text(*value);
        if (key.empty()) break;
        return std::string(key);
    }
    return "idx-" + integer_text(index);
}

std::vector<const xml::Element*> select_plates(const xml::Document& document,
                                               const BarcodeList* barcodes) {
    std::unordered_set<std::string_view> wanted;
    if (is_selection(barcodes)) wanted.insert(barcodes->begin(), barcodes->end());

    std::vector<const xml::Element*> plates;
    std::size_t index = 0;
    for (const xml::Element& element : document.elements) {
        if (element.local_name != "plate") continue;
        if (wanted.empty() || wanted.contains(plate_key(document, element, index))) {
            plates.push_back(&element);
        }
        ++index;
    }
    return plates;
}

Result<DriverOutput> forward_convert(std::string_view text, const BarcodeList* barcodes,
                                     const LogSink& log) {
    auto parsed = xml::parse_document(text);
    if (!parsed) return fail("XML 解析失败: " + parsed.error());
    const xml::Document& document = parsed.value();

    const std::vector<const xml::Element*> plates = select_plates(document, barcodes);
    if (plates.empty()) return fail("未找到任何板件 (<plate>) 数据");
    const std::string count = integer_text(plates.size());

    if (log) {
        if (is_selection(barcodes)) {
            log("已选 " + count + " 块板件，开始转换（共指定 " + integer_text(barcodes->size()) +
                " 个条码）...");
        } else {
            log("找到 " + count + " 块板件，开始转换...");
        }
    }

    DriverOutput output;
    output.total = plates.size();
    std::vector<std::string> lines{std::string(xml_declaration), std::string(root_start_tag)};
    for (std::size_t i = 0; i < plates.size(); ++i) {
        const xml::Element& plate = *plates[i];
        const std::string name = plate_name(document, plate, i + 1);
        if (log) log("  [" + integer_text(i + 1) + "/" + count + "] 转换: " + name);

        const double width = size_attribute(document, plate, "width");
        const double depth = size_attribute(document, plate, "depth");
        if (width == 0 || depth == 0) {
            output.warnings.push_back("板件 '" + name + "' 尺寸为0，跳过");
            continue;
        }
        auto panel = convert_plate(document, plate, width, depth, log);
        if (!panel) {
            output.warnings.push_back("板件 '" + name + "' 转换失败，跳过");
            continue;
        }
        lines.push_back(std::move(*panel));
        ++output.converted;
    }
    if (log) log("转换完成: 成功 " + integer_text(output.converted) + "/" + count + " 块");

    lines.emplace_back(root_end_tag);
    output.document = join_lines(lines, "\n");
    return output;
}

}  // namespace dravel
