/*
 * Writes a document to a staged file beside its target and puts it in place on commit, so the old
 * file stays until the new one is complete. Opening comes first, then any number of appends, then
 * one commit. Failures along the way carry both a cause and a message, whose wording the caller
 * selects. A separate check, meant to run before opening, compares the output with the inputs by
 * file identity.
 */
#include "front_end/output_file.h"

#include <utility>

#include "front_end/file_trouble.h"
#include "front_end/output_path.h"

namespace dravel {
namespace {

// The explained wording names a reason when one can be found; otherwise it falls back to the fixed
// advice to close the file, as the fixed wording always does.
std::string write_failure_text(const std::string& path, const std::string& description,
                               FailureWording wording) {
    if (wording == FailureWording::explained) {
        if (const std::string_view reason = failure_reason(path, PathUse::replace, description);
            !reason.empty())
            return "无法写入 " + path + ": " + std::string(reason) + ": " + description;
    }
    return "无法写入 " + path + "（请关闭已打开的同名文件后重试）: " + description;
}

}  // namespace

OutputFile::OutputFile(std::string path, platform::StagedFile file, FailureWording wording)
    : path_(std::move(path)), file_(std::move(file)), wording_(wording) {}

Result<void> OutputFile::write_failure(const std::string& description) const {
    return fail(io_failure(description), write_failure_text(path_, description, wording_));
}

Result<OutputFile> OutputFile::open(const std::string& path, FailureWording wording) {
    // Checked before anything is created, so a folder given as output leaves no trace and gets its
    // own message.
    if (platform::is_directory(path))
        return fail(ErrorKind::input_output, "输出路径是文件夹，不是文件: " + path);
    const std::string folder = parent_folder(path, native_path_style);
    // A bare name such as a.xml has no parent folder, and nothing needs to be made. Folders made
    // here are not removed if a later step fails.
    if (!folder.empty()) {
        if (auto made = platform::create_folders(folder); !made) {
            if (wording == FailureWording::explained)
                return file_failure("无法创建目录", folder, PathUse::folder, made.error());
            return fail(io_failure(made.error()), "无法创建目录 " + folder + ": " + made.error());
        }
    }
    Result<platform::StagedFile> file = platform::StagedFile::create(path);
    if (!file)
        return fail(io_failure(file.error()), write_failure_text(path, file.error(), wording));
    return OutputFile(path, std::move(file).value(), wording);
}

Result<void> OutputFile::append(std::string_view text) {
    if (auto written = file_.write(text); !written) return write_failure(written.error());
    return success();
}

Result<void> OutputFile::commit() {
    if (auto committed = file_.commit(); !committed) return write_failure(committed.error());
    return success();
}

std::string input_as_output_message(std::string_view output, std::string_view input) {
    std::string message = "拒绝写入 ";
    message += output.empty() ? std::string_view("标准输出") : output;
    message += ": 它与输入文件 ";
    message += input;
    message += " 是同一个文件，输入不会被覆盖";
    return message;
}

Result<void> refuse_input_as_output(const std::string& output,
                                    const std::vector<std::string>& inputs) {
    // An empty output stands for standard output, which may be redirected into one of the inputs.
    // Identities rather than path texts are compared, so two spellings of one file still match.
    const platform::FileIdentity target = output.empty()
                                              ? platform::identify_stream(platform::Stream::output)
                                              : platform::identify_file(output);
    for (const std::string& input : inputs) {
        if (platform::same_file(target, platform::identify_file(input)))
            return fail(ErrorKind::refused, input_as_output_message(output, input));
    }
    return success();
}

Result<void> write_output_file(const std::string& path, std::string_view document,
                               FailureWording wording) {
    Result<OutputFile> output = OutputFile::open(path, wording);
    if (!output) return std::move(output).take_error();
    // Returning here skips the commit, so a partly written document does not replace the target.
    if (auto written = output.value().append(document); !written) return written;
    return output.value().commit();
}

}  // namespace dravel
