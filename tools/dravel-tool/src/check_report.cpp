/*
 * Turns one finished conversion into a list of findings, then renders that list as a report.
 * Findings come from three places: the parsed input for duplicate keys, the core's messages for
 * skipped panels and geometry lines, and the converted document for non-finite numbers. Rendering
 * reads only the gathered record, so it needs neither the job nor the core again.
 */
#include "check_report.h"

#include "util/output_text.h"
#include "util/text_rules.h"

namespace dravel::tool {
namespace {

std::string count_text(std::uint64_t count) {
    return integer_text(static_cast<std::int64_t>(count));
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

// The geometry check's lines carry "几何检测:"; the double-sided one says "双面".
bool is_geometry_line(std::string_view line) {
    return line.find("几何检测:") != std::string_view::npos;
}
bool is_double_sided_line(std::string_view line) {
    return line.find("双面") != std::string_view::npos;
}

}  // namespace

CheckedFile assess(const std::string& path, Direction direction, const JobConversion& job) {
    CheckedFile file;
    file.path = path;
    file.direction = direction;
    file.panels = job.result.total;
    file.converted = job.result.converted;
    file.skipped = skipped_lines(job.result, direction);
    file.duplicates = duplicate_keys(job.input.panels);
    file.non_finite = non_finite_values(job.result.document, direction);
    for (const std::string& line : job.result.log) {
        // Each geometry line lands in one list only: a line that also contains "双面" is
        // double-sided, the rest count as mirrored.
        if (!is_geometry_line(line)) continue;
        // The core indents its lines under the progress line; a report has its own layout.
        std::string text(trim_text(line));
        (is_double_sided_line(line) ? file.double_sided : file.mirrored).push_back(std::move(text));
    }
    return file;
}

std::string report_text(const CheckedFile& file) {
    std::string text = file.path + "\n";
    text += file.direction == Direction::forward ? "  Mirelda 板件清单（convert 方向）: "
                                                 : "  Sontrak 生产文件（back 方向）: ";
    // Skipped is derived by unsigned subtraction, so converted must not exceed panels: 12 panels
    // with 10 converted print 2 skipped.
    text += "板件 " + count_text(file.panels) + " 块，转换 " + count_text(file.converted) +
            " 块，跳过 " + count_text(file.panels - file.converted) + " 块\n";
    for (const std::string& line : file.skipped) text += "  [需检查] 跳过: " + line + "\n";
    for (const DuplicateKey& duplicate : file.duplicates) {
        text += "  [需检查] 重复条码: " + duplicate.key + " 用于 " +
                count_text(duplicate.names.size()) + " 块板件: " + joined(duplicate.names) + "\n";
    }
    for (const NonFiniteValues& values : file.non_finite) {
        text += "  [需检查] 非有限数值: 板件 '" + values.panel_name + "' 有 " +
                count_text(values.count) + " 处，如 " + values.first + "\n";
    }
    for (const std::string& line : file.mirrored) text += "  [参考] 镜像: " + line + "\n";
    for (const std::string& line : file.double_sided) text += "  [参考] 双面: " + line + "\n";
    // Counts entries of the same three lists that needs_look tests, so the conclusion and that
    // flag agree. Two skipped lines, one key shared by three panels and one panel with four
    // non-finite values make 2 + 1 + 1 = 4 findings. Mirrored and double-sided lines add nothing.
    const std::size_t findings =
        file.skipped.size() + file.duplicates.size() + file.non_finite.size();
    text += findings == 0 ? std::string("  结论: 没有需要检查的项目\n")
                          : "  结论: " + count_text(findings) + " 项需要检查\n";
    return text;
}

std::string totals_text(std::size_t files, std::size_t needing_look, std::size_t failed) {
    return "合计: " + count_text(files) + " 个文件，" + count_text(needing_look) + " 个需要检查，" +
           count_text(failed) + " 个无法检查\n";
}

}  // namespace dravel::tool
