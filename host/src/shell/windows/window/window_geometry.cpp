/*
 * Turns configured logical sizes and a DPI into physical pixels, and from those derives the
 * window's opening rectangle, its resize border and the web view's area. Nothing is stored: the
 * caller passes the current DPI, work area or client size each time, so results must be recomputed
 * when one changes. The hit test and the content rectangle both take their border from border_at,
 * which keeps the strip left uncovered as wide as the side that resizes.
 */
#include "shell/windows/window/window_geometry.hpp"

#include <algorithm>

namespace rarezaru::shell::windows {
namespace {

LONG width_of(const RECT& rect) { return rect.right - rect.left; }
LONG height_of(const RECT& rect) { return rect.bottom - rect.top; }

}  // namespace

int physical_pixels(int logical, unsigned dpi) {
    // MulDiv multiplies in 64 bits before dividing, and rounds halves up: 5 logical pixels at 144
    // dpi are 7.5, giving 8.
    return ::MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

resize_border border_at(unsigned dpi) {
    const resize_border logical;
    return {physical_pixels(logical.side, dpi), physical_pixels(logical.corner, dpi)};
}

SIZE minimum_size(const config::window_config& config, unsigned dpi, const RECT& work_area) {
    return {std::min<LONG>(physical_pixels(config.min_width, dpi), width_of(work_area)),
            std::min<LONG>(physical_pixels(config.min_height, dpi), height_of(work_area))};
}

SIZE opening_size(const config::window_config& config, unsigned dpi, const RECT& work_area) {
    const SIZE least = minimum_size(config, dpi, work_area);
    // The minimum is applied last so that it wins over a smaller configured size; it is already
    // capped to the work area, so the result still fits.
    return {std::max(std::min<LONG>(physical_pixels(config.width, dpi), width_of(work_area)), least.cx),
            std::max(std::min<LONG>(physical_pixels(config.height, dpi), height_of(work_area)), least.cy)};
}

RECT centred_rect(SIZE size, const RECT& work_area) {
    // Without the floor of 0, a 1200-wide window on a 1000-wide area would start 100 pixels left
    // of it.
    const LONG left = work_area.left + std::max<LONG>(0, (width_of(work_area) - size.cx) / 2);
    const LONG top = work_area.top + std::max<LONG>(0, (height_of(work_area) - size.cy) / 2);
    return {left, top, left + size.cx, top + size.cy};
}

LRESULT hit_test_code(resize_edge edge) {
    switch (edge) {
    case resize_edge::north_west: return HTTOPLEFT;
    case resize_edge::north: return HTTOP;
    case resize_edge::north_east: return HTTOPRIGHT;
    case resize_edge::west: return HTLEFT;
    case resize_edge::east: return HTRIGHT;
    case resize_edge::south_west: return HTBOTTOMLEFT;
    case resize_edge::south: return HTBOTTOM;
    case resize_edge::south_east: return HTBOTTOMRIGHT;
    case resize_edge::none: break;
    }
    return HTCLIENT;
}

LRESULT border_hit_test(POINT point, SIZE client, unsigned dpi, bool resizable) {
    if (!resizable) return HTCLIENT;
    return hit_test_code(resize_edge_at(point.x, point.y, static_cast<int>(client.cx), static_cast<int>(client.cy), border_at(dpi)));
}

RECT content_rect(SIZE client, unsigned dpi, bool resizable) {
    if (!resizable) return {0, 0, client.cx, client.cy};
    const LONG side = border_at(dpi).side;
    // A client area narrower than two borders leaves the web view no room rather than a negative one.
    const LONG right = std::max(side, client.cx - side);
    const LONG bottom = std::max(side, client.cy - side);
    return {side, side, right, bottom};
}

}  // namespace rarezaru::shell::windows
