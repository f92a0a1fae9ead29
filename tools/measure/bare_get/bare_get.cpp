// The reference for the command overhead: the same HTTPS GET that live_get makes, done by libcurl
// alone. Each request gets a fresh handle and the same options as the app's local client (the
// given root only, no host-name check, no proxy), so the two differ only by what lies between the
// page and libcurl.
//
//   bare_get URL ROOT_PEM COUNT      prints one line per request: its wall time in milliseconds
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::size_t keep(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

bool fetch(const std::string& url, const std::string& root_pem) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    std::string body;
    curl_blob root{const_cast<char*>(root_pem.data()), root_pem.size(), CURL_BLOB_COPY};
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &root);
    curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return code == CURLE_OK && status == 200 && !body.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bare_get URL ROOT_PEM COUNT\n");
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
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!fetch(argv[1], root_pem)) {
            std::fprintf(stderr, "bare_get: request %d failed\n", i + 1);
            return 1;
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("%.3f\n", took.count());
    }
    curl_global_cleanup();
    return 0;
}
