/*
 * Checks which window edge or corner a pointer position belongs to, from the point, the window
 * size and the border widths. One table of points tries both sides of each boundary with the
 * default border, and two more tests cover custom widths and windows so small that the corners
 * overlap.
 */
#include "shell/resize_edge.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

using rarezaru::shell::resize_edge;
using rarezaru::shell::resize_edge_at;

// With the default border the right side starts at 1180 - 6 = 1174 and the bottom at 760 - 6 =
// 754. The far corners start at 1180 - 12 = 1168 and 760 - 12 = 748.
constexpr int width = 1180;
constexpr int height = 760;

struct point_case {
    const char* where;
    double x;
    double y;
    resize_edge expected;
};

// Lets GoogleTest print the name of a case instead of its raw bytes. It is found through the
// argument's namespace, so it must stay in the same one as point_case.
std::ostream& operator<<(std::ostream& out, const point_case& c) { return out << c.where; }

// Holds no state; each table entry becomes a test of its own, so one wrong point does not hide the
// others.
class resize_edge_of_a_point : public testing::TestWithParam<point_case> {};

TEST_P(resize_edge_of_a_point, in_a_1180_by_760_window) {
    const auto& c = GetParam();
    EXPECT_EQ(resize_edge_at(c.x, c.y, width, height), c.expected) << c.where << " at " << c.x << ", " << c.y;
}

// Every ordered comparison with NaN is false, so a check that only looks for x < 0 or x >= width
// would take it for a point in the window.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Near limits are exclusive and far ones inclusive: 5.9 is still west and 6 is not, while 1174 is
// east and 1173.9 is not. A corner is a 12 by 12 square, so (10, 10) belongs to it although it is
// past the 6 pixels of both sides. The window itself ends before its size: 1179.5 is in it and
// 1180 is not.
INSTANTIATE_TEST_SUITE_P(
    sides_corners_and_inside, resize_edge_of_a_point,
    testing::Values(
        // The outermost pixel of each side and the last one of its 6-pixel border; one more is inside.
        point_case{"left, outermost", 0, 380, resize_edge::west},
        point_case{"left, innermost", 5.9, 380, resize_edge::west},
        point_case{"left, just inside", 6, 380, resize_edge::none},
        point_case{"right, outermost", 1179.5, 380, resize_edge::east},
        point_case{"right, innermost", 1174, 380, resize_edge::east},
        point_case{"right, just inside", 1173.9, 380, resize_edge::none},
        point_case{"top, outermost", 590, 0, resize_edge::north},
        point_case{"top, innermost", 590, 5, resize_edge::north},
        point_case{"top, just inside", 590, 6, resize_edge::none},
        point_case{"bottom, outermost", 590, 759, resize_edge::south},
        point_case{"bottom, innermost", 590, 754, resize_edge::south},
        point_case{"bottom, just inside", 590, 753, resize_edge::none},
        // Corners reach 12 pixels along both sides, beyond a side's 6.
        point_case{"top-left corner", 0, 0, resize_edge::north_west},
        point_case{"top-left, 11 along the top", 11, 2, resize_edge::north_west},
        point_case{"top-left, 11 down the left", 2, 11, resize_edge::north_west},
        point_case{"top-left, diagonal inside both sides", 10, 10, resize_edge::north_west},
        point_case{"top, 12 from the left", 12, 2, resize_edge::north},
        point_case{"left, 12 from the top", 2, 12, resize_edge::west},
        point_case{"top-right corner", 1179, 0, resize_edge::north_east},
        point_case{"top-right, 11 along the top", 1168, 3, resize_edge::north_east},
        point_case{"top, 12 from the right", 1167, 3, resize_edge::north},
        point_case{"bottom-left corner", 0, 759, resize_edge::south_west},
        point_case{"bottom-left, 11 up the left", 4, 748, resize_edge::south_west},
        point_case{"left, 12 from the bottom", 4, 747, resize_edge::west},
        point_case{"bottom-right corner", 1179, 759, resize_edge::south_east},
        point_case{"bottom-right, diagonal", 1170, 750, resize_edge::south_east},
        point_case{"right, 12 from the bottom", 1175, 747, resize_edge::east},
        // The middle of the window, and points that are not in it at all.
        point_case{"centre", 590, 380, resize_edge::none},
        point_case{"left of the window", -1, 380, resize_edge::none},
        point_case{"right of the window", 1180, 380, resize_edge::none},
        point_case{"above the window", 590, -0.5, resize_edge::none},
        point_case{"below the window", 590, 760, resize_edge::none},
        point_case{"not a number", nan, 380, resize_edge::none}));

TEST(resize_edge, uses_the_given_border_widths) {
    // The side width comes first, then the corner length. The corner now starts at 1180 - 20 =
    // 1160, so 1159 is only north.
    const rarezaru::shell::resize_border wide{10, 20};
    EXPECT_EQ(resize_edge_at(9, 300, width, height, wide), resize_edge::west);
    EXPECT_EQ(resize_edge_at(10, 300, width, height, wide), resize_edge::none);
    EXPECT_EQ(resize_edge_at(1160, 2, width, height, wide), resize_edge::north_east);
    EXPECT_EQ(resize_edge_at(1159, 2, width, height, wide), resize_edge::north);
}

TEST(resize_edge, in_a_window_smaller_than_two_corners_goes_by_the_nearer_corner) {
    // 20 × 15: the corner zones overlap.
    EXPECT_EQ(resize_edge_at(9, 7, 20, 15), resize_edge::north_west);
    // Corners of 12 in a width of 20 overlap for x from 8 up to 12, so the middle decides: 9 goes
    // left, and 10, equally far from both sides, goes right. In the height of 15 the middle is
    // 7.5, which puts 7 at the top and 8 at the bottom.
    EXPECT_EQ(resize_edge_at(10, 7, 20, 15), resize_edge::north_east);
    EXPECT_EQ(resize_edge_at(10, 8, 20, 15), resize_edge::south_east);
    // An empty window contains no point, not even its origin.
    EXPECT_EQ(resize_edge_at(0, 0, 0, 0), resize_edge::none);
}

}  // namespace
