// sontrak-view IN.xml [OUT.html]: writes an HTML page that draws every panel
// of a Sontrak production document, for a person to check before the
// document goes to the machines.
#include <cstdio>
#include <string>
#include <string_view>

#include "preview_page.h"
#include "sontrak_panels.h"
#include "util/decode_input.h"
#include "util/xml_reader.h"
#include "view_files.h"

namespace {

int report(std::string_view message, int status) {
    std::string line(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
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
    const std::string output = argc > 2 ? std::string(argv[2]) : view::default_page_path(input);

    Result<std::string> bytes = view::read_whole_file(input);
    if (!bytes) return report("无法读取 " + input + ": " + bytes.error(), 1);
    Result<std::string> text = decode_input(bytes.value());
    if (!text) return report(text.error(), 1);
    Result<xml::Document> document = xml::parse_document(text.value());
    if (!document) return report("XML 解析失败: " + document.error(), 1);

    const std::vector<view::PanelView> panels = view::read_panels(document.value());
    if (panels.empty()) return report("未找到任何板件 (<PanelProduc>) 数据", 1);
    const std::string page = view::preview_page(file_name_of(input), panels);

    if (view::is_directory(output)) return report("输出路径是文件夹，不是文件: " + output, 1);
    if (auto error = view::write_whole_file(output, page)) {
        return report("无法写入 " + output + "（请关闭已打开的同名文件后重试）: " + *error, 1);
    }
    return report("wrote " + output, 0);
}
