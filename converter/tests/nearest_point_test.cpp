#include "geometry/nearest_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace dravel {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The rule by its definition: a scan that keeps the first smallest distance,
// where NaN counts as farther than any number.
std::size_t nearest_by_scan(const std::vector<Point>& points, double x, double y) {
    if (points.empty()) return 0;
    std::size_t best = 0;
    double best_distance = squared_distance(points[0], x, y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double distance = squared_distance(points[i], x, y);
        if (distance < best_distance || (std::isnan(best_distance) && !std::isnan(distance))) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

TEST(NearestPointIndex, HandPickedCases) {
    struct Case {
        const char* why;
        std::vector<Point> points;
        Point query;
        std::size_t expected;
    };
    const Case cases[] = {
        {"empty list", {}, {1, 1}, 0},
        {"plain nearest", {{0, 0}, {5, 5}, {1, 1}}, {1.2, 0.9}, 2},
        {"tie goes to the earlier point", {{2, 0}, {0, 2}, {-2, 0}}, {0, 0}, 0},
        {"duplicates keep the first", {{9, 9}, {1, 1}, {1, 1}}, {1, 1}, 1},
        {"NaN point never wins", {{nan, 0}, {100, 100}}, {0, 0}, 1},
        {"all NaN gives the first", {{nan, 0}, {0, nan}}, {0, 0}, 0},
        {"NaN query gives the first", {{5, 5}, {0, 0}}, {nan, 0}, 0},
        {"infinite point loses to any finite one", {{inf, 0}, {1e100, 1e100}}, {0, 0}, 1},
        {"overflowing distances tie with an infinite point",
         {{inf, 0}, {1e300, 0}},
         {-1e300, 0},
         0},
        {"overflowing distance, earlier finite point", {{1e300, 0}, {inf, 0}}, {-1e300, 0}, 0},
        {"only infinite points", {{nan, 1}, {-inf, 3}, {inf, inf}}, {0, 0}, 1},
        {"infinite query: same infinity gives NaN", {{inf, 0}, {-inf, 0}, {5, 5}}, {inf, 0}, 1},
        {"infinite query: a finite point counts", {{inf, 0}, {5, 5}}, {inf, 0}, 1},
        {"infinite query: nothing counts", {{inf, 0}, {nan, 0}}, {inf, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const NearestPointIndex index(c.points);
        EXPECT_EQ(index.nearest(c.query.x, c.query.y), c.expected);
        EXPECT_EQ(nearest_by_scan(c.points, c.query.x, c.query.y), c.expected);
    }
}

// Random lists and queries drawn from a small pool of values, so that ties,
// duplicates, overflow and every kind of non-finite value meet often, in
// short lists (scanned) and longer ones (searched in the tree); and large
// lists of ordinary coordinates that exercise deep trees.
TEST(NearestPointIndex, AgreesWithTheScanOnRandomInputs) {
    std::mt19937_64 random(20240611);
    const double pool[] = {0,     -0.0,   1,     -1,     2,   0.5,  -2.5, 3, 1e-320,
                           1e200, -1e200, 1e308, -1e308, inf, -inf, nan,  7, -7};
    const auto pick = [&] { return pool[random() % std::size(pool)]; };
    const auto small_grid = [&] { return static_cast<double>(static_cast<int>(random() % 7) - 3); };

    for (int round = 0; round < 3000; ++round) {
        const bool exotic = round % 2 == 0;
        const std::size_t count = round % 4 < 2 ? random() % 40 : 40 + random() % 300;
        std::vector<Point> points;
        for (std::size_t i = 0; i < count; ++i) {
            points.push_back(exotic ? Point{pick(), pick()} : Point{small_grid(), small_grid()});
        }
        const NearestPointIndex index(points);
        for (int query = 0; query < 20; ++query) {
            const Point q =
                exotic ? Point{pick(), pick()} : Point{small_grid() / 2, small_grid() / 2};
            const std::size_t expected = nearest_by_scan(points, q.x, q.y);
            ASSERT_EQ(index.nearest(q.x, q.y), expected)
                << "round " << round << " query (" << q.x << ", " << q.y << ")";
            // Where the search starts never changes the answer, wherever it
            // points (out of the list included).
            const std::size_t likely = random() % (count + 2);
            ASSERT_EQ(index.nearest(q.x, q.y, likely), expected)
                << "round " << round << " query (" << q.x << ", " << q.y << ") from " << likely;
        }
    }

    for (int round = 0; round < 4; ++round) {
        std::vector<Point> points;
        for (int i = 0; i < 5000; ++i) {
            // Thousandths, as outlines carry them, in a 2400 × 1200 panel.
            points.push_back({static_cast<double>(random() % 2400000) / 1000,
                              -static_cast<double>(random() % 1200000) / 1000});
        }
        const NearestPointIndex index(points);
        for (int query = 0; query < 2000; ++query) {
            const Point q = query % 2 == 0 ? points[random() % points.size()]
                                           : Point{static_cast<double>(random() % 2500) - 50,
                                                   -static_cast<double>(random() % 1300) + 50};
            const std::size_t expected = nearest_by_scan(points, q.x, q.y);
            ASSERT_EQ(index.nearest(q.x, q.y), expected);
            ASSERT_EQ(index.nearest(q.x, q.y, static_cast<std::size_t>(query)), expected);
        }
    }
}

// A query standing exactly on a point of a long list: the first point at that
// position wins, unless an earlier one lies so close that the squared
// distance comes out 0 as well.
TEST(NearestPointIndex, QueriesStandingOnAPoint) {
    std::vector<Point> points;
    for (int i = 0; i < 100; ++i) points.push_back({100.0 + i, -50.0 - i});
    points[10] = {1, 1e-200};
    points[20] = {2, 3};
    points[30] = {1, 0};
    points[40] = {2, 3};
    points[50] = {1e-200, 1e-200};
    points[60] = {-0.0, 0};
    points[70] = {0, -0.0};
    const struct {
        const char* why;
        Point query;
        std::size_t expected;
    } cases[] = {
        {"the first of two at one position", {2, 3}, 20},
        {"a later point on the query loses to an earlier one 1e-200 away", {1, 0}, 10},
        {"standing on the earlier one", {1, 1e-200}, 10},
        {"zeros of either sign are one position", {0, 0}, 50},
        {"negative zeros too", {-0.0, -0.0}, 50},
        {"an ordinary point of the list", {155, -105}, 55},
    };
    const NearestPointIndex index(points);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(nearest_by_scan(points, c.query.x, c.query.y), c.expected);
        EXPECT_EQ(index.nearest(c.query.x, c.query.y), c.expected);
        for (const std::size_t likely : {std::size_t{0}, std::size_t{30}, std::size_t{99}}) {
            EXPECT_EQ(index.nearest(c.query.x, c.query.y, likely), c.expected);
        }
    }
}

}  // namespace
}  // namespace dravel
