// A packaged program is updated by the system's package installer, not by writing over its own
// files (which belong to the package manager): the verified package, downloaded into the user's
// cache folder, is named there and opened with the desktop's default program for Debian packages,
// as a double click in the file manager would.
#include "platform/install_common.hpp"

#include <gio/gio.h>

#include <memory>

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

}  // namespace

std::optional<install_failure> hand_installer_over(download_file& package, const std::string& file_name) {
    // Looked up before the package is placed: with no handler, its download goes when it is dropped.
    const gobject_ptr<GAppInfo> handler(g_app_info_get_default_for_type(debian_package_type, FALSE));
    if (!handler) return install_failure{std::string("no program is set to open Debian packages (") + debian_package_type + ")"};

    if (auto failed = place_installer(package, file_name)) return failed;

    const gobject_ptr<GFile> file(g_file_new_for_path(package.path().c_str()));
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
