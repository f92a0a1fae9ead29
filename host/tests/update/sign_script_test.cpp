// The maintainers' signing script and the host's verifier are two implementations of one format;
// these tests sign with the script and verify with the host.
#include "update/base64.hpp"
#include "update/manifest.hpp"
#include "update/signature.hpp"

#include "artifact_server.hpp"
#include "test_files.hpp"
#include "test_signing.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace rarezaru::update {
namespace {

namespace support = testing::support;
using testing::patterned_bytes;
using testing::read_file;
using testing::signing_key;

struct script_run {
    // Stays -1 if the command could not be started or did not exit normally, so checks for status
    // 0 fail in those cases too.
    int exit_status = -1;
    std::string output;
};

// Makes one shell word of any text. Nothing is special between single quotes except the quote
// itself, so each one closes the word, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (const char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// The arguments go to the shell as they are, so callers quote each value themselves. Error output
// is merged into the normal output, which lets a failed assertion print what the script complained
// about.
script_run run_script(const std::string& arguments) {
    const std::string command = quoted(RAREZARU_NODE) + " " + quoted(RAREZARU_SIGN_SCRIPT) + " " + arguments + " 2>&1";
    script_run run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    // The loop below reads up to 4096 bytes at a time until fread returns 0. Appending with an
    // explicit length keeps any zero bytes.
    std::array<char, 4096> buffer{};
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), read);
    // Waits for the script to end. The output has been read to its end by then, so the script
    // cannot be stuck writing to a full pipe.
    const int status = ::pclose(pipe);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Gives each test a folder of its own with a fresh key and a 200,000-byte artifact. The tests find
// the script's results, latest.json and rarezaru.sig, in that same folder.
class SignScript : public ::testing::Test {
protected:
    SignScript()
        : key_file_(folder_.write("release-key.pem", key_.private_key_pem())),
          artifact_(folder_.write("rarezaru", patterned_bytes(200'000, 9))) {}

    // The extra options are added unquoted so that they can hold several words; values with spaces
    // need their own quotes. The version also goes unquoted into the URL, so it must not contain
    // characters the shell treats specially.
    script_run sign(const std::string& version, const std::string& extra = "") const {
        return run_script("sign --key " + quoted(key_file_.string()) + " --artifact " + quoted(artifact_.string()) +
                          " --version " + quoted(version) + " --url https://updates.example/rarezaru-" + version + " " +
                          extra);
    }

    // The order of these members matters: they are initialised as declared, and the two paths are
    // made by writing into the folder, one of them with the key's text. The folder is also
    // destroyed last.
    const support::temp_folder folder_;
    const signing_key key_ = signing_key::generate();
    const std::filesystem::path key_file_;
    const std::filesystem::path artifact_;
};

TEST_F(SignScript, PrintsThePublicKeySettingForItsPrivateKey) {
    const auto run = run_script("public-key --base64 --key " + quoted(key_file_.string()));
    ASSERT_EQ(run.exit_status, 0) << run.output;
    std::string setting = run.output;
    // pop_back() on an empty string is undefined, so the test stops here if the script printed
    // nothing.
    ASSERT_FALSE(setting.empty());
    setting.pop_back();  // the line end
    // 152 base64 characters are 38 groups of four, which hold 112 to 114 bytes.
    EXPECT_EQ(setting.size(), 152u);
    const auto parsed = parse_public_key_setting(setting);
    ASSERT_TRUE(std::holds_alternative<public_key>(parsed)) << std::get<signature_failure>(parsed).reason;
    EXPECT_EQ(std::get<public_key>(parsed).key, key_.public_part().key);
}

TEST_F(SignScript, SignsABuildThatTheHostAcceptsForItsVersionOnly) {
    const auto key_run = run_script("public-key --base64 --key " + quoted(key_file_.string()));
    ASSERT_EQ(key_run.exit_status, 0) << key_run.output;
    // The script ends its output with a line end, which has to go because the decoder accepts only
    // the canonical base64 form.
    const auto trusted = parse_public_key_setting(key_run.output.substr(0, key_run.output.size() - 1));
    ASSERT_TRUE(std::holds_alternative<public_key>(trusted));

    const auto run = sign("0.3.1", "--notes 'Faster start'");
    ASSERT_EQ(run.exit_status, 0) << run.output;
    const auto parsed = parse_manifest(read_file(folder_.path() / "latest.json"));
    ASSERT_TRUE(std::holds_alternative<update_manifest>(parsed)) << std::get<manifest_error>(parsed).reason;
    const auto& manifest = std::get<update_manifest>(parsed);
    EXPECT_EQ(manifest.version_text, "0.3.1");
    EXPECT_EQ(manifest.notes, "Faster start");
    // No --platform was passed to the script, so this also checks that its default entry is one a
    // "bin" build finds.
    const auto entry = choose_entry(manifest, platform_identity{"linux", "x86_64", "bin"});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->url, "https://updates.example/rarezaru-0.3.1");
    // The manifest carries the whole signature file in base64, not just the signature line inside
    // it.
    EXPECT_EQ(entry->signature, encode_base64(read_file(folder_.path() / "rarezaru.sig")));

    const std::string artifact = read_file(artifact_);
    const auto& key = std::get<public_key>(trusted);
    EXPECT_EQ(verify_artifact(artifact, entry->signature, key, {"0.3.1", "linux-x86_64-bin"}), std::nullopt);
    // The bytes, signature and key are the same as in the accepted call above. Only the offered
    // version differs, so the refusal must come from the version that was signed.
    const auto replayed = verify_artifact(artifact, entry->signature, key, {"0.4.0", "linux-x86_64-bin"});
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->reason, "the signed build is version 0.3.1, but it was offered as 0.4.0");
    EXPECT_TRUE(verify_artifact(artifact + "x", entry->signature, key, {"0.3.1", "linux-x86_64-bin"}));
    // The bare executable's signature does not install on a packaged build.
    EXPECT_TRUE(verify_artifact(artifact, entry->signature, key, {"0.3.1", "linux-x86_64-deb"}));
}

TEST_F(SignScript, MergesPlatformsOfOneVersionAndRefusesBadInput) {
    ASSERT_EQ(sign("0.3.1").exit_status, 0);
    // With --merge the entry written by the first run is kept, which gives two platforms; both
    // were signed for the same version.
    ASSERT_EQ(sign("0.3.1", "--platform linux-x86_64-deb --merge").exit_status, 0);
    const auto parsed = parse_manifest(read_file(folder_.path() / "latest.json"));
    ASSERT_TRUE(std::holds_alternative<update_manifest>(parsed));
    EXPECT_EQ(std::get<update_manifest>(parsed).platforms.size(), 2u);
    const auto package_entry = choose_entry(std::get<update_manifest>(parsed), platform_identity{"linux", "x86_64", "deb"});
    ASSERT_TRUE(package_entry);
    // Without --base64 the script prints the key file itself, so this goes through the file parser
    // and needs no trimming.
    const auto key = parse_public_key_file(run_script("public-key --key " + quoted(key_file_.string())).output);
    ASSERT_TRUE(std::holds_alternative<public_key>(key));
    EXPECT_EQ(verify_artifact(read_file(artifact_), package_entry->signature, std::get<public_key>(key),
                              {"0.3.1", "linux-x86_64-deb"}),
              std::nullopt);

    const std::string manifest_before = read_file(folder_.path() / "latest.json");
    // Each pair must be refused for its own reason: merging 0.4.0 into a manifest for 0.3.1, a
    // version with two parts, a version with a "v", and a platform with a space in it.
    for (const auto& [version, extra] : {std::pair{"0.4.0", "--merge"}, std::pair{"0.3", ""},
                                         std::pair{"v0.3.2", ""}, std::pair{"0.3.2", "--platform 'linux x86'"},
                                         // a signature must say which kind of build it is
                                         std::pair{"0.3.2", "--platform linux-x86_64"}}) {
        const auto run = sign(version, extra);
        EXPECT_NE(run.exit_status, 0) << version << " " << extra << ": " << run.output;
        // A refused run must leave the previous manifest exactly as it was, byte for byte.
        EXPECT_EQ(read_file(folder_.path() / "latest.json"), manifest_before) << version << " " << extra;
    }
    // Spelled out because sign() always passes an https URL. The version is a valid one, which
    // leaves the http address as the thing to refuse.
    const auto http = run_script("sign --key " + quoted(key_file_.string()) + " --artifact " + quoted(artifact_.string()) +
                                 " --version 0.3.2 --url http://updates.example/rarezaru");
    EXPECT_NE(http.exit_status, 0) << http.output;
}

}  // namespace
}  // namespace rarezaru::update
