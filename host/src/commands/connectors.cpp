#include "commands/connectors.hpp"

#include "commands/json_reply.hpp"
#include "commands/lockfile.hpp"

#include <chrono>
#include <string>
#include <variant>

namespace rarezaru::commands {
namespace {

bool is_request_path(std::string_view path) { return path.starts_with('/'); }

// The time limit covers the whole call, the parse of the body included.
std::chrono::steady_clock::time_point deadline_after(std::chrono::milliseconds time_limit) {
    return std::chrono::steady_clock::now() + time_limit;
}

}  // namespace

command_result lcu_get(std::string_view path, std::span<const std::filesystem::path> lockfile_candidates,
                       client_pool& lcu_clients) {
    if (!is_request_path(path)) return command_result::failure(failure_kind::bad_path);
    const auto deadline = deadline_after(lcu_time_limit);
    const auto credentials = find_lcu_credentials(lockfile_candidates);
    if (!credentials) return command_result::failure(failure_kind::lockfile_not_found);
    // The lockfile's port is a plain number by now; the client still refuses any URL that no longer
    // names 127.0.0.1. After a client restart the port (and password) are new, so an open
    // connection to the old port is never used for them.
    const std::string url = "https://127.0.0.1:" + credentials->port + std::string(path);
    const basic_credentials auth{lcu_user, credentials->password};
    return json_reply(lcu_clients.get(url, auth), "lcu", deadline);
}

command_result live_get(std::string_view path, std::string_view origin, client_pool& live_clients) {
    if (!is_request_path(path)) return command_result::failure(failure_kind::bad_path);
    const auto deadline = deadline_after(live_time_limit);
    const std::string url = std::string(origin) + std::string(path);
    return json_reply(live_clients.get(url), "live", deadline);
}

}  // namespace rarezaru::commands
