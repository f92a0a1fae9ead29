#pragma once

#include "shell/linux/gobject_ptr.hpp"
#include "shell/resize_edge.hpp"

#include <gtk/gtk.h>

#include <array>

namespace rarezaru::shell::gtk {

// Lets the user resize a window that has no frame by dragging the outer few pixels of the widget
// that fills it, as with a system frame: the pointer shows a resize cursor there, and a press of
// the main button hands the resize to the window manager. The page sees no pointer event there.
// Nothing happens while the window is maximised or fullscreen, or when it is not resizable.
class border_resize {
public:
    // Make it before any other press handler of `content` is connected: a press on the border
    // goes no further. `content` must fill the window.
    explicit border_resize(GtkWidget* content);
    border_resize(const border_resize&) = delete;
    border_resize& operator=(const border_resize&) = delete;
    ~border_resize();

private:
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean on_leave(GtkWidget*, GdkEventCrossing* event, gpointer self);

    // The edge of the window under a pointer event at (x, y) in `event_window`.
    [[nodiscard]] resize_edge edge_under(GdkWindow* event_window, double x, double y) const;
    // Shows the cursor of `edge`, or gives back the content's own cursor for none.
    void show_cursor(resize_edge edge);
    GdkCursor* cursor_of(resize_edge edge);

    gobject_ptr<GtkWidget> content_;
    resize_edge shown_ = resize_edge::none;
    // The content's own cursor while a resize cursor stands in for it.
    gobject_ptr<GdkCursor> content_cursor_;
    // One per resize_edge, made on first use.
    std::array<gobject_ptr<GdkCursor>, 9> cursors_;
};

}  // namespace rarezaru::shell::gtk
