#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace rarezaru::shell::windows {

// Work handed to the UI thread from any thread: the web view may be touched only from the thread
// that created it. A hidden window of the queue's own wakes the UI thread's message loop; the work
// itself waits in the queue, so nothing is lost or leaked when the window goes first. The window is
// a top-level one, never shown, rather than message-only, because only top-level windows hear that
// the session ends.
class ui_queue {
public:
    static constexpr const wchar_t* window_class = L"RarezaruUiQueue";

    // Made on the UI thread, which must run a message loop for the work to run.
    ui_queue();
    ui_queue(const ui_queue&) = delete;
    ui_queue& operator=(const ui_queue&) = delete;
    // Work still queued is dropped unrun.
    ~ui_queue();

    // Queues `work` to run on the UI thread, in the order posted; safe from any thread.
    void post(std::function<void()> work);
    [[nodiscard]] bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread_; }

    // Called on the UI thread when the user's session ends (sign-out, shutdown). The process may be
    // ended as soon as it returns, so it must finish what the program does on its way out.
    void on_session_end(std::function<void()> ending) { session_end_ = std::move(ending); }

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void run_queued();

    std::thread::id ui_thread_;
    HWND window_ = nullptr;
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::function<void()> session_end_;
};

}  // namespace rarezaru::shell::windows
