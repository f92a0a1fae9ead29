#pragma once

#include "shell/windows/webview2.hpp"

#include <filesystem>
#include <string>
#include <variant>

namespace rarezaru::shell::windows {

inline constexpr const wchar_t* loader_file_name = L"WebView2Loader.dll";

// Loads WebView2Loader.dll from `program_folder` alone (the full path; never the search path, so
// no file elsewhere is taken for it) and finds its entry point. The failure's description says
// what is missing. The library stays loaded for the life of the process.
std::variant<webview2::create_environment_function, std::string> load_webview2(const std::filesystem::path& program_folder);

}  // namespace rarezaru::shell::windows
