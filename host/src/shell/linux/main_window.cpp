#include "shell/linux/main_window.hpp"

#include "shell/linux/gobject_ptr.hpp"

#include <algorithm>
#include <string>

namespace rarezaru::shell::gtk {
namespace {

// The work area of the monitor the window will open on: the screen less panels and docks.
GdkRectangle work_area() {
    GdkRectangle area{0, 0, 0, 0};
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return area;
}

}  // namespace

main_window::main_window(const config::window_config& config, WebKitWebView* view)
    : window_{GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))}, border_{GTK_WIDGET(view)} {
    const std::string title(config.title);
    gtk_window_set_title(window_, title.c_str());
    gtk_window_set_decorated(window_, config.decorated ? TRUE : FALSE);
    gtk_window_set_resizable(window_, config.resizable ? TRUE : FALSE);
    gtk_window_set_keep_above(window_, config.always_on_top ? TRUE : FALSE);

    // GTK 3 sizes are logical pixels already. A screen smaller than the configured size gets a
    // window that fits its work area; the minimum size still holds.
    const GdkRectangle area = work_area();
    const int width = area.width > 0 ? std::min(config.width, area.width) : config.width;
    const int height = area.height > 0 ? std::min(config.height, area.height) : config.height;
    gtk_window_set_default_size(window_, width, height);
    GdkGeometry limits{};
    limits.min_width = config.min_width;
    limits.min_height = config.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
    if (config.centred) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    if (config.maximised) gtk_window_maximize(window_);

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view));
    gtk_widget_add_events(GTK_WIDGET(view), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_button_release), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
}

main_window::~main_window() { destroy(); }

void main_window::set_icon(std::string_view png) {
    if (!window_ || png.empty()) return;
    const auto loader = gobject_ptr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return;
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) != FALSE;
    // Closed whether or not the bytes went in: a loader must be closed before it goes.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr) != FALSE;
    if (!written || !closed) return;
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader.get())) gtk_window_set_icon(window_, icon);
}

void main_window::present() {
    if (!window_) return;
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);
}

void main_window::destroy() {
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

void main_window::minimize() {
    if (window_) gtk_window_iconify(window_);
}

void main_window::close() {
    if (window_) gtk_window_close(window_);
}

void main_window::set_always_on_top(bool on_top) {
    if (window_) gtk_window_set_keep_above(window_, on_top ? TRUE : FALSE);
}

bool main_window::start_dragging() {
    if (!window_ || !last_press_.down) return false;
    // The window manager takes the pointer from here, so the web view never sees this release.
    last_press_.down = false;
    gtk_window_begin_move_drag(window_, static_cast<gint>(last_press_.button), last_press_.x_root, last_press_.y_root,
                               last_press_.time);
    return true;
}

void main_window::toggle_maximize() {
    if (!window_) return;
    if (gtk_window_is_maximized(window_)) {
        gtk_window_unmaximize(window_);
    } else {
        gtk_window_maximize(window_);
    }
}

gboolean main_window::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    // GTK adds a second event for a double press; the plain press before it is the one that counts.
    if (event->type == GDK_BUTTON_PRESS) {
        static_cast<main_window*>(self)->last_press_ = {true, event->button, static_cast<gint>(event->x_root),
                                                        static_cast<gint>(event->y_root), event->time};
    }
    return FALSE;  // the web view still gets every press
}

gboolean main_window::on_button_release(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto& last = static_cast<main_window*>(self)->last_press_;
    if (event->button == last.button) last.down = false;
    return FALSE;
}

void main_window::on_destroy(GtkWidget*, gpointer self) {
    static_cast<main_window*>(self)->window_ = nullptr;
    if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace rarezaru::shell::gtk
