// Parse-only reference: pugixml loads a file and parses it, nothing more, so
// that the whole process (reading included) is what a conversion is measured
// against. Prints the time of loading and parsing in seconds, elapsed and
// processor time.

#include <chrono>
#include <cstdio>
#include <ctime>

#include <pugixml.hpp>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: pugixml_parse FILE\n", stderr);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_file(argv[1], pugi::parse_default, pugi::encoding_utf8);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    if (!result) {
        std::fprintf(stderr, "parse failed: %s\n", result.description());
        return 1;
    }
    std::printf("%.6f %.6f\n", elapsed.count(), cpu);
    return 0;
}
