#pragma once

#include "commands/local_client.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rarezaru::commands {

// The local clients of one connector, kept between its calls: a call takes an idle client (or makes
// one) and gives it back when its transfer ended cleanly, so the next call reuses its open
// connection and TLS session instead of connecting, handshaking and loading the root again.
//
// - Calls may run on several threads at once; each has a client to itself for its whole transfer.
// - At most `max_idle` clients wait between calls; one given back beyond that is closed.
// - A client whose transfer failed (time limit, refused certificate, body past the limit, a
//   failed status cut short) is closed, not kept.
// - Every client has the same time limit and trusts the same one root, and keeps every rule of
//   local_client. A pool serves one connector only: a client never carries a request of the
//   client API and then one of the live API.
class client_pool {
public:
    client_pool(std::chrono::milliseconds time_limit, std::string_view root_certificate_pem, std::size_t max_idle = 2);
    client_pool(const client_pool&) = delete;
    client_pool& operator=(const client_pool&) = delete;

    // One GET request, as local_client::get.
    fetch_outcome get(const std::string& url, const std::optional<basic_credentials>& auth = std::nullopt);
    // One PUT request, as local_client::put_json.
    fetch_outcome put_json(const std::string& url, std::string_view json_body, const std::optional<basic_credentials>& auth);

private:
    fetch_outcome with_client(const std::function<fetch_outcome(local_client&)>& request);
    std::optional<local_client> take_idle();
    void give_back(local_client client);

    const std::chrono::milliseconds time_limit_;
    const std::string root_certificate_pem_;
    const std::size_t max_idle_;
    std::mutex mutex_;
    std::vector<local_client> idle_;
};

}  // namespace rarezaru::commands
