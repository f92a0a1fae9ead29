#pragma once

#include "update/version.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rarezaru::update {

// Where one build is downloaded from, and its detached signature (base64 of the signature file).
struct platform_entry {
    std::string url;
    std::string signature;
};

// The update manifest, a JSON object:
//   {"version": "0.3.1", "notes": "...", "pub_date": "2026-12-15T10:00:00Z",
//    "platforms": {"linux-x86_64-bin": {"url": "https://...", "signature": "..."}, ...}}
// or, for one artifact that every platform installs alike, "url" and "signature" at the top level
// instead of "platforms". "notes" and "pub_date" may be absent; the date is passed on as text.
struct update_manifest {
    std::string version_text;  // exactly as the manifest gives it
    semantic_version version;
    std::string notes;
    std::string pub_date;
    std::map<std::string, platform_entry, std::less<>> platforms;
    std::optional<platform_entry> every_platform;
};

struct manifest_error {
    std::string reason;
};

// Refuses anything but the shape above: a version that is not a semantic version, a missing or
// non-string member, an entry whose URL is not HTTPS.
std::variant<update_manifest, manifest_error> parse_manifest(std::string_view json_text);

// The platform keys this program looks up, most specific first: "{os}-{arch}-{kind}", then
// "{os}-{arch}".
struct platform_identity {
    std::string os;    // "linux", "windows"
    std::string arch;  // "x86_64", "aarch64"
    std::string kind;  // how the program was packaged: "bin" (the bare executable) on Linux
    [[nodiscard]] std::vector<std::string> keys() const;
};

// What this build is.
platform_identity current_platform();

// The entry this platform installs: the first of its keys that "platforms" names, else the
// top-level entry; nothing when neither applies.
std::optional<platform_entry> choose_entry(const update_manifest& manifest, const platform_identity& platform);

}  // namespace rarezaru::update
