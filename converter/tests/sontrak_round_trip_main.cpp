// The round trip on generated panel lists, plain and hostile: every panel
// the forward conversion wrote reads back as the panel its report gives.
//
//   sontrak_round_trip GENERATE_PANELS WORK_DIR

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "sontrak_round_trip.h"

namespace {

// The name serves as file name and message prefix. The options go into the command line unquoted,
// so the shell splits them into separate arguments.
struct GeneratedList {
    const char* name;
    const char* options;
};

// Seeds and mixes that between them reach every kind of feature, arcs,
// bandings and the numbers that break the rules.
constexpr GeneratedList lists[] = {
    {"plain", "--plates 300 --seed 1"},
    {"plain_other_seed", "--plates 300 --seed 7"},
    {"hostile", "--plates 300 --seed 3 --hostile 3"},
    {"hostile_dense", "--plates 200 --seed 11 --hostile 15"},
};

// Generates one list, converts it and compares its panels. Gives 0 when all agree and 1 for any
// failure, so that run can combine the results with a bitwise or.
int check(const std::string& generator, const std::filesystem::path& work,
          const GeneratedList& list) {
    const std::filesystem::path path = work / (std::string(list.name) + ".xml");
    // The quotes keep a generator or work path containing spaces in one piece.
    const std::string command = "\"" + generator + "\" \"" + path.string() + "\" " + list.options;
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "%s: the generator failed\n", list.name);
        return 1;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    const auto both = dravel::round_trip::convert_both_ways(text);
    if (!both) {
        std::fprintf(stderr, "%s: %s\n", list.name, both.error().c_str());
        return 1;
    }
    const auto& judged = both.value();
    // A list with no converted panel counts as a failure, because comparing nothing would prove
    // nothing.
    if (judged.read.empty() || judged.read.size() != judged.reported.size()) {
        std::fprintf(stderr, "%s: %zu panels reported, %zu read\n", list.name,
                     judged.reported.size(), judged.read.size());
        return 1;
    }
    int failures = 0;
    for (std::size_t i = 0; i < judged.read.size(); ++i) {
        if (judged.reported[i] == judged.read[i]) continue;
        // Only the first three differences are printed in full, as one description can be long;
        // the count still covers all of them.
        if (++failures <= 3) {
            std::fprintf(stderr, "%s, converted panel %zu:\nreported %s\nread     %s\n", list.name,
                         i + 1, judged.reported[i].c_str(), judged.read[i].c_str());
        }
    }
    std::printf("%s: %zu panels, %d differ\n", list.name, judged.read.size(), failures);
    return failures == 0 ? 0 : 1;
}

// Exit status 0 means every list agreed, 1 that at least one failed, and 2 that the arguments or
// the work folder were unusable.
int run(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sontrak_round_trip GENERATE_PANELS WORK_DIR\n");
        return 2;
    }
    const std::filesystem::path work = argv[2];
    std::error_code failure;
    // With the error code form a failure is reported below instead of thrown; a folder that
    // already exists is no error.
    std::filesystem::create_directories(work, failure);
    if (failure) {
        std::fprintf(stderr, "%s: %s\n", argv[2], failure.message().c_str());
        return 2;
    }
    int status = 0;
    // check is called whatever status already holds, so one failing list does not hide the results
    // of later ones.
    for (const GeneratedList& list : lists) status |= check(argv[1], work, list);
    return status;
}

}  // namespace

// Exceptions, such as a failed allocation, end in status 2 too, apart from the 1 that stands for a
// failed list.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "sontrak_round_trip: %s\n", failure.what());
        return 2;
    }
}
