#include "shell/resize_edge.hpp"

#include <cmath>

namespace rarezaru::shell {

resize_edge resize_edge_at(double x, double y, int width, int height, resize_border border) {
    if (!(x >= 0 && y >= 0 && x < width && y < height)) return resize_edge::none;
    // Whole pixels from the nearer side on each axis, so that every side's border is equally
    // wide: the first pixel column is 0 from the left, the last one 0 from the right.
    const int column = static_cast<int>(std::floor(x));
    const int row = static_cast<int>(std::floor(y));
    const bool upper = row <= height - 1 - row;
    const bool leftward = column <= width - 1 - column;
    const int vertical = upper ? row : height - 1 - row;
    const int horizontal = leftward ? column : width - 1 - column;

    if (vertical < border.corner && horizontal < border.corner) {
        if (upper) return leftward ? resize_edge::north_west : resize_edge::north_east;
        return leftward ? resize_edge::south_west : resize_edge::south_east;
    }
    if (vertical < border.side) return upper ? resize_edge::north : resize_edge::south;
    if (horizontal < border.side) return leftward ? resize_edge::west : resize_edge::east;
    return resize_edge::none;
}

}  // namespace rarezaru::shell
