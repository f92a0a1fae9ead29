// A packaged program is updated by the system's package installer, not by writing over its own
// files (which belong to the package manager): the verified package is written to the user's cache
// folder and opened with the desktop's default program for Debian packages, as a double click in
// the file manager would.
#include "platform/install.hpp"

#include <gio/gio.h>

#include <fstream>
#include <memory>
#include <system_error>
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

// Where the package waits for the installer: the user's cache folder, which outlives this program.
std::filesystem::path package_folder() { return std::filesystem::path(g_get_user_cache_dir()) / "rarezaru" / "updates"; }

// Written under a temporary name and renamed, so the handler never sees half a package. The folder
// keeps only this package: the ones handed over before have been installed or given up.
std::optional<install_failure> write_package(const std::filesystem::path& path, std::string_view package) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return install_failure{"cannot create " + path.parent_path().string() + ": " + error.message()};
    std::vector<std::filesystem::path> earlier;
    for (std::filesystem::directory_iterator entry(path.parent_path(), error), end; !error && entry != end; entry.increment(error)) {
        earlier.push_back(entry->path());
    }
    for (const auto& old : earlier) std::filesystem::remove(old, error);
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(package.data(), static_cast<std::streamsize>(package.size()));
        out.flush();
        if (!out) {
            std::filesystem::remove(partial, error);
            return install_failure{"cannot write " + partial.string()};
        }
    }
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return install_failure{"cannot write " + path.string()};
    }
    return std::nullopt;
}

}  // namespace

std::optional<install_failure> hand_package_to_installer(std::string_view package, const std::string& file_name) {
    // Looked up before anything is written: with no handler there is nothing to leave behind.
    const gobject_ptr<GAppInfo> handler(g_app_info_get_default_for_type(debian_package_type, FALSE));
    if (!handler) return install_failure{std::string("no program is set to open Debian packages (") + debian_package_type + ")"};

    const std::filesystem::path path = package_folder() / file_name;
    if (auto failed = write_package(path, package)) return failed;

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
