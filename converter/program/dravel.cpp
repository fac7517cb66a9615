// The dravel command line: dravel [--stdout] <in.xml> [out.xml]
//
// Standard output carries only the converted document; every message goes to
// standard error as one line. Exit status 0 on success, 1 on any failure
// (exit_status.h).
// An output that is the input itself or an existing panel list is refused
// before anything is converted: several jobs dropped on the program arrive
// as its arguments, and none of them may be lost.

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dravel/convert_document.h"
#include "exit_status.h"
#include "front_end/console.h"
#include "front_end/document_writer.h"
#include "front_end/file_trouble.h"
#include "front_end/front_end.h"
#include "front_end/job_file_guard.h"
#include "front_end/output_path.h"
#include "front_end/platform.h"

namespace dravel {
namespace {

constexpr std::string_view usage_text = "usage: dravel [--stdout] <in.xml> [out.xml]";

int end_with_error(const Error& error) {
    return end_with(error.text, exit_status::of_failure(error.kind));
}

bool is_stdout_flag(std::string_view argument) { return argument == "-" || argument == "--stdout"; }

// Reads, converts and writes once the input path is known. The document is
// written while it is converted, straight into the output.
int convert_and_write(const std::string& input_path, const std::string* output_argument,
                      bool to_stdout) {
    auto input = platform::read_file(input_path);
    if (!input) {
        return end_with_error(
            fail(io_failure(input.error()), "无法读取 " + input_path + ": " + input.error()));
    }

    const std::string output_path = to_stdout ? std::string()
                                    : output_argument != nullptr
                                        ? *output_argument
                                        : default_output_path(input_path, native_path_style);
    // Before the conversion, so that a refused run does nothing at all.
    if (!to_stdout) {
        if (auto kept = refuse_to_destroy_job(output_path, input_path); !kept)
            return end_with_error(kept.failure());
    }
    DocumentWriter output =
        to_stdout ? DocumentWriter::to_standard_output() : DocumentWriter::to_file(output_path);
    // Nobody reads the log here: no report, so no log text is built.
    auto converted = convert_with_report(
        input.value(), {.direction = Direction::forward},
        [&output](std::string_view piece) { return output.write(piece); }, ReportSink{});
    if (!converted) return end_with_error(converted.failure());
    if (auto finished = output.finish(); !finished) return end_with_error(finished.failure());
    if (!to_stdout) tell("wrote " + output_path);
    return exit_status::written;
}

}  // namespace

int run_front_end(const std::vector<std::string>& arguments) {
    bool to_stdout = false;
    std::vector<std::string> positional;
    for (const std::string& argument : arguments) {
        if (is_stdout_flag(argument)) {
            to_stdout = true;
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.empty()) return end_with_error(fail(ErrorKind::usage, std::string(usage_text)));

    const std::string& input_path = positional[0];
    try {
        return convert_and_write(input_path, positional.size() >= 2 ? &positional[1] : nullptr,
                                 to_stdout);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Whatever was built is released by now; an output begun is abandoned.
    platform::report_out_of_memory(input_path);
    return exit_status::of_failure(ErrorKind::out_of_memory);
}

}  // namespace dravel
