#pragma once

namespace rarezaru::shell {

// The part of a frameless window's outer border that a pointer grabs to resize it.
enum class resize_edge { none, north_west, north, north_east, west, east, south_west, south, south_east };

// How far in from the window's outer edge the border reaches, in logical pixels. Corners reach
// further, along both sides, so that they are not a target of a pixel or two.
struct resize_border {
    int side = 6;
    int corner = 12;
};

// The edge or corner of a `width` × `height` window under a pointer at (`x`, `y`), measured from
// the window's top-left corner; none inside the border and outside the window.
[[nodiscard]] resize_edge resize_edge_at(double x, double y, int width, int height, resize_border border = {});

}  // namespace rarezaru::shell
