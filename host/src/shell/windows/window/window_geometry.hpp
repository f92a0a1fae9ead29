#pragma once

#include "config/window_config.hpp"
#include "shell/resize_edge.hpp"

#include <windows.h>

// The decisions behind the frameless window's size, place and border, as plain functions of the
// DPI and the rectangles the system reports, so that they are checked without a window.
namespace rarezaru::shell::windows {

// `logical` pixels at `dpi`, rounded to the nearest whole pixel as the system scales its own
// metrics (96 dpi is 100 %).
[[nodiscard]] int physical_pixels(int logical, unsigned dpi);

// The resize border at `dpi`: the logical border of every backend, scaled.
[[nodiscard]] resize_border border_at(unsigned dpi);

// The window's size when it opens at `dpi`: the configured size, no larger than `work_area`
// (a small or high-DPI screen), and no smaller than the minimum size there.
[[nodiscard]] SIZE opening_size(const config::window_config& config, unsigned dpi, const RECT& work_area);

// The least size the user may give the window at `dpi`, no larger than `work_area`: a high-DPI
// screen whose work area is smaller than the scaled minimum still gets a window that fits on it.
[[nodiscard]] SIZE minimum_size(const config::window_config& config, unsigned dpi, const RECT& work_area);

// A `size` rectangle centred on `work_area`, clamped into it; a size larger than the work area
// starts at its top-left corner.
[[nodiscard]] RECT centred_rect(SIZE size, const RECT& work_area);

// The system's hit-test code for a pointer on `edge` of the window's border: HTLEFT, HTTOPRIGHT
// and so on; HTCLIENT for none.
[[nodiscard]] LRESULT hit_test_code(resize_edge edge);

// The hit-test answer for a pointer at `point` (client coordinates) of a window whose client area
// is `client` × the window: a resize code on its border at `dpi`, HTCLIENT elsewhere and whenever
// the window cannot be resized (`resizable` false, or maximised).
[[nodiscard]] LRESULT border_hit_test(POINT point, SIZE client, unsigned dpi, bool resizable);

// Where the web view goes in a client area of `client`: all of it when the border cannot resize
// (`resizable` false or maximised), else all but the border's width along each side, so that the
// pointer reaches the window itself (and its hit test) there rather than the web view's window.
[[nodiscard]] RECT content_rect(SIZE client, unsigned dpi, bool resizable);

}  // namespace rarezaru::shell::windows
