/*
 * Runs each request on a client borrowed from a mutex-guarded stack of idle ones. The request
 * methods wrap their call in a lambda for with_client, which takes or makes a client, sends, and
 * offers it back. The lock covers only the stack operations, so transfers on different threads
 * don't wait for each other.
 */
#include "commands/client_pool.hpp"

#include <utility>
#include <variant>

namespace rarezaru::commands {

client_pool::client_pool(std::chrono::milliseconds time_limit, std::string_view root_certificate_pem, std::size_t max_idle)
    : time_limit_{time_limit}, root_certificate_pem_{root_certificate_pem}, max_idle_{max_idle} {}

fetch_outcome client_pool::get(const std::string& url, const std::optional<basic_credentials>& auth) {
    return with_client([&](local_client& client) { return client.get(url, auth); });
}

fetch_outcome client_pool::put_json(const std::string& url, std::string_view json_body,
                                    const std::optional<basic_credentials>& auth) {
    return with_client([&](local_client& client) { return client.put_json(url, json_body, auth); });
}

fetch_outcome client_pool::with_client(const std::function<fetch_outcome(local_client&)>& request) {
    std::optional<local_client> client = take_idle();
    if (!client) {
        auto made = local_client::make(time_limit_, root_certificate_pem_);
        // When no client can be made, that failure becomes the call's outcome and no request is
        // sent.
        if (auto* failure = std::get_if<client_failure>(&made)) return std::move(*failure);
        client.emplace(std::move(std::get<local_client>(made)));
    }
    fetch_outcome outcome = request(*client);
    // Asked after the request, because it judges the transfer just done. A client not given back
    // is closed when this function returns.
    if (client->ended_cleanly()) give_back(std::move(*client));
    return outcome;
}

std::optional<local_client> client_pool::take_idle() {
    const std::lock_guard lock{mutex_};
    if (idle_.empty()) return std::nullopt;
    // Moved out before pop_back destroys the emptied slot.
    local_client client = std::move(idle_.back());
    idle_.pop_back();
    return client;
}

void client_pool::give_back(local_client client) {
    {
        const std::lock_guard lock{mutex_};
        if (idle_.size() < max_idle_) {
            idle_.push_back(std::move(client));
            return;
        }
    }
    // Past the bound the client is closed here, outside the lock, as it goes out of scope.
}

}  // namespace rarezaru::commands
