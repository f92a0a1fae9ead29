#pragma once

#include <string>
#include <string_view>

namespace rarezaru::shell::windows {

// Why the web view could not start, as the user can mend it: the loader is part of Rarezaru's
// own installation, which installing again puts back; the runtime is the system's.
enum class startup_failure_kind { loader_missing, runtime_unavailable };

// The text of the box shown when the web view cannot start (no loader beside the program, no
// runtime, a runtime that fails to start): what is missing, where to get it, and the same line the
// program prints on its standard error.
std::wstring startup_failure_text(startup_failure_kind kind, std::string_view description);

// The description of a runtime that is missing or cannot start: the loader's or the runtime's
// result, in the system's own words.
std::string runtime_failure_description(long result);

// Shows that text in a modal error box captioned with the program's name, and returns once the
// user has closed it. A program started from the Start menu has no console, so this box is the
// only place the user learns why nothing opened.
void show_startup_failure(startup_failure_kind kind, std::string_view description);

}  // namespace rarezaru::shell::windows
