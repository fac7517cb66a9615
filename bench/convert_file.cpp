// Runs the conversion entry on one file and writes everything it hands back,
// so that two builds can be compared byte for byte: the document to OUT, and
// the log, the warnings and the counts (or the error text) to OUT.log.
//
//   convert_file IN OUT [--reverse] [--barcode CODE]...

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "main/convert_document.h"

namespace {

bool write_text(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: convert_file IN OUT [--reverse] [--barcode CODE]...\n", stderr);
        return 2;
    }
    bool reverse = false;
    std::optional<dravel::BarcodeList> barcodes;
    for (int i = 3; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--reverse") {
            reverse = true;
        } else if (flag == "--barcode" && i + 1 < argc) {
            if (!barcodes) barcodes.emplace();
            barcodes->emplace_back(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::perror(argv[1]);
        return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());

    const std::string out = argv[2];
    auto result = dravel::convert_document(bytes, reverse, barcodes);
    std::string report;
    if (!result) {
        report = "error: " + result.error() + "\n";
        return write_text(out + ".log", report) && write_text(out, "") ? 0 : 2;
    }
    for (const std::string& line : result.value().log) report += "log: " + line + "\n";
    for (const std::string& line : result.value().warnings) report += "warning: " + line + "\n";
    report += "converted " + std::to_string(result.value().converted) + " of " +
              std::to_string(result.value().total) + "\n";
    return write_text(out + ".log", report) && write_text(out, result.value().document) ? 0 : 2;
}
