#pragma once

#include "update/manifest.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace rarezaru::update::testing {

// The platform the flow tests update as, the one this system's builds are: the bare executable,
// replaced in place, on Linux; the installer, handed to the system, on Windows.
platform_identity this_system();

// A platform key this system never installs: another system's.
std::string other_system_key();

#ifdef _WIN32
// The bytes of the stand-in installer (stand_in_installer.cpp), a Windows program: started, it
// writes the parameters of its command line to installer_record(its own path) and ends. They are
// built into the test program, which therefore runs wherever it is copied to.
std::string stand_in_installer();
std::filesystem::path installer_record(const std::filesystem::path& installer);
// The record of the installer started from `installer`, once it has appeared (up to a minute, for
// a first start under Wine); nothing when none did.
std::optional<std::string> wait_for_record(const std::filesystem::path& installer);
#endif

}  // namespace rarezaru::update::testing
