#pragma once

#include "platform/install.hpp"
#include "update/download.hpp"
#include "update/manifest.hpp"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace rarezaru::update {

struct updater_settings {
    std::string manifest_url;       // HTTPS
    std::string public_key_base64;  // base64 of the two-line public-key file
    std::string running_version;    // the version offers must be newer than
    platform_identity platform;
    std::filesystem::path executable;  // the file an update replaces
    download_settings manifest_download;
    download_settings artifact_download;
    // An install updated by an installer ("deb", "nsis" kinds) runs this once the system has started
    // it, so that the installer can replace the program.
    std::function<void()> end_after_handover;
    // Where such an installer is downloaded into and waits for the system (platform::package_folder()).
    std::filesystem::path package_folder;
};

// The compiled-in settings, for the program at `executable`. What an automation build may
// override is the program's settings record's business (app/host_settings.hpp), not this library's.
updater_settings built_in_settings(std::filesystem::path executable);

// What a check found: a strictly newer version than the running one.
struct update_offer {
    std::string version;
    std::string current_version;
    std::string notes;
    std::string date;  // the manifest's "pub_date", as given
};

struct update_failure {
    std::string reason;
};

// The self-update flow, without any window: check, then download (into a file beside the
// executable, or in the package folder for an installer, verified from that file and kept there),
// then install (which renames that very file over the executable, or hands it over to the system
// as the installer it is: "deb" and "nsis" kinds). Each step only acts on what the step
// before it produced for the same version, so nothing unverified is ever installed. The steps
// block on the network and run on worker threads; they may be called from several threads, and a
// download or install started while another runs is refused.
class updater {
public:
    explicit updater(updater_settings settings);

    // The offer, or nothing when the manifest's version is not newer or names no entry for this
    // platform. A failed check leaves the last offer in place.
    std::variant<std::optional<update_offer>, update_failure> check();
    std::optional<update_failure> download(const std::string& version, const download_listener& listener = {});
    std::optional<update_failure> install(const std::string& version);
    std::optional<update_failure> download_and_install(const std::string& version,
                                                       const download_listener& listener = {});
    // Ends a download in progress, and any later one, within about a second; its file is removed.
    // For the app's exit. Any thread.
    void cancel();
    // Removes the partial downloads that earlier runs, ended by a signal or a crash, left behind;
    // a download removes them too before it starts. For the app's start. Any thread.
    void remove_leftovers();

private:
    struct pending_update {
        std::string version;
        platform_entry entry;
    };
    struct verified_artifact {
        std::string version;
        platform::download_file file;
    };
    // Marks a download or install as running for as long as it lives.
    class busy_guard;

    [[nodiscard]] std::filesystem::path download_folder() const;
    [[nodiscard]] std::string download_stem() const;
    std::optional<update_failure> download_locked_out(const std::string& version, const download_listener& listener);
    std::optional<update_failure> install_locked_out(const std::string& version);

    const updater_settings settings_;
    std::mutex mutex_;
    std::optional<pending_update> pending_;
    std::optional<verified_artifact> verified_;
    bool busy_ = false;
    std::atomic<bool> cancelled_{false};
};

}  // namespace rarezaru::update
