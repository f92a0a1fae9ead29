/*
 * Turns a fetch outcome into a command result through three tests in order: the transfer, the
 * status, then the body, each with its own failure kind.
 */
#include "commands/json_reply.hpp"

#include "commands/json_text.hpp"
#include "commands/status_text.hpp"

namespace rarezaru::commands {

command_result json_reply(fetch_outcome outcome, std::string_view service,
                          std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (const auto* failure = std::get_if<client_failure>(&outcome)) {
        return command_result::failure(failure_kind::transport, failure->description);
    }
    auto& response = std::get<http_response>(outcome);
    // Tested before the body, so an error page is reported by its status and not as bad JSON.
    if (response.status < 200 || response.status > 299) {
        return command_result::failure(failure_kind::http_status, status_failure_text(service, response.status));
    }
    command_result parsed = check_json_document(std::move(response.body), deadline);
    // Keeps the check's text but always reports bad_json.
    if (!parsed.ok()) return command_result::failure(failure_kind::bad_json, "error decoding response body: " + parsed.error());
    return parsed;
}

}  // namespace rarezaru::commands
