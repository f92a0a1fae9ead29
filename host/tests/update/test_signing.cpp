/*
 * Makes throwaway Ed25519 keys with OpenSSL and writes public-key and signature files in text
 * form. sign_artifact signs twice with the same key: first the artifact or its digest, then that
 * signature joined to the trusted comment. The pieces stay separate until text() puts them
 * together, so a change made before that reaches the output. OpenSSL failures become exceptions
 * through require.
 */
#include "test_signing.hpp"

#include "update/base64.hpp"

#include <openssl/pem.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace rarezaru::update::testing {
namespace {

void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test signing failed: ") + what);
}

std::string blake2b512(std::string_view data) {
    std::string digest(64, '\0');
    unsigned int length = 0;
    require(EVP_Digest(data.data(), data.size(), reinterpret_cast<unsigned char*>(digest.data()), &length,
                       EVP_blake2b512(), nullptr) == 1 && length == 64,
            "BLAKE2b-512");
    return digest;
}

}  // namespace

signing_key signing_key::generate() {
    signing_key made;
    // The shared_ptr frees the key through EVP_PKEY_free, and copies of a signing_key share one
    // key.
    made.key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
    require(made.key != nullptr, "key generation");
    require(RAND_bytes(made.key_id.data(), static_cast<int>(made.key_id.size())) == 1, "key id");
    return made;
}

public_key signing_key::public_part() const {
    public_key part;
    part.key_id = key_id;
    std::size_t length = part.key.size();
    require(EVP_PKEY_get_raw_public_key(key.get(), part.key.data(), &length) == 1 && length == 32, "public key");
    return part;
}

// The encoded line holds 2 + 8 + 32 = 42 bytes, which gives 56 base64 characters.
std::string signing_key::public_key_file() const {
    const public_key part = public_part();
    std::string line = "Ed";
    line.append(reinterpret_cast<const char*>(part.key_id.data()), part.key_id.size());
    line.append(reinterpret_cast<const char*>(part.key.data()), part.key.size());
    return "untrusted comment: test public key " + key_id_text(key_id) + "\n" + encode_base64(line) + "\n";
}

// The key ends up encoded twice: once inside the file text, then with the whole text.
std::string signing_key::public_key_setting() const { return encode_base64(public_key_file()); }

std::string signing_key::private_key_pem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio{BIO_new(BIO_s_mem()), &BIO_free};
    require(bio && PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1, "PEM");
    char* data = nullptr;
    // data points into the BIO's own buffer, so the bytes are copied out before bio is freed on
    // return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string signing_key::sign(std::string_view message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
    // Ed25519 hashes internally, so no digest is named here and the message goes in with one call.
    require(context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1, "sign init");
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    require(EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                           reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1 &&
                length == 64,
            "sign");
    return signature;
}

std::string signature_file::text() const {
    // With a 64-byte signature the line is 2 + 8 + 64 = 74 bytes, or 100 base64 characters.
    std::string line = algorithm;
    line.append(reinterpret_cast<const char*>(key_id.data()), key_id.size());
    line += signature;
    return "untrusted comment: " + untrusted_comment + "\n" + encode_base64(line) + "\ntrusted comment: " +
           trusted_comment + "\n" + encode_base64(global_signature) + "\n";
}

std::string signature_file::base64() const { return encode_base64(text()); }

signature_file sign_artifact(const signing_key& key, std::string_view artifact, std::string_view trusted_comment,
                             std::string_view algorithm) {
    signature_file file;
    file.algorithm = std::string(algorithm);
    file.key_id = key.key_id;
    // The digest is a temporary that lives until the end of this statement, so the view stays
    // valid while sign reads it.
    file.signature = key.sign(algorithm == "ED" ? std::string_view(blake2b512(artifact)) : artifact);
    file.trusted_comment = std::string(trusted_comment);
    // This needs the finished signature; altering either that or the trusted comment afterwards
    // breaks it.
    file.global_signature = key.sign(file.signature + file.trusted_comment);
    return file;
}

std::string release_comment(std::string_view version, std::string_view platform) {
    return "timestamp:1765792800\tfile:rarezaru\tversion:" + std::string(version) + "\tplatform:" + std::string(platform);
}

}  // namespace rarezaru::update::testing
