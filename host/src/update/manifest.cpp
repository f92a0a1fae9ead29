/*
 * Turns the manifest's JSON text into a checked structure and picks the entry that fits the
 * running build. Parsing stops at the first problem and returns its reason, so a caller gets
 * either a complete manifest or none of it. Platform entries and the top-level entry go through
 * the same reader. The choice then walks the platform's keys from most to least specific before
 * falling back to the top-level entry.
 */
#include "update/manifest.hpp"

#include "config/settings.hpp"

#include <nlohmann/json.hpp>

namespace rarezaru::update {
namespace {

using nlohmann::json;

bool starts_with_https(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = url[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) return false;
    }
    return true;
}

// A string member, absent (nothing) or of another type (an error).
std::variant<std::optional<std::string>, manifest_error> optional_string(const json& object, const char* key,
                                                                        std::string_view where) {
    const auto found = object.find(key);
    if (found == object.end()) return std::optional<std::string>{};
    if (!found->is_string()) return manifest_error{std::string(where) + "\"" + key + "\" is not a string"};
    return std::optional<std::string>{found->get<std::string>()};
}

// `where` opens every error text and has to end in a space, as in "platform \"linux-x86_64\" ",
// because the reason is appended directly.
std::variant<platform_entry, manifest_error> read_entry(const json& object, const std::string& where) {
    if (!object.is_object()) return manifest_error{where + "is not an object"};
    platform_entry entry;
    // Each pair ties a member name to the field it fills, so both members get the same checks.
    for (const auto& [key, target] : {std::pair{"url", &entry.url}, std::pair{"signature", &entry.signature}}) {
        auto value = optional_string(object, key, where);
        if (auto* error = std::get_if<manifest_error>(&value)) return *error;
        auto& text = std::get<std::optional<std::string>>(value);
        // An empty string is treated like a missing member, unlike "notes" and "pub_date", which
        // may be empty.
        if (!text || text->empty()) return manifest_error{where + "has no \"" + key + "\""};
        *target = std::move(*text);
    }
    // The download runs over HTTPS only, so a plain-HTTP address is refused here, before it is offered.
    if (!starts_with_https(entry.url)) return manifest_error{where + "\"url\" is not an https URL"};
    return entry;
}

}  // namespace

std::variant<update_manifest, manifest_error> parse_manifest(std::string_view json_text) {
    // No exceptions, and no comments: a parse failure is a discarded value.
    const json document = json::parse(json_text, nullptr, false);
    // With exceptions turned off, this check is the only sign of malformed text.
    if (document.is_discarded()) return manifest_error{"the manifest is not JSON"};
    if (!document.is_object()) return manifest_error{"the manifest is not a JSON object"};

    update_manifest manifest;
    auto version = optional_string(document, "version", "");
    if (auto* error = std::get_if<manifest_error>(&version)) return *error;
    // Only an absent version stops here; an empty one goes on to parse_version.
    if (!std::get<std::optional<std::string>>(version)) return manifest_error{"the manifest has no \"version\""};
    manifest.version_text = *std::get<std::optional<std::string>>(version);
    const auto parsed = parse_version(manifest.version_text);
    if (!parsed) return manifest_error{"\"" + manifest.version_text + "\" is not a semantic version"};
    manifest.version = *parsed;

    // These two are optional: when absent they become empty strings, but a value of another type,
    // null included, still fails the manifest.
    for (const auto& [key, target] : {std::pair{"notes", &manifest.notes}, std::pair{"pub_date", &manifest.pub_date}}) {
        auto value = optional_string(document, key, "");
        if (auto* error = std::get_if<manifest_error>(&value)) return *error;
        *target = std::get<std::optional<std::string>>(value).value_or("");
    }

    if (const auto platforms = document.find("platforms"); platforms != document.end()) {
        if (!platforms->is_object()) return manifest_error{"\"platforms\" is not an object"};
        // Every entry is checked, not just the one for this platform, so one bad entry fails the
        // whole manifest.
        for (const auto& [key, value] : platforms->items()) {
            auto entry = read_entry(value, "platform \"" + key + "\" ");
            if (auto* error = std::get_if<manifest_error>(&entry)) return *error;
            manifest.platforms.emplace(key, std::move(std::get<platform_entry>(entry)));
        }
    }
    // Either member alone is enough to read the entry, so a "url" without its "signature" is
    // reported as an error instead of being ignored. A manifest may carry this entry alongside
    // "platforms", where it serves platforms that are not listed.
    if (document.contains("url") || document.contains("signature")) {
        auto entry = read_entry(document, "the manifest ");
        if (auto* error = std::get_if<manifest_error>(&entry)) return *error;
        manifest.every_platform = std::move(std::get<platform_entry>(entry));
    }
    // An empty "platforms" object passes: the manifest is valid then, but choose_entry finds
    // nothing in it.
    if (!document.contains("platforms") && !manifest.every_platform) {
        return manifest_error{"the manifest has neither \"platforms\" nor \"url\" and \"signature\""};
    }
    return manifest;
}

// The order matters, because choose_entry takes the first match: Linux on x86_64 with kind "bin"
// tries "linux-x86_64-bin", then "linux-x86_64".
std::vector<std::string> platform_identity::keys() const { return {os + "-" + arch + "-" + kind, os + "-" + arch}; }

platform_identity current_platform() {
    platform_identity platform;
#if defined(_WIN32)
    platform.os = "windows";
    platform.kind = "nsis";
#else
    platform.os = "linux";
    // On Linux the kind comes from the build's settings, so differently packaged builds look up
    // different first keys.
    platform.kind = std::string(settings::package_kind);
#endif
#if defined(__x86_64__) || defined(_M_X64)
    platform.arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    platform.arch = "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
    platform.arch = "i686";
#else
    // Other processors still get a well-formed key, which matches only if a manifest lists
    // "unknown" as the architecture; the top-level entry stays available to them.
    platform.arch = "unknown";
#endif
    return platform;
}

// Returns a copy, so the result does not depend on the manifest staying alive.
std::optional<platform_entry> choose_entry(const update_manifest& manifest, const platform_identity& platform) {
    for (const std::string& key : platform.keys()) {
        if (const auto found = manifest.platforms.find(key); found != manifest.platforms.end()) return found->second;
    }
    return manifest.every_platform;
}

}  // namespace rarezaru::update
