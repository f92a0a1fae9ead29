#pragma once

#include "commands/client_pool.hpp"
#include "commands/command_result.hpp"

#include <chrono>
#include <filesystem>
#include <span>
#include <string_view>

// The two loopback connectors with everything they depend on passed in; the program hands them its
// settings record (lockfile candidates, live origin) and the clients it keeps for each, made once
// at start-up.
namespace rarezaru::commands {

inline constexpr std::chrono::milliseconds lcu_time_limit{2500};
inline constexpr std::chrono::milliseconds live_time_limit{1500};
inline constexpr std::string_view lcu_user = "riot";
inline constexpr std::string_view live_origin = "https://127.0.0.1:2999";

// The clients each connector keeps between its calls, both trusting the one given root. Each
// connector has a pool of its own, so a connection that carried the client API's password never
// carries a request to the live API.
struct connector_clients {
    explicit connector_clients(std::string_view root_certificate_pem)
        : lcu{lcu_time_limit, root_certificate_pem}, live{live_time_limit, root_certificate_pem} {}

    client_pool lcu;
    client_pool live;
};

// GET `path` on the game client's local API: the port and password come from the first lockfile
// candidate that parses, read again on every call.
command_result lcu_get(std::string_view path, std::span<const std::filesystem::path> lockfile_candidates,
                       client_pool& lcu_clients);

// GET `path` on the live game API at `origin` (a release build always uses live_origin), without
// authentication.
command_result live_get(std::string_view path, std::string_view origin, client_pool& live_clients);

}  // namespace rarezaru::commands
