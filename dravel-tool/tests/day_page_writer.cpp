// Writes a page of the day from jobs given one a line on standard input, for
// the browser test of the page:
//   day_page_writer DATE PAGE < jobs
// where a line is "time<TAB>name<TAB>panels<TAB>outcome<TAB>warnings<TAB>
// reason<TAB>page link<TAB>change" and outcome is one of converted,
// needs_look, problem, waiting. The page replaces PAGE in one step, as the
// watcher replaces its own.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "front_end/platform.h"
#include "tool/day_page.h"

namespace {

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos;
         tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

std::uint64_t number_of(const std::string& text) {
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

dravel::tool::DayOutcome outcome_of(std::string_view word) {
    using dravel::tool::DayOutcome;
    if (word == "needs_look") return DayOutcome::needs_look;
    if (word == "problem") return DayOutcome::problem;
    if (word == "waiting") return DayOutcome::waiting;
    return DayOutcome::converted;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: day_page_writer DATE PAGE < jobs\n";
        return 2;
    }
    std::vector<dravel::tool::DayJob> jobs;
    for (std::string line; std::getline(std::cin, line);) {
        std::vector<std::string> fields = fields_of(line);
        if (fields.size() != 8) {
            std::cerr << "a line needs 8 fields: " << line << '\n';
            return 2;
        }
        dravel::tool::DayJob job;
        job.time = fields[0];
        job.name = fields[1];
        job.panels = number_of(fields[2]);
        job.outcome = outcome_of(fields[3]);
        job.warnings = number_of(fields[4]);
        job.reason = fields[5];
        job.page_link = fields[6];
        job.change = fields[7];
        jobs.push_back(std::move(job));
    }
    auto page = dravel::platform::StagedFile::create(argv[2]);
    if (!page) {
        std::cerr << page.error() << '\n';
        return 1;
    }
    if (auto written = page.value().write(dravel::tool::day_page(argv[1], jobs)); !written) {
        std::cerr << written.error() << '\n';
        return 1;
    }
    if (auto committed = page.value().commit(); !committed) {
        std::cerr << committed.error() << '\n';
        return 1;
    }
    return 0;
}
