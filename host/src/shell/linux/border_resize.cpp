#include "shell/linux/border_resize.hpp"

namespace rarezaru::shell::gtk {
namespace {

constexpr auto any_button = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK | GDK_BUTTON4_MASK | GDK_BUTTON5_MASK;

GdkWindowEdge gdk_edge(resize_edge edge) {
    switch (edge) {
    case resize_edge::north_west: return GDK_WINDOW_EDGE_NORTH_WEST;
    case resize_edge::north: return GDK_WINDOW_EDGE_NORTH;
    case resize_edge::north_east: return GDK_WINDOW_EDGE_NORTH_EAST;
    case resize_edge::west: return GDK_WINDOW_EDGE_WEST;
    case resize_edge::east: return GDK_WINDOW_EDGE_EAST;
    case resize_edge::south_west: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case resize_edge::south: return GDK_WINDOW_EDGE_SOUTH;
    case resize_edge::south_east:
    case resize_edge::none: break;
    }
    return GDK_WINDOW_EDGE_SOUTH_EAST;
}

// Cursor names of the CSS set; GDK falls back to the X core cursors when a theme lacks one.
const char* cursor_name(resize_edge edge) {
    switch (edge) {
    case resize_edge::north_west: return "nw-resize";
    case resize_edge::north: return "n-resize";
    case resize_edge::north_east: return "ne-resize";
    case resize_edge::west: return "w-resize";
    case resize_edge::east: return "e-resize";
    case resize_edge::south_west: return "sw-resize";
    case resize_edge::south: return "s-resize";
    case resize_edge::south_east: return "se-resize";
    case resize_edge::none: break;
    }
    return "default";
}

bool can_resize(GtkWindow* window) {
    if (!gtk_window_get_resizable(window)) return false;
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    if (!surface) return false;
    return (gdk_window_get_state(surface) & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) == 0;
}

}  // namespace

border_resize::border_resize(GtkWidget* content) : content_{gobject_ptr<GtkWidget>::share(content)} {
    gtk_widget_add_events(content, GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(content, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(content, "motion-notify-event", G_CALLBACK(on_motion), this);
    g_signal_connect(content, "leave-notify-event", G_CALLBACK(on_leave), this);
}

border_resize::~border_resize() { g_signal_handlers_disconnect_by_data(content_.get(), this); }

resize_edge border_resize::edge_under(GdkWindow* event_window, double x, double y) const {
    // The content fills the window, so its own surface's edges are the window's.
    GdkWindow* surface = gtk_widget_get_window(content_.get());
    if (!surface || event_window != surface) return resize_edge::none;
    GtkWidget* toplevel = gtk_widget_get_toplevel(content_.get());
    if (!GTK_IS_WINDOW(toplevel) || !can_resize(GTK_WINDOW(toplevel))) return resize_edge::none;
    return resize_edge_at(x, y, gdk_window_get_width(surface), gdk_window_get_height(surface));
}

GdkCursor* border_resize::cursor_of(resize_edge edge) {
    auto& cursor = cursors_.at(static_cast<std::size_t>(edge));
    if (!cursor) {
        cursor = gobject_ptr<GdkCursor>::adopt(gdk_cursor_new_from_name(gtk_widget_get_display(content_.get()), cursor_name(edge)));
    }
    return cursor.get();
}

void border_resize::show_cursor(resize_edge edge) {
    if (edge == shown_) return;
    GdkWindow* surface = gtk_widget_get_window(content_.get());
    if (!surface) return;
    if (shown_ == resize_edge::none) content_cursor_ = gobject_ptr<GdkCursor>::share(gdk_window_get_cursor(surface));
    if (edge == resize_edge::none) {
        gdk_window_set_cursor(surface, content_cursor_.get());
        content_cursor_ = {};
    } else {
        gdk_window_set_cursor(surface, cursor_of(edge));
    }
    shown_ = edge;
}

gboolean border_resize::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto& me = *static_cast<border_resize*>(self);
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    const resize_edge edge = me.edge_under(event->window, event->x, event->y);
    if (edge == resize_edge::none) return FALSE;
    // A double press on the border arrives as one more event after the second press; it is the
    // border's too, and must not reach the page as a double click.
    if (event->type == GDK_BUTTON_PRESS) {
        gtk_window_begin_resize_drag(GTK_WINDOW(gtk_widget_get_toplevel(me.content_.get())), gdk_edge(edge),
                                     static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                                     static_cast<gint>(event->y_root), event->time);
    }
    return TRUE;
}

gboolean border_resize::on_motion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto& me = *static_cast<border_resize*>(self);
    // While a button is held the pointer belongs to whatever the press started (a selection, a
    // slider), border or not.
    const resize_edge edge = (event->state & any_button) != 0 ? resize_edge::none : me.edge_under(event->window, event->x, event->y);
    me.show_cursor(edge);
    // Kept from the page on the border, which would answer it by setting its own cursor over ours.
    return edge == resize_edge::none ? FALSE : TRUE;
}

gboolean border_resize::on_leave(GtkWidget*, GdkEventCrossing*, gpointer self) {
    static_cast<border_resize*>(self)->show_cursor(resize_edge::none);
    return FALSE;
}

}  // namespace rarezaru::shell::gtk
