// Stage benchmarks over generated panel lists: decoding, parsing (the whole
// tree; the outline, reading everything or passing over the plates' content;
// each plate read and checked on its own), and the whole conversion. Sizes in plates; throughput in
// input bytes per second.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "dravel/convert_document.h"
#include "entry/decode_input.h"
#include "util/xml_outline.h"
#include "util/xml_reader.h"

namespace {

// Generated once per size by the generate_panels program next to this one.
const std::string& panel_list(long plates) {
    // The library may call a benchmark several times while it settles the iteration count, so each
    // size is generated once and kept. Map nodes do not move on insertion, so references returned
    // earlier stay valid when another size is added.
    static std::map<long, std::string> cache;
    auto found = cache.find(plates);
    if (found != cache.end()) return found->second;
    const std::string path = "bench-" + std::to_string(plates) + ".xml";
    const std::string command =
        "./generate_panels " + path + " --plates " + std::to_string(plates) + " --seed 7";
    // The generator is looked up in the working directory. If it fails, the whole run stops here
    // rather than timing an empty or partial list.
    if (std::system(command.c_str()) != 0) std::abort();
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return cache.emplace(plates, std::move(bytes)).first->second;
}

void decode(benchmark::State& state) {
    const std::string& bytes = panel_list(state.range(0));
    // Only the loop is timed, so the list is fetched before it. DoNotOptimize keeps the otherwise
    // unused result from being optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(dravel::decode_input_text(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void parse(benchmark::State& state) {
    const std::string& bytes = panel_list(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(dravel::xml::parse_document(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// With a single watched name, read_plates can take every plate from spans[0].
const std::array<dravel::xml::WatchedName, 1> plates_only{
    dravel::xml::WatchedName{"plate", nullptr}};

void outline(benchmark::State& state) {
    const std::string& bytes = panel_list(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(dravel::xml::outline_document(bytes, plates_only));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void outline_passing_over_plates(benchmark::State& state) {
    const std::string& bytes = panel_list(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(dravel::xml::outline_document(
            bytes, plates_only, dravel::xml::OutlineReading::pass_over_watched_content));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void read_plates(benchmark::State& state) {
    const std::string& bytes = panel_list(state.range(0));
    // Taken once before the timed loop, so that only the fragment reads are measured.
    const auto outlined = dravel::xml::outline_document(bytes, plates_only);
    if (!outlined) std::abort();
    dravel::xml::Document tree;
    for (auto _ : state) {
        for (const dravel::xml::ElementSpan& span : outlined.value().spans[0]) {
            // Spans are byte offsets with an exclusive end: begin 100 and end 350 give a view of
            // 250 bytes. The view points into the cached text, so no copying is timed.
            benchmark::DoNotOptimize(dravel::xml::parse_fragment(
                std::string_view(bytes).substr(span.begin, span.end - span.begin), tree,
                dravel::xml::FragmentReading::check));
        }
    }
    // Counts the whole list, including the text between plates, so that the rate compares directly
    // with the other stages.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void convert(benchmark::State& state) {
    const std::string& bytes = panel_list(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(dravel::convert_document(bytes, false, {}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    // kIsRate divides the total by the measured time: 10 iterations of 1000 plates in 2 seconds
    // show as 5000.
    state.counters["plates/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

BENCHMARK(decode)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(parse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(outline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(outline_passing_over_plates)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(read_plates)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(convert)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
