#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rarezaru::platform {

struct install_failure {
    std::string reason;
};

// Installs a verified artifact in place of the program at `executable`.
//
// Linux (install_linux.cpp): the artifact is the new executable. It is written to a temporary file
// in the executable's own folder, flushed to disk, made executable and renamed over the old file in
// one step. Until that rename the old file is untouched, so a failure at any point (or a crash, or
// a full disk) leaves the old program exactly as it was; the temporary file is removed on failure.
// The running process keeps its old image; the page then asks the process service to relaunch.
//
// Windows (install_windows.cpp, the port's job): the artifact is the NSIS installer. Write it to a
// temporary folder, start it through the shell's "open" verb with the passive-mode arguments, and
// once it has started end the program at once with status 0 so that the installer can replace the
// executable (the relaunch the page asks for then never runs). If it cannot be started, fail with
// the system's error and keep running.
std::optional<install_failure> install_artifact(const std::filesystem::path& executable, std::string_view artifact);

// Installs a verified Debian package (install_package_linux.cpp): writes it as `file_name` to the
// user's cache folder and opens it with the desktop's default program for Debian packages.
// Nothing once that program has started; the caller then ends the program so that the installer
// can replace it. Fails when no program is set for Debian packages or it cannot be started.
std::optional<install_failure> hand_package_to_installer(std::string_view package, const std::string& file_name);

}  // namespace rarezaru::platform
