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
#ifdef RAREZARU_AUTOMATION
    return with_test_overrides(std::move(settings), [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    });
#else
    return settings;
#endif
}

updater_settings with_test_overrides(updater_settings settings, const variable_lookup& variable) {
    if (auto url = variable("RAREZARU_TEST_UPDATE_URL")) settings.manifest_url = std::move(*url);
    if (auto key = variable("RAREZARU_TEST_UPDATE_PUBKEY")) settings.public_key_base64 = std::move(*key);
    if (auto root = variable("RAREZARU_TEST_UPDATE_ROOT_PEM")) {
        settings.manifest_download.root_certificate_pem = *root;
        settings.artifact_download.root_certificate_pem = std::move(*root);
    }
    if (auto kind = variable("RAREZARU_TEST_PACKAGE_KIND")) settings.platform.kind = std::move(*kind);
    return settings;
}

}  // namespace rarezaru::update
