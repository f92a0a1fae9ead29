#include "config/settings.hpp"
#include "platform/install.hpp"
#include "update/updater.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace rarezaru::update {

updater_settings built_in_settings(std::filesystem::path executable) {
    using namespace std::chrono_literals;
    updater_settings settings;
    settings.manifest_url = std::string(settings::update_url);
    settings.public_key_base64 = std::string(settings::update_public_key);
    settings.running_version = std::string(settings::version);
    settings.platform = current_platform();
    settings.executable = std::move(executable);
    // A manifest is a few hundred bytes. A build is one executable with the interface embedded:
    // about 17 MB for a debug build, less for a release, and its package or installer smaller still; 64 MiB
    // leaves it room to grow several times over while a runaway server stops there (the artifact
    // goes to a file, so the cap bounds the disk it takes, not the memory). The time limits keep a
    // worker from being held for good. No root of our own: the update server's certificate must
    // chain to the system's trust store.
    settings.manifest_download = {30s, 1u << 20, {}, 30s};
    settings.artifact_download = {15min, 64u << 20, {}, 30s};
    // The installer now owns the update; it may replace this program at any moment, or waits for
    // it to end before it does.
    settings.end_after_handover = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };
    settings.package_folder = platform::package_folder();
    return settings;
}

}  // namespace rarezaru::update
