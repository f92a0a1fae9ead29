// The lockfile as the game client's connector reads it: through the file reader (size limit, UTF-8
// check), then the parse. Whatever the text, credentials that come out must be safe to put into a
// URL and hand to the HTTP client.
#include "commands/lockfile.hpp"
#include "fuzz_support.hpp"

#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rarezaru;
    static fuzz::memory_file file;
    const std::vector<std::filesystem::path> candidates{file.hold(data, size)};

    const auto credentials = commands::find_lcu_credentials(candidates);
    if (!credentials) return 0;
    fuzz::require(size <= commands::lockfile_size_limit, "a lockfile over the size limit was read");
    const std::string_view port = credentials->port;
    fuzz::require(!port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string_view::npos,
                  "the port is not plain decimal digits");
    const unsigned long number = std::stoul(credentials->port);
    fuzz::require(number >= 1 && number <= 65535, "the port is out of range");
    fuzz::require(credentials->password.find('\0') == std::string::npos, "the password holds a NUL");
    fuzz::require(credentials->password.find(':') == std::string::npos, "the password holds a field separator");
    return 0;
}
