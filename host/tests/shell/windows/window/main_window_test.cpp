#include "shell/windows/window/main_window.hpp"

#include "rect_printing.hpp"
#include "shell/windows/window/window_geometry.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace win = rarezaru::shell::windows;
constexpr auto config = rarezaru::config::main_window;

// Runs the messages waiting for this thread's windows, as the program's loop would.
void pump_messages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

RECT primary_work_area() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

RECT window_rect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

SIZE size_of(const RECT& rect) { return {rect.right - rect.left, rect.bottom - rect.top}; }

// The client area in screen coordinates.
RECT client_on_screen(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// The window's answer to a pointer at (x, y) from its top-left corner.
LRESULT hit_test(HWND window, int x, int y) {
    const RECT rect = window_rect(window);
    return ::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(rect.left + x, rect.top + y));
}

SIZE least_track_size(HWND window) {
    MINMAXINFO limits{};
    ::SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    return {limits.ptMinTrackSize.x, limits.ptMinTrackSize.y};
}

// Everything the window tells its owner, in order.
struct heard {
    std::vector<RECT> contents;
    std::vector<bool> visibility;
    int destroyed = 0;
};

class main_window : public testing::Test {
protected:
    void SetUp() override {
        auto created = win::main_window::create(config);
        auto* failure = std::get_if<std::string>(&created);
        ASSERT_EQ(failure, nullptr) << *failure;
        window_ = std::move(std::get<std::unique_ptr<win::main_window>>(created));
        window_->set_events({
            .content_changed = [this](const RECT& content) { heard_.contents.push_back(content); },
            .moved = {},
            .visibility_changed = [this](bool visible) { heard_.visibility.push_back(visible); },
            .focused = {},
            .destroyed = [this] { ++heard_.destroyed; },
        });
        window_->show();
        pump_messages();
    }

    [[nodiscard]] HWND handle() const { return window_->handle(); }
    [[nodiscard]] RECT client() const {
        RECT rect{};
        ::GetClientRect(handle(), &rect);
        return rect;
    }

    std::unique_ptr<win::main_window> window_;
    heard heard_;
};

TEST_F(main_window, opens_frameless_centred_on_the_work_area_at_the_configured_size) {
    const RECT work_area = primary_work_area();
    const SIZE expected = win::opening_size(config, window_->dpi(), work_area);
    EXPECT_EQ(window_rect(handle()), win::centred_rect(expected, work_area));
    // No frame: the client area is the whole window.
    EXPECT_EQ(client_on_screen(handle()), window_rect(handle()));

    wchar_t title[32]{};
    ::GetWindowTextW(handle(), title, 32);
    EXPECT_STREQ(title, L"Rarezaru");
    EXPECT_TRUE(::IsWindowVisible(handle()));
    // The system's frame styles stay, for snapping, the window menu and the shadow.
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(handle(), GWL_STYLE));
    for (const DWORD kept : {DWORD{WS_CAPTION}, DWORD{WS_THICKFRAME}, DWORD{WS_MINIMIZEBOX}, DWORD{WS_MAXIMIZEBOX}}) {
        EXPECT_EQ(style & kept, kept) << std::hex << kept;
    }
    EXPECT_EQ(::GetWindowLongPtrW(handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // A test program has no icon resource: the window has none, and opened all the same.
    EXPECT_EQ(::SendMessageW(handle(), WM_GETICON, ICON_BIG, 0), 0);
}

TEST_F(main_window, keeps_the_minimum_size_at_its_dpi) {
    const SIZE least = win::minimum_size(config, window_->dpi(), primary_work_area());
    EXPECT_EQ(least_track_size(handle()), least);
    // The system holds a smaller size to it.
    ::SetWindowPos(handle(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(size_of(window_rect(handle())), least);
}

TEST_F(main_window, answers_resize_codes_on_its_border_only) {
    const SIZE size = size_of(window_rect(handle()));
    const int right = static_cast<int>(size.cx) - 1;
    const int bottom = static_cast<int>(size.cy) - 1;
    const int middle_x = right / 2;
    const int middle_y = bottom / 2;
    const struct {
        const char* where;
        int x;
        int y;
        LRESULT expected;
    } points[] = {
        {"left", 0, middle_y, HTLEFT},
        {"left, innermost border pixel", 5, middle_y, HTLEFT},
        {"left, inside", 6, middle_y, HTCLIENT},
        {"right", right, middle_y, HTRIGHT},
        {"top", middle_x, 0, HTTOP},
        {"bottom", middle_x, bottom, HTBOTTOM},
        {"top-left", 0, 0, HTTOPLEFT},
        {"top-left, along the top", 11, 1, HTTOPLEFT},
        {"top-right", right, 0, HTTOPRIGHT},
        {"bottom-left", 0, bottom, HTBOTTOMLEFT},
        {"bottom-right", right, bottom, HTBOTTOMRIGHT},
        {"centre", middle_x, middle_y, HTCLIENT},
    };
    ASSERT_EQ(window_->dpi(), unsigned{USER_DEFAULT_SCREEN_DPI}) << "the points are those of a 100 % screen";
    for (const auto& point : points) EXPECT_EQ(hit_test(handle(), point.x, point.y), point.expected) << point.where;
    // The web view goes inside that border, so the pointer meets the window itself there.
    EXPECT_EQ(window_->content_bounds(), win::content_rect(size, window_->dpi(), true));
}

TEST_F(main_window, tells_each_new_content_rectangle_once) {
    heard_.contents.clear();
    ::SetWindowPos(handle(), nullptr, 0, 0, 950, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(handle(), nullptr, 20, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(handle(), nullptr, 0, 0, 950, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(heard_.contents.size(), 1u);
    EXPECT_EQ(heard_.contents[0], (RECT{6, 6, 944, 694}));
}

TEST_F(main_window, fills_the_work_area_when_maximised_and_resizes_by_no_border_then) {
    const RECT restored = window_rect(handle());
    heard_.contents.clear();

    window_->toggle_maximize();
    pump_messages();
    ASSERT_TRUE(::IsZoomed(handle()));
    const RECT work_area = primary_work_area();
    EXPECT_EQ(client_on_screen(handle()), work_area);
    EXPECT_EQ(::SendMessageW(handle(), WM_NCHITTEST, 0, MAKELPARAM(work_area.left, work_area.top)), HTCLIENT);
    EXPECT_EQ(::SendMessageW(handle(), WM_NCHITTEST, 0, MAKELPARAM(work_area.left, work_area.top + 300)), HTCLIENT);
    // The web view covers it all.
    ASSERT_FALSE(heard_.contents.empty());
    EXPECT_EQ(heard_.contents.back(), client());
    EXPECT_EQ(window_->content_bounds(), client());

    window_->toggle_maximize();
    pump_messages();
    EXPECT_FALSE(::IsZoomed(handle()));
    EXPECT_EQ(window_rect(handle()), restored);
    EXPECT_EQ(hit_test(handle(), 0, 300), HTLEFT);
    EXPECT_EQ(heard_.contents.back(), win::content_rect(size_of(restored), window_->dpi(), true));
}

TEST_F(main_window, follows_a_dpi_change_to_the_suggested_rectangle) {
    heard_.contents.clear();
    const RECT work_area = primary_work_area();
    // What the system sends when the window moves to a 150 % monitor (here, in place), with the
    // window at that monitor's least size: the border, the minimum and the content all scale.
    const SIZE least = win::minimum_size(config, 144, work_area);
    RECT suggested{work_area.left, work_area.top, work_area.left + least.cx, work_area.top + least.cy};
    ::SendMessageW(handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window_->dpi(), 144u);
    EXPECT_EQ(window_rect(handle()), suggested);
    EXPECT_EQ(least_track_size(handle()), least);
    EXPECT_EQ(hit_test(handle(), 8, 300), HTLEFT);
    EXPECT_EQ(hit_test(handle(), 9, 300), HTCLIENT);
    // Once, though both the size and the DPI changed.
    EXPECT_EQ(heard_.contents, (std::vector<RECT>{{9, 9, least.cx - 9, least.cy - 9}}));

    // Back to 100 % at the same size: only the border changed, and the content is told so.
    ::SendMessageW(handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window_rect(handle()), suggested);
    EXPECT_EQ(heard_.contents,
              (std::vector<RECT>{{9, 9, least.cx - 9, least.cy - 9}, {6, 6, least.cx - 6, least.cy - 6}}));
}

TEST_F(main_window, stays_on_top_while_asked_to) {
    window_->set_always_on_top(true);
    EXPECT_NE(::GetWindowLongPtrW(handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    window_->set_always_on_top(false);
    EXPECT_EQ(::GetWindowLongPtrW(handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(main_window, refuses_to_start_a_move_with_no_button_down) {
    ASSERT_EQ(::GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
    EXPECT_FALSE(window_->start_dragging());
    MSG message;
    EXPECT_FALSE(::PeekMessageW(&message, handle(), WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_NOREMOVE));
}

TEST_F(main_window, hands_a_press_to_the_system_move_loop_while_the_button_is_down) {
    INPUT press{};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    ASSERT_EQ(::SendInput(1, &press, sizeof press), 1u);
    const bool started = window_->start_dragging();
    MSG message{};
    // Taken off the queue unhandled: the move loop itself would wait for the release.
    const bool posted = ::PeekMessageW(&message, handle(), WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE);
    INPUT release = press;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &release, sizeof release);
    pump_messages();
    EXPECT_TRUE(started);
    ASSERT_TRUE(posted);
    EXPECT_EQ(message.wParam, WPARAM{HTCAPTION});
}

TEST_F(main_window, minimises_and_says_it_is_hidden_until_restored) {
    window_->minimize();
    pump_messages();
    EXPECT_TRUE(::IsIconic(handle()));
    ::ShowWindow(handle(), SW_RESTORE);
    pump_messages();
    EXPECT_EQ(heard_.visibility, (std::vector<bool>{false, true}));
}

TEST_F(main_window, closes_as_the_system_close_does) {
    const HWND closing = handle();
    window_->close();
    // Not inside the call: the caller may be an event of the web view the window holds.
    EXPECT_TRUE(::IsWindow(closing));
    pump_messages();
    EXPECT_FALSE(::IsWindow(closing));
    EXPECT_EQ(heard_.destroyed, 1);
    EXPECT_FALSE(window_->is_open());
    EXPECT_EQ(window_->handle(), nullptr);
    // The operations of a closed window do nothing.
    window_->toggle_maximize();
    EXPECT_FALSE(window_->start_dragging());
}

TEST(main_window_creation, fails_with_a_description_for_a_title_that_is_not_utf8) {
    auto bad = config;
    bad.title = "\xff\xfe";
    auto created = win::main_window::create(bad);
    ASSERT_TRUE(std::holds_alternative<std::string>(created));
    EXPECT_NE(std::get<std::string>(created).find("title"), std::string::npos) << std::get<std::string>(created);
}

}  // namespace
