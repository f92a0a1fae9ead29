#pragma once

#include <functional>

namespace rarezaru::shell::gtk {

// Makes the calling thread the UI thread: the one that runs the GTK main loop.
void adopt_ui_thread();
[[nodiscard]] bool on_ui_thread();

// Queues `work` to run on the GTK main loop's thread after the current event; safe from any thread.
void post_to_ui(std::function<void()> work);

}  // namespace rarezaru::shell::gtk
