#pragma once
// One HTTPS GET with the interface's key header, through libcurl. The key goes only into that
// header: never into the URL, an error text or a log. A request goes out once per call: the
// library's own re-send on a reused connection that died is refused, and the call ends as a
// dropped connection for the caller's retry rule.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rarezaru::collect {

struct http_answer {
    long status = 0;                             // 0 when no answer came (see `transport_error`)
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string transport_error;                 // a dropped connection, a time-out, a refused certificate
    bool stopped = false;                        // cut short by `cut_short`
};

class https_getter {
public:
    // `root_file`: trust only the roots in that PEM file (the test interface); otherwise the
    // system's trust store. Either way the peer and its host name are checked.
    explicit https_getter(std::optional<std::string> root_file);
    ~https_getter();
    https_getter(const https_getter&) = delete;
    https_getter& operator=(const https_getter&) = delete;

    // `cut_short` is asked while the transfer runs; true ends it.
    http_answer get(const std::string& url, const std::string& key, const std::function<bool()>& cut_short);

private:
    void* handle_ = nullptr;
    std::optional<std::string> root_file_;
};

}  // namespace rarezaru::collect
