#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rarezaru::update {

// Update signatures use the minimal Ed25519 signing-tool format.
//
// Public-key file, two lines:
//   untrusted comment: <free text>
//   base64( "Ed" | key id (8 bytes) | Ed25519 public key (32 bytes) )
//
// Signature file, four lines (the manifest carries the base64 of the whole file):
//   untrusted comment: <free text>
//   base64( "Ed" or "ED" | key id (8 bytes) | Ed25519 signature (64 bytes) )
//   trusted comment: <text>
//   base64( Ed25519 signature over the 64 signature bytes followed by <text> )
// "Ed" signs the artifact itself, "ED" its BLAKE2b-512 digest.
//
// Our signing script writes the trusted comment as tab-separated "name:value" fields, among them
// "version:<version>" and "platform:<platform key>". The global signature covers that text, so a
// validly signed old build cannot be passed off as a newer version or as another platform's build.

struct public_key {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

struct signature_failure {
    std::string reason;
};

// The two-line public-key file.
std::variant<public_key, signature_failure> parse_public_key_file(std::string_view file_text);
// The compiled-in setting: the base64 of that file.
std::variant<public_key, signature_failure> parse_public_key_setting(std::string_view base64_of_file);

// The key id as the signing tools print it: the eight bytes read as a little-endian number, in
// upper-case hexadecimal.
std::string key_id_text(const std::array<unsigned char, 8>& key_id);

// What the artifact was offered as: its trusted comment must name this version and exactly this
// platform key, the packaging kind included. The manifest may list the build under a shorter key;
// the signature still says which kind of build it is, so a bare executable is never handed to a
// package installer, nor a package written over an executable.
struct offered_release {
    std::string version;
    std::string platform_key;
};

// Nothing when `artifact` is signed by `key` for `offered`; otherwise why not. Checks, in order:
// the signature decodes and has the four-line shape, the algorithm is known, the key id is the
// key's, the signature over the artifact verifies, the global signature over the trusted comment
// verifies, and the trusted comment names the offered version and platform.
std::optional<signature_failure> verify_artifact(std::string_view artifact, std::string_view signature_base64,
                                                 const public_key& key, const offered_release& offered);

}  // namespace rarezaru::update
