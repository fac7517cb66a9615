// Feeds arbitrary bytes to the conversion entry in both directions, with and
// without a barcode list. A first byte below 4 picks the mode (1: reverse,
// 2: with a list) and is not part of the input; with a list, the text up to
// the first line feed after it holds the barcodes, separated by ",". Any
// other input is converted forward whole, so that plain panel lists serve as
// seeds. Each input is then judged as the operator's programs judge it: the
// direction by content, the findings gathered from the typed report.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "dravel/convert_document.h"
#include "findings/job_findings.h"

namespace {

// What the preview and the tool do with a job; the counts must add up.
void judge(std::string_view input, const std::optional<dravel::BarcodeList>& barcodes) {
    using namespace dravel;
    findings::JobChecker checker;
    bool forward = true;
    std::uint64_t reported = 0;
    const auto end = convert_with_report(
        input, {.direction = Direction::by_content, .barcodes = barcodes},
        [](std::string_view) { return success(); },
        [&](const ReportEvent& event) -> Result<void> {
            if (const auto* start = std::get_if<ReportStart>(&event)) {
                forward = start->direction == Direction::forward;
                // It converted, so it reads.
                if (!checker.start(*start)) __builtin_trap();
            } else if (const auto* panel = std::get_if<PanelReport>(&event)) {
                ++reported;
                const bool judged = checker.panel(*panel) != nullptr;
                // The core's own panel text always reads; a production
                // document's panels are always there to judge.
                if (judged != (!forward || panel->outcome == PanelOutcome::converted)) {
                    __builtin_trap();
                }
            } else {
                const auto& last = std::get<ReportEnd>(event);
                const findings::JobFindings found = checker.finish(last);
                if (reported != last.total || found.panels.size() != last.total ||
                    found.counts.skipped != last.total - last.converted) {
                    __builtin_trap();
                }
            }
            return success();
        });
    if (!end.ok() && end.error().empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::uint8_t mode = 0;
    if (size > 0 && data[0] < 4) {
        mode = data[0];
        input.remove_prefix(1);
    }

    std::optional<dravel::BarcodeList> barcodes;
    if (mode & 2) {
        barcodes.emplace();
        const std::size_t line_end = input.find('\n');
        std::string_view list = input.substr(0, line_end);
        input =
            line_end == std::string_view::npos ? std::string_view{} : input.substr(line_end + 1);
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            barcodes->emplace_back(list.substr(0, comma));
            list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        }
    }
    judge(input, barcodes);
    const auto result = dravel::convert_document(input, (mode & 1) != 0, std::move(barcodes));
    // A failure is one line of text; a success never converts more than it selects.
    if (!result.ok() &&
        (result.error().empty() || result.error().find('\n') != std::string::npos)) {
        __builtin_trap();
    }
    if (result.ok() && result.value().converted > result.value().total) __builtin_trap();
    return 0;
}
