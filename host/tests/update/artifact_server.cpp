/*
 * An HTTPS server on the loopback address that delivers fixed bodies in well-behaved and in
 * awkward ways: redirected, chunked, endless, broken off or paused halfway. The handler picks the
 * route by path and sets up a content provider, which the HTTP library calls repeatedly after the
 * handler has returned. Paused downloads wait on a shared gate until `release` opens it.
 * `patterned_bytes` makes repeatable bodies for the routes.
 */
#include "artifact_server.hpp"

#include <algorithm>

namespace rarezaru::update::testing {
namespace {

// The most that one write sends, so larger bodies go out in several steps.
constexpr std::size_t chunk_size = 4096;

}  // namespace

// The handler uses `this`, and the providers keep pointers into `routes_`, so the map must stay
// unchanged while the server runs.
artifact_server::artifact_server(std::map<std::string, route> routes) : routes_(std::move(routes)) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        const auto found = routes_.find(request.path);
        if (found == routes_.end() || found->second.how == delivery::not_found) {
            response.status = 404;
            return;
        }
        const route& chosen = found->second;
        if (chosen.how == delivery::redirect) {
            // For a redirect the body holds the target and not content.
            response.set_redirect(chosen.body);
            return;
        }
        // A copy of the shared pointer, so the gate lives as long as a provider may wait on it.
        const std::shared_ptr<gate> held = gate_;
        // Points into `routes_` and not at a local, because the providers run after this function
        // has returned.
        const std::string* body = &chosen.body;
        if (chosen.how == delivery::chunked) {
            // Chunked transfer announces no length; the client learns the end only from `done`.
            response.set_chunked_content_provider("application/octet-stream",
                                                  [body](std::size_t offset, httplib::DataSink& sink) {
                                                      if (offset >= body->size()) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      const std::size_t length = std::min(chunk_size, body->size() - offset);
                                                      return sink.write(body->data() + offset, length);
                                                  });
            return;
        }
        if (chosen.how == delivery::endless) {
            response.set_chunked_content_provider("application/octet-stream",
                                                  [body](std::size_t offset, httplib::DataSink& sink) {
                                                      // Repeats the body without ever calling `done`. With
                                                      // 10000 bytes the writes start at 0, 4096 and 8192,
                                                      // the last one cut to 1808, and offset 10000 wraps
                                                      // to 0 again. The body must not be empty, as the
                                                      // offset is taken modulo its size.
                                                      const std::size_t start = offset % body->size();
                                                      const std::size_t length = std::min(chunk_size, body->size() - start);
                                                      return sink.write(body->data() + start, length);
                                                  });
            return;
        }
        const delivery how = chosen.how;
        if (body->empty()) {  // a content provider of length 0 would never answer
            response.set_content("", "application/octet-stream");
            return;
        }
        // Announces the full size for the broken-off delivery too, so the client can tell that
        // bytes are missing.
        response.set_content_provider(
            body->size(), "application/octet-stream",
            [body, how, held](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                const std::size_t half = body->size() / 2;
                if (how == delivery::cut_in_half && offset >= half) return false;  // closes the connection
                // The condition is tested before waiting, so a gate that is already open lets the
                // download straight through.
                if (how == delivery::held_at_half && offset >= half) {
                    std::unique_lock lock(held->mutex);
                    held->changed.wait(lock, [&] { return held->open; });
                }
                std::size_t end = offset + std::min({length, chunk_size});
                // Stops the write exactly at the half, so that the next call starts there and
                // meets the checks above. For 10000 bytes the second write covers 4096 to 5000 and
                // not 4096 to 8192.
                if (how != delivery::with_length && offset < half) end = std::min(end, half);
                return sink.write(body->data() + offset, end - offset);
            });
    };
    server_ = std::make_unique<support::https_test_server>(support::loopback_named_chain().server, handler);
}

artifact_server::~artifact_server() {
    // Comes first because a provider waiting at the gate keeps its connection busy. The server is
    // then destroyed explicitly, while the routes and the gate still exist.
    release();
    server_.reset();
}

void artifact_server::release() {
    {
        // The flag changes under the mutex, so a provider between its check and its wait cannot
        // miss the wake-up. The gate stays open afterwards.
        const std::lock_guard lock(gate_->mutex);
        gate_->open = true;
    }
    gate_->changed.notify_all();
}

// The root of the same chain whose server certificate is used above; a client has to trust it to
// connect.
std::string artifact_server::root_pem() { return support::loopback_named_chain().root.certificate_pem(); }

// The same size and seed always give the same bytes, and a longer result starts with the shorter
// one. Unsigned arithmetic wraps around by definition, so the overflow is intended.
std::string patterned_bytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a few
        // steps. Seed 0 starts from state 1, which becomes 1103527590 and gives the byte 0xC6.
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

}  // namespace rarezaru::update::testing
