// The reference for the command overhead: the same HTTPS GET that live_get makes, done by libcurl
// alone, with the same options as the app's local client (the given root only, no host-name check,
// no proxy), so the two differ only by what lies between the page and libcurl.
//
//   bare_get URL ROOT_PEM COUNT [fresh|reuse]   prints one line per request: its wall time in ms
//
// fresh (the default): each request gets a new handle, so it connects, handshakes and loads the
// root again. reuse: one handle carries every request, keeping its connection open between them as
// the app's kept clients do; the first request, which connects, is not printed.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

std::size_t keep(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

struct handle_cleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using handle = std::unique_ptr<CURL, handle_cleanup>;

handle make_handle(const std::string& url, const std::string& root_pem) {
    handle curl{curl_easy_init()};
    if (!curl) return curl;
    curl_blob root{const_cast<char*>(root_pem.data()), root_pem.size(), CURL_BLOB_COPY};
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO_BLOB, &root);
    curl_easy_setopt(curl.get(), CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &keep);
    return curl;
}

bool fetch(CURL* curl) {
    std::string body;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return code == CURLE_OK && status == 200 && !body.empty();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 5 ? argv[4] : "fresh";
    if ((argc != 4 && argc != 5) || (mode != "fresh" && mode != "reuse")) {
        std::fprintf(stderr, "usage: bare_get URL ROOT_PEM COUNT [fresh|reuse]\n");
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    const std::string root_pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int count = std::atoi(argv[3]);
    if (root_pem.empty() || count < 1) {
        std::fprintf(stderr, "bare_get: unreadable root or bad count\n");
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const bool reuse = mode == "reuse";
    handle kept = reuse ? make_handle(argv[1], root_pem) : nullptr;
    // The kept handle's first request opens the connection that the counted ones reuse.
    if (reuse && (!kept || !fetch(kept.get()))) {
        std::fprintf(stderr, "bare_get: the first request failed\n");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        handle fresh = reuse ? nullptr : make_handle(argv[1], root_pem);
        CURL* curl = reuse ? kept.get() : fresh.get();
        if (!curl || !fetch(curl)) {
            std::fprintf(stderr, "bare_get: request %d failed\n", i + 1);
            return 1;
        }
        // A fresh handle's request includes closing its connection.
        fresh.reset();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("%.3f\n", took.count());
    }
    kept.reset();
    curl_global_cleanup();
    return 0;
}
