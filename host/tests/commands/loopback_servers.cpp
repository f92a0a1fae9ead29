#include "loopback_servers.hpp"

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <stdexcept>
#include <utility>

namespace rarezaru::commands::testing {
namespace {

#ifdef _WIN32
void close_socket(socket_t socket) { ::closesocket(socket); }
#else
void close_socket(socket_t socket) { ::close(socket); }
#endif

// A TCP socket bound to 127.0.0.1 on a free port; returns the socket and its port.
std::pair<socket_t, int> bind_loopback_socket() {
    const socket_t fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd == INVALID_SOCKET) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close_socket(fd);
        throw std::runtime_error("bind failed");
    }
    return {fd, ntohs(address.sin_port)};
}

}  // namespace

https_test_server::https_test_server(const key_and_certificate& identity, httplib::Server::Handler handler,
                                     int port)
    : server_(identity.certificate.get(), identity.key.get()) {
    if (!server_.is_valid()) throw std::runtime_error("the test server's TLS context is not valid");
    server_.Get(".*", handler);
    server_.Put(".*", std::move(handler));
    // A client keeps its connection open between requests; stopping the server waits for that
    // connection to go idle this long, so a test that stops a server under an open connection
    // (a game restarting) is not held up for the default five seconds.
    server_.set_keep_alive_timeout(2);
    // SO_REUSEADDR lets the fixed port be bound again while an earlier run's connections sit in
    // TIME_WAIT, yet still refuses a port that another program is listening on.
    // Windows' SO_REUSEADDR would let the port be taken from a listener: there it is bound without.
    server_.set_socket_options([](socket_t sock) {
#ifdef _WIN32
        static_cast<void>(sock);
#else
        const int on = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
    });
    if (port == 0) {
        port_ = server_.bind_to_any_port("127.0.0.1");
    } else if (server_.bind_to_port("127.0.0.1", port)) {
        port_ = port;
    }
    if (!listening()) return;
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        finished_ = true;
    });
}

https_test_server::~https_test_server() {
    if (!thread_.joinable()) return;
    // stop() only acts on a running server; wait until the accept loop has started (or ended).
    while (!server_.is_running() && !finished_) std::this_thread::yield();
    server_.stop();
    thread_.join();
}

silent_listener::silent_listener() {
    std::tie(socket_, port_) = bind_loopback_socket();
    if (::listen(socket_, 8) != 0) {
        close_socket(socket_);
        throw std::runtime_error("listen failed");
    }
}

silent_listener::~silent_listener() { close_socket(socket_); }

int closed_port() {
    const auto [fd, port] = bind_loopback_socket();
    close_socket(fd);
    return port;
}

void request_log::record(const httplib::Request& request) {
    const std::lock_guard lock(mutex_);
    requests_.push_back({request.target, request.headers, request.remote_port});
}

std::vector<received_request> request_log::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace rarezaru::commands::testing
