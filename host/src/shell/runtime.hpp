#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>

namespace rarezaru::shell {

// What the running shell offers the services.
class runtime {
public:
    virtual ~runtime() = default;

    // Runs `task` on a worker of the task runtime. Returns false, with the task destroyed unrun,
    // when the runtime is full or stopping. Workers never touch the window or the web view.
    virtual bool spawn(std::function<void()> task) = 0;
    // Sends `payload` to the page's listener on `channel` (see openChannel in the page's core
    // module); safe from any thread. Events for a channel nobody listens to are dropped.
    virtual void emit(std::uint64_t channel, const nlohmann::json& payload) = 0;
    // UI thread only: ends the event loop; the program then exits with `status`.
    virtual void exit(int status) = 0;
    // UI thread only: ends the event loop; the program then starts again from its executable file.
    virtual void restart() = 0;
};

// The operations the page may ask of its own window. UI thread only.
class window_controls {
public:
    virtual ~window_controls() = default;
    virtual void minimize() = 0;
    virtual void close() = 0;
    virtual void set_always_on_top(bool on_top) = 0;
    // Starts moving the window with the pointer; false, and nothing done, once the button that
    // pressed the web view is up again (a move started then would stick the window to the pointer).
    virtual bool start_dragging() = 0;
    virtual void toggle_maximize() = 0;
};

}  // namespace rarezaru::shell
