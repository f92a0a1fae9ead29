#include "shell/windows/window/main_window.hpp"

#include "platform/system_text_windows.hpp"
#include "shell/windows/window/window_geometry.hpp"

#include <dwmapi.h>
#include <shellscalingapi.h>
#include <windowsx.h>

namespace rarezaru::shell::windows {
namespace {

constexpr const wchar_t* class_name = L"Rarezaru.MainWindow";
// The program's icon in its resources (the executable's first icon); test programs have none.
constexpr WORD icon_resource = 1;

std::string failure(const char* what) { return std::string(what) + ": " + platform::windows::error_text(::GetLastError()); }

bool register_class(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // The border is painted whole again on every resize, as its place moves with the size.
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.lpszClassName = class_name;
    return ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

RECT work_area_of(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(monitor, &info)) return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    return info.rcWork;
}

unsigned dpi_of(HMONITOR monitor) {
    UINT x = USER_DEFAULT_SCREEN_DPI;
    UINT y = USER_DEFAULT_SCREEN_DPI;
    if (FAILED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) || x == 0) return USER_DEFAULT_SCREEN_DPI;
    return x;
}

bool primary_button_down() {
    // The asynchronous state is the physical button's; the primary one is the right button when
    // the user has swapped them.
    const int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (::GetAsyncKeyState(primary) & 0x8000) != 0;
}

}  // namespace

main_window::main_window(const config::window_config& config)
    : options_{!config.decorated, config.resizable, config.visible, config.focused, config.maximised, config.min_width,
               config.min_height},
      background_{::CreateSolidBrush(background_colour)} {}

std::variant<std::unique_ptr<main_window>, std::string> main_window::create(const config::window_config& config) {
    const auto title = platform::windows::wide_from_utf8(config.title);
    if (!title) return std::string("cannot create the window: its title is not valid UTF-8");
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    if (!register_class(instance, &main_window::procedure)) return failure("cannot register the window class");

    std::unique_ptr<main_window> self(new main_window(config));
    // The window opens on the primary monitor, at that monitor's DPI.
    const HMONITOR monitor = ::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    const RECT work_area = work_area_of(monitor);
    self->dpi_ = dpi_of(monitor);

    // The caption and the thick frame stay in the style even without a frame on screen: they are
    // what gives the window the system's snapping, maximise and minimise animations, the task
    // bar's window menu and, with the frame extended below, the drop shadow.
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    if (!config.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
    const DWORD ex_style = WS_EX_APPWINDOW | (config.always_on_top ? WS_EX_TOPMOST : 0);

    const SIZE inner = opening_size(config, self->dpi_, work_area);
    SIZE outer = inner;
    if (config.decorated) {
        RECT frame{0, 0, inner.cx, inner.cy};
        ::AdjustWindowRectExForDpi(&frame, style, FALSE, ex_style, self->dpi_);
        outer = {frame.right - frame.left, frame.bottom - frame.top};
    }
    const RECT place = centred_rect(outer, work_area);
    const int x = config.centred ? static_cast<int>(place.left) : CW_USEDEFAULT;
    const int y = config.centred ? static_cast<int>(place.top) : CW_USEDEFAULT;

    const HWND window = ::CreateWindowExW(ex_style, class_name, title->c_str(), style, x, y, static_cast<int>(outer.cx),
                                          static_cast<int>(outer.cy), nullptr, nullptr, instance, self.get());
    if (!window) return failure("cannot create the window");

    // A process that is not per-monitor aware sees every monitor at its own system DPI.
    if (const UINT actual = ::GetDpiForWindow(window); actual != 0) self->dpi_ = actual;
    if (self->options_.frameless) {
        // Room for the shadow: DWM draws it only for a window with some frame, and one pixel
        // along the bottom, under the window's own painted border, is enough.
        const MARGINS shadow{0, 0, 0, 1};
        ::DwmExtendFrameIntoClientArea(window, &shadow);
    }
    // The frame goes at the next size calculation; the size is set again for the window's DPI,
    // which the system may also have trimmed to the screen.
    const SIZE size = self->options_.frameless ? opening_size(config, self->dpi_, work_area) : outer;
    ::SetWindowPos(window, nullptr, 0, 0, static_cast<int>(size.cx), static_cast<int>(size.cy),
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    if (config.centred) {
        const RECT centred = centred_rect(size, work_area);
        ::SetWindowPos(window, nullptr, static_cast<int>(centred.left), static_cast<int>(centred.top), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    self->load_icons();
    self->report_content();
    return self;
}

main_window::~main_window() {
    // The owner is going away; it hears nothing more.
    events_ = {};
    if (window_) ::DestroyWindow(window_);
    if (big_icon_) ::DestroyIcon(big_icon_);
    if (small_icon_) ::DestroyIcon(small_icon_);
    if (background_) ::DeleteObject(background_);
}

void main_window::set_events(window_events events) { events_ = std::move(events); }

void main_window::show() {
    if (!window_ || !options_.visible) return;
    const int command = options_.maximised ? SW_SHOWMAXIMIZED : options_.focused ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
    ::ShowWindow(window_, command);
    if (options_.focused) ::SetForegroundWindow(window_);
}

RECT main_window::content_bounds() const {
    RECT client{0, 0, 0, 0};
    if (!window_ || !::GetClientRect(window_, &client)) return client;
    return content_rect({client.right - client.left, client.bottom - client.top}, dpi_, border_resizes());
}

void main_window::minimize() {
    if (window_) ::ShowWindow(window_, SW_MINIMIZE);
}

void main_window::close() {
    // Posted, and by the system's own command, so that it ends as Alt+F4 or the task bar's
    // "Close window" do, after the caller (a web view event, say) has returned.
    if (window_) ::PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void main_window::set_always_on_top(bool on_top) {
    if (!window_) return;
    ::SetWindowPos(window_, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool main_window::start_dragging() {
    if (!window_ || !primary_button_down()) return false;
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    // As if the press had been on a caption: the system's move loop then follows the pointer
    // until the button is up (and snaps, or restores a maximised window, as a title bar does).
    // Posted, since that loop runs until the release and the caller is a web view event.
    ::ReleaseCapture();
    ::PostMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
    return true;
}

void main_window::toggle_maximize() {
    if (!window_) return;
    ::ShowWindow(window_, ::IsZoomed(window_) ? SW_RESTORE : SW_MAXIMIZE);
}

bool main_window::border_resizes() const {
    return options_.frameless && options_.resizable && window_ && !::IsZoomed(window_);
}

void main_window::load_icons() {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const auto load = [&](int width_metric, int height_metric) {
        return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(icon_resource), IMAGE_ICON,
                                               ::GetSystemMetricsForDpi(width_metric, dpi_),
                                               ::GetSystemMetricsForDpi(height_metric, dpi_), LR_DEFAULTCOLOR));
    };
    HICON big = load(SM_CXICON, SM_CYICON);
    HICON small = load(SM_CXSMICON, SM_CYSMICON);
    // No icon in the program (a test program): the window goes without one.
    if (!big && !small) return;
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (big_icon_) ::DestroyIcon(big_icon_);
    if (small_icon_) ::DestroyIcon(small_icon_);
    big_icon_ = big;
    small_icon_ = small;
}

void main_window::report_content() {
    if (!window_ || minimised_) return;
    const RECT content = content_bounds();
    if (::EqualRect(&content, &reported_)) return;
    reported_ = content;
    if (events_.content_changed) events_.content_changed(content);
}

void main_window::paint() {
    PAINTSTRUCT paint{};
    if (HDC context = ::BeginPaint(window_, &paint)) {
        ::FillRect(context, &paint.rcPaint, background_);
        ::EndPaint(window_, &paint);
    }
}

LRESULT CALLBACK main_window::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<main_window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // Messages before WM_NCCREATE (the first WM_GETMINMAXINFO) find no window object yet.
    auto* self = reinterpret_cast<main_window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    return self->handle(message, wparam, lparam);
}

LRESULT main_window::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_NCCALCSIZE:
        if (!options_.frameless) break;
        // The client area is the whole window: no frame, no caption. A maximised window is
        // placed with its (invisible) frame beyond the monitor's edges, so its client area is
        // made the work area instead, which leaves the task bar in view.
        if (wparam == TRUE && ::IsZoomed(window_)) {
            auto* sizes = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
            sizes->rgrc[0] = work_area_of(::MonitorFromRect(&sizes->rgrc[0], MONITOR_DEFAULTTONEAREST));
        }
        return 0;
    case WM_NCHITTEST: {
        if (!options_.frameless) break;
        POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        RECT client{0, 0, 0, 0};
        if (!::ScreenToClient(window_, &point) || !::GetClientRect(window_, &client)) return HTCLIENT;
        return border_hit_test(point, {client.right, client.bottom}, dpi_, border_resizes());
    }
    case WM_NCACTIVATE:
        // Nothing of a frame to draw as active or inactive; -1 keeps the system from drawing one.
        if (options_.frameless) return ::DefWindowProcW(window_, message, wparam, -1);
        break;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        config::window_config least{};
        least.min_width = options_.min_width;
        least.min_height = options_.min_height;
        const SIZE inner = minimum_size(least, dpi_, work_area_of(::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST)));
        RECT outer{0, 0, inner.cx, inner.cy};
        if (!options_.frameless) {
            ::AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                                       static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE)), dpi_);
        }
        limits->ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
        return 0;
    }
    case WM_DPICHANGED: {
        dpi_ = LOWORD(wparam);
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        load_icons();
        // The border's width changed with the DPI even when the size did not.
        report_content();
        ::InvalidateRect(window_, nullptr, TRUE);
        return 0;
    }
    case WM_SIZE:
        if (wparam == SIZE_MINIMIZED) {
            if (!minimised_) {
                minimised_ = true;
                if (events_.visibility_changed) events_.visibility_changed(false);
            }
            return 0;
        }
        if (minimised_) {
            minimised_ = false;
            if (events_.visibility_changed) events_.visibility_changed(true);
        }
        report_content();
        return 0;
    case WM_MOVE:
        if (events_.moved) events_.moved();
        return 0;
    case WM_SETFOCUS:
        if (events_.focused) events_.focused();
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT fills it, once.
        return 1;
    case WM_PAINT:
        paint();
        return 0;
    case WM_DESTROY:
        if (events_.destroyed) events_.destroyed();
        return 0;
    default: break;
    }
    return ::DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace rarezaru::shell::windows
