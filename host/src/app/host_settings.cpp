/*
 * Builds the values the host connects with and trusts. release_settings fills them from built-in
 * values and the lockfile candidates; with_test_overrides takes such a set by value, replaces the
 * fields whose variable is set and returns it, or returns a failure text instead.
 */
#include "host_settings.hpp"

#include "commands/commands.hpp"
#include "commands/connectors.hpp"
#include "commands/text_file.hpp"
#include "config/settings.hpp"

#include <utility>

namespace rarezaru::host {

host_settings release_settings(std::filesystem::path executable) {
    return {std::string(commands::live_origin), commands::program_lockfile_candidates(),
            std::string(settings::game_root_certificate), update::built_in_settings(std::move(executable)), {}};
}

std::variant<host_settings, std::string> with_test_overrides(host_settings settings, const environment_lookup& environment) {
    if (environment(test_fault_variable) == "context") return "failure forced by " + std::string(test_fault_variable);
    if (auto origin = environment(test_live_origin_variable)) settings.live_origin = std::move(*origin);
    if (const auto pem_path = environment(test_game_root_variable)) {
        // A root certificate is a few KB; a test pointing at anything larger has made a mistake.
        constexpr std::size_t pem_size_limit = 64 * 1024;
        // A failed read ends the call, so a test never runs on with the earlier certificate in
        // place of the one it named.
        auto pem = commands::read_utf8_file(*pem_path, pem_size_limit);
        if (!pem) return "cannot read the root certificate that " + std::string(test_game_root_variable) + " names: " + *pem_path;
        settings.game_root_certificate = std::move(*pem);
    }
    auto& update = settings.update;
    if (auto url = environment(test_update_url_variable)) update.manifest_url = std::move(*url);
    if (auto key = environment(test_update_key_variable)) update.public_key_base64 = std::move(*key);
    if (auto root = environment(test_update_root_variable)) {
        // Both downloads get the same root, so the first takes a copy and only the second may move
        // the text out.
        update.manifest_download.root_certificate_pem = *root;
        update.artifact_download.root_certificate_pem = std::move(*root);
    }
    if (auto kind = environment(test_package_kind_variable)) update.platform.kind = std::move(*kind);
    // Unlike the "context" fault, which returns before any override is read, this one only leaves
    // its text in the settings.
    if (environment(test_fault_variable) == "shell") {
        settings.shell.forced_failure = "shell failure forced by " + std::string(test_fault_variable);
    }
    if (auto program = environment(test_sandbox_program_variable)) settings.shell.sandbox_program = std::move(*program);
    return settings;
}

}  // namespace rarezaru::host
