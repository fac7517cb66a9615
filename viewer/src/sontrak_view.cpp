// sontrak-view IN.xml [OUT.html]: writes an HTML page that draws every panel
// of a Sontrak production document, or of a Mirelda panel list converted in
// memory, with what needs checking before the job goes to the machines.
// Arguments, reading and writing follow dravel; a file that cannot be read
// or written is explained as dravel-tool explains it.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "dravel_version.h"
#include "exit_status.h"

#include "base/text_rules.h"
#include "front_end/console.h"
#include "front_end/file_trouble.h"
#include "front_end/output_file.h"
#include "front_end/output_path.h"
#include "front_end/platform.h"
#include "job/job_run.h"
#include "job/preview_document.h"

namespace {

using namespace dravel;

int end_with_error(const Error& error) {
    return end_with(error.text, view::exit_status::of_failure(error.kind));
}

std::string_view file_name_of(std::string_view path) {
    const std::size_t slash =
        path.find_last_of(native_path_style == PathStyle::windows ? "/\\" : "/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Windows finds "A.HTML" under "a.html"; a path that differs only in case is
// the same file there.
bool same_path_text(std::string_view a, std::string_view b) {
    return native_path_style == PathStyle::posix ? a == b : equals_ignoring_ascii_case(a, b);
}

// The input with its extension replaced by "html"; an input that already
// ends in ".html" would be overwritten by its own preview, so it gets
// "preview.html" instead.
std::string default_page_path(const std::string& input) {
    std::string page = path_with_extension(input, native_path_style, "html");
    if (same_path_text(page, input))
        page = path_with_extension(input, native_path_style, "preview.html");
    return page;
}

// A page given any other name could be a document, even the panel list
// itself or another job's.
bool is_page_path(std::string_view path) {
    const auto ends_with = [path](std::string_view suffix) {
        return path.size() > suffix.size() &&
               equals_ignoring_ascii_case(path.substr(path.size() - suffix.size()), suffix);
    };
    return ends_with(".html") || ends_with(".htm");
}

int preview(const std::string& input, const std::string& output) {
    if (auto refused = refuse_input_as_output(output, {input}); !refused)
        return end_with_error(refused.failure());
    auto bytes = platform::read_file(input);
    if (!bytes) {
        return end_with_error(file_failure("无法读取", input, PathUse::read, bytes.error()));
    }
    Result<view::PreviewJob> job = view::read_job(bytes.value(), file_name_of(input));
    if (!job) return end_with_error(job.failure());

    // Piece by piece, as it is written: the page of a large job is never held whole.
    Result<OutputFile> page = OutputFile::open(output, FailureWording::explained);
    if (!page) return end_with_error(page.failure());
    const auto to_page = [&page](std::string_view piece) { return page.value().append(piece); };
    if (auto written = view::write_preview_page(job.value(), to_page); !written)
        return end_with_error(written.failure());
    if (auto committed = page.value().commit(); !committed)
        return end_with_error(committed.failure());
    return end_with("wrote " + output, view::exit_status::written);
}

int run_viewer(const std::vector<std::string>& arguments) {
    if (arguments.size() == 1 && arguments[0] == "--version") {
        const bool printed = print(std::string("sontrak-view ") + DRAVEL_VERSION + "\n");
        return printed ? view::exit_status::written
                       : view::exit_status::of_failure(ErrorKind::input_output);
    }
    if (arguments.empty())
        return end_with_error(fail(ErrorKind::usage, "usage: sontrak-view <in.xml> [out.html]"));
    const std::string& input = arguments[0];
    if (arguments.size() > 1 && !is_page_path(arguments[1])) {
        return end_with_error(fail(
            ErrorKind::usage, "sontrak-view: 输出文件名须以 .html 或 .htm 结尾: " + arguments[1] +
                                  "（用法: sontrak-view <in.xml> [out.html]）"));
    }
    if (const auto status = tool::unless_memory_runs_out([&] {
            return preview(input, arguments.size() > 1 ? arguments[1] : default_page_path(input));
        })) {
        return *status;
    }
    // Whatever was built is released by now; an output begun is abandoned.
    platform::report_out_of_memory(input);
    return view::exit_status::of_failure(ErrorKind::out_of_memory);
}

}  // namespace

#ifdef _WIN32
extern "C" int wmain(int argc, wchar_t** argv) {
    return platform::run_program(argc, argv, run_viewer);
}
#else
int main(int argc, char** argv) { return platform::run_program(argc, argv, run_viewer); }
#endif
