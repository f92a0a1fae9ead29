#pragma once

#include <filesystem>
#include <optional>
#include <string>

// What the commands need from the operating system. Each platform implements these in its own file
// (platform_linux.cpp, ...); nothing else in the commands knows which system runs.
namespace rarezaru::commands::platform {

// An environment variable's value as UTF-8; nothing when it is unset or not valid Unicode.
std::optional<std::string> environment_variable(const char* name);

// The per-user, machine-local application data folder; nothing when it cannot be determined.
std::optional<std::filesystem::path> local_app_data_folder();

// The running executable's own path; nothing when it cannot be determined.
std::optional<std::filesystem::path> executable_path();

}  // namespace rarezaru::commands::platform
