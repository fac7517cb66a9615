// sontrak-view IN.xml [OUT.html]: writes an HTML page that draws every panel
// of a Sontrak production document, for a person to check before the
// document goes to the machines. Reading, messages and writing follow dravel.
#include <string>
#include <string_view>
#include <vector>

#include "dravel_version.h"

#include "main/output_file.h"
#include "main/output_path.h"
#include "main/platform.h"
#include "preview_page.h"
#include "sontrak_panels.h"
#include "util/decode_input.h"
#include "util/output_text.h"
#include "util/xml_reader.h"

namespace {

int report(std::string message, int status) {
    message += '\n';
    // Nothing sensible is left to do when standard error itself fails.
    (void)dravel::platform::write_stream(dravel::platform::Stream::error, message);
    return status;
}

std::string_view file_name_of(std::string_view path) {
    const std::size_t slash = path.find_last_of(dravel::native_path_style == dravel::PathStyle::windows ? "/\\:" : "/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int run(const std::vector<std::string>& arguments) {
    using namespace dravel;
    if (arguments.size() == 1 && arguments[0] == "--version") {
        const std::string line = std::string("sontrak-view ") + DRAVEL_VERSION + "\n";
        if (auto error = platform::write_stream(platform::Stream::output, line)) {
            return report("无法写入标准输出: " + *error, 1);
        }
        return 0;
    }
    if (arguments.empty()) return report("usage: sontrak-view <in.xml> [out.html]", 1);
    const std::string& input = arguments[0];
    const std::string output = arguments.size() > 1 ? arguments[1] : path_with_extension(input, native_path_style, "html");

    Result<std::string> bytes = platform::read_file(input);
    if (!bytes) return report("无法读取 " + input + ": " + bytes.error(), 1);
    Result<std::string> text = decode_input(bytes.value());
    if (!text) return report(text.error(), 1);
    Result<xml::Document> document = xml::parse_document(text.value());
    if (!document) return report("XML 解析失败: " + document.error(), 1);

    const std::vector<view::PanelView> panels = view::read_panels(document.value());
    if (panels.empty()) return report("未找到任何板件 (<PanelProduc>) 数据", 1);
    const std::string page = view::preview_page(file_name_of(input), panels);

    if (auto message = write_output_file(output, page)) return report(std::move(*message), 1);
    return report("wrote " + output, 0);
}

}  // namespace

#ifdef _WIN32
extern "C" int wmain(int argc, wchar_t** argv)
#else
int main(int argc, char** argv)
#endif
{
    dravel::platform::prepare_console_program();
    const auto arguments = dravel::platform::program_arguments(argc, argv);
    if (arguments.invalid_position != 0) {
        return report("参数不是有效的 Unicode 文本: 第 " + dravel::integer_text(static_cast<std::int64_t>(arguments.invalid_position)) + " 个参数", 1);
    }
    return run(arguments.texts);
}
