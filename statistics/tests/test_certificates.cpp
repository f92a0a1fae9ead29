/*
 * Makes a small certificate chain in memory with OpenSSL: a self-signed root, then a server
 * certificate signed with the root's key. One function builds both from a shape, and whether an
 * issuer is passed decides who signs. Each OpenSSL result is checked and a failure throws, while
 * smart pointers hold the keys and certificates so that a throw frees them. The finished chain is
 * kept for the life of the process and shared by its callers.
 */
#include "test_certificates.hpp"

#include <openssl/pem.h>
#include <openssl/ec.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <stdexcept>
#include <utility>

namespace rarezaru::stats::testing {
namespace {

// The text names the step that failed; OpenSSL's own error queue is not read.
void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("making test certificates failed: ") + what);
}

std::unique_ptr<EVP_PKEY, pkey_free> make_rsa_key() {
    std::unique_ptr<EVP_PKEY, pkey_free> key{EVP_RSA_gen(2048)};
    require(key != nullptr, "RSA key");
    return key;
}

std::unique_ptr<EVP_PKEY, pkey_free> make_p256_key() {
    std::unique_ptr<EVP_PKEY, pkey_free> key{EVP_EC_gen("P-256")};
    require(key != nullptr, "EC key");
    return key;
}

struct certificate_shape {
    long version;            // X509_VERSION_1 or X509_VERSION_3
    const char* common_name;
    const EVP_MD* digest;
    const char* subject_alt_name = nullptr;  // e.g. "IP:127.0.0.1"; none when null
};

// A certificate for `key`, signed by `issuer`'s key, or self-signed when there is no issuer.
key_and_certificate make_certificate(const certificate_shape& shape, std::unique_ptr<EVP_PKEY, pkey_free> key,
                                     const key_and_certificate* issuer) {
    // Serials are distinct within the process, even when certificates are made on several threads.
    static std::atomic<long> next_serial = 1;
    key_and_certificate made{std::move(key), std::unique_ptr<X509, x509_free>{X509_new()}};
    X509* certificate = made.certificate.get();
    require(certificate != nullptr, "X509_new");
    require(X509_set_version(certificate, shape.version) == 1, "version");
    require(ASN1_INTEGER_set(X509_get_serialNumber(certificate), next_serial++) == 1, "serial");
    // Starting an hour in the past keeps small clock differences from making the certificate not
    // yet valid.
    require(X509_gmtime_adj(X509_getm_notBefore(certificate), -3600) != nullptr, "not before");
    require(X509_gmtime_adj(X509_getm_notAfter(certificate), 30L * 24 * 3600) != nullptr, "not after");
    require(X509_set_pubkey(certificate, made.key.get()) == 1, "public key");

    // This points into the certificate, so entries added to it change the subject directly, and it
    // must not be freed here.
    X509_NAME* name = X509_get_subject_name(certificate);
    const auto add = [name](const char* field, const char* value) {
        require(X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC,
                                           reinterpret_cast<const unsigned char*>(value), -1, -1, 0) == 1,
                "name entry");
    };
    add("O", "Rarezaru Test");
    add("CN", shape.common_name);
    // A self-signed certificate names itself as issuer, so the subject must be complete by this
    // point.
    const X509_NAME* issuer_name = issuer ? X509_get_subject_name(issuer->certificate.get()) : name;
    require(X509_set_issuer_name(certificate, issuer_name) == 1, "issuer name");
    if (shape.subject_alt_name != nullptr) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, shape.subject_alt_name);
        require(extension != nullptr, "subject alternative name");
        // The certificate stores its own copy of the extension. Ours is freed before the result is
        // checked, so a throw does not leak it.
        const int added = X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
        require(added == 1, "subject alternative name");
    }

    // Signing comes last because the signature covers all the fields set above. X509_sign returns
    // the signature's length, hence the test for more than 0.
    EVP_PKEY* signing_key = issuer ? issuer->key.get() : made.key.get();
    require(X509_sign(certificate, signing_key, shape.digest) > 0, "signature");
    return made;
}

// The root gets no alternative name, as version 1 certificates cannot carry extensions. It must be
// made first, since its key signs the server's certificate.
trust_chain make_chain(const char* root_name, const char* server_alt_name = nullptr) {
    const certificate_shape root_shape{X509_VERSION_1, root_name, EVP_sha1()};
    const certificate_shape server_shape{X509_VERSION_3, "127.0.0.1", EVP_sha256(), server_alt_name};
    trust_chain chain;
    chain.root = make_certificate(root_shape, make_rsa_key(), nullptr);
    chain.server = make_certificate(server_shape, make_p256_key(), &chain.root);
    return chain;
}

}  // namespace

// Writes the certificate without its private key. The data pointer belongs to the BIO, so the text
// is copied out before the BIO is freed.
std::string key_and_certificate::certificate_pem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio{BIO_new(BIO_s_mem()), &BIO_free};
    require(bio && PEM_write_bio_X509(bio.get(), certificate.get()) == 1, "PEM");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

// Initialisation of a local static is thread-safe, and if it throws, the next call tries again.
const trust_chain& loopback_named_chain() {
    static const trust_chain chain = make_chain("Test Loopback Certificate Authority", "IP:127.0.0.1");
    return chain;
}

}  // namespace rarezaru::stats::testing
