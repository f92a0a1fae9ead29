#pragma once

namespace rarezaru::shell::windows {

// The named mutex that says the program runs. The installer waits while it exists before it
// replaces any file, so an update never overwrites the program under itself.
inline constexpr const wchar_t* running_marker_name = L"Local\\app.rarezaru.Rarezaru";

// Creates the marker and holds it until the process ends (the system releases it then, however
// the process ends). A second copy of the program holds the same mutex too; that is no failure.
void hold_running_marker();

}  // namespace rarezaru::shell::windows
