/*
 * Reads public keys and checks a downloaded artifact against its signature file and the release it
 * was offered as. Both file kinds are split into lines, their base64 lines decoded, and the
 * fixed-size fields cut out by position. Verification runs in stages: the first signature covers
 * the artifact, the second covers the first signature plus the trusted comment, and only then are
 * the comment's fields compared with the offer. Each stage relies on the ones before it, so their
 * order must stay.
 */
#include "update/signature.hpp"

#include "update/base64.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace rarezaru::update {
namespace {

// Both prefixes include the space after the colon, so what follows is exactly the comment's text.
constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
constexpr std::size_t key_id_size = 8;
constexpr std::size_t signature_size = 64;

// These deleters let unique_ptr release the OpenSSL objects on every return path.
struct pkey_free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct md_ctx_free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The file's lines without their line ends; a final line end is optional, "\r\n" counts as one.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The lines are views into `text`, so the caller must keep that text alive while using them.
    // "a\r\nb\n" gives "a" and "b"; a blank line in between would count as a line of its own.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
        // never end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Verifies in one call over the whole message, as OpenSSL requires for Ed25519. No digest is named
// in the setup because the algorithm does its own hashing.
bool ed25519_verifies(const public_key& key, std::string_view message, std::string_view signature) {
    const std::unique_ptr<EVP_PKEY, pkey_free> pkey{
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size())};
    const std::unique_ptr<EVP_MD_CTX, md_ctx_free> context{EVP_MD_CTX_new()};
    if (!pkey || !context) return false;
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    // Only 1 means a match; a mismatch gives 0 and other errors may be negative, so a plain truth
    // test would accept some failures.
    return EVP_DigestVerify(context.get(), bytes_of(signature), signature.size(), bytes_of(message), message.size()) == 1;
}

std::optional<std::string> blake2b512(std::string_view data) {
    // Starts at the largest digest size OpenSSL has and is cut to the length it reports, 64 bytes
    // here.
    std::string digest(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(digest.data()), &length,
                   EVP_blake2b512(), nullptr) != 1) {
        return std::nullopt;
    }
    digest.resize(length);
    return digest;
}

// The value of the tab-separated field "name:value" in a trusted comment.
std::optional<std::string_view> comment_field(std::string_view comment, std::string_view name) {
    // The first field with the name wins. In "version:0.3.1\tplatform:linux-x86_64-bin", asking
    // for "platform" skips the first field and returns "linux-x86_64-bin". The colon must follow
    // the name directly, so "versions:1" does not answer to "version". A field with nothing after
    // the colon gives an empty value, not a missing one.
    while (true) {
        const std::size_t end = comment.find('\t');
        const std::string_view field = comment.substr(0, end);
        if (field.size() > name.size() && field.substr(0, name.size()) == name && field[name.size()] == ':') {
            return field.substr(name.size() + 1);
        }
        if (end == std::string_view::npos) return std::nullopt;
        comment.remove_prefix(end + 1);
    }
}

signature_failure failure(std::string reason) { return signature_failure{std::move(reason)}; }

}  // namespace

std::variant<public_key, signature_failure> parse_public_key_file(std::string_view file_text) {
    const auto lines = lines_of(file_text);
    if (lines.size() != 2 || lines[0].substr(0, untrusted_prefix.size()) != untrusted_prefix) {
        return failure("the public key is not a two-line public-key file");
    }
    const auto decoded = decode_base64(lines[1]);
    // 2 + 8 + 32 makes 42 bytes; the exact size is what allows the fixed offsets below.
    if (!decoded || decoded->size() != 2 + key_id_size + 32) return failure("the public key line is not a base64 key");
    if (decoded->substr(0, 2) != "Ed") return failure("the public key is not an Ed25519 key");
    public_key key;
    std::copy_n(decoded->begin() + 2, key_id_size, key.key_id.begin());
    std::copy_n(decoded->begin() + 2 + key_id_size, key.key.size(), key.key.begin());
    return key;
}

// The setting is encoded twice: this outer layer yields the file's text, whose second line is
// base64 again.
std::variant<public_key, signature_failure> parse_public_key_setting(std::string_view base64_of_file) {
    const auto file_text = decode_base64(base64_of_file);
    if (!file_text) return failure("the public key setting is not base64");
    return parse_public_key_file(*file_text);
}

std::string key_id_text(const std::array<unsigned char, 8>& key_id) {
    std::string text;
    // Walks from the last byte to the first, since the id is little-endian: bytes 01 02 03 04 05
    // 06 07 08 print as "0807060504030201".
    for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) {
        // Two digits and the terminating NUL.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", *byte);
        text += digits;
    }
    return text;
}

std::optional<signature_failure> verify_artifact(std::string_view artifact, std::string_view signature_base64,
                                                 const public_key& key, const offered_release& offered) {
    // `lines` and the trusted comment are views into this decoded text, so it has to live until
    // the function returns.
    const auto file_text = decode_base64(signature_base64);
    if (!file_text) return failure("the signature is not base64");
    const auto lines = lines_of(*file_text);
    if (lines.size() != 4 || lines[0].substr(0, untrusted_prefix.size()) != untrusted_prefix ||
        lines[2].substr(0, trusted_prefix.size()) != trusted_prefix) {
        return failure("the signature is not a four-line signature file");
    }
    const auto signature_line = decode_base64(lines[1]);
    if (!signature_line || signature_line->size() != 2 + key_id_size + signature_size) {
        return failure("the signature line is not a base64 signature");
    }
    const std::string_view algorithm = std::string_view(*signature_line).substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED") return failure("the signature algorithm is unknown");
    const std::string_view key_id = std::string_view(*signature_line).substr(2, key_id_size);
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise compare as a
    // negative number and never equal its unsigned twin. A differing id is reported with both ids,
    // which tells a wrong key apart from a damaged file.
    if (!std::equal(key_id.begin(), key_id.end(), key.key_id.begin(), key.key_id.end(),
                    [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; })) {
        std::array<unsigned char, 8> signed_id{};
        std::copy(key_id.begin(), key_id.end(), signed_id.begin());
        return failure("the update is signed with key " + key_id_text(signed_id) + ", not with the trusted key " +
                       key_id_text(key.key_id));
    }
    const std::string_view signature = std::string_view(*signature_line).substr(2 + key_id_size);

    // Declared outside the branch because the view passed to the check below points into it. For
    // "Ed" it stays empty and the artifact itself is the message.
    std::optional<std::string> digest;
    if (algorithm == "ED") {
        digest = blake2b512(artifact);
        if (!digest) return failure("the artifact's BLAKE2b-512 digest could not be computed");
    }
    if (!ed25519_verifies(key, digest ? std::string_view(*digest) : artifact, signature)) {
        return failure("the signature does not match the downloaded file");
    }

    // Up to the second check this text is unproven, so nothing may act on it yet.
    const std::string_view trusted_comment = lines[2].substr(trusted_prefix.size());
    const auto global_signature = decode_base64(lines[3]);
    if (!global_signature || global_signature->size() != signature_size) {
        return failure("the global signature is not a base64 signature");
    }
    // The signed message is the 64 raw signature bytes followed by the comment without its prefix
    // or line end. This ties the comment to this one signature, so it cannot be moved to another
    // artifact's file.
    std::string signed_comment(signature);
    signed_comment += trusted_comment;
    if (!ed25519_verifies(key, signed_comment, *global_signature)) {
        return failure("the global signature does not match the trusted comment");
    }

    const auto version = comment_field(trusted_comment, "version");
    if (!version) return failure("the trusted comment names no version");
    // Compared as text, not as version numbers: "0.3.1" and "0.3.1+1" differ, so the offer must
    // use the signer's exact spelling.
    if (*version != offered.version) {
        return failure("the signed build is version " + std::string(*version) + ", but it was offered as " +
                       offered.version);
    }
    const auto platform = comment_field(trusted_comment, "platform");
    if (!platform) return failure("the trusted comment names no platform");
    // No fallback to the shorter key here: a build signed for "linux-x86_64" is refused when
    // "linux-x86_64-bin" was offered.
    if (*platform != offered.platform_key) {
        return failure("the signed build is for " + std::string(*platform) + ", not for " + offered.platform_key);
    }
    return std::nullopt;
}

}  // namespace rarezaru::update
