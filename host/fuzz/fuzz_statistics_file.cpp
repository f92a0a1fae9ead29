// The statistics file as read_meta reads it: a real file through the bounded reader, the UTF-8
// check and the one-pass parse. Where the library's plain parse takes the same text, both must
// give the same value, members in the same order (a key that comes again: first place, last value).
#include "commands/meta_reader.hpp"
#include "fuzz_support.hpp"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rarezaru;
    using nlohmann::ordered_json;
    static fuzz::memory_file file;
    const std::vector<std::filesystem::path> search_list{file.hold(data, size)};

    const commands::command_result result = commands::read_meta(search_list);
    if (!result.ok()) {
        fuzz::require(result.error() == "no-meta", "unexpected failure text");
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    ordered_json reference;
    try {
        reference = ordered_json::parse(text);
    } catch (const ordered_json::exception&) {
        fuzz::require(false, "a text the plain parse refuses was accepted");
    }
    fuzz::require(reference.dump() == result.value().dump(), "the value differs from the plain parse");
    return 0;
}
