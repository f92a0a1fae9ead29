#pragma once

// Watches for the program's error box as a user would see it: a top-level dialog captioned
// "Rarezaru". It reads the box's text, notes whether the running marker is held meanwhile, and
// presses OK, so that the run() waiting on the box returns.

#include "shell/windows/running_marker.hpp"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace rarezaru::test::windows {

struct seen_box {
    bool shown = false;
    std::wstring text;
    bool marker_held = false;
};

class message_box_watch {
public:
    message_box_watch() : watcher_{[this] { watch(); }} {}
    message_box_watch(const message_box_watch&) = delete;
    message_box_watch& operator=(const message_box_watch&) = delete;
    ~message_box_watch() { stop(); }

    // Stops watching (a box that never came is not waited for any longer) and says what was seen.
    seen_box stop() {
        stopping_ = true;
        if (watcher_.joinable()) watcher_.join();
        return seen_;
    }

private:
    static BOOL CALLBACK collect_text(HWND child, LPARAM into) {
        wchar_t class_name[16] = {};
        ::GetClassNameW(child, class_name, 16);
        if (std::wstring(class_name) != L"Static") return TRUE;
        wchar_t text[2048] = {};
        ::GetWindowTextW(child, text, 2048);
        if (text[0]) *reinterpret_cast<std::wstring*>(into) += text;
        return TRUE;
    }

    void watch() {
        // Long enough for any start; the test fails on what it saw, never on the time it took.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stopping_ && std::chrono::steady_clock::now() < give_up) {
            if (HWND box = ::FindWindowW(L"#32770", L"Rarezaru")) {
                seen_.shown = true;
                ::EnumChildWindows(box, collect_text, reinterpret_cast<LPARAM>(&seen_.text));
                if (HANDLE marker = ::OpenMutexW(SYNCHRONIZE, FALSE, shell::windows::running_marker_name)) {
                    seen_.marker_held = true;
                    ::CloseHandle(marker);
                }
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    seen_box seen_;
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

}  // namespace rarezaru::test::windows
