#include "shell/windows/window/main_window.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

// This program has an icon among its resources (test_icon.rc), as the program has.
namespace {

namespace win = rarezaru::shell::windows;

// The width of an icon's image, in pixels; 0 for none.
int icon_width(LPARAM icon) {
    ICONINFO info{};
    if (!icon || !::GetIconInfo(reinterpret_cast<HICON>(icon), &info)) return 0;
    BITMAP image{};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof image, &image);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return static_cast<int>(image.bmWidth);
}

int shown_icon_width(HWND window, WPARAM kind) {
    return icon_width(static_cast<LPARAM>(::SendMessageW(window, WM_GETICON, kind, 0)));
}

TEST(main_window_icon, is_the_program_s_own_at_the_sizes_of_the_window_s_dpi) {
    auto created = win::main_window::create(rarezaru::config::main_window);
    auto* failure = std::get_if<std::string>(&created);
    ASSERT_EQ(failure, nullptr) << *failure;
    const auto& window = std::get<std::unique_ptr<win::main_window>>(created);
    const unsigned dpi = window->dpi();
    EXPECT_EQ(shown_icon_width(window->handle(), ICON_BIG), ::GetSystemMetricsForDpi(SM_CXICON, dpi));
    EXPECT_EQ(shown_icon_width(window->handle(), ICON_SMALL), ::GetSystemMetricsForDpi(SM_CXSMICON, dpi));

    // Moved to a 150 % monitor, the window loads the icon again at that monitor's sizes.
    RECT suggested{};
    ::GetWindowRect(window->handle(), &suggested);
    ::SendMessageW(window->handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(shown_icon_width(window->handle(), ICON_BIG), ::GetSystemMetricsForDpi(SM_CXICON, 144));
    EXPECT_EQ(shown_icon_width(window->handle(), ICON_SMALL), ::GetSystemMetricsForDpi(SM_CXSMICON, 144));
    EXPECT_NE(::GetSystemMetricsForDpi(SM_CXICON, 144), ::GetSystemMetricsForDpi(SM_CXICON, dpi));
}

}  // namespace
