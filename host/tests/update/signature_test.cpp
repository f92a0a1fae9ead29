/*
 * Checks signature verification, the reading of public keys and the base64 decoder beneath both.
 * The tests sign one shared artifact, mostly with one shared key, and pass the base64 signature
 * file to verify_artifact() with the public key and the offered release. No value back means
 * accepted; otherwise the exact reason is compared. A signed file's fields can be edited before it
 * is encoded, so a case can spoil one part and leave the others as they were signed.
 */
#include "update/signature.hpp"

#include "test_signing.hpp"
#include "update/base64.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace rarezaru::update {
namespace {

using testing::release_comment;
using testing::sign_artifact;
using testing::signature_file;
using testing::signing_key;

// 5000 bytes in a fixed pattern starting 0, 131, 11. As 251 is prime, the values run through all
// of 0 to 250 before they repeat. It stands before verify_case, which uses it as a default.
const std::string artifact = [] {
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 131) % 251);
    return bytes;
}();
const offered_release offered{"0.3.1", "linux-x86_64-bin"};

// Generated on the first call and then shared by all tests of the run. The key differs from run to
// run, so no test may expect particular key bytes.
const signing_key& release_key() {
    static const signing_key key = signing_key::generate();
    return key;
}

// Works on its own copy, so the caller's text stays intact. Flipping the lowest bit always changes
// the byte, and at() throws if the position lies outside the text.
std::string flip_byte(std::string text, std::size_t at) {
    text.at(at) = static_cast<char>(text.at(at) ^ 0x01);
    return text;
}

struct verify_case {
    const char* name;
    // A function and not a string, so that a signature is made only when the loop reaches its
    // case.
    std::function<std::string()> signature_base64;  // what the manifest carries
    std::string downloaded = artifact;
    const char* refusal;  // null when it must verify
};

TEST(VerifyArtifact, AcceptsOnlyAnUntouchedSignatureOfTheOfferedRelease) {
    const signing_key& key = release_key();
    // The signed comment names exactly the release in "offered". A case built on this can
    // therefore be refused only for what it changes afterwards.
    const auto good = [&key](const char* algorithm = "ED") {
        return sign_artifact(key, artifact, release_comment("0.3.1", "linux-x86_64-bin"), algorithm);
    };
    const verify_case cases[] = {
        {"prehashed ED", [&] { return good("ED").base64(); }, artifact, nullptr},
        {"plain Ed", [&] { return good("Ed").base64(); }, artifact, nullptr},
        {"CRLF line ends and no final line end",
         [&] {
             // Removes the final line end first, then turns each remaining "\n" into "\r\n". The
             // signature has to verify all the same, as line ends are not part of what was signed.
             std::string text = good().text();
             text.pop_back();
             std::string crlf;
             for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return encode_base64(crlf);
         },
         artifact, nullptr},

        {"flipped byte in the artifact", [&] { return good().base64(); }, flip_byte(artifact, 4321),
         "the signature does not match the downloaded file"},
        {"flipped byte in the artifact, plain Ed", [&] { return good("Ed").base64(); }, flip_byte(artifact, 0),
         "the signature does not match the downloaded file"},
        {"artifact cut short", [&] { return good().base64(); }, artifact.substr(0, 4096),
         "the signature does not match the downloaded file"},
        {"flipped byte in the signature",
         [&] {
             auto file = good();
             file.signature = flip_byte(file.signature, 10);
             return file.base64();
         },
         artifact, "the signature does not match the downloaded file"},
        {"flipped byte in the trusted comment",
         [&] {
             // The artifact and its own signature still match here. Only the global signature
             // covers the comment, so it alone can notice that the version or platform text was
             // changed.
             auto file = good();
             file.trusted_comment = flip_byte(file.trusted_comment, 3);
             return file.base64();
         },
         artifact, "the global signature does not match the trusted comment"},
        {"flipped byte in the global signature",
         [&] {
             // Index 63 is the last byte of a 64-byte Ed25519 signature, so a comparison that
             // stopped early would miss it.
             auto file = good();
             file.global_signature = flip_byte(file.global_signature, 63);
             return file.base64();
         },
         artifact, "the global signature does not match the trusted comment"},
        {"algorithm switched from ED to Ed",
         [&] {
             // "ED" signs a hash of the file and "Ed" the file itself. Under the other label the
             // signature is checked against the wrong message and has to fail.
             auto file = good("ED");
             file.algorithm = "Ed";
             return file.base64();
         },
         artifact, "the signature does not match the downloaded file"},
        {"another key with the trusted key's id",
         [&] {
             const signing_key other = signing_key::generate();
             auto file = sign_artifact(other, artifact, release_comment("0.3.1", "linux-x86_64-bin"));
             // With the trusted id copied in, the comparison of key ids passes, and the signature
             // check itself has to refuse the file.
             file.key_id = key.key_id;
             return file.base64();
         },
         artifact, "the signature does not match the downloaded file"},
        {"unknown algorithm",
         [&] {
             auto file = good();
             file.algorithm = "Ex";
             return file.base64();
         },
         artifact, "the signature algorithm is unknown"},
        {"truncated signature line",
         [&] {
             auto file = good();
             // Four bytes short of the 64 of a signature. The line is still valid base64, so the
             // length has to be checked after decoding.
             file.signature.resize(60);
             return file.base64();
         },
         artifact, "the signature line is not a base64 signature"},
        {"truncated signature file",
         [&] {
             const std::string text = good().text();
             return encode_base64(text.substr(0, text.find("trusted comment")));
         },
         artifact, "the signature is not a four-line signature file"},
        {"truncated global signature",
         [&] {
             auto file = good();
             file.global_signature.resize(32);
             return file.base64();
         },
         artifact, "the global signature is not a base64 signature"},
        {"signature not base64", [&] { return std::string("not base64!"); }, artifact, "the signature is not base64"},
        {"signature file given as text instead of base64", [&] { return good().text(); }, artifact,
         "the signature is not base64"},
        {"base64 cut mid-quantum",
         [&] {
             // Padded base64 has a length divisible by four. Without three characters the
             // remainder is one, which no base64 text can have.
             const std::string text = good().base64();
             return text.substr(0, text.size() - 3);
         },
         artifact, "the signature is not base64"},
        {"empty signature", [&] { return std::string(); }, artifact, "the signature is not base64"},
        {"trusted comment naming an older version",
         [&] { return sign_artifact(key, artifact, release_comment("0.2.0", "linux-x86_64-bin")).base64(); }, artifact,
         "the signed build is version 0.2.0, but it was offered as 0.3.1"},
        {"trusted comment naming a version that only starts like the offered one",
         [&] { return sign_artifact(key, artifact, release_comment("0.3.10", "linux-x86_64-bin")).base64(); },
         artifact, "the signed build is version 0.3.10, but it was offered as 0.3.1"},
        {"trusted comment naming another platform",
         [&] { return sign_artifact(key, artifact, release_comment("0.3.1", "windows-x86_64-nsis")).base64(); },
         artifact, "the signed build is for windows-x86_64-nsis, not for linux-x86_64-bin"},
        // The shorter key is only where the manifest lists a build; the signature names its kind.
        {"trusted comment naming the platform without the packaging kind",
         [&] { return sign_artifact(key, artifact, release_comment("0.3.1", "linux-x86_64")).base64(); }, artifact,
         "the signed build is for linux-x86_64, not for linux-x86_64-bin"},
        {"trusted comment naming another packaging kind",
         [&] { return sign_artifact(key, artifact, release_comment("0.3.1", "linux-x86_64-deb")).base64(); },
         artifact, "the signed build is for linux-x86_64-deb, not for linux-x86_64-bin"},
        {"trusted comment without a version (a plain signing-tool comment)",
         [&] { return sign_artifact(key, artifact, "timestamp:1765792800\tfile:rarezaru").base64(); }, artifact,
         "the trusted comment names no version"},
        {"trusted comment without a platform",
         [&] { return sign_artifact(key, artifact, "timestamp:1765792800\tversion:0.3.1").base64(); }, artifact,
         "the trusted comment names no platform"},
    };
    for (const auto& c : cases) {
        // The case's signature is made here, by calling its function.
        const auto refused = verify_artifact(c.downloaded, c.signature_base64(), key.public_part(), offered);
        // A null refusal marks the cases that must verify. It cannot share the comparison below,
        // which needs a real string.
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refused) << c.name << ": " << refused->reason;
        } else {
            ASSERT_TRUE(refused) << c.name;
            // Comparing the whole reason shows that the intended check refused the file, not some
            // other one that happened to fail as well.
            EXPECT_EQ(refused->reason, c.refusal) << c.name;
        }
    }
}

// Here the other key keeps its own id, unlike the case above that copies the trusted one. The
// mismatch is then reported by naming both keys, not as a signature that does not match.
TEST(VerifyArtifact, RefusesASignatureByAnotherKeyByItsKeyId) {
    const signing_key other = signing_key::generate();
    const auto file = sign_artifact(other, artifact, release_comment("0.3.1", "linux-x86_64-bin"));
    const auto refused = verify_artifact(artifact, file.base64(), release_key().public_part(), offered);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason, "the update is signed with key " + key_id_text(other.key_id) +
                                   ", not with the trusted key " + key_id_text(release_key().key_id));
}

TEST(PublicKey, ReadsTheBuildSettingForm) {
    const signing_key& key = release_key();
    // The setting is the two-line public-key file encoded in base64 once more, so that it fits on
    // one line.
    const auto parsed = parse_public_key_setting(key.public_key_setting());
    ASSERT_TRUE(std::holds_alternative<public_key>(parsed)) << std::get<signature_failure>(parsed).reason;
    EXPECT_EQ(std::get<public_key>(parsed).key_id, key.key_id);
    EXPECT_EQ(std::get<public_key>(parsed).key, key.public_part().key);
}

TEST(PublicKey, ReadsTheKeyIdAsTheSigningToolsPrintIt) {
    // The default setting's comment names its key id; the id bytes must read back as that text.
    const auto parsed = parse_public_key_setting(
        "dW50cnVzdGVkIGNvbW1lbnQ6IHJhcmV6YXJ1IHB1YmxpYyBrZXkgNTg0OTQyOTZFMDI5NjVEOQpSV1RaWlNuZ2xrSkpXRGFxcDRGL05WVFJx"
        "NVBiQWNiMHdHQnQrOHBKcGhjcHVrSGJHT1djZDRhZQo=");
    ASSERT_TRUE(std::holds_alternative<public_key>(parsed));
    // A fixed key is needed here, since a generated one has no id known in advance. The text is 16
    // hexadecimal digits for the 8 bytes of the id.
    EXPECT_EQ(key_id_text(std::get<public_key>(parsed).key_id), "58494296E02965D9");
}

TEST(PublicKey, RefusesMalformedKeys) {
    // The second line of a valid key file. The last case puts it under a comment line with the
    // wrong prefix, so nothing but the prefix can cause the refusal.
    const std::string key_line = release_key().public_key_file().substr(release_key().public_key_file().find('\n') + 1);
    // A key line holds 2 bytes of algorithm, 8 of key id and 32 of key, 42 in all. "Ed12345678"
    // decodes to only the first 10, so it is refused for its length; "EC" and 40 more bytes have
    // the right length but the wrong algorithm.
    const struct {
        std::string setting;
        const char* reason;
    } cases[] = {
        {"not base64", "the public key setting is not base64"},
        {encode_base64("RWQ=\n"), "the public key is not a two-line public-key file"},
        {encode_base64("untrusted comment: k\n"), "the public key is not a two-line public-key file"},
        {encode_base64("untrusted comment: k\n" + encode_base64("Ed12345678") + "\n"),
         "the public key line is not a base64 key"},
        {encode_base64("untrusted comment: k\n" + encode_base64("EC" + std::string(40, 'k')) + "\n"),
         "the public key is not an Ed25519 key"},
        {encode_base64("comment: k\n" + key_line), "the public key is not a two-line public-key file"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_public_key_setting(c.setting);
        ASSERT_TRUE(std::holds_alternative<signature_failure>(parsed)) << c.setting;
        EXPECT_EQ(std::get<signature_failure>(parsed).reason, c.reason) << c.setting;
    }
}

// Three bytes become four characters, so one leftover byte ends in "==" and two end in "=", as
// "YQ==" and "YWI=" show.
TEST(Base64, DecodesOnlyTheCanonicalForm) {
    EXPECT_EQ(decode_base64("cmFyZXphcnU="), "rarezaru");
    EXPECT_EQ(decode_base64("YQ=="), "a");
    EXPECT_EQ(decode_base64("YWI="), "ab");
    EXPECT_EQ(decode_base64("YWJj"), "abc");
    // Refused are the empty text, missing or surplus padding, padding before the end, spaces and
    // line ends, and "-", which belongs to the URL form of base64. Accepting any of these would
    // let one value be written in several ways.
    for (const char* bad : {"", "YQ", "YQ=", "Y===", "YQ==YQ==", "YW Jj", "YWJj\n", "YW=j", "YWJ-", "=YWJ"}) {
        EXPECT_FALSE(decode_base64(bad)) << '"' << bad << '"';
    }
}

}  // namespace
}  // namespace rarezaru::update
