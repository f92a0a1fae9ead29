#pragma once

#include <string_view>

namespace rarezaru::config {

// The one window the program opens. Sizes are logical pixels; the shell scales them.
struct window_config {
    std::string_view label;
    std::string_view title;
    std::string_view document;  // path of the embedded document the window loads
    int width;
    int height;
    int min_width;
    int min_height;
    bool centred;
    bool decorated;
    bool resizable;
    bool always_on_top;
    bool visible;
    bool focused;
    bool maximised;
};

// The user interface draws its own title bar, so the system frame is off; the page toggles
// always-on-top itself at run time.
inline constexpr window_config main_window{
    .label = "main",
    .title = "Rarezaru",
    .document = "/index.html",
    .width = 1180,
    .height = 760,
    .min_width = 900,
    .min_height = 620,
    .centred = true,
    .decorated = false,
    .resizable = true,
    .always_on_top = false,
    .visible = true,
    .focused = true,
    .maximised = false,
};

}  // namespace rarezaru::config
