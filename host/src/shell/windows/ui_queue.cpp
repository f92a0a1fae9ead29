#include "shell/windows/ui_queue.hpp"

#include <utility>

namespace rarezaru::shell::windows {
namespace {

constexpr UINT run_message = WM_APP + 1;

void register_class(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = procedure;
    description.hInstance = instance;
    description.lpszClassName = ui_queue::window_class;
    // A second queue registers the same class again; that failure is harmless.
    ::RegisterClassExW(&description);
}

}  // namespace

ui_queue::ui_queue() : ui_thread_{std::this_thread::get_id()} {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    register_class(instance, &ui_queue::window_procedure);
    // A tool window is never listed in the task bar or the task switcher; it is never shown either.
    window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, ui_queue::window_class, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (window_) ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ui_queue::~ui_queue() {
    if (window_) ::DestroyWindow(window_);
    std::lock_guard lock{mutex_};
    queue_.clear();
}

void ui_queue::post(std::function<void()> work) {
    bool wake = false;
    {
        std::lock_guard lock{mutex_};
        // One wake-up is pending while the queue holds work: the message runs all of it.
        wake = queue_.empty();
        queue_.push_back(std::move(work));
    }
    if (wake && window_) ::PostMessageW(window_, run_message, 0, 0);
}

void ui_queue::run_queued() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock{mutex_};
        ready.swap(queue_);
    }
    for (auto& work : ready) {
        // An exception must not cross the window procedure into the system's code.
        try {
            work();
        } catch (...) {
        }
    }
}

LRESULT CALLBACK ui_queue::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == run_message) {
        if (auto* queue = reinterpret_cast<ui_queue*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) queue->run_queued();
        return 0;
    }
    if (message == WM_ENDSESSION && wparam) {
        auto* queue = reinterpret_cast<ui_queue*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (queue && queue->session_end_) {
            try {
                queue->session_end_();
            } catch (...) {
            }
        }
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace rarezaru::shell::windows
