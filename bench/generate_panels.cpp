// Writes a realistic, deterministic Mirelda panel list for benchmarks and
// scale tests: bandings, contours with true arcs and polyline arcs in both
// orientations (and plates without one), holes on both faces and on the
// edges, slottings, grooves of every kind (round slots, rectangles, through
// contours, inner lines, duplicates on the same and on the other face),
// plates machined from the back only, and Chinese names. Coordinates are
// written in thousandths, as panel software writes them; 100,000 plates make
// about 200 MB.
//
//   generate_panels OUT.xml [--plates N] [--seed S] [--grooves G] [--contour-vertices V]
//                           [--hostile P]
//
// --grooves and --contour-vertices make every plate carry that many grooves or
// outline vertices (for single-plate scaling runs). --hostile replaces about
// P percent of the numeric attribute values with texts that break or stretch
// the number rules (NaN, infinities, overflow, subnormals, half-thousandths,
// malformed triples, zero sizes) and reuses barcodes, for comparing builds
// on what real files should never hold; without it the output is unchanged.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The standard distributions differ between standard libraries; these do not.
class Random {
public:
    // A zero state would stay zero through every shift and xor, so seed 0 is swapped for a fixed
    // nonzero constant.
    explicit Random(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next() {
        // xorshift64*
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        // The multiplication scrambles only the returned value; the stored state keeps the plain
        // xorshift result.
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // Gives 0 to bound - 1. The bound must be positive, since zero would divide by zero.
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
    // A value in thousandths between low and high, as the panel software writes them.
    double between(double low, double high) {
        // The top 53 bits divided by 2^53 give a fraction from 0 up to but not including 1, each
        // step exact in a double.
        const double unit = static_cast<double>(next() >> 11) / 9007199254740992.0;
        // Rounds to one decimal place, so 123.456 becomes 123.5. The rounding can land on high
        // itself.
        return std::round((low + (high - low) * unit) * 10.0) / 10.0;
    }
    // Draws a number even for 0 percent, which is never true; 100 is always true. The draw moves
    // the stream on, so adding or removing a call changes everything generated after it.
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

// Rounds to three decimals, then writes the shortest text that reads back as the same double,
// without trailing zeros and whatever the locale: 12.3456 gives 12.346 and 18.0 gives 18.
void put_number(std::string& out, double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::round(value * 1000) / 1000);
    out.append(buffer, result.ptr);
}

void put_int(std::string& out, std::int64_t value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void put_triple(std::string& out, double x, double y, double z) {
    out += '(';
    put_number(out, x);
    out += ',';
    put_number(out, y);
    out += ',';
    put_number(out, z);
    out += ')';
}

// The value is written as it stands, with no escaping, so callers must pass text that is already
// valid inside a quoted XML attribute.
void put_attribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

void put_number_attribute(std::string& out, std::string_view name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    put_number(out, value);
    out += '"';
}

// Writes one contour or groove segment. Straight segments carry radius 0 and direction 3; arcs
// carry 2 for counter-clockwise or 1 for the reverse. The height z applies to both end points,
// while the centre is written with z 0. An empty fb leaves that attribute out, as the grooves do.
void put_segment(std::string& out, double x0, double y0, double x1, double y1, double radius,
                 int direction, double cx, double cy, std::string_view fb, double z = 0) {
    out += "<point startpoint=\"";
    put_triple(out, x0, y0, z);
    out += "\" endpoint=\"";
    put_triple(out, x1, y1, z);
    out += '"';
    put_number_attribute(out, "radius", radius);
    put_number_attribute(out, "arcdirection", direction);
    out += " center=\"";
    put_triple(out, cx, cy, 0);
    out += '"';
    if (!fb.empty()) put_attribute(out, "fb", fb);
    out += "/>\n";
}

constexpr std::string_view plate_names[] = {"左侧板", "右侧板", "顶板",     "底板",  "层板",
                                            "背板",   "门板",   "抽屉面板", "踢脚板"};
// Runs parallel to plate_names: put_plate picks one index from the size of plate_names and uses it
// in both, so the two arrays must keep the same length and order.
constexpr std::string_view plate_flags[] = {"侧板", "侧板", "层板", "层板",  "层板",
                                            "背板", "门板", "门层", "水平板"};
// Already escaped, because put_attribute does not escape. put_plate draws from this array and from
// materials with literal bounds of 5 and 4, which must change with the number of entries.
constexpr std::string_view colours[] = {"暖白", "橡木", "胡桃木", "White", "Oak &amp; Ash"};
constexpr std::string_view materials[] = {"颗粒板", "MDF", "多层板", ""};

struct Options {
    long plates = 100;
    std::uint64_t seed = 1;
    // The command line rejects negative numbers, so -1 can only mean that the flag was not given.
    int grooves = -1;          // per plate; -1: a few, chosen at random
    int contour_vertices = 0;  // 0: rectangle or arc-cornered contour
    int hostile = 0;           // percent of numeric values replaced
};

// Any of these may replace any numeric value, so a triple can land where a single number belongs.
// None contains a quote, an ampersand or an angle bracket, so the result stays well-formed XML.
// Adding an entry changes which texts a given seed picks.
constexpr std::string_view hostile_values[] = {"nan",
                                               "NaN",
                                               "inf",
                                               "-inf",
                                               "infinity",
                                               "1e308",
                                               "-1e308",
                                               "1e309",
                                               "1e-320",
                                               "-0",
                                               "0",
                                               "",
                                               " 5",
                                               "5 ",
                                               "0x1A",
                                               "1e",
                                               "+3",
                                               ".5",
                                               "5.",
                                               "1,2",
                                               "0.0005",
                                               "0.0015",
                                               "-0.0005",
                                               "2.5e-4",
                                               "1.0000000000000002",
                                               "123456789.9995",
                                               "999999999999",
                                               "-2147483649",
                                               "4294967296",
                                               "18446744073709551616",
                                               "(nan,0,0)",
                                               "(1e308,1e308,0)",
                                               "(0,0)",
                                               "(inf,-inf,nan)",
                                               "(1,2,3,4)",
                                               "( 1 , 2 , 3 )",
                                               "(0.0005,-0.0005,0)",
                                               "(1e-320,0,18)"};

// Replaces some attribute values that look numeric (a digit, a sign, a point
// or a parenthesised triple first) with hostile texts.
void make_hostile(std::string& plate, Random& random, int percent) {
    std::string out;
    out.reserve(plate.size());
    // Everything before this position has already been copied to out.
    std::size_t at = 0;
    while (true) {
        const std::size_t open = plate.find("=\"", at);
        if (open == std::string::npos) break;
        const std::size_t start = open + 2;
        const std::size_t close = plate.find('"', start);
        if (close == std::string::npos) break;
        // Copies up to and including the opening quote, so only the value itself is left to
        // decide.
        out.append(plate, at, start - at);
        // A view into plate, which is why the new text goes to a separate string and is swapped in
        // only at the end.
        const std::string_view value(plate.data() + start, close - start);
        // The first character alone decides, so barcodes and plate numbers count as numeric too,
        // while DD2026-1216 and empty values do not. The emptiness test must come first, because
        // value[0] is read next.
        const bool numeric = !value.empty() && (std::string_view("0123456789-+.(").find(value[0]) !=
                                                std::string_view::npos);
        if (numeric && random.chance(percent)) {
            out += hostile_values[random.below(static_cast<int>(std::size(hostile_values)))];
        } else {
            out += value;
        }
        // Leaves the closing quote for the next copy. In width="600" this round writes the text up
        // to the opening quote and then the value; the quote goes out with whatever follows it.
        at = close;
    }
    // Copies the rest after the last attribute, or the whole plate if no attribute was found.
    out.append(plate, at, std::string::npos);
    plate.swap(out);
}

// The defaults describe a straight segment, so four coordinates are enough for a line and only
// arcs need the rest. The braced lists in put_outline depend on this member order.
struct Segment {
    double x0, y0, x1, y1;
    double radius = 0;
    int direction = 3;
    double cx = 0, cy = 0;
    std::string_view fb = "1";
};

// The plate contour. Most software writes it counter-clockwise; some plates
// come the other way round, and a few have none (the plate is its rectangle).
void put_outline(std::string& out, Random& random, const Options& options, double w, double d) {
    // A plate without a contour gets no points element at all. With a fixed vertex count the draw
    // is skipped and every plate has a contour.
    if (options.contour_vertices == 0 && random.chance(5)) return;
    std::vector<Segment> segments;
    const double pi = 3.14159265358979323846;
    if (options.contour_vertices > 0) {
        // A polygon approximating an ellipse: many short straight segments.
        const int n = options.contour_vertices;
        // Each end angle comes from the same expression as the next start angle, so neighbours
        // meet exactly. With n = 4, w = 600 and d = 400 the corners are (600,200), (300,400),
        // (0,200) and (300,0), all within the plate's rectangle.
        for (int i = 0; i < n; ++i) {
            const double a0 = 2 * pi * i / n;
            const double a1 = 2 * pi * (i + 1) / n;
            segments.push_back({w / 2 + w / 2 * std::cos(a0), d / 2 + d / 2 * std::sin(a0),
                                w / 2 + w / 2 * std::cos(a1), d / 2 + d / 2 * std::sin(a1)});
        }
    } else if (random.chance(25)) {
        // One rounded corner as a true arc, one as a polyline arc.
        const double r = random.between(40, 120);
        // The path starts at the origin and runs counter-clockwise with y pointing up; each
        // segment starts where the one before it ends, which readers of the contour can rely on.
        segments.push_back({0, 0, w - r, 0});
        // A quarter turn about (w - r, r), from the bottom edge to the right edge.
        segments.push_back({w - r, 0, w, r, r, 2, w - r, r});
        segments.push_back({w, r, w, d - r, 0, 3, 0, 0, "0"});
        const int steps = 9;
        // Nine chords of 10 degrees each about (w - r, d - r), running from (w, d - r) to (w - r,
        // d). They are marked as straight lines, so the arc shows only in their positions. With r
        // = 100 the first chord ends at about (w - 1.519, d - 82.635).
        for (int i = 0; i < steps; ++i) {
            const double a0 = pi / 2 * i / steps;
            const double a1 = pi / 2 * (i + 1) / steps;
            segments.push_back({w - r + r * std::cos(a0), d - r + r * std::sin(a0),
                                w - r + r * std::cos(a1), d - r + r * std::sin(a1)});
        }
        segments.push_back({w - r, d, 0, d});
        segments.push_back({0, d, 0, 0});
    } else {
        segments.push_back({0, 0, w, 0});
        segments.push_back({w, 0, w, d});
        segments.push_back({w, d, 0, d});
        segments.push_back({0, d, 0, 0});
    }
    if (options.contour_vertices == 0 && random.chance(20)) {
        // Clockwise: the same path backwards, arcs turning the other way.
        std::reverse(segments.begin(), segments.end());
        // Reversing the list alone would leave each segment pointing the old way, so its ends are
        // swapped as well. Centre and radius hold for both directions of travel.
        for (Segment& segment : segments) {
            std::swap(segment.x0, segment.x1);
            std::swap(segment.y0, segment.y1);
            // Turns 2 into 1 and 1 into 2; 3 marks a straight line and must stay.
            if (segment.direction != 3) segment.direction = 3 - segment.direction;
        }
    }
    out += "<points>\n";
    for (const Segment& segment : segments) {
        put_segment(out, segment.x0, segment.y0, segment.x1, segment.y1, segment.radius,
                    segment.direction, segment.cx, segment.cy, segment.fb);
    }
    out += "</points>\n";
}

void put_holes(std::string& out, Random& random, double w, double d, double t, bool back_only) {
    out += "<holes>\n";
    // From 0 to 7 holes; with none, the element is still written, but empty.
    const int count = random.below(8);
    for (int i = 0; i < count; ++i) {
        const bool vertical = random.chance(70);
        // A back-only plate forces just its vertical holes to the back. Holes in the edges still
        // draw their side at random.
        const bool back = (back_only && vertical) || random.chance(30);
        out += "<hole point=\"";
        if (vertical) {
            // Vertical holes keep 20 from the plate's sides. The height is t on the back and 0 on
            // the front.
            put_triple(out, random.between(20, w - 20), random.between(20, d - 20), back ? t : 0);
        } else {
            // Edge holes start on the left or right edge at half the thickness, so z is 9 in an 18
            // plate.
            put_triple(out, random.chance(50) ? 0 : w, random.between(20, d - 20), t / 2);
        }
        out += '"';
        put_number_attribute(out, "diameter", vertical ? (random.chance(50) ? 5 : 15) : 8);
        put_number_attribute(out, "depth", vertical ? random.between(10, 13) : 30);
        put_attribute(out, "direction", vertical ? "1" : "0");
        put_attribute(out, "positionside", back ? "1" : "0");
        // Vertical holes point into the plate from their own face: from z = 0 upwards, or from z =
        // t downwards.
        put_attribute(out, "drilldirection",
                      vertical ? (back ? "(0,0,-1)" : "(0,0,1)")
                               : (random.chance(50) ? "(1,0,0)" : "(-1,0,0)"));
        if (random.chance(30)) put_attribute(out, "holetag", "三合一");
        out += " HardwareNum=\"";
        put_int(out, random.below(40));
        out += "\"/>\n";
    }
    out += "</holes>\n";
}

void put_slottings(std::string& out, Random& random, double w, double d, double t, bool back_only) {
    out += "<slottings>\n";
    const int count = random.below(3);
    for (int i = 0; i < count; ++i) {
        const bool back = back_only || random.chance(30);
        // Drawn once and used for both ends, so the slot runs parallel to the x axis across the
        // full width, from 0 to w.
        const double y = random.between(10, d - 10);
        out += "<slotting";
        put_attribute(out, "positionside", back ? "1" : "0");
        put_number_attribute(out, "slottingstartx", 0);
        put_number_attribute(out, "slottingstarty", y);
        put_number_attribute(out, "slottingstartz", back ? t : 0);
        put_number_attribute(out, "slottingendx", w);
        put_number_attribute(out, "slottingendy", y);
        put_number_attribute(out, "slottingendz", back ? t : 0);
        put_number_attribute(out, "slottingwidth", 8.5);
        put_number_attribute(out, "slottingdepth", 8);
        put_attribute(out, "drilldirection", back ? "(0,0,-1)" : "(0,0,1)");
        out += "/>\n";
    }
    out += "</slottings>\n";
}

struct Groove {
    bool back = false;
    bool through = false;
    double depth = 0;
    int shape = 0;  // rectangle, circle of two half arcs, triangle, slanted open path
    // The centre and the half sizes. The circle uses a as its radius, and the triangle and the
    // open path use only a, though b is drawn for every shape.
    double x = 0, y = 0, a = 0, b = 0;
};

// Makes all the random choices for one groove. put_groove draws nothing, so the same groove can be
// written a second time unchanged.
Groove random_groove(Random& random, double w, double d, double t, bool back_only) {
    Groove groove;
    groove.back = back_only || random.chance(25);
    groove.through = random.chance(30);
    // A through groove is as deep as the plate is thick.
    groove.depth = groove.through ? t : random.between(3, 10);
    // The centre keeps 60 from each side and the half sizes reach at most 50, so every shape stays
    // about 10 or more inside the plate. The floor of 61 keeps the range from inverting on plates
    // narrower than 121.
    groove.x = random.between(60, std::max(61.0, w - 60));
    groove.y = random.between(60, std::max(61.0, d - 60));
    groove.shape = random.below(4);
    groove.a = groove.shape == 1 ? random.between(15, 50) : random.between(10, 50);
    groove.b = random.between(10, 50);
    return groove;
}

void put_groove(std::string& out, const Groove& groove, double t) {
    // The height follows the face, so flipping groove.back moves the whole path to the other side.
    const double z = groove.back ? t : 0;
    const double x = groove.x, y = groove.y, a = groove.a, b = groove.b;
    out += "<groove";
    put_number_attribute(out, "depth", groove.depth);
    put_attribute(out, "positionside", groove.back ? "1" : "0");
    put_attribute(out, "ishole", groove.through ? "1" : "0");
    out += ">\n";
    switch (groove.shape) {
        case 0:
            put_segment(out, x - a, y - b, x + a, y - b, 0, 3, 0, 0, "", z);
            put_segment(out, x + a, y - b, x + a, y + b, 0, 3, 0, 0, "", z);
            put_segment(out, x + a, y + b, x - a, y + b, 0, 3, 0, 0, "", z);
            put_segment(out, x - a, y + b, x - a, y - b, 0, 3, 0, 0, "", z);
            break;
        case 1:
            // Two half turns that share the centre: with x = y = 100 and a = 20 the path goes from
            // (120,100) to (80,100) and back. Splitting the circle gives each arc two distinct end
            // points.
            put_segment(out, x + a, y, x - a, y, a, 2, x, y, "", z);
            put_segment(out, x - a, y, x + a, y, a, 2, x, y, "", z);
            break;
        case 2:
            put_segment(out, x - a, y - a, x + a, y - a, 0, 3, 0, 0, "", z);
            put_segment(out, x + a, y - a, x, y + a, 0, 3, 0, 0, "", z);
            put_segment(out, x, y + a, x - a, y - a, 0, 3, 0, 0, "", z);
            break;
        default:
            // Stays open: with x = y = 100 and a = 20 it runs (80,80), (120,100), (80,120) and
            // stops at (90,100), short of its start.
            put_segment(out, x - a, y - a, x + a, y, 0, 3, 0, 0, "", z);
            put_segment(out, x + a, y, x - a, y + a, 0, 3, 0, 0, "", z);
            put_segment(out, x - a, y + a, x - a / 2, y, 0, 3, 0, 0, "", z);
            break;
    }
    out += "</groove>\n";
}

// Some grooves come twice: on the same face (drawn twice), or, cut through,
// once from each face.
void put_grooves(std::string& out, Random& random, int count, double w, double d, double t,
                 bool back_only) {
    if (count == 0) {
        out += "<grooves/>\n";
        return;
    }
    out += "<grooves>\n";
    for (int i = 0; i < count; ++i) {
        Groove groove = random_groove(random, w, d, t, back_only);
        put_groove(out, groove, t);
        // Repeats come on top of count, so a plate can carry more grooves than --grooves asks for,
        // up to twice as many. A groove gets at most one repeat, because the second case is tried
        // only when the first is not taken.
        if (random.chance(8)) {
            put_groove(out, groove, t);
        } else if (groove.through && random.chance(15)) {
            groove.back = !groove.back;
            put_groove(out, groove, t);
        }
    }
    out += "</grooves>\n";
}

// Appends one complete plate element to out. Every choice comes from the shared random stream in a
// fixed sequence, so moving, adding or dropping a draw changes the rest of this plate and all the
// plates after it for the same seed.
void put_plate(std::string& out, Random& random, const Options& options, long index) {
    const int kind = random.below(static_cast<int>(std::size(plate_names)));
    const double w = random.between(200, 2400);
    const double d = random.between(200, 1200);
    // Gives 18 for about 80 percent of the plates, and 25 or 9 for about 10 percent each.
    const double t = random.chance(80) ? 18 : random.chance(50) ? 25 : 9;
    char barcode[32];
    // Index 5 gives 880000000005, so different indexes give different barcodes.
    const auto barcode_end =
        std::to_chars(barcode, barcode + sizeof barcode, 880000000000LL + index);
    // to_chars writes no terminating NUL, so the length is taken from the end pointer. The view is
    // valid only while the local buffer lives.
    const std::string_view code(barcode, static_cast<std::size_t>(barcode_end.ptr - barcode));

    out += "<plate";
    put_attribute(out, "orderid", "DD2026-1216");
    put_attribute(out, "ordername", "主卧衣柜");
    put_attribute(out, "dealername", "暂无经销商");
    out += " platenumber=\"";
    put_int(out, index + 1);
    out += "\" cabinetid=\"G";
    // Twelve plates share a cabinet: indexes 0 to 11 give G1, and index 12 starts G2.
    put_int(out, index / 12 + 1);
    out += "\" cabinetname=\"衣柜";
    put_int(out, index / 12 + 1);
    out += '"';
    put_attribute(out, "platenickname", plate_names[kind]);
    // The spaces around the text are deliberate input and are written as they stand.
    put_attribute(out, "plateremark", random.chance(30) ? "  见图纸  " : "");
    put_attribute(out, "comments", "");
    put_attribute(out, "cabinetremark", random.chance(20) ? "加急" : "");
    put_attribute(out, "processroute2", "");
    put_number_attribute(out, "width", w);
    put_number_attribute(out, "depth", d);
    put_number_attribute(out, "height", t);
    put_attribute(out, "plateflag", plate_flags[kind]);
    put_attribute(out, "materialname", materials[random.below(4)]);
    put_attribute(out, "materialcolor", colours[random.below(5)]);
    put_attribute(out, "mapstype", "竖纹");
    put_attribute(out, "customername", "王先生");
    put_attribute(out, "numbercode", code);
    put_attribute(out, "numbercode1", random.chance(20) ? "B" : "");
    put_attribute(out, "platemassnum", "1");
    out += ">\n";

    const char* bandings[] = {"0", "0.5", "1", "2"};
    out += "<bandings>\n<banding";
    put_attribute(out, "bandingfront", bandings[random.below(4)]);
    put_attribute(out, "bandingback", bandings[random.below(4)]);
    put_attribute(out, "bandingleft", bandings[random.below(4)]);
    put_attribute(out, "bandingright", bandings[random.below(4)]);
    out += "/>\n</bandings>\n";

    // Now and then every vertical feature lies on the back, and the panel
    // is turned over.
    const bool back_only = random.chance(8);
    // Without the flag a plate gets 0 to 2 grooves. A fixed count skips this draw, so the rest of
    // the plate differs from a run without the flag.
    const int grooves = options.grooves >= 0 ? options.grooves : random.below(3);
    put_grooves(out, random, grooves, w, d, t, back_only);
    out += "<slotlines/>\n";
    put_outline(out, random, options, w, d);
    put_holes(out, random, w, d, t, back_only);
    put_slottings(out, random, w, d, t, back_only);
    out += "<corners/>\n</plate>\n";
}

// Returns false when the text does not begin with a number or the number does not fit in a long;
// value is then left as it was.
bool read_number(const char* text, long& value) {
    const std::string_view view(text);
    return std::from_chars(view.data(), view.data() + view.size(), value).ec == std::errc{};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(
            "usage: generate_panels OUT.xml [--plates N] [--seed S] [--grooves G] "
            "[--contour-vertices V] [--hostile P]\n",
            stderr);
        return 1;
    }
    Options options;
    // Arguments are taken in pairs, a flag and then its value.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        long value = 0;
        // The value is checked before the flag's name. Refusing negatives here keeps the
        // conversion to an unsigned seed and the counts in Options in range below zero.
        if (!read_number(argv[i + 1], value) || value < 0) {
            std::fprintf(stderr, "bad value for %s\n", argv[i]);
            return 1;
        }
        if (flag == "--plates")
            options.plates = value;
        else if (flag == "--seed")
            options.seed = static_cast<std::uint64_t>(value);
        else if (flag == "--grooves")
            options.grooves = static_cast<int>(value);
        else if (flag == "--contour-vertices")
            options.contour_vertices = static_cast<int>(value);
        else if (flag == "--hostile")
            options.hostile = static_cast<int>(value);
        else {
            std::fprintf(stderr, "unknown flag %s\n", argv[i]);
            return 1;
        }
    }

    // Opened only after the arguments are accepted, so a bad flag does not empty an existing file.
    // Binary mode keeps line ends the same on every platform.
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    Random random(options.seed);
    // Hostility draws from its own stream, so the plates themselves stay those
    // of the same seed without it.
    Random hostility(options.seed * 31 + 7);
    std::string plate;
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<patchs task=\"\">\n"
        "<patch patchid=\"bench\">\n<plates>\n";
    for (long i = 0; i < options.plates; ++i) {
        if (options.hostile > 0) {
            // put_plate appends, so the previous plate must be removed first. The plate has its
            // own buffer because make_hostile rewrites the entire string it is given.
            plate.clear();
            // The first plate has no predecessor to copy from, and no draw is made for it.
            const bool reused_barcode = i > 0 && hostility.chance(options.hostile);
            // Passing the previous index repeats the plate number and the cabinet along with the
            // barcode, while the sizes and features are still drawn afresh.
            put_plate(plate, random, options, reused_barcode ? i - 1 : i);
            make_hostile(plate, hostility, options.hostile);
            out += plate;
        } else {
            put_plate(out, random, options, i);
        }
        // Writes out once more than 4 MiB has gathered, so memory use does not grow with the
        // number of plates.
        if (out.size() > (1u << 22)) {
            std::fwrite(out.data(), 1, out.size(), file);
            out.clear();
        }
    }
    out += "</plates>\n<bigplates/>\n</patch>\n</patchs>\n";
    // Writes whatever is left since the last flush, together with the closing tags.
    std::fwrite(out.data(), 1, out.size(), file);
    // Closing flushes the buffered bytes, so an error that shows up only at that point still gives
    // exit code 1.
    return std::fclose(file) == 0 ? 0 : 1;
}
