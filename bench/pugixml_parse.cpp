// Parse-only reference: reads a file and parses it with pugixml, nothing more.
// Prints the parse time in seconds (file reading excluded).

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <pugixml.hpp>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: pugixml_parse FILE\n", stderr);
        return 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto start = std::chrono::steady_clock::now();
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!result) {
        std::fprintf(stderr, "parse failed: %s\n", result.description());
        return 1;
    }
    std::printf("%.6f\n", elapsed.count());
    return 0;
}
