// The parts of the install that read the same on every system: the download's ownership of its
// file, where installers wait, and how a verified installer is put in its place.
#include "platform/install_common.hpp"

#include "platform/platform.hpp"

#include <system_error>
#include <utility>
#include <vector>

namespace rarezaru::platform {

download_file::download_file(download_file&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::exchange(other.path_, {})) {}

download_file& download_file::operator=(download_file&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

download_file::~download_file() { discard(); }

std::filesystem::path package_folder() {
    // The shell never starts without the program's folders, so the temporary folder is never met.
    const auto folders = user_app_folders();
    const auto app_folder = std::filesystem::path(std::u8string(app_folder_name.begin(), app_folder_name.end()));
    return (folders ? folders->cache : std::filesystem::temp_directory_path() / app_folder) / "updates";
}

std::optional<install_failure> place_installer(download_file& installer, const std::string& file_name) {
    const std::filesystem::path downloaded = installer.path();
    const std::filesystem::path folder = downloaded.parent_path();
    std::error_code error;
    std::vector<std::filesystem::path> earlier;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path() != downloaded) earlier.push_back(entry->path());
    }
    // One that cannot be removed (an installer still running from it, a download another run holds
    // open) stays; the rename below fails only if it holds the very name.
    for (const auto& old : earlier) std::filesystem::remove(old, error);
    if (auto failed = installer.rename_to(file_name)) return failed;
    // Whatever runs the installer is handed the very file that was checked, or nothing: another
    // program of the same user may have put a file of its own under the name.
    if (!installer.is_named(installer.path())) {
        std::filesystem::remove(installer.path(), error);
        return install_failure{"the update's file was changed after its check; nothing was handed over"};
    }
    installer.keep();  // renamed: nothing left to remove
    return std::nullopt;
}

}  // namespace rarezaru::platform
