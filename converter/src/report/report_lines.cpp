/*
 * Turns the events of a conversion run into the report's text, adding each line to the end of the
 * log or the warnings in the ReportLines it is given. A visit on the event picks the start, panel
 * or closing text, and a panel's notes go through a second visit to the overloads of note_text.
 * The start event also leaves its direction and selected count in the ReportLines, and later panel
 * events read them back, so it has to be appended before the first panel.
 */
#include "dravel/report_lines.h"

#include <string_view>
#include <type_traits>
#include <variant>

#include "base/output_text.h"

namespace dravel {
namespace {

// Adds no quote marks itself: callers put them at the end of `before` and the start of `after`.
std::string quoting(std::string_view before, std::string_view name, std::string_view after) {
    std::string line(before);
    line += name;
    line += after;
    return line;
}

// A count of 0 leaves no trace, and the separator goes in only once something precedes it:
// round_slots 2, slots 0, through 1 gives "2 个圆槽 VerticalDrill，1 个异形透槽内轮廓".
void append_count(std::string& text, std::uint64_t count, std::string_view label) {
    if (count == 0) return;
    if (!text.empty()) text += "，";
    text += integer_text(count);
    text += label;
}

std::string note_text(const OutlineReversedNote&, std::string_view) {
    return "   ⚠ Sontrak坐标下轮廓为顺时针（Y 翻转导致），自动反转为逆时针";
}
std::string note_text(const MachinedBothFacesNote&, std::string_view own_name) {
    return quoting("   几何检测: '", own_name, "' 双面垂直孔, Face5 不做 Y 镜像");
}
std::string note_text(const BackMirroredNote&, std::string_view own_name) {
    return quoting("   几何检测: '", own_name, "' 反面孔槽 X 镜像 (W−x)");
}
std::string note_text(const TurnedOverShelfNote&, std::string_view own_name) {
    return quoting("   ⚠ 几何检测: '", own_name, "' 垂直孔全在 Back → Face0=Back（X镜像）");
}
std::string note_text(const TurnedOverUprightNote&, std::string_view own_name) {
    return quoting("   ⚠ 几何检测: '", own_name,
                   "' 垂直孔全在 Back → Face0=Back（轮廓+孔槽 Y镜像）");
}
std::string note_text(const GroovesNote& grooves, std::string_view) {
    std::string text;
    append_count(text, grooves.round_slots, " 个圆槽 VerticalDrill");
    append_count(text, grooves.slots, " 个 Slot");
    append_count(text, grooves.through, " 个异形透槽内轮廓");
    append_count(text, grooves.inner_lines, " 个 PLInnerLine");
    return "   ✓ groove → " + text;
}
std::string note_text(const ArcVerticesNote& arcs, std::string_view) {
    return "   ✓ 折线外轮廓圆弧 " + integer_text(arcs.vertices) + " 个顶点按真弧做开料内缩";
}
// The visit needs an overload for this note too; its text is empty, and append_panel leaves it out
// so that no blank line reaches the log.
std::string note_text(const OutlineFromSizeNote&, std::string_view) { return {}; }

void append_start(const ReportStart& start, ReportLines& lines) {
    lines.direction = start.direction;
    lines.selected = start.selected;
    if (start.barcodes_given > 0) {
        // Every entry counts, repeated ones too.
        lines.log.push_back("已选 " + integer_text(start.selected) + " 块板件，开始转换（共指定 " +
                            integer_text(start.barcodes_given) + " 个条码）...");
    } else {
        lines.log.push_back("找到 " + integer_text(start.selected) + " 块板件，开始转换...");
    }
}

// The progress line and the notes are logged before the outcome is looked at, so a skipped panel
// still shows its place, such as "[3/12]".
void append_panel(const PanelReport& panel, ReportLines& lines) {
    std::string progress = "  [";
    progress += integer_text(panel.number);
    progress += '/';
    progress += integer_text(lines.selected);
    progress += "] 转换: ";
    progress += panel.name;
    lines.log.push_back(std::move(progress));
    for (const PanelNote& note : panel.notes) {
        if (!std::holds_alternative<OutlineFromSizeNote>(note)) {
            lines.log.push_back(note_line(note, panel.own_name));
        }
    }
    if (panel.outcome == PanelOutcome::converted) return;
    if (lines.direction == Direction::reverse) {
        // The reverse direction quotes the panel's own Name, and logs rather
        // than warns.
        lines.log.push_back(quoting("板件 '", panel.own_name, "' 尺寸为0，跳过"));
        return;
    }
    // Here the name is the one from the progress line, not the own name the notes quote.
    lines.warnings.push_back(
        quoting("板件 '", panel.name,
                panel.outcome == PanelOutcome::zero_size ? "' 尺寸为0，跳过" : "' 转换失败，跳过"));
}

}  // namespace

std::string note_line(const PanelNote& note, std::string_view own_name) {
    return std::visit([own_name](const auto& noted) { return note_text(noted, own_name); }, note);
}

void append_report_lines(const ReportEvent& event, ReportLines& lines) {
    std::visit(
        [&lines](const auto& record) {
            using Record = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<Record, ReportStart>) {
                append_start(record, lines);
            } else if constexpr (std::is_same_v<Record, PanelReport>) {
                append_panel(record, lines);
            } else {
                lines.log.push_back("转换完成: 成功 " + integer_text(record.converted) + "/" +
                                    integer_text(record.total) + " 块");
            }
        },
        event);
}

}  // namespace dravel
