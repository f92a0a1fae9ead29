#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace rarezaru::stats::testing {

struct pkey_free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct x509_free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

struct key_and_certificate {
    std::unique_ptr<EVP_PKEY, pkey_free> key;
    std::unique_ptr<X509, x509_free> certificate;

    [[nodiscard]] std::string certificate_pem() const;
};

// A root and a loopback server certificate it signs, made at test time (each chain once per process,
// on first use, since key generation is the slow part of a test).
struct trust_chain {
    // X.509 version 1, no extensions, RSA 2048, self-signed with SHA-1.
    key_and_certificate root;
    // Version 3, signed by the root with SHA-256; its own key is P-256 to keep the tests quick.
    key_and_certificate server;
};

// The test root and a server certificate naming 127.0.0.1 as a subject alternative name, so the
// collector, which checks host names as it must against public hosts, accepts it on loopback.
const trust_chain& loopback_named_chain();

}  // namespace rarezaru::stats::testing
