#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace rarezaru::commands::testing {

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
    // Shaped like the game's root: X.509 version 1, no extensions, RSA 2048, self-signed with SHA-1.
    key_and_certificate root;
    // Shaped like the game's server certificate: version 3, common name "rclient" and no subject
    // alternative name (so any host name check would refuse it), signed by the root with SHA-256.
    // Its own key is P-256 to keep the tests quick; the key type plays no part in the client's checks.
    key_and_certificate server;
};

// The chain whose root the client is configured to trust.
const trust_chain& game_chain();
// The same shape, but the server certificate names 127.0.0.1 as a subject alternative name, so a
// client that checks the host name (as one using a public trust store must) accepts it on loopback.
const trust_chain& loopback_named_chain();
// An unrelated chain of the same shape.
const trust_chain& other_chain();

}  // namespace rarezaru::commands::testing
