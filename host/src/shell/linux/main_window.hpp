#pragma once

#include "config/window_config.hpp"
#include "shell/linux/border_resize.hpp"
#include "shell/runtime.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace rarezaru::shell::gtk {

// The app's one window around its web view, built from the window configuration, and the
// operations the page may ask of it.
class main_window final : public window_controls {
public:
    // Builds the window (not yet shown) around `view`; closing it ends the GTK main loop.
    main_window(const config::window_config& config, WebKitWebView* view);
    main_window(const main_window&) = delete;
    main_window& operator=(const main_window&) = delete;
    ~main_window() override;

    // Gives the window the icon in `png` (a PNG file's bytes), which the title bar and the task
    // switcher show; nothing when it is empty or does not decode.
    void set_icon(std::string_view png);
    // Shows the window and gives it the focus.
    void present();
    // Destroys the window now (it may already be gone).
    void destroy();
    [[nodiscard]] bool is_open() const { return window_ != nullptr; }

    void minimize() override;
    void close() override;
    void set_always_on_top(bool on_top) override;
    bool start_dragging() override;
    void toggle_maximize() override;

private:
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);

    // The last press of a pointer button on the web view, while that button is still down.
    struct press {
        bool down = false;
        guint button = 0;
        gint x_root = 0;
        gint y_root = 0;
        guint32 time = 0;
    };

    GtkWindow* window_;
    // Made before the press handler below is connected, so that a press on the border never
    // counts as the press a move may start from.
    border_resize border_;
    press last_press_;
};

}  // namespace rarezaru::shell::gtk
