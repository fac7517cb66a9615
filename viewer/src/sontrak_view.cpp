// sontrak-view IN.xml [OUT.html]: writes an HTML page that draws every panel
// of a Sontrak production document, or of a Mirelda panel list converted in
// memory, with what needs checking before the job goes to the machines.
// Reading, messages and writing follow dravel.
#include <string>
#include <string_view>
#include <vector>

#include "main/output_file.h"
#include "main/output_path.h"
#include "main/platform.h"
#include "preview_document.h"

namespace {

int report(std::string message, int status) {
    message += '\n';
    // Nothing sensible is left to do when standard error itself fails.
    (void)dravel::platform::write_stream(dravel::platform::Stream::error, message);
    return status;
}

std::string_view file_name_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace dravel;
    if (argc < 2) return report("usage: sontrak-view <in.xml> [out.html]", 1);
    const std::string input = argv[1];
    const std::string output = argc > 2 ? std::string(argv[2]) : path_with_extension(input, native_path_style, "html");

    Result<std::string> bytes = platform::read_file(input);
    if (!bytes) return report("无法读取 " + input + ": " + bytes.error(), 1);
    Result<std::string> page = view::preview_document(bytes.value(), file_name_of(input));
    if (!page) return report(page.error(), 1);

    if (auto message = write_output_file(output, page.value())) return report(std::move(*message), 1);
    return report("wrote " + output, 0);
}
