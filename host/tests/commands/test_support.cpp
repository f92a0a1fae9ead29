/*
 * Gives tests a private folder, environment variable and working folder, each held by an object
 * that puts things back when it is destroyed. The environment and the working folder belong to the
 * whole process, so tests that change them must not overlap on several threads.
 */
#include "test_support.hpp"

#include "platform/platform.hpp"

#ifdef _WIN32
#include <windows.h>

#include <random>
#endif

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace rarezaru::commands::testing {

#ifdef _WIN32
temp_folder::temp_folder() {
    // create_directory returns false for a name already taken, so a clash with another run draws a
    // new number instead of sharing its folder.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() / ("rarezaru-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}
#else
temp_folder::temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rarezaru-test-XXXXXX").string();
    // mkdtemp creates the folder and writes the chosen name over the X's in place, hence the
    // modifiable string.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}
#endif

temp_folder::~temp_folder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// `relative` must not be absolute: joining would then drop the temporary folder, and the file
// would land outside it and outlive the test.
std::filesystem::path temp_folder::write(const std::filesystem::path& relative, std::string_view content) const {
    const std::filesystem::path target = path_ / relative;
    std::filesystem::create_directories(target.parent_path());
    // Binary mode keeps line breaks as given, so the file has exactly the size of `content`.
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file) throw std::runtime_error("cannot write " + target.string());
    return target;
}

namespace {

#ifdef _WIN32
// The process's own environment, which the platform layer reads, in UTF-16; an empty value is set,
// not removed.
void set_or_unset(const char* name, const std::optional<std::string>& value) {
    const std::wstring wide_name = std::filesystem::u8path(name).wstring();
    if (value) {
        ::SetEnvironmentVariableW(wide_name.c_str(), std::filesystem::u8path(*value).wstring().c_str());
    } else {
        ::SetEnvironmentVariableW(wide_name.c_str(), nullptr);
    }
}
#else
void set_or_unset(const char* name, const std::optional<std::string>& value) {
    // An empty string is set as an empty value; only an absent one removes the variable.
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}
#endif

}  // namespace

scoped_environment_variable::scoped_environment_variable(const char* name, const std::optional<std::string>& value)
    : name_(name) {
    // Must come before the change, or the destructor would restore the test's own value.
    previous_ = platform::environment_variable(name);
    set_or_unset(name, value);
}

scoped_environment_variable::~scoped_environment_variable() { set_or_unset(name_.c_str(), previous_); }

scoped_working_folder::scoped_working_folder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

// Declare this after the temporary folder it enters, so that the process has left the folder
// before it is removed.
scoped_working_folder::~scoped_working_folder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace rarezaru::commands::testing
