// The update signature and the public key, as the manifest and the build setting carry them. Each
// input is tried four ways: as a public-key file and setting; as the manifest's base64 signature;
// as the text of the signature file itself (so the fuzzer works on its lines, not on base64); and
// as the trusted comment of a signature that the harness makes with its own key, so that the
// checks after the cryptographic ones see arbitrary comments too. Whatever the input, a signature
// that is accepted binds the exact artifact, version and platform that were offered.
#include "fuzz_support.hpp"
#include "update/base64.hpp"
#include "update/signature.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace {

using namespace rarezaru;

// A fixed Ed25519 key, so the seed corpus can hold signatures that verify (made with the release
// script from the same key).
constexpr unsigned char private_key_bytes[32] = {0x52, 0x61, 0x72, 0x65, 0x7a, 0x61, 0x72, 0x75, 0x20, 0x66, 0x75,
                                                 0x7a, 0x7a, 0x20, 0x6b, 0x65, 0x79, 0x20, 0x6f, 0x6e, 0x6c, 0x79,
                                                 0x2c, 0x20, 0x6e, 0x6f, 0x74, 0x20, 0x61, 0x20, 0x72, 0x65};
constexpr std::string_view artifact = "rarezaru fuzz artifact\n";

struct pkey_free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct md_ctx_free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

struct harness_key {
    std::unique_ptr<EVP_PKEY, pkey_free> pkey{EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, private_key_bytes, 32)};
    update::public_key public_part;

    harness_key() {
        fuzz::require(pkey != nullptr, "cannot make the harness key");
        std::size_t length = public_part.key.size();
        fuzz::require(EVP_PKEY_get_raw_public_key(pkey.get(), public_part.key.data(), &length) == 1, "no public key");
        // The key id as the release script derives it: the first 8 bytes of the key's BLAKE2b-512 digest.
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digest_length = 0;
        fuzz::require(EVP_Digest(public_part.key.data(), public_part.key.size(), digest, &digest_length, EVP_blake2b512(),
                                 nullptr) == 1,
                      "no key digest");
        std::copy_n(digest, public_part.key_id.size(), public_part.key_id.begin());
    }

    [[nodiscard]] std::string sign(std::string_view message) const {
        const std::unique_ptr<EVP_MD_CTX, md_ctx_free> context{EVP_MD_CTX_new()};
        std::string signature(64, '\0');
        std::size_t length = signature.size();
        fuzz::require(context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
                          EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                                         reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1,
                      "cannot sign");
        return signature;
    }
};

const harness_key& key() {
    static const harness_key made;
    return made;
}

const update::offered_release offered{"0.3.1", "linux-x86_64-bin"};

// The signature file of `artifact` ("Ed": the artifact itself is signed) with `trusted_comment`.
std::string signature_file(std::string_view trusted_comment) {
    const std::string signature = key().sign(artifact);
    std::string line = "Ed";
    line.append(key().public_part.key_id.begin(), key().public_part.key_id.end());
    line += signature;
    return "untrusted comment: harness\n" + update::encode_base64(line) + "\ntrusted comment: " + std::string(trusted_comment) +
           "\n" + update::encode_base64(key().sign(signature + std::string(trusted_comment))) + "\n";
}

bool has_field(std::string_view comment, std::string_view field) {
    const std::string tabbed = "\t" + std::string(comment) + "\t";
    return tabbed.find("\t" + std::string(field) + "\t") != std::string::npos;
}

// An accepted signature must not also vouch for another file, or for another version.
void require_bound(const std::string& signature_base64) {
    std::string other(artifact);
    other.back() = '!';
    fuzz::require(update::verify_artifact(other, signature_base64, key().public_part, offered).has_value(),
                  "the signature also verifies another artifact");
    const update::offered_release later{"0.3.2", offered.platform_key};
    fuzz::require(update::verify_artifact(artifact, signature_base64, key().public_part, later).has_value(),
                  "the signature also verifies another version");
}

void try_signature(const std::string& signature_base64) {
    const auto refusal = update::verify_artifact(artifact, signature_base64, key().public_part, offered);
    if (refusal) {
        fuzz::require(!refusal->reason.empty(), "a refusal without a reason");
        return;
    }
    require_bound(signature_base64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    for (const auto& parsed : {update::parse_public_key_file(text), update::parse_public_key_setting(text)}) {
        if (const auto* read = std::get_if<update::public_key>(&parsed)) {
            fuzz::require(update::key_id_text(read->key_id).size() == 16, "a key id that is not 16 digits");
        } else {
            fuzz::require(!std::get<update::signature_failure>(parsed).reason.empty(), "a refusal without a reason");
        }
    }

    try_signature(std::string(text));
    try_signature(update::encode_base64(text));

    // The first line as a trusted comment under a genuine signature: accepted only when it names the
    // offered version and the offered platform key as whole fields.
    const std::string_view comment = text.substr(0, text.find('\n'));
    const std::string signature = update::encode_base64(signature_file(comment));
    if (!update::verify_artifact(artifact, signature, key().public_part, offered)) {
        fuzz::require(has_field(comment, "version:0.3.1"), "accepted without naming the offered version");
        fuzz::require(has_field(comment, "platform:linux-x86_64-bin"), "accepted without naming this platform key");
        require_bound(signature);
    }
    return 0;
}
