// Runs the conversion entry on one file and writes everything it hands back,
// so that two builds can be compared byte for byte: the document to OUT, and
// the log, the warnings and the counts (or the error text) to OUT.log.
// --threads N converts on N threads (default: one per core); --stream hands
// the document straight to OUT as it is converted and writes no OUT.log, as
// dravel does (the benchmark's one-thread run).
//
//   convert_file IN OUT [--reverse] [--barcode CODE]... [--threads N] [--stream]

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dravel/convert_document.h"
#include "front_end/platform.h"

namespace {

bool write_text(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs(
            "usage: convert_file IN OUT [--reverse] [--barcode CODE]... [--threads N] [--stream]\n",
            stderr);
        return 2;
    }
    bool reverse = false;
    bool stream = false;
    unsigned threads = 0;
    std::optional<dravel::BarcodeList> barcodes;
    for (int i = 3; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--reverse") {
            reverse = true;
        } else if (flag == "--stream") {
            stream = true;
        } else if (flag == "--threads" && i + 1 < argc) {
            threads = static_cast<unsigned>(std::stoul(argv[++i]));
        } else if (flag == "--barcode" && i + 1 < argc) {
            if (!barcodes) barcodes.emplace();
            barcodes->emplace_back(argv[++i]);
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    // Read as dravel reads, so that the thread-count comparison carries the
    // same reading.
    auto input = dravel::platform::read_file(argv[1]);
    if (!input) {
        std::fprintf(stderr, "%s: %s\n", argv[1], input.error().c_str());
        return 2;
    }
    const std::string_view bytes = input.value();
    const dravel::ConversionOptions options{
        .direction = reverse ? dravel::Direction::reverse : dravel::Direction::forward,
        .barcodes = std::move(barcodes),
        .threads = threads};

    const std::string out = argv[2];
    if (stream) {
        std::FILE* file = std::fopen(out.c_str(), "wb");
        if (file == nullptr) {
            std::perror(out.c_str());
            return 2;
        }
        // Written in pieces of the size dravel writes, not one call a panel.
        std::vector<char> buffer(std::size_t{1} << 20);
        std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
        // No report, as dravel asks for none: nothing but the document is made.
        auto streamed = dravel::convert_with_report(
            bytes, options,
            [file](std::string_view piece) -> dravel::Result<void> {
                if (std::fwrite(piece.data(), 1, piece.size(), file) == piece.size())
                    return dravel::success();
                return dravel::fail("write failed");
            },
            dravel::ReportSink{});
        const bool closed = std::fclose(file) == 0;
        if (!streamed) std::fprintf(stderr, "%s\n", streamed.error().c_str());
        return streamed && closed ? 0 : 2;
    }
    auto result = dravel::convert_document(bytes, options);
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
