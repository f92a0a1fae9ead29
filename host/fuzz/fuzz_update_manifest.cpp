// The update manifest as it arrives from the update server: whatever the text, a manifest that is
// accepted offers only a semantic version and HTTPS downloads with a signature to check.
#include "fuzz_support.hpp"
#include "update/manifest.hpp"

#include <strings.h>

#include <string>
#include <string_view>
#include <variant>

namespace {

bool is_https(const std::string& url) { return url.size() > 8 && strncasecmp(url.c_str(), "https://", 8) == 0; }

void require_offerable(const rarezaru::update::platform_entry& entry) {
    rarezaru::fuzz::require(is_https(entry.url), "an entry that is not an https URL was accepted");
    rarezaru::fuzz::require(!entry.signature.empty(), "an entry without a signature was accepted");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rarezaru;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = update::parse_manifest(text);
    if (const auto* error = std::get_if<update::manifest_error>(&parsed)) {
        fuzz::require(!error->reason.empty(), "a refusal without a reason");
        return 0;
    }
    const auto& manifest = std::get<update::update_manifest>(parsed);
    const auto version = update::parse_version(manifest.version_text);
    fuzz::require(version && *version == manifest.version, "the version is not the one its text names");
    for (const auto& [key, entry] : manifest.platforms) require_offerable(entry);
    if (manifest.every_platform) require_offerable(*manifest.every_platform);
    // Whatever this build looks up, it gets one of the entries checked above, or nothing.
    const auto chosen = update::choose_entry(manifest, update::current_platform());
    if (chosen) require_offerable(*chosen);
    return 0;
}
