#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rarezaru::shell {

// One file of the interface, compiled into the program Brotli-compressed by the asset packer.
struct packed_asset {
    std::string_view path;       // absolute path under the app origin, e.g. "/index.html"
    std::string_view mime_type;  // the Content-Type it is served with
    std::size_t size;            // length once decompressed
    std::span<const unsigned char> brotli;
};

using asset_table = std::span<const packed_asset>;

// Exact path match: "/index.html" finds the document, "index.html" and "/index.html/" do not.
const packed_asset* find_asset(asset_table table, std::string_view path);

// The asset's bytes, or nothing when the compressed data is damaged or does not decompress to
// exactly the recorded size.
std::optional<std::string> unpack(const packed_asset& asset);

// What a backend serves under the app origin: the embedded assets, each with the page's policy.
struct asset_server {
    asset_table assets;
    std::string content_security_policy;
};

// One answer to a request under the app origin, before a backend makes it its web view's response.
struct asset_answer {
    int status = 200;
    std::string_view reason;
    std::string_view mime_type;
    std::string body;
};

// The answer for `path` (the request's path, without query or fragment): a bundled path is 200
// with its bytes and type, one whose compressed bytes are damaged 500, any other path 404.
asset_answer answer_asset_path(asset_table assets, std::string_view path);

// A plain-text answer of the backend's own (a refused method, say).
asset_answer plain_text_answer(int status, std::string_view reason, std::string body);

// The header fields every answer carries: its type, nosniff (so the page takes nothing for another
// type than it was served as) and the page's policy. They point into `answer` and `policy`.
std::vector<std::pair<std::string_view, std::string_view>> asset_answer_headers(const asset_answer& answer,
                                                                                std::string_view policy);

}  // namespace rarezaru::shell
