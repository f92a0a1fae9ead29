#include "test_support.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace rarezaru::commands::testing {

temp_folder::temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rarezaru-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

temp_folder::~temp_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path temp_folder::write(const std::filesystem::path& relative, std::string_view content) const {
    const std::filesystem::path target = path_ / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file) throw std::runtime_error("cannot write " + target.string());
    return target;
}

namespace {

void set_or_unset(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

}  // namespace

scoped_environment_variable::scoped_environment_variable(const char* name, const std::optional<std::string>& value)
    : name_(name) {
    if (const char* previous = std::getenv(name)) previous_ = previous;
    set_or_unset(name, value);
}

scoped_environment_variable::~scoped_environment_variable() { set_or_unset(name_.c_str(), previous_); }

scoped_working_folder::scoped_working_folder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

scoped_working_folder::~scoped_working_folder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace rarezaru::commands::testing
