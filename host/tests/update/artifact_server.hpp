#pragma once

#include "loopback_servers.hpp"
#include "test_certificates.hpp"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace rarezaru::update::testing {

namespace support = rarezaru::commands::testing;

// How a route sends its body.
enum class delivery {
    with_length,     // Content-Length, then the body in chunks of 4 KiB
    chunked,         // chunked transfer encoding: no length is known in advance
    endless,         // chunked, the body repeated without end
    cut_in_half,     // Content-Length of the whole body, then the connection closes halfway
    held_at_half,    // Content-Length; half the body, then it waits for release() before the rest
    not_found,       // status 404
    redirect,        // status 302 to the address in the body
};

struct route {
    std::string body;
    delivery how = delivery::with_length;
};

// An HTTPS server on loopback whose certificate names 127.0.0.1 and chains to
// support::loopback_named_chain()'s root; it serves fixed routes by path.
class artifact_server {
public:
    explicit artifact_server(std::map<std::string, route> routes);
    ~artifact_server();
    artifact_server(const artifact_server&) = delete;
    artifact_server& operator=(const artifact_server&) = delete;

    [[nodiscard]] std::string url(const std::string& path) const { return server_->origin() + path; }
    // Lets held_at_half routes send the rest of their bodies.
    void release();

    static std::string root_pem();

private:
    struct gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    std::map<std::string, route> routes_;
    std::shared_ptr<gate> gate_ = std::make_shared<gate>();
    std::unique_ptr<support::https_test_server> server_;
};

// Bytes that differ at every offset, so a shifted or repeated chunk cannot go unnoticed.
std::string patterned_bytes(std::size_t size, unsigned seed);

}  // namespace rarezaru::update::testing
