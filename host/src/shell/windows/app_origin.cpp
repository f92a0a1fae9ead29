/*
 * Classifies URIs by exact, case-sensitive text comparison, with is_app_uri as the shared test.
 */
#include "shell/windows/app_origin.hpp"

namespace rarezaru::shell::windows {

// The size check comes first so that indexing past the bare origin stays in range.
bool is_app_uri(std::wstring_view uri) { return uri.size() > app_origin.size() && uri.starts_with(app_origin) && uri[app_origin.size()] == L'/'; }

std::wstring_view app_path(std::wstring_view uri) {
    if (!is_app_uri(uri)) return {};
    std::wstring_view path = uri.substr(app_origin.size());
    return path.substr(0, path.find_first_of(L"?#"));
}

bool navigation_allowed(std::wstring_view uri) { return is_app_uri(uri) || uri == L"about:blank" || uri == L"about:srcdoc"; }

}  // namespace rarezaru::shell::windows
