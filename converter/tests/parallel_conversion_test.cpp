// Converting on several threads must change nothing but the time: the same
// document, log, warnings and counts as one thread, whatever the timing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <variant>

#include "base/output_text.h"
#include "dravel/convert_document.h"
#include "dravel/panel_source.h"
#include "test_data.h"
#include "util/ordered_work.h"

namespace dravel {
namespace {

// The producer may run on several threads and out of order, while the consumer must get the items
// in ascending order, each with the slot its product was put in.
TEST(OrderedWork, ConsumesEveryItemInOrderWhateverTheThreads) {
    struct Case {
        std::size_t items;
        unsigned threads;
        std::size_t slots;
    };
    // The cases include no items, fewer items than threads, and fewer slots than threads, as in
    // 1000 items on 8 threads with 3 slots, where a thread has to wait for a slot to come free.
    for (const Case c : {Case{0, 4, 8}, Case{1, 4, 8}, Case{5, 1, 1}, Case{100, 2, 1},
                         Case{100, 3, 2}, Case{1000, 4, 16}, Case{1000, 8, 3}}) {
        // There is one cell for each slot, not for each item. A slot handed out again before its
        // item was consumed would be overwritten, and the check in the consumer would find another
        // item's square.
        std::vector<std::size_t> produced(c.slots, 0);
        std::vector<std::size_t> consumed;
        const Result<void> complete = run_in_order(
            c.items, c.threads, c.slots,
            [&](std::size_t item, std::size_t slot) {
                // Uneven work, so that items finish out of order.
                if (item % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
                produced[slot] = item * item;
            },
            [&](std::size_t item, std::size_t slot) {
                EXPECT_EQ(produced[slot], item * item);
                // This vector has no lock, so the test relies on consumer calls not overlapping.
                consumed.push_back(item);
                return success();
            });
        EXPECT_TRUE(complete.ok());
        ASSERT_EQ(consumed.size(), c.items) << c.threads << " threads, " << c.slots << " slots";
        // With the size already checked, equal values at each index prove that nothing was
        // skipped, repeated or swapped.
        for (std::size_t i = 0; i < consumed.size(); ++i) EXPECT_EQ(consumed[i], i);
    }
}

// There are two ways to end early: a consumer's error comes back as the failed result, while a
// producer's exception reaches the caller as an exception of the same type.
TEST(OrderedWork, StopsWhenTheConsumerRefusesOrAProducerThrows) {
    for (const unsigned threads : {1u, 3u}) {
        std::vector<std::size_t> consumed;
        const Result<void> complete = run_in_order(
            500, threads, 6, [](std::size_t, std::size_t) {},
            [&](std::size_t item, std::size_t) -> Result<void> {
                consumed.push_back(item);
                // Items 0 to 8 are accepted and item 9 is refused after it was noted, which makes
                // ten consumed items however far the producers had run ahead.
                if (item < 9) return success();
                return fail("stop at " + std::to_string(item));
            });
        ASSERT_FALSE(complete.ok());
        EXPECT_EQ(complete.error(), "stop at 9");
        EXPECT_EQ(consumed.size(), 10u) << threads << " threads";

        // Atomic, so the test does not depend on which thread the consumer runs on.
        std::atomic<std::size_t> last_consumed = 0;
        EXPECT_THROW((void)run_in_order(
                         500, threads, 6,
                         [](std::size_t item, std::size_t) {
                             if (item == 40) throw std::runtime_error("plate 40");
                         },
                         [&](std::size_t item, std::size_t) {
                             last_consumed = item;
                             return success();
                         }),
                     std::runtime_error);
        // Item 40 has no product, and order forbids passing over it, so the last item consumed is
        // at most 39. How near it comes depends on timing, so only the upper bound is checked.
        EXPECT_LT(last_consumed.load(), 40u);
    }
}

// The plates of every fixture, then plates that are skipped or cannot
// convert, repeated: a list where plates differ widely in size and cost.
std::string mixed_plate_list() {
    std::string plates;
    for (const char* fixture :
         {"all_back_drills_on_shelf", "all_back_machining_on_side_panel", "grooves_of_every_kind",
          "holes_on_both_faces", "outline_with_arcs", "plain_rectangle_with_banding"}) {
        const std::string text = read_test_data(std::string("plates/") + fixture + ".xml");
        // Eight is the length of "<plates>", so the copied text starts just after the tag and
        // holds the plates without their wrapper.
        const std::size_t start = text.find("<plates>") + 8;
        plates += text.substr(start, text.find("</plates>") - start);
    }
    plates += R"x(<plate platenickname="零宽" width="0" depth="400" numbercode="Z1"/>)x"
              R"x(<plate width="600" depth="400" numbercode=" 880000000005"><points>)x"
              R"x(<point startpoint="(0,0,0)" endpoint="(nan,1e999,0)"/></points></plate>)x";
    std::string list = "<patchs><patch><plates>";
    // Each round adds eight plate elements, so the list holds 320, a number that the report test
    // further down expects.
    for (int i = 0; i < 40; ++i) list += plates;
    return list + "</plates></patch></patchs>";
}

// The result of a conversion as plain values, so that two runs can be compared in one step. A
// failed conversion keeps only its error text and leaves the rest empty or zero.
struct Outcome {
    std::string error;
    std::string document;
    std::vector<std::string> log;
    std::vector<std::string> warnings;
    std::uint64_t converted = 0;
    std::uint64_t total = 0;

    // The defaulted comparison covers each member, so a field added here is compared without
    // further work.
    bool operator==(const Outcome&) const = default;
};

Outcome outcome(const Result<ConversionResult>& result) {
    if (!result) return {result.error(), "", {}, {}, 0, 0};
    const ConversionResult& value = result.value();
    return {"", value.document, value.log, value.warnings, value.converted, value.total};
}

TEST(ParallelConversion, EveryThreadCountGivesTheOneThreadResult) {
    const std::string list = mixed_plate_list();
    const Outcome forward = outcome(convert_document(list, {.threads = 1}));
    ASSERT_EQ(forward.error, "");
    // These checks keep the comparisons below from passing on an empty or trivial result: many
    // plates must convert and some must give warnings.
    ASSERT_GT(forward.converted, 200u);
    ASSERT_FALSE(forward.warnings.empty());

    // The selection mixes barcodes that pick plates with others that match nothing, so the
    // handling of unmatched entries is compared across thread counts too.
    const BarcodeList selection = {"B002", " 880000000005", "Z1", "idx-7", "nothing"};
    // A thread count of 0 is valid input as well and must give the same result.
    for (const unsigned threads : {2u, 3u, 8u, 0u}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(outcome(convert_document(list, {.threads = threads})), forward);
        EXPECT_EQ(outcome(convert_document(list, {.barcodes = selection, .threads = threads})),
                  outcome(convert_document(list, {.barcodes = selection, .threads = 1})));
        // The forward document serves as input for the way back, so both directions are covered by
        // one plate list.
        EXPECT_EQ(outcome(convert_document(forward.document,
                                           {.direction = Direction::reverse, .threads = threads})),
                  outcome(convert_document(forward.document,
                                           {.direction = Direction::reverse, .threads = 1})));
    }
}

TEST(StreamDocument, HandsOnTheDocumentInPiecesOrStopsAtTheSinksError) {
    const std::string list = mixed_plate_list();
    for (const bool reverse : {false, true}) {
        // The reverse run needs a production document, which is made here by converting the plate
        // list forward.
        const std::string input =
            reverse ? convert_document(list, {.threads = 1}).value().document : list;
        const Direction direction = reverse ? Direction::reverse : Direction::forward;
        const Outcome whole =
            outcome(convert_document(input, {.direction = direction, .threads = 1}));
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(testing::Message()
                         << "reverse " << reverse << ", " << threads << " threads");
            std::string streamed;
            std::size_t pieces = 0;
            const ConversionOptions options{.direction = direction, .threads = threads};
            auto result =
                stream_document(input, options, [&](std::string_view piece) -> Result<void> {
                    streamed += piece;
                    ++pieces;
                    return success();
                });
            ASSERT_TRUE(result.ok());
            // The text went to the sink, so the returned document is empty. The collected pieces
            // are put in its place below, and then the whole outcome can be compared with the
            // unstreamed one.
            EXPECT_EQ(result.value().document, "");
            // A document handed over in one piece or a few would also compare equal, so the number
            // of pieces is checked separately.
            EXPECT_GT(pieces, 100u);
            result.value().document = streamed;
            EXPECT_EQ(outcome(result), whole);

            // A sink that fails part-way ends the conversion with its own words.
            pieces = 0;
            auto failed = stream_document(input, options, [&](std::string_view) -> Result<void> {
                // The first 49 calls succeed and the 50th fails. The count must still be 50
                // afterwards, which shows that the sink is not called again after its error, even
                // with other threads at work.
                if (++pieces < 50) return success();
                return fail("无法写入 out.xml: disk full");
            });
            ASSERT_FALSE(failed.ok());
            EXPECT_EQ(failed.error(), "无法写入 out.xml: disk full");
            EXPECT_EQ(pieces, 50u);
        }
    }
}

// The inputs are XML with unclosed elements, a well-formed document without plates, and a byte
// order mark followed later by the byte FF, which cannot occur in UTF-8. Each must fail with the
// same words as the unstreamed conversion.
TEST(StreamDocument, FailuresBeforeTheFirstPieceLeaveTheSinkUntouched) {
    for (const std::string_view input :
         {std::string_view("<patchs><plate>"), std::string_view("<patchs/>"),
          std::string_view("\xEF\xBB\xBF<a>\xFF")}) {
        bool called = false;
        const auto result = stream_document(input, {}, [&](std::string_view) {
            called = true;
            return success();
        });
        EXPECT_FALSE(result.ok()) << input;
        EXPECT_EQ(result.error(), convert_document(input, false, std::nullopt).error());
        EXPECT_FALSE(called) << input;
    }
}

}  // namespace
}  // namespace dravel

namespace dravel {
namespace {

// A note with the counts it carries.
std::string note_text(const PanelNote& note) {
    // The index in the variant tells the kinds of note apart. Counts are added for two kinds only,
    // so notes of the other kinds compare equal whenever their kind is the same.
    std::string text = " note" + std::to_string(note.index());
    if (const auto* grooves = std::get_if<GroovesNote>(&note)) {
        for (const std::uint64_t count :
             {grooves->round_slots, grooves->slots, grooves->through, grooves->inner_lines}) {
            text += "," + std::to_string(count);
        }
    } else if (const auto* arcs = std::get_if<ArcVerticesNote>(&note)) {
        text += "," + std::to_string(arcs->vertices);
    }
    return text;
}

// Every event as one comparable line, the panel's text included.
std::string event_line(const ReportEvent& event) {
    // The event is turned into text of its own during the call, so nothing of it has to be kept
    // for the later comparison.
    std::string line;
    if (const auto* start = std::get_if<ReportStart>(&event)) {
        line = "start " + std::to_string(static_cast<int>(start->direction)) + " " +
               std::to_string(start->panel_elements) + " " + std::to_string(start->selected) + " " +
               std::to_string(start->barcodes_given);
        for (const std::string& missing : start->missing_barcodes) line += " missing:" + missing;
    } else if (const auto* panel = std::get_if<PanelReport>(&event)) {
        line = "panel " + std::to_string(panel->number) + " " +
               std::to_string(panel->element_index) + " " + panel->key + " " + panel->name + "|" +
               panel->own_name + " " + std::to_string(static_cast<int>(panel->outcome)) +
               (panel->zero_width ? " w0" : "") + (panel->zero_depth ? " d0" : "");
        for (const PanelNote& note : panel->notes) line += note_text(note);
        // This line feed divides the summary from the panel's text. The test with an empty sink
        // cuts the line here, so the order must stay: summary and notes first, text last.
        line += "\n";
        line += panel->text;
    } else {
        // Only the end event is left at this point. If a further kind of event were added,
        // std::get would throw here instead of printing it as something else.
        const auto& end = std::get<ReportEnd>(event);
        line = "end " + std::to_string(end.converted) + "/" + std::to_string(end.total);
    }
    return line;
}

struct Reported {
    std::string document;
    std::vector<std::string> events;
    std::string error;
};

// Runs one conversion and collects what both sinks received. An error ends up in the returned
// value, so a caller can compare failed runs as well. With fail_at_event at 0 the report sink does
// not fail, because the count is at least 1 when it is compared.
Reported report_of(std::string_view input, Direction direction,
                   const std::optional<BarcodeList>& barcodes, unsigned threads,
                   std::size_t fail_at_event = 0) {
    Reported reported;
    auto end = convert_with_report(
        input, {.direction = direction, .barcodes = barcodes, .threads = threads},
        [&reported](std::string_view piece) {
            reported.document += piece;
            return success();
        },
        [&](const ReportEvent& event) -> Result<void> {
            // The event is noted before the comparison, so the event that is refused counts too:
            // failing at 5 leaves five events.
            reported.events.push_back(event_line(event));
            if (reported.events.size() == fail_at_event) return fail("停止");
            return success();
        });
    if (!end) reported.error = end.error();
    return reported;
}

TEST(StreamDocument, ReportsTheSameEventsOnAnyNumberOfThreads) {
    const std::string list = mixed_plate_list();
    const std::string production = convert_document(list, {.threads = 1}).value().document;
    const BarcodeList selection = {"B002", " 880000000005", "Z1", "idx-7", "nothing", "Z1"};
    struct Case {
        const std::string* input;
        Direction direction;
        std::optional<BarcodeList> barcodes;
    };
    // Two cases name the direction and two leave it to the content, where a plate list must go
    // forward and a production document in reverse; the selection is tried both ways.
    for (const Case& c :
         {Case{&list, Direction::forward, std::nullopt}, Case{&list, Direction::forward, selection},
          Case{&production, Direction::reverse, std::nullopt},
          Case{&production, Direction::by_content, std::nullopt},
          Case{&list, Direction::by_content, selection}}) {
        const Reported one = report_of(*c.input, c.direction, c.barcodes, 1);
        ASSERT_EQ(one.error, "");
        // More than a start and an end, so at least one panel was reported.
        ASSERT_GT(one.events.size(), 2u);
        for (const unsigned threads : {2u, 8u}) {
            SCOPED_TRACE(threads);
            const Reported many = report_of(*c.input, c.direction, c.barcodes, threads);
            EXPECT_EQ(many.events, one.events);
            EXPECT_EQ(many.document, one.document);
        }
        // The document is the one the plain entry gives for the direction taken.
        const bool reverse = c.input == &production;
        // The direction is derived from the input and not from the case, since a case may say
        // by_content. This entry takes it as a plain flag.
        const auto plain = convert_document(*c.input, reverse, c.barcodes);
        EXPECT_EQ(one.document, plain.value().document);
        EXPECT_TRUE(one.events.front().starts_with(reverse ? "start 1" : "start 0"));
    }

    // What the selection missed is named once each, in the order given.
    const Reported selected = report_of(list, Direction::forward, selection, 2);
    // The numbers are the direction, 320 elements, 80 selected and 6 barcodes given. B002 and Z1
    // each occur once in a round, which makes 2 times 40; the second Z1 counts as given but
    // selects nothing more. The barcode with a leading space is reported as not found, although a
    // plate's numbercode has that same text.
    EXPECT_EQ(selected.events.front(),
              "start 0 320 80 6 missing: 880000000005 missing:idx-7 missing:nothing");

    // A report sink's error ends the conversion with its own words.
    for (const unsigned threads : {1u, 4u}) {
        const Reported stopped = report_of(list, Direction::forward, std::nullopt, threads, 5);
        EXPECT_EQ(stopped.error, "停止");
        EXPECT_EQ(stopped.events.size(), 5u);
    }
}

// What a preparation saw of a panel: the sink must find the same.
std::string seen_by_preparation(const PanelReport& panel) {
    // The record depends on nothing but the panel, so it can be made a second time in the sink and
    // must come out equal.
    const std::vector<SourceElement> elements = source_elements(panel);
    const std::string root = elements.empty() ? "" : std::string(elements.front().local_name);
    return integer_text(panel.number) + " " + root + " " + std::string(panel.text);
}

std::uint64_t element_of(const PanelReport& panel) { return panel.element_index; }

// Prepares each panel into what `see` makes of it, on whichever thread
// converted it, and checks that the same comes back with that panel and no
// other; notes the panels heard, in the order heard.
template <class Seen>
class Witness final : public PanelListener<Seen> {
public:
    // The default of 0 means no failure, because panels are numbered from 1.
    explicit Witness(Seen (*see)(const PanelReport&), std::uint64_t fail_at = 0)
        : see_(see), fail_at_(fail_at) {}

    // Preparation can run on several threads at once, so it is const and touches no shared state
    // except the atomic counter.
    Seen prepare(const PanelReport& panel) const override {
        ++prepared;
        return see_(panel);
    }

    Result<void> hear(const PanelReport& panel, Seen&& seen) override {
        // The record is made again from the panel now being heard. One that was prepared for
        // another panel would differ in its number or element index.
        EXPECT_EQ(seen, see_(panel));
        // Noted before the failure check, so the panel that ends the conversion is still among
        // those heard.
        heard.push_back(panel.number);
        if (panel.number == fail_at_) return fail("听者停止");
        return success();
    }

    std::vector<std::uint64_t> heard;
    // Mutable because prepare is const, and atomic because threads may raise it together. The list
    // of heard panels has neither protection, so hear must not be called concurrently.
    mutable std::atomic<std::size_t> prepared{0};

private:
    Seen (*see_)(const PanelReport&);
    std::uint64_t fail_at_;
};

// Two listeners with records of their own kinds: each must get back what it
// made of a panel with that panel, in panel order, before the sink gets the
// panel; the report's own events stay those of a conversion without
// listeners.
void expect_each_listener_hears_each_panel(const std::string& input, unsigned threads) {
    Witness<std::string> texts(seen_by_preparation);
    Witness<std::uint64_t> elements(element_of);
    std::vector<std::string> events;
    std::vector<std::uint64_t> numbers;
    auto end = convert_with_report(
        input,
        {.direction = Direction::by_content, .threads = threads, .listeners = {&texts, &elements}},
        [](std::string_view) { return success(); },
        [&](const ReportEvent& event) -> Result<void> {
            events.push_back(event_line(event));
            if (const auto* panel = std::get_if<PanelReport>(&event)) {
                numbers.push_back(panel->number);
                // When the sink gets its nth panel, each listener must have heard exactly n. A
                // smaller number would mean the sink came first, a larger one that a listener ran
                // ahead of it.
                EXPECT_EQ(texts.heard.size(), numbers.size());
                EXPECT_EQ(elements.heard.size(), numbers.size());
            }
            return success();
        });
    ASSERT_TRUE(end.ok()) << end.error();
    ASSERT_GT(numbers.size(), 2u);
    EXPECT_EQ(texts.heard, numbers);
    EXPECT_EQ(elements.heard, numbers);
    // Equal counts show that no panel was prepared twice or prepared without being heard.
    EXPECT_EQ(texts.prepared.load(), numbers.size());
    EXPECT_EQ(elements.prepared.load(), numbers.size());
    EXPECT_EQ(events, report_of(input, Direction::by_content, std::nullopt, threads).events);
}

// A listener's error ends the conversion with its own words; the listeners
// after it and the sink no longer hear that panel.
void expect_a_listeners_error_ends_the_conversion(const std::string& input, unsigned threads) {
    // The order of the listeners matters: the one that fails stands first, so for panel 3 the
    // second must not be called. It ends with panels 1 and 2, and the sink with two panel events.
    Witness<std::string> stopping(seen_by_preparation, 3);
    Witness<std::uint64_t> after(element_of);
    std::uint64_t reported = 0;
    auto stopped = convert_with_report(
        input,
        {.direction = Direction::by_content, .threads = threads, .listeners = {&stopping, &after}},
        [](std::string_view) { return success(); },
        [&](const ReportEvent& event) -> Result<void> {
            if (std::holds_alternative<PanelReport>(event)) ++reported;
            return success();
        });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error(), "听者停止");
    EXPECT_EQ(stopping.heard, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(after.heard, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(reported, 2u);
}

TEST(StreamDocument, EachListenerHearsEachPanelWithWhatItPrepared) {
    const std::string list = mixed_plate_list();
    const std::string production = convert_document(list, {.threads = 1}).value().document;
    for (const std::string* input : {&list, &production}) {
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(threads);
            // A fatal assertion inside a helper leaves only that helper, so the next check and the
            // remaining rounds still run.
            expect_each_listener_hears_each_panel(*input, threads);
            expect_a_listeners_error_ends_the_conversion(*input, threads);
        }
    }
}

TEST(StreamDocument, AnEmptySinkGetsTheReportWithoutTheDocument) {
    // Without a sink no text needs writing; the report must stay what it
    // is with one, but for the panels' texts, and carry every record.
    const std::string list = mixed_plate_list();
    const std::string production = convert_document(list, {.threads = 1}).value().document;
    // Keeps the summary of a panel event and drops its text. Start and end events have no line
    // feed, so find gives npos and substr returns them whole.
    const auto without_text = [](std::vector<std::string> events) {
        for (std::string& line : events) line = line.substr(0, line.find('\n'));
        return events;
    };
    for (const std::string* input : {&list, &production}) {
        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(threads);
            std::vector<std::string> events;
            std::size_t records = 0;
            // The empty DocumentSink holds no function to call, which is different from a sink
            // that ignores its pieces.
            auto end = convert_with_report(
                *input, {.direction = Direction::by_content, .threads = threads}, DocumentSink{},
                [&](const ReportEvent& event) -> Result<void> {
                    events.push_back(event_line(event));
                    const auto* panel = std::get_if<PanelReport>(&event);
                    // Counted during the call, while the event is at hand. Panels of a production
                    // document are expected to have no record, so the count must then stay 0.
                    if (panel != nullptr && panel->produced) ++records;
                    return success();
                });
            ASSERT_TRUE(end.ok()) << end.error();
            const Reported with_sink =
                report_of(*input, Direction::by_content, std::nullopt, threads);
            EXPECT_EQ(without_text(events), without_text(with_sink.events));
            // A plate list's converted plates each lend their record.
            EXPECT_EQ(records, input == &list ? end.value().converted : 0u);
        }
    }
}

}  // namespace
}  // namespace dravel
