#include "preview_document.h"

#include <utility>

#include "main/convert_document.h"
#include "util/decode_input.h"
#include "util/output_text.h"
#include "util/text_rules.h"
#include "util/xml_node.h"

namespace dravel::view {
namespace {

// A conversion's log split by plate: the "  [i/N] 转换: name" line opens
// plate i's lines, and the completion line closes the last plate's.
struct PlateLog {
    std::string name;
    std::vector<std::string> lines;
};

struct SplitLog {
    std::vector<PlateLog> plates;
    std::vector<std::string> job_lines;
};

SplitLog split_log(const std::vector<std::string>& log, std::uint64_t plate_count) {
    SplitLog split;
    // Built by appending: GCC 12 reports a false -Wrestrict for a literal
    // followed by "+ temporary string".
    std::string count = "/";
    count += integer_text(static_cast<std::int64_t>(plate_count));
    count += "] 转换: ";
    bool after_last = false;
    for (const std::string& line : log) {
        std::string progress = "  [";
        progress += integer_text(static_cast<std::int64_t>(split.plates.size() + 1));
        progress += count;
        if (!after_last && split.plates.size() < plate_count && line.starts_with(progress)) {
            split.plates.push_back({line.substr(progress.size()), {}});
        } else if (!after_last && !split.plates.empty() && !line.starts_with("转换完成: ")) {
            split.plates.back().lines.push_back(line);
        } else {
            after_last = after_last || !split.plates.empty();
            split.job_lines.push_back(line);
        }
    }
    return split;
}

// The rule by which the conversion skips a plate before converting it: a
// width or depth that reads as 0 (absent and unreadable included).
bool has_zero_size(xml::Node plate) {
    return plate.number("width") == 0 || plate.number("depth") == 0;
}

std::vector<bool> zero_size_plates(const xml::Document& document) {
    std::vector<bool> skipped;
    for (std::uint32_t i = 0; i < document.elements.size(); ++i) {
        if (document.elements[i].local_name == "plate")
            skipped.push_back(has_zero_size(xml::Node(document, i)));
    }
    return skipped;
}

bool names_plate(std::string_view warning, std::string_view name) {
    const std::string start = "板件 '" + std::string(name) + "' ";
    return warning.starts_with(start);
}

void attach_findings(std::vector<PanelView>& panels, std::vector<PanelCard>& cards) {
    std::vector<std::vector<Finding>> findings = findings_of(panels);
    std::size_t next = 0;
    for (PanelCard& card : cards) {
        if (!card.panel) continue;
        card.findings = std::move(findings[next]);
        card.panel = std::move(panels[next]);
        ++next;
    }
}

Result<PreviewJob> read_panel_list(std::string_view bytes, const xml::Document& list,
                                   PreviewJob job) {
    Result<ConversionResult> converted = convert_document(bytes, false, std::nullopt);
    if (!converted) return std::move(converted).take_error();
    const ConversionResult& result = converted.value();
    Result<xml::Document> document = xml::parse_document(result.document);
    if (!document) return fail("XML 解析失败: " + document.error());
    std::vector<PanelView> panels = read_panels(document.value());

    SplitLog log = split_log(result.log, result.total);
    job.job_log = std::move(log.job_lines);
    // Which plates produced no panel: the warnings name them in plate order,
    // but names repeat; the size rule tells them apart whenever it accounts
    // for every warning.
    const std::vector<bool> zero_size = zero_size_plates(list);
    std::size_t zero_count = 0;
    for (bool zero : zero_size) zero_count += zero ? 1 : 0;
    const bool sizes_explain_warnings =
        zero_size.size() == log.plates.size() && zero_count == result.warnings.size();

    std::vector<PanelView> produced;
    std::size_t next_warning = 0;
    std::size_t next_panel = 0;
    for (std::size_t i = 0; i < log.plates.size(); ++i) {
        PlateLog& plate = log.plates[i];
        PanelCard card;
        card.number = i + 1;
        card.log = std::move(plate.lines);
        const bool skipped = next_warning < result.warnings.size() &&
                             names_plate(result.warnings[next_warning], plate.name) &&
                             (!sizes_explain_warnings || zero_size[i]);
        if (skipped) {
            card.plate_name = plate.name;
            card.findings.push_back({Severity::error, result.warnings[next_warning++]});
        } else if (next_panel < panels.size()) {
            PanelView panel = std::move(panels[next_panel++]);
            panel.number = card.number;
            produced.push_back(std::move(panel));
            card.panel = PanelView{};
        } else {
            card.plate_name = plate.name;
            card.findings.push_back({Severity::error, "转换没有生成板件"});
        }
        job.cards.push_back(std::move(card));
    }
    attach_findings(produced, job.cards);
    return job;
}

}  // namespace

Result<PreviewJob> read_job(std::string_view bytes, std::string_view source_name) {
    Result<std::string> text = decode_input(bytes);
    if (!text) return std::move(text).take_error();
    Result<xml::Document> document = xml::parse_document(text.value());
    if (!document) return fail("XML 解析失败: " + document.error());

    PreviewJob job;
    job.source_name = std::string(source_name);
    const xml::Document& parsed = document.value();
    if (!parsed.elements.empty() && parsed.elements.front().local_name == "patchs") {
        job.from_panel_list = true;
        return read_panel_list(bytes, parsed, std::move(job));
    }
    std::vector<PanelView> panels = read_panels(parsed);
    if (panels.empty()) return fail("未找到任何板件 (<PanelProduc>) 数据");
    for (const PanelView& panel : panels) {
        PanelCard card;
        card.number = panel.number;
        card.panel = PanelView{};
        job.cards.push_back(std::move(card));
    }
    attach_findings(panels, job.cards);
    return job;
}

Result<std::string> preview_document(std::string_view bytes, std::string_view source_name) {
    Result<PreviewJob> job = read_job(bytes, source_name);
    if (!job) return std::move(job).take_error();
    return preview_page(job.value());
}

}  // namespace dravel::view
