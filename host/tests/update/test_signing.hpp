#pragma once

#include "update/signature.hpp"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace rarezaru::update::testing {

struct pkey_free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// An Ed25519 key pair made at test time, with a random key id, as a release key would be.
struct signing_key {
    std::shared_ptr<EVP_PKEY> key;
    std::array<unsigned char, 8> key_id{};

    static signing_key generate();
    [[nodiscard]] public_key public_part() const;
    // The two-line public-key file, and its base64 (the form the build setting takes).
    [[nodiscard]] std::string public_key_file() const;
    [[nodiscard]] std::string public_key_setting() const;
    [[nodiscard]] std::string private_key_pem() const;
    [[nodiscard]] std::string sign(std::string_view message) const;  // 64 bytes
};

// The pieces of a signature file, so that a test can alter one of them after signing.
struct signature_file {
    std::string untrusted_comment = "signature from a test key";
    std::string algorithm = "ED";
    std::array<unsigned char, 8> key_id{};
    std::string signature;  // 64 bytes
    std::string trusted_comment;
    std::string global_signature;  // 64 bytes

    [[nodiscard]] std::string text() const;
    [[nodiscard]] std::string base64() const;
};

// A signature file of `artifact` by `key`; "Ed" signs the artifact, "ED" its BLAKE2b-512 digest.
signature_file sign_artifact(const signing_key& key, std::string_view artifact, std::string_view trusted_comment,
                             std::string_view algorithm = "ED");

// The trusted comment our signing script writes.
std::string release_comment(std::string_view version, std::string_view platform);

}  // namespace rarezaru::update::testing
