#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "front_end/platform.h"

namespace dravel {

// How an output words its failures: dravel's fixed texts, which scripts
// read, or with the reason the operator can act on before the system's text
// (a read-only file, a file held open by another program, a file where a
// folder belongs).
enum class FailureWording { fixed, explained };

// A document on its way to its output path. Nothing appears at the path
// until `commit`: the text goes to a temporary file beside it, which then
// takes the path's place in one step. An output that is dropped without a
// successful commit leaves the path exactly as it was. Errors are the
// messages for standard error.
class OutputFile {
public:
    // Refuses an existing folder, creates the missing parent folders and
    // starts the temporary file.
    static Result<OutputFile> open(const std::string& path,
                                   FailureWording wording = FailureWording::fixed);

    Result<void> append(std::string_view text);
    // Puts the complete document in place; it is there after a success.
    Result<void> commit();

    const std::string& path() const { return path_; }

private:
    OutputFile(std::string path, platform::StagedFile file, FailureWording wording);
    Result<void> write_failure(const std::string& description) const;

    std::string path_;
    platform::StagedFile file_;
    FailureWording wording_;
};

// Refuses, before anything is read or written, an output that would be the
// same file as one of the inputs: "{output}" (or standard output when it is
// empty) against each input by platform::same_file. A program that takes
// paths from its user checks every output this way.
Result<void> refuse_input_as_output(const std::string& output,
                                    const std::vector<std::string>& inputs);
// The message for such an output.
std::string input_as_output_message(std::string_view output, std::string_view input);

// The whole document to `path`, through an OutputFile.
Result<void> write_output_file(const std::string& path, std::string_view document,
                               FailureWording wording = FailureWording::fixed);

}  // namespace dravel
