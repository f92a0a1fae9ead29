/*
 * Checks the window's size, placement and border arithmetic as plain functions of numbers, with no
 * window created. Tables of cases feed most tests: each row holds the inputs and the expected
 * result, and its stream operator gives the text that names the row when a check fails. The
 * expected values are written out rather than computed, so an error in the scaling cannot repeat
 * itself in the test. Scaling comes first because sizes, border width and corner reach all depend
 * on it, with 96 dpi as 100 %.
 */
#include "shell/windows/window/window_geometry.hpp"

#include "rect_printing.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace {

namespace win = rarezaru::shell::windows;
using rarezaru::shell::resize_edge;

// The sizes expected below follow from this configuration, 1180 by 760 to open and 900 by 620 at
// least, so a change to either needs new numbers in the sizing cases.
constexpr auto config = rarezaru::config::main_window;

struct scaling_case {
    int logical;
    unsigned dpi;
    int physical;
};

std::ostream& operator<<(std::ostream& out, const scaling_case& c) { return out << c.logical << " at " << c.dpi << " dpi"; }

// The fixture has the name of the function it tests, and inside the test body the plain name means
// the fixture, so the call must keep its win:: prefix. The other fixtures named after functions
// need the same.
class physical_pixels : public testing::TestWithParam<scaling_case> {};

TEST_P(physical_pixels, scale_by_the_dpi_and_round_to_the_nearest_pixel) {
    EXPECT_EQ(win::physical_pixels(GetParam().logical, GetParam().dpi), GetParam().physical);
}

INSTANTIATE_TEST_SUITE_P(
    common_scales, physical_pixels,
    testing::Values(scaling_case{1180, 96, 1180}, scaling_case{1180, 120, 1475}, scaling_case{1180, 144, 1770},
                    scaling_case{760, 168, 1330}, scaling_case{900, 192, 1800},
                    // 7.5 and 10.5 pixels: a half goes up, as the system rounds its metrics.
                    scaling_case{6, 120, 8}, scaling_case{6, 168, 11}, scaling_case{12, 120, 15}, scaling_case{0, 144, 0}));

// The work area is in screen coordinates, while both sizes are in physical pixels after scaling
// and cutting.
struct sizing_case {
    const char* screen;
    unsigned dpi;
    RECT work_area;
    SIZE opening;
    SIZE minimum;
};

std::ostream& operator<<(std::ostream& out, const sizing_case& c) { return out << c.screen; }

class window_sizes : public testing::TestWithParam<sizing_case> {};

// Width and height are cut separately: at 144 dpi 1180 by 760 becomes 1770 by 1140, and only the
// height is cut, to 1040. The monitor with left -1600 and right 0 shows that the room is right
// minus left, 1600, not the right coordinate.
TEST_P(window_sizes, are_the_configured_logical_sizes_scaled_and_kept_on_the_work_area) {
    const auto& c = GetParam();
    EXPECT_EQ(win::opening_size(config, c.dpi, c.work_area), c.opening);
    EXPECT_EQ(win::minimum_size(config, c.dpi, c.work_area), c.minimum);
}

INSTANTIATE_TEST_SUITE_P(
    screens, window_sizes,
    testing::Values(
        sizing_case{"full HD at 100 %", 96, {0, 0, 1920, 1040}, {1180, 760}, {900, 620}},
        sizing_case{"full HD at 150 %: too tall, cut to the work area", 144, {0, 0, 1920, 1040}, {1770, 1040}, {1350, 930}},
        sizing_case{"1366 × 768 laptop at 100 %", 96, {0, 0, 1366, 728}, {1180, 728}, {900, 620}},
        sizing_case{"4K at 200 %", 192, {0, 0, 3840, 2100}, {2360, 1520}, {1800, 1240}},
        sizing_case{"work area below the minimum: both fit it", 144, {0, 0, 1280, 680}, {1280, 680}, {1280, 680}},
        sizing_case{"a monitor left of the primary one", 120, {-1600, 0, 0, 860}, {1475, 860}, {1125, 775}}));

struct placement_case {
    const char* where;
    SIZE size;
    RECT work_area;
    RECT expected;
};

std::ostream& operator<<(std::ostream& out, const placement_case& c) { return out << c.where; }

class centred_rect : public testing::TestWithParam<placement_case> {};

// Half the spare room goes before the window, counted from the work area's own corner: with a task
// bar on the left, 48 + (1872 - 1180) / 2 = 394. A size larger than the work area is not shrunk
// here; it starts at the top-left corner and runs over the right and bottom.
TEST_P(centred_rect, centres_on_the_work_area_and_stays_in_it) {
    const auto& c = GetParam();
    EXPECT_EQ(win::centred_rect(c.size, c.work_area), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    work_areas, centred_rect,
    testing::Values(placement_case{"full HD", {1180, 760}, {0, 0, 1920, 1040}, {370, 140, 1550, 900}},
                    placement_case{"task bar on the left", {1180, 760}, {48, 0, 1920, 1080}, {394, 160, 1574, 920}},
                    placement_case{"task bar on top", {1180, 760}, {0, 40, 1920, 1080}, {370, 180, 1550, 940}},
                    placement_case{"monitor left of the primary", {1180, 760}, {-1920, 0, 0, 1040}, {-1550, 140, -370, 900}},
                    placement_case{"odd room rounds down", {1181, 761}, {0, 0, 1920, 1040}, {369, 139, 1550, 900}},
                    placement_case{"exactly the work area", {1366, 728}, {0, 0, 1366, 728}, {0, 0, 1366, 728}},
                    placement_case{"larger than the work area", {1400, 800}, {10, 20, 1290, 700}, {10, 20, 1410, 820}}));

TEST(hit_test_code, names_each_edge_as_the_system_frame_would) {
    const std::pair<resize_edge, LRESULT> codes[] = {
        {resize_edge::north_west, HTTOPLEFT},       {resize_edge::north, HTTOP},
        {resize_edge::north_east, HTTOPRIGHT},      {resize_edge::west, HTLEFT},
        {resize_edge::east, HTRIGHT},               {resize_edge::south_west, HTBOTTOMLEFT},
        {resize_edge::south, HTBOTTOM},             {resize_edge::south_east, HTBOTTOMRIGHT},
        {resize_edge::none, HTCLIENT},
    };
    // An enum class has no stream output of its own, so the cast lets a failure show which edge it
    // was.
    for (const auto& [edge, code] : codes) EXPECT_EQ(win::hit_test_code(edge), code) << static_cast<int>(edge);
}

struct hit_case {
    const char* where;
    POINT point;
    unsigned dpi;
    LRESULT expected;
};

std::ostream& operator<<(std::ostream& out, const hit_case& c) { return out << c.where; }

class border_hit_test : public testing::TestWithParam<hit_case> {};

// Already in physical pixels, so it stays the same at 144 dpi; the last pixels inside are x = 1179
// and y = 759.
constexpr SIZE client{1180, 760};

// The border is 6 pixels deep at 96 dpi and 9 at 144. A corner reaches further along the edge, 12
// and 18 pixels, so (11, 2) is top-left but (12, 2) is top.
TEST_P(border_hit_test, of_a_1180_by_760_client_area) {
    const auto& c = GetParam();
    EXPECT_EQ(win::border_hit_test(c.point, client, c.dpi, true), c.expected) << c.point.x << ", " << c.point.y;
    // A maximised or fixed-size window resizes nowhere.
    EXPECT_EQ(win::border_hit_test(c.point, client, c.dpi, false), HTCLIENT);
}

INSTANTIATE_TEST_SUITE_P(
    at_100_and_150_percent, border_hit_test,
    testing::Values(hit_case{"left edge", {0, 380}, 96, HTLEFT}, hit_case{"left, last border pixel", {5, 380}, 96, HTLEFT},
                    hit_case{"left, first inner pixel", {6, 380}, 96, HTCLIENT},
                    hit_case{"left, 8 px in at 150 %", {8, 380}, 144, HTLEFT},
                    hit_case{"left, 9 px in at 150 %", {9, 380}, 144, HTCLIENT},
                    hit_case{"right edge", {1179, 380}, 96, HTRIGHT}, hit_case{"top edge", {590, 0}, 96, HTTOP},
                    hit_case{"bottom edge", {590, 759}, 96, HTBOTTOM},
                    hit_case{"top-left corner", {0, 0}, 96, HTTOPLEFT},
                    hit_case{"top-left, 11 along the top", {11, 2}, 96, HTTOPLEFT},
                    hit_case{"top, 12 from the left", {12, 2}, 96, HTTOP},
                    hit_case{"top-left, 17 along the top at 150 %", {17, 2}, 144, HTTOPLEFT},
                    hit_case{"top-right corner", {1179, 0}, 96, HTTOPRIGHT},
                    hit_case{"bottom-left corner", {0, 759}, 96, HTBOTTOMLEFT},
                    hit_case{"bottom-right corner", {1179, 759}, 96, HTBOTTOMRIGHT},
                    hit_case{"centre", {590, 380}, 96, HTCLIENT},
                    hit_case{"outside the window", {-3, 380}, 96, HTCLIENT}));

// The inset equals the depth of the resize border: at 96 dpi pixel 5 still resizes and the content
// starts at 6.
TEST(content_rect, leaves_the_scaled_border_to_the_window_while_it_resizes) {
    EXPECT_EQ(win::content_rect(client, 96, true), (RECT{6, 6, 1174, 754}));
    EXPECT_EQ(win::content_rect(client, 144, true), (RECT{9, 9, 1171, 751}));
}

TEST(content_rect, is_the_whole_client_area_when_the_border_does_not_resize) {
    EXPECT_EQ(win::content_rect({1920, 1040}, 144, false), (RECT{0, 0, 1920, 1040}));
}

TEST(content_rect, of_a_client_area_narrower_than_two_borders_is_empty_not_inverted) {
    const RECT narrow = win::content_rect({10, 4}, 96, true);
    // IsRectEmpty is also true for an inverted rectangle, so the order of the sides is checked
    // first. A plain inset of 6 would put the left side at 6 and the right at 10 - 6 = 4.
    EXPECT_GE(narrow.right, narrow.left);
    EXPECT_GE(narrow.bottom, narrow.top);
    EXPECT_TRUE(::IsRectEmpty(&narrow));
}

}  // namespace
