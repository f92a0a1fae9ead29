#pragma once

#include "config/window_config.hpp"
#include "shell/runtime.hpp"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace rarezaru::shell::windows {

// The colour of the page's background (the style sheet's --bg), which the window paints where the
// web view does not cover it: the resize border and the moment before the page first draws.
inline constexpr COLORREF background_colour = RGB(0x0a, 0x0a, 0x0b);

// What the window tells its owner, on the UI thread. Each may be left empty.
struct window_events {
    // The rectangle the web view should cover (client coordinates) changed: a resize, maximise or
    // restore, or a DPI change. Only on a change, never for the empty client of a minimised window.
    std::function<void(const RECT& content)> content_changed;
    // The window moved on the screen; a web view places its pop-ups and input method by it.
    std::function<void()> moved;
    // The window was minimised (false) or came back from it (true): a hidden web view may rest.
    std::function<void(bool visible)> visibility_changed;
    // The window got the keyboard focus, which the web view should take over.
    std::function<void()> focused;
    // The window is being destroyed (closed by the user, the page or the system); its handle
    // is still valid during the call and never after.
    std::function<void()> destroyed;
};

// The program's one top-level window, built from the window configuration: without the system
// frame (the page draws its own title bar) but with the system's resizing, snapping, maximising,
// minimising, task-bar button and drop shadow, sized for the DPI of its monitor. The outer border
// resizes it with the rule every backend shares; the web view goes inside that border
// (content_bounds), which the window paints in the page's background colour.
class main_window final : public window_controls {
public:
    // Creates the window, not yet shown, on the primary monitor; the failure's description ends
    // with the system's text. The process should be per-monitor DPI aware (version 2) for the
    // window to follow each monitor's DPI; otherwise the system scales it as a bitmap.
    static std::variant<std::unique_ptr<main_window>, std::string> create(const config::window_config& config);

    main_window(const main_window&) = delete;
    main_window& operator=(const main_window&) = delete;
    // Destroys the window if it is still open, without telling `destroyed`.
    ~main_window() override;

    // Replaces what the window tells its owner; call it before show().
    void set_events(window_events events);
    // Shows the window as configured: maximised or not, focused or not; nothing when the
    // configuration makes it invisible.
    void show();

    // The window, or null once it is destroyed.
    [[nodiscard]] HWND handle() const { return window_; }
    [[nodiscard]] bool is_open() const { return window_ != nullptr; }
    // The rectangle the web view should cover, in client coordinates.
    [[nodiscard]] RECT content_bounds() const;
    // The DPI the window's sizes are scaled by now.
    [[nodiscard]] unsigned dpi() const { return dpi_; }

    void minimize() override;
    // Asks the window to close as the system's close command does; it is destroyed once the
    // message is handled, so never inside the caller's own event.
    void close() override;
    void set_always_on_top(bool on_top) override;
    // Hands the window to the system's move loop, as a press on a title bar does, while the
    // primary mouse button is down; false, and nothing done, when it is up.
    bool start_dragging() override;
    void toggle_maximize() override;

private:
    struct options {
        bool frameless;
        bool resizable;
        bool visible;
        bool focused;
        bool maximised;
        int min_width;
        int min_height;
    };

    explicit main_window(const config::window_config& config);

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    // Resizing by the border is possible now: a resizable window that is not maximised.
    [[nodiscard]] bool border_resizes() const;
    void load_icons();
    void report_content();
    void paint();

    options options_;
    HWND window_ = nullptr;
    unsigned dpi_ = USER_DEFAULT_SCREEN_DPI;
    window_events events_;
    // The last content rectangle told, so that the owner hears of changes only.
    RECT reported_{0, 0, 0, 0};
    bool minimised_ = false;
    // Loaded for the current DPI; destroyed with the window.
    HICON big_icon_ = nullptr;
    HICON small_icon_ = nullptr;
    HBRUSH background_ = nullptr;
};

}  // namespace rarezaru::shell::windows
