// check: converts in memory, writes nothing but a report on standard output.
#include "check_report.h"
#include "commands.h"
#include "conversion.h"
#include "main/file_trouble.h"
#include "main/output_file.h"
#include "main/platform.h"
#include "util/output_text.h"

namespace dravel::tool {
namespace {

// Reads and converts one file in the direction its root stands for.
Result<CheckedFile> check_file(const std::string& path) {
    auto bytes = platform::read_file(path);
    if (!bytes) return fail(failure_message("无法读取", path, PathUse::read, bytes.error()));
    // The root decides the direction; the forward reading also serves to find it.
    auto document = read_job_document(bytes.value(), Direction::forward);
    if (!document) return fail(path + ": " + document.error());
    const auto direction = direction_of_root(document.value().root_name);
    if (!direction) {
        return fail(
            path + ": 根元素是 " + document.value().root_name +
            "，既不是 Mirelda 板件清单 (patchs) 也不是 Sontrak 生产文件 (ProducData_ExpXML)");
    }
    auto job = convert_job(bytes.value(), *direction, {});
    if (!job) return fail(path + ": " + job.error());
    return assess(path, *direction, job.value());
}

}  // namespace

int run_check(const Command& command) {
    // The report would land in an input that standard output is redirected to.
    if (auto refused = refuse_input_as_output({}, command.operands); !refused) {
        tell(refused.error());
        return status_usage;
    }
    std::size_t failed = 0;
    std::size_t needing_look = 0;
    std::string report;
    for (const std::string& path : command.operands) {
        auto checked = check_file(path);
        if (!checked) {
            tell(checked.error());
            ++failed;
            continue;
        }
        report += report_text(checked.value());
        if (checked.value().needs_look()) ++needing_look;
    }
    if (command.operands.size() > 1)
        report += totals_text(command.operands.size(), needing_look, failed);
    if (!report.empty() && !print(report)) return status_usage;
    if (failed > 0) return status_usage;
    return needing_look > 0 ? status_failed : status_ok;
}

}  // namespace dravel::tool
