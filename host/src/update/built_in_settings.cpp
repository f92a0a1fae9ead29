#include "config/settings.hpp"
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
    // A manifest is a few hundred bytes; a program build a few megabytes. The caps only stop a
    // runaway server from filling the memory; the time limits from holding a worker for good. No
    // root of our own: the update server's certificate must chain to the system's trust store.
    settings.manifest_download = {30s, 1u << 20, {}, 30s};
    settings.artifact_download = {15min, 256u << 20, {}, 30s};
    // The package installer now owns the update; it may replace this program at any moment.
    settings.end_after_handover = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };
    return settings;
}

}  // namespace rarezaru::update
