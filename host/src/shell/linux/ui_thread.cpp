/*
 * Records one thread's id for comparison and queues work on GLib's main loop. Until
 * adopt_ui_thread() runs, the stored id matches no running thread, so on_ui_thread() is false
 * everywhere.
 */
#include "shell/linux/ui_thread.hpp"

#include <glib.h>

#include <atomic>
#include <thread>

namespace rarezaru::shell::gtk {
namespace {

std::atomic<std::thread::id> ui_thread_id;

}  // namespace

void adopt_ui_thread() { ui_thread_id = std::this_thread::get_id(); }

bool on_ui_thread() { return ui_thread_id.load() == std::this_thread::get_id(); }

void post_to_ui(std::function<void()> work) {
    using work_type = std::function<void()>;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<work_type*>(data))();
            // One run per call: removing the source also triggers the deleter below.
            return G_SOURCE_REMOVE;
        },
        new work_type(std::move(work)), [](gpointer data) { delete static_cast<work_type*>(data); });
}

}  // namespace rarezaru::shell::gtk
