// A packaged program is updated by the system's package installer, not by writing over its own
// files (which belong to the package manager): the verified package, downloaded into the user's
// cache folder, is named there and opened with the desktop's default program for Debian packages,
// as a double click in the file manager would.
#include "platform/install.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace rarezaru::platform {
namespace {

constexpr const char* debian_package_type = "application/vnd.debian.binary-package";

struct gobject_unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using gobject_ptr = std::unique_ptr<T, gobject_unref>;

struct error_free {
    void operator()(GError* error) const { g_error_free(error); }
};

// The folder keeps only this package: the ones handed over before have been installed or given up.
// Renamed from its download's name, so the handler never sees half a package.
std::optional<install_failure> place_package(const std::filesystem::path& downloaded, const std::filesystem::path& path) {
    std::error_code error;
    std::vector<std::filesystem::path> earlier;
    for (std::filesystem::directory_iterator entry(path.parent_path(), error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path() != downloaded) earlier.push_back(entry->path());
    }
    for (const auto& old : earlier) std::filesystem::remove(old, error);
    std::filesystem::rename(downloaded, path, error);
    if (error) return install_failure{"cannot write " + path.string() + ": " + error.message()};
    return std::nullopt;
}

}  // namespace

std::filesystem::path package_folder() { return std::filesystem::path(g_get_user_cache_dir()) / "rarezaru" / "updates"; }

std::optional<install_failure> hand_package_to_installer(download_file& package, const std::string& file_name) {
    // Looked up before the package is placed: with no handler, its download goes when it is dropped.
    const gobject_ptr<GAppInfo> handler(g_app_info_get_default_for_type(debian_package_type, FALSE));
    if (!handler) return install_failure{std::string("no program is set to open Debian packages (") + debian_package_type + ")"};

    const std::filesystem::path path = package_folder() / file_name;
    if (::fsync(package.fd_) != 0) return install_failure{"cannot write " + package.path().string()};
    if (auto failed = place_package(package.path(), path)) return failed;
    // The installer is handed the very file that was checked, or nothing: another program of the
    // same user may have put a file of its own under the download's name after the check.
    if (!package.is_named(path)) {
        ::unlink(path.c_str());
        return install_failure{"the update's file was changed after its check; nothing was handed over"};
    }
    ::close(std::exchange(package.fd_, -1));  // renamed: nothing left to remove

    const gobject_ptr<GFile> file(g_file_new_for_path(path.c_str()));
    GList files{file.get(), nullptr, nullptr};
    GError* raw_error = nullptr;
    if (!g_app_info_launch(handler.get(), &files, nullptr, &raw_error)) {
        const std::unique_ptr<GError, error_free> error(raw_error);
        return install_failure{std::string(g_app_info_get_name(handler.get())) + " could not be started" +
                               (error ? std::string(": ") + error->message : std::string())};
    }
    return std::nullopt;
}

}  // namespace rarezaru::platform
