/*
 * Converts a Mirelda sample to Sontrak and back, then checks that the values both formats can hold
 * are unchanged. The sample and the final output are parsed in the same way and compared by
 * position: plate by plate, and within a plate by holes, slottings and outline points. Names and
 * codes are compared as text, sizes and coordinates as numbers, so another spelling of the same
 * number is accepted. The number of items is asserted before each loop, because one index is used
 * for both sides.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_rules.h"
#include "dravel/convert_document.h"
#include "test_data.h"
#include "util/values.h"
#include "util/xml_node.h"

namespace dravel {
namespace {

std::string read_data(const std::string& name) { return read_test_data("reverse/" + name); }

// Read access to one parsed Mirelda document; its text outlives it.
struct Mirelda {
    xml::Document document;

    // Goes through the flat element list instead of the tree, so a plate is found at any depth and
    // whatever its namespace prefix.
    std::vector<xml::Node> plates() const {
        std::vector<xml::Node> found;
        for (std::uint32_t i = 0; i < document.elements.size(); ++i) {
            if (document.elements[i].local_name == "plate") found.emplace_back(document, i);
        }
        return found;
    }

    static std::string_view text_of(xml::Node element, std::string_view name) {
        return element.value(name);
    }

    // A value that cannot be read becomes -12345, so an attribute lost on one side shows up as a
    // difference from the real number on the other. If neither side can be read, the two compare
    // equal.
    static double number_of(xml::Node element, std::string_view name) {
        return parse_number(text_of(element, name)).value_or(-12345);
    }

    // The `child` elements inside the first `list` of `plate`, front face only when asked.
    static std::vector<xml::Node> items(xml::Node plate, std::string_view list,
                                        std::string_view child, bool front_only) {
        std::vector<xml::Node> found;
        const xml::Node parent = plate.child(list);
        // A plate without this list gives an empty result, so two plates without holes simply have
        // equal counts of 0.
        if (!parent) return found;
        for (const xml::Node item : parent.children(child)) {
            // The front face is recognised by the exact text "0"; an item with another
            // positionside is left out when `front_only` is set.
            if (!front_only || text_of(item, "positionside") == "0") found.push_back(item);
        }
        return found;
    }
};

std::optional<Mirelda> parse(std::string_view text) {
    auto document = xml::parse_document(text);
    if (!document) {
        // ADD_FAILURE records the error without leaving the function, which ASSERT could not do
        // here because it needs a void return type. The caller then stops at the empty optional.
        ADD_FAILURE() << document.error();
        return std::nullopt;
    }
    return Mirelda{std::move(document).value()};
}

// Compares the parsed numbers without a tolerance: each coordinate has to come through both
// conversions exactly. The original texts appear in the message only.
void expect_same_triple(std::string_view original, std::string_view result) {
    const Triple a = parse_point3(original);
    const Triple b = parse_point3(result);
    EXPECT_EQ(a.x, b.x) << original << " vs " << result;
    EXPECT_EQ(a.y, b.y) << original << " vs " << result;
    EXPECT_EQ(a.z, b.z) << original << " vs " << result;
}

// A panel list converted to Sontrak and back keeps what both formats carry:
// sizes, names, barcodes, material, the front face's holes and slottings, and
// the outline. Remarks, hole tags, back-face z values and slot directions
// change form on the way and are not compared.
TEST(RoundTrip, ForwardThenReverseKeepsWhatBothFormatsCarry) {
    const std::string sample = read_data("round_trip.mirelda.xml");
    // `false` converts from Mirelda to Sontrak; the call further down uses `true` for the way
    // back.
    auto sontrak = convert_document(sample, false, std::nullopt);
    ASSERT_TRUE(sontrak.ok()) << sontrak.error();
    // All three plates must get through this first step, because a skipped one would shift the
    // pairing by index below.
    ASSERT_EQ(sontrak.value().converted, 3u);
    auto back = convert_document(sontrak.value().document, true, std::nullopt);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value().converted, 3u);

    // `sample` and `back` stay in scope to the end of the test, as the parsed documents need their
    // text for that long.
    const auto original = parse(sample);
    const auto result = parse(back.value().document);
    // Both optionals must hold a value before the `->` accesses that follow.
    ASSERT_TRUE(original && result);
    const auto original_plates = original->plates();
    const auto result_plates = result->plates();
    ASSERT_EQ(original_plates.size(), 3u);
    ASSERT_EQ(result_plates.size(), 3u);

    for (std::size_t p = 0; p < original_plates.size(); ++p) {
        const xml::Node a = original_plates[p];
        const xml::Node b = result_plates[p];
        SCOPED_TRACE(original->text_of(a, "platenickname"));

        for (const char* name : {"width", "depth", "height"}) {
            EXPECT_EQ(original->number_of(a, name), result->number_of(b, name)) << name;
        }
        for (const char* name : {"platenickname", "numbercode", "numbercode1"}) {
            EXPECT_EQ(original->text_of(a, name), result->text_of(b, name)) << name;
        }
        // Without a material name the forward text has no backslash to split at.
        if (!original->text_of(a, "materialname").empty()) {
            // An empty name leaves out both comparisons, so the colour is not checked for such a
            // plate either.
            EXPECT_EQ(original->text_of(a, "materialname"), result->text_of(b, "materialname"));
            EXPECT_EQ(original->text_of(a, "materialcolor"), result->text_of(b, "materialcolor"));
        }

        // Items on other faces are filtered out on both sides before counting, so they affect
        // neither the counts nor the pairing.
        const auto holes_a = original->items(a, "holes", "hole", true);
        const auto holes_b = result->items(b, "holes", "hole", true);
        ASSERT_EQ(holes_a.size(), holes_b.size());
        // Holes are paired by index, so they must come back in their original order as well as
        // with the same values.
        for (std::size_t i = 0; i < holes_a.size(); ++i) {
            SCOPED_TRACE("hole " + std::to_string(i));
            expect_same_triple(original->text_of(holes_a[i], "point"),
                               result->text_of(holes_b[i], "point"));
            expect_same_triple(original->text_of(holes_a[i], "drilldirection"),
                               result->text_of(holes_b[i], "drilldirection"));
            for (const char* name : {"diameter", "depth"}) {
                EXPECT_EQ(original->number_of(holes_a[i], name),
                          result->number_of(holes_b[i], name))
                    << name;
            }
            EXPECT_EQ(original->text_of(holes_a[i], "direction"),
                      result->text_of(holes_b[i], "direction"));
        }

        const auto slots_a = original->items(a, "slottings", "slotting", true);
        const auto slots_b = result->items(b, "slottings", "slotting", true);
        ASSERT_EQ(slots_a.size(), slots_b.size());
        for (std::size_t i = 0; i < slots_a.size(); ++i) {
            // Start and end are compared separately, so a slot that comes back with its ends
            // swapped fails even though it covers the same line.
            for (const char* name : {"slottingstartx", "slottingstarty", "slottingendx",
                                     "slottingendy", "slottingwidth", "slottingdepth"}) {
                EXPECT_EQ(original->number_of(slots_a[i], name),
                          result->number_of(slots_b[i], name))
                    << name;
            }
        }

        // Outline points are taken without the front-face filter, so `false` here. Only their two
        // end points are compared; other attributes of the element are not looked at.
        const auto points_a = original->items(a, "points", "point", false);
        const auto points_b = result->items(b, "points", "point", false);
        ASSERT_EQ(points_a.size(), points_b.size());
        for (std::size_t i = 0; i < points_a.size(); ++i) {
            for (const char* name : {"startpoint", "endpoint"}) {
                expect_same_triple(original->text_of(points_a[i], name),
                                   result->text_of(points_b[i], name));
            }
        }
    }
}

}  // namespace
}  // namespace dravel
