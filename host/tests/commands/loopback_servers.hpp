#pragma once

#include "test_certificates.hpp"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rarezaru::commands::testing {

// A real HTTPS server on 127.0.0.1 answering every GET and PUT with `handler`, on a thread of its own.
// The socket listens as soon as the constructor returns, so clients may connect at once.
class https_test_server {
public:
    // port 0 picks a free port; a fixed port that is busy leaves the server not listening.
    https_test_server(const key_and_certificate& identity, httplib::Server::Handler handler, int port = 0);
    ~https_test_server();
    https_test_server(const https_test_server&) = delete;
    https_test_server& operator=(const https_test_server&) = delete;

    [[nodiscard]] bool listening() const { return port_ > 0; }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::SSLServer server_;
    int port_ = -1;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

// A socket on 127.0.0.1 that listens but never accepts: the kernel completes the TCP handshake and
// the client then waits for a TLS reply that never comes.
class silent_listener {
public:
    silent_listener();
    ~silent_listener();
    silent_listener(const silent_listener&) = delete;
    silent_listener& operator=(const silent_listener&) = delete;

    [[nodiscard]] int port() const { return port_; }

private:
    socket_t socket_ = INVALID_SOCKET;
    int port_ = -1;
};

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
int closed_port();

// What a test server received, filled by its handler thread and read by the test.
struct received_request {
    std::string target;
    httplib::Headers headers;
    // The client's port of the connection that carried the request: requests that share it came
    // over one connection.
    int remote_port = -1;
};

class request_log {
public:
    void record(const httplib::Request& request);
    [[nodiscard]] std::vector<received_request> requests() const;

private:
    mutable std::mutex mutex_;
    std::vector<received_request> requests_;
};

}  // namespace rarezaru::commands::testing
