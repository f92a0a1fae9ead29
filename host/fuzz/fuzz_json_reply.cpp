// A 2xx body from either loopback API, turned into a command's result, then written out as the
// bridge writes it for the page. A value that comes out must survive that round trip unchanged.
#include "commands/json_reply.hpp"
#include "commands/json_text.hpp"
#include "fuzz_support.hpp"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rarezaru;
    commands::http_response response{200, std::string(reinterpret_cast<const char*>(data), size)};
    const commands::command_result result = commands::json_reply(response, "live");
    if (!result.ok()) {
        fuzz::require(result.error().starts_with("error decoding response body: "), "unexpected failure text");
        return 0;
    }
    // What the bridge sends: invalid UTF-8 cannot come out of the parser, so dump() must not throw.
    const std::string written = result.value().dump();
    const commands::command_result again = commands::parse_json_document(written);
    fuzz::require(again.ok(), "the written value does not parse");
    fuzz::require(again.value() == result.value(), "the written value parses to another value");
    return 0;
}
