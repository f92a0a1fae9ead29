#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rarezaru::commands::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // Writes `content` byte for byte to `relative` under the folder, making the folders on the way.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view content) const;

private:
    std::filesystem::path path_;
};

// Sets (or, with nothing, unsets) an environment variable and restores its old state at the end.
// Only for tests that run no other thread while it is alive.
class scoped_environment_variable {
public:
    scoped_environment_variable(const char* name, const std::optional<std::string>& value);
    ~scoped_environment_variable();
    scoped_environment_variable(const scoped_environment_variable&) = delete;
    scoped_environment_variable& operator=(const scoped_environment_variable&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Makes `folder` the process's working folder and returns to the old one at the end.
// Only for tests that run no other thread while it is alive.
class scoped_working_folder {
public:
    explicit scoped_working_folder(const std::filesystem::path& folder);
    ~scoped_working_folder();
    scoped_working_folder(const scoped_working_folder&) = delete;
    scoped_working_folder& operator=(const scoped_working_folder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace rarezaru::commands::testing
