#include "update/updater.hpp"

#include "platform/install.hpp"
#include "update/signature.hpp"
#include "update/version.hpp"

#include <utility>

namespace rarezaru::update {

// Claims busy_ in the constructor and gives it back in the destructor, so each return path of a
// download or install releases it. The mutex is held only while the flag is read or changed, not
// for the guard's lifetime, which lets check() go on using pending_ during a long download.
class updater::busy_guard {
public:
    explicit busy_guard(updater& owner) : owner_(owner) {
        const std::lock_guard lock(owner_.mutex_);
        // The old value decides who owns the flag: the first guard finds false and acquires it,
        // while a second one finds true and only writes true over true.
        acquired_ = !owner_.busy_;
        owner_.busy_ = true;
    }
    ~busy_guard() {
        // A refused guard must leave the flag alone, or it would clear the claim of the operation
        // that is still running.
        if (!acquired_) return;
        const std::lock_guard lock(owner_.mutex_);
        owner_.busy_ = false;
    }
    busy_guard(const busy_guard&) = delete;
    busy_guard& operator=(const busy_guard&) = delete;
    [[nodiscard]] bool acquired() const { return acquired_; }

private:
    updater& owner_;
    bool acquired_ = false;
};

namespace {

constexpr std::string_view busy_text = "an update is already being downloaded or installed";

// Whether a build of `kind` is updated by handing its installer to the system ("deb": a Debian
// package; "nsis": the Windows installer) rather than by replacing its file ("bin").
bool updated_by_installer(const std::string& kind) { return kind == "deb" || kind == "nsis"; }

// The name the installer is handed over under: a package installer shows it, and the Windows shell
// starts a program only by its ".exe" name.
std::string installer_name(const std::string& kind, const std::string& version) {
    return kind == "deb" ? "rarezaru_" + version + ".deb" : "Rarezaru-" + version + "-setup.exe";
}

}  // namespace

updater::updater(updater_settings settings) : settings_(std::move(settings)) {}

void updater::remove_leftovers() { platform::remove_abandoned_downloads(download_folder(), download_stem()); }

std::filesystem::path updater::download_folder() const {
    // Where the install needs it: beside the executable, so that installing is one rename, or in
    // the folder an installer waits in for the system to run it.
    return updated_by_installer(settings_.platform.kind) ? settings_.package_folder : settings_.executable.parent_path();
}

std::string updater::download_stem() const { return settings_.executable.filename().string(); }

// Failures return before pending_ is touched. A completed check always writes it, either with the
// new offer or by clearing the old one.
std::variant<std::optional<update_offer>, update_failure> updater::check() {
    const auto running = parse_version(settings_.running_version);
    if (!running) return update_failure{"the running version \"" + settings_.running_version + "\" is not a semantic version"};
    // A build with an unusable key could never install anything; say so before any download.
    const auto key = parse_public_key_setting(settings_.public_key_base64);
    if (const auto* bad_key = std::get_if<signature_failure>(&key)) {
        return update_failure{"the built-in update key is unusable: " + bad_key->reason};
    }
    auto fetched = update::download(settings_.manifest_url, settings_.manifest_download);
    if (const auto* failed = std::get_if<download_failure>(&fetched)) {
        return update_failure{"the update manifest could not be fetched: " + failed->reason};
    }
    const auto parsed = parse_manifest(std::get<std::string>(fetched));
    if (const auto* bad = std::get_if<manifest_error>(&parsed)) return update_failure{"bad update manifest: " + bad->reason};
    const auto& manifest = std::get<update_manifest>(parsed);

    const auto entry = choose_entry(manifest, settings_.platform);
    // Taken only after the fetch and the parsing, so no other thread waits on mutex_ for the
    // network.
    const std::lock_guard lock(mutex_);
    // A pre-release is offered only to a build that is itself a pre-release: a stable build
    // follows stable releases, so a signed release candidate never reaches its players.
    const bool channel_allows = manifest.version.pre_release.empty() || !running->pre_release.empty();
    // With 1.2.0 running, a manifest version of 1.3.0-rc.1 is newer but still gives no offer; with
    // 1.3.0-rc.1 running, both 1.3.0-rc.2 and 1.3.0 are offered. Clearing pending_ makes a later
    // download of an earlier offer fail, but a file already in verified_ stays installable.
    if (!(manifest.version > *running) || !entry || !channel_allows) {
        pending_.reset();
        return std::optional<update_offer>{};
    }
    pending_ = pending_update{manifest.version_text, *entry};
    return std::optional<update_offer>{
        update_offer{manifest.version_text, settings_.running_version, manifest.notes, manifest.pub_date}};
}

std::optional<update_failure> updater::download(const std::string& version, const download_listener& listener) {
    const busy_guard busy(*this);
    if (!busy.acquired()) return update_failure{std::string(busy_text)};
    return download_locked_out(version, listener);
}

std::optional<update_failure> updater::install(const std::string& version) {
    const busy_guard busy(*this);
    if (!busy.acquired()) return update_failure{std::string(busy_text)};
    return install_locked_out(version);
}

// One guard covers both steps, so no other download or install can slip in between them. The
// locked_out functions are called directly because download() and install() would each be refused
// by this guard's own claim.
std::optional<update_failure> updater::download_and_install(const std::string& version,
                                                            const download_listener& listener) {
    const busy_guard busy(*this);
    if (!busy.acquired()) return update_failure{std::string(busy_text)};
    if (auto failed = download_locked_out(version, listener)) return failed;
    return install_locked_out(version);
}

// The flag is not set back, and the install step does not read it.
void updater::cancel() { cancelled_ = true; }

// Expects the caller to hold an acquired busy_guard. The file reaches verified_ only at the very
// end, so an early return leaves nothing to install.
std::optional<update_failure> updater::download_locked_out(const std::string& version,
                                                           const download_listener& listener) {
    std::optional<pending_update> pending;
    {
        // Copies the offer, so a check() that runs during the download cannot change the URL or
        // signature in use. The earlier verified file is dropped here, even if the request is then
        // refused.
        const std::lock_guard lock(mutex_);
        pending = pending_;
        verified_.reset();
    }
    if (!pending || pending->version != version) {
        return update_failure{"no update to version " + version + " has been offered"};
    }
    const auto key = parse_public_key_setting(settings_.public_key_base64);
    if (const auto* bad_key = std::get_if<signature_failure>(&key)) {
        return update_failure{"the built-in update key is unusable: " + bad_key->reason};
    }

    // Clears old partial files before the new one is created under the same stem; the other way
    // round, the new file could be taken for a leftover.
    platform::remove_abandoned_downloads(download_folder(), download_stem());
    auto created = platform::download_file::create(download_folder(), download_stem());
    if (const auto* failed = std::get_if<platform::install_failure>(&created)) {
        return update_failure{"the update could not be downloaded: " + failed->reason};
    }
    auto& file = std::get<platform::download_file>(created);
    const download_sink write = [&file](std::string_view bytes) { return file.append(bytes); };
    // settings_ is const, so the cancel flag is attached to a copy. The copy points at a member,
    // so the updater must outlive the transfer.
    download_settings artifact_download = settings_.artifact_download;
    artifact_download.cancelled = &cancelled_;
    if (const auto failed = update::download_into(pending->entry.url, artifact_download, write, listener)) {
        return update_failure{"the update could not be downloaded: " + failed->reason};
    }
    {
        // The mapping lives only in this block, so it is gone before the file is moved into
        // verified_ below.
        const auto mapped = platform::mapped_file::of(file);
        if (const auto* failed = std::get_if<platform::install_failure>(&mapped)) {
            return update_failure{"the update could not be downloaded: " + failed->reason};
        }
        // The release's version and platform key go into the check along with the bytes. front()
        // needs keys() to be non-empty; for a deb install on Linux x86_64 it is
        // "linux-x86_64-deb", ahead of "linux-x86_64".
        const offered_release offered{pending->version, settings_.platform.keys().front()};
        if (const auto refused = verify_artifact(std::get<platform::mapped_file>(mapped).bytes(), pending->entry.signature,
                                                 std::get<public_key>(key), offered)) {
            return update_failure{"the update's signature was refused: " + refused->reason};
        }
    }
    const std::lock_guard lock(mutex_);
    verified_ = verified_artifact{pending->version, std::move(file)};
    return std::nullopt;
}

std::optional<update_failure> updater::install_locked_out(const std::string& version) {
    std::optional<verified_artifact> artifact;
    {
        const std::lock_guard lock(mutex_);
        if (!verified_ || verified_->version != version) {
            return update_failure{"no verified download of version " + version + " is ready to install"};
        }
        artifact = std::move(verified_);
        verified_.reset();
    }
    if (updated_by_installer(settings_.platform.kind)) {
        // The installed files belong to the installer (the package manager's, or the Windows one
        // that knows every file of the install): it replaces them, and this program ends for it.
        if (const auto failed = platform::hand_installer_over(artifact->file, installer_name(settings_.platform.kind, version))) {
            return update_failure{"the update could not be installed: " + failed->reason};
        }
        if (settings_.end_after_handover) settings_.end_after_handover();
        return std::nullopt;
    }
    if (const auto failed = platform::install_artifact(settings_.executable, artifact->file)) {
        return update_failure{"the update could not be installed: " + failed->reason};
    }
    return std::nullopt;
}

}  // namespace rarezaru::update
