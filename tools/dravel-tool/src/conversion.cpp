/*
 * Guards the conversion core with checks that can give the operator a clearer message. The input
 * is first parsed for its root and panel keys, then the root and the requested barcodes are
 * checked, and only then do the same bytes go to the core. The first step that fails ends the run
 * with its error, so a returned job is complete.
 */
#include "conversion.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "util/output_text.h"

namespace dravel::tool {
namespace {

std::string count_text(std::uint64_t count) {
    return integer_text(static_cast<std::int64_t>(count));
}

// A long list of barcodes is cut after a few, with the number left out.
std::string barcode_names(const std::vector<std::string>& barcodes) {
    // The number appended is the size of the whole list: 12 barcodes give the first ten, then " 等
    // 12 个".
    constexpr std::size_t shown = 10;
    std::string text;
    for (std::size_t i = 0; i < barcodes.size() && i < shown; ++i) {
        if (i > 0) text += ", ";
        text += barcodes[i];
    }
    if (barcodes.size() > shown) text += " 等 " + count_text(barcodes.size()) + " 个";
    return text;
}

std::optional<std::string> wrong_kind(const JobDocument& input, Direction direction) {
    // Only a root known to belong to the opposite direction is refused here. An unknown root gives
    // no message and goes on to the later steps.
    const auto root_direction = direction_of_root(input.root_name);
    if (!root_direction || *root_direction == direction) return std::nullopt;
    if (direction == Direction::forward) {
        return "这是 Sontrak 生产文件（根元素 " + input.root_name +
               "），不是 Mirelda 板件清单；转回 Mirelda 请用 dravel-tool back";
    }
    return "这是 Mirelda 板件清单（根元素 " + input.root_name +
           "），不是 Sontrak 生产文件；转为 Sontrak 请用 dravel-tool convert";
}

// Warns about each barcode that names no panel or several, and fails when
// none names a panel: re-cutting "that panel" must not silently cut nothing.
Result<void> check_barcodes(const std::vector<PanelEntry>& panels,
                            const std::vector<std::string>& barcodes,
                            std::vector<std::string>& warnings) {
    // The map counts panels per key. Its keys are views into the strings of `panels`, which must
    // stay unchanged while the map is in use.
    std::unordered_map<std::string_view, std::size_t> panels_by_key;
    for (const PanelEntry& panel : panels) ++panels_by_key[panel.key];
    std::vector<std::string> missing;
    std::unordered_set<std::string_view> reported;  // a barcode given twice is reported once
    bool any_found = false;
    for (const std::string& barcode : barcodes) {
        if (!reported.insert(barcode).second) continue;
        const auto found = panels_by_key.find(barcode);
        const std::size_t count = found == panels_by_key.end() ? 0 : found->second;
        if (count == 0) {
            missing.push_back(barcode);
            warnings.push_back("警告: 条码 " + barcode + " 没有对应的板件");
        } else {
            any_found = true;
            if (count > 1) {
                warnings.push_back("警告: 条码 " + barcode + " 对应 " + count_text(count) +
                                   " 块板件，都会被转换");
            }
        }
    }
    // Reaching this means each distinct barcode is in `missing`, so its size picks the singular or
    // plural wording: A1 given twice without a match is still one. An empty request would also
    // fail here, which is why convert_job calls this only for a non-empty list.
    if (!any_found) {
        return fail(std::string(missing.size() == 1 ? "指定的条码" : "指定的条码都") +
                    "没有对应的板件: " + barcode_names(missing));
    }
    return success();
}

}  // namespace

Result<JobConversion> convert_job(std::string_view bytes, Direction direction,
                                  const std::vector<std::string>& barcodes) {
    auto input = read_job_document(bytes, direction);
    if (!input) return std::move(input).take_error();
    JobConversion job;
    job.input = std::move(input).value();
    // Comes before the barcode check, because the panels were listed for the requested direction.
    // With the wrong kind of document, the operator would otherwise be told that barcodes are
    // missing.
    if (auto message = wrong_kind(job.input, direction)) return fail(std::move(*message));

    if (!barcodes.empty()) {
        if (auto checked = check_barcodes(job.input.panels, barcodes, job.selection_warnings);
            !checked) {
            return std::move(checked).take_error();
        }
    }

    // No barcodes become an absent selection, meaning all panels, rather than a selection with
    // nothing in it.
    auto converted =
        convert_document(bytes, direction == Direction::reverse,
                         barcodes.empty() ? std::nullopt : std::optional<BarcodeList>(barcodes));
    if (!converted) return std::move(converted).take_error();
    job.result = std::move(converted).value();
    return job;
}

std::vector<std::string> skipped_lines(const ConversionResult& result, Direction direction) {
    if (direction == Direction::forward) return result.warnings;
    // The reverse driver logs a skipped panel as "板件 '{}' 尺寸为0，跳过".
    std::vector<std::string> lines;
    for (const std::string& line : result.log) {
        // Both ends of the line must match, so other log lines about a panel are left out. The
        // match depends on the driver's exact wording and must change with it.
        if (line.starts_with("板件 '") && line.ends_with("，跳过")) lines.push_back(line);
    }
    return lines;
}

std::string panel_counts(const ConversionResult& result) {
    // With 20 panels selected and 18 converted, this reports 18 converted, 20 selected and 2
    // skipped.
    return "板件 " + count_text(result.converted) + " 块（选中 " + count_text(result.total) +
           " 块，跳过 " + count_text(result.total - result.converted) + " 块）";
}

}  // namespace dravel::tool
