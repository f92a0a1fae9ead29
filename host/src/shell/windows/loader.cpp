/*
 * Loads the WebView2 loader from the program's folder and returns its environment-creating entry
 * point, or a message naming the step that failed.
 */
#include "shell/windows/loader.hpp"

#include "platform/system_text_windows.hpp"

#include <system_error>

namespace rarezaru::shell::windows {

// `program_folder` must be absolute: LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR requires a fully qualified
// file name.
std::variant<webview2::create_environment_function, std::string> load_webview2(const std::filesystem::path& program_folder) {
    const std::filesystem::path file = program_folder / loader_file_name;
    // Selects the overload that does not throw, so a failed file query is reported as a missing
    // loader.
    std::error_code error;
    const auto where = platform::windows::utf8_from_wide(program_folder.native()).value_or("the program's folder");
    if (!std::filesystem::is_regular_file(file, error)) return "the WebView2 loader (WebView2Loader.dll) is missing from " + where;
    // The loader's own dependencies come from its folder and the system's, never the search path.
    HMODULE library = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) return "the WebView2 loader cannot be loaded: " + platform::windows::error_text(::GetLastError());
    FARPROC entry = ::GetProcAddress(library, webview2::create_environment_entry_name);
    if (!entry) {
        ::FreeLibrary(library);
        return std::string("the WebView2 loader has no entry point ") + webview2::create_environment_entry_name;
    }
    // The library stays loaded on success, because the returned pointer is valid only while it is.
    return reinterpret_cast<webview2::create_environment_function>(reinterpret_cast<void*>(entry));
}

}  // namespace rarezaru::shell::windows
