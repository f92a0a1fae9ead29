#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rarezaru::platform {

struct install_failure {
    std::string reason;
};

// A file an update is written into as it arrives, so the download never holds it in memory: a new
// file, readable and writable by its owner only, in the folder it is created in. It is removed when
// dropped, unless it was installed or handed over first. For as long as it is open it is locked, so
// that a later run can tell it from the leftover of a run that was killed (remove_abandoned_downloads).
class download_file {
public:
    // A new file named ".<stem>.update-XXXXXX" in `folder` (created if missing).
    static std::variant<download_file, install_failure> create(const std::filesystem::path& folder, const std::string& stem);

    download_file(download_file&& other) noexcept;
    download_file& operator=(download_file&& other) noexcept;
    download_file(const download_file&) = delete;
    download_file& operator=(const download_file&) = delete;
    ~download_file();

    // Appends `bytes`; false when the system refused (a full disk, a file-size limit).
    bool append(std::string_view bytes);
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // True when `path` names this very file, not another put in its place.
    [[nodiscard]] bool is_named(const std::filesystem::path& path) const;
    // The open file, for the system calls that verify, flush and install it; -1 once kept or moved.
    [[nodiscard]] int descriptor() const { return fd_; }
    // Flushes the file to disk and renames it, while it is still open, to `file_name` in its folder,
    // over any file of that name; path() then gives the new name.
    std::optional<install_failure> rename_to(const std::string& file_name);
    // Closes the file and leaves it where it is: it has been installed or handed over.
    void keep();

private:
    download_file(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    void discard();

    int fd_ = -1;
    std::filesystem::path path_;
};

// Removes the partial downloads (".<stem>.update-XXXXXX") that runs ended by a signal, a crash or a
// power cut left in `folder`: those no open download_file holds locked. Files it cannot remove stay.
void remove_abandoned_downloads(const std::filesystem::path& folder, const std::string& stem);

// A file's bytes mapped read-only, for as long as this lives: a verification reads the whole
// artifact without a copy of it in memory.
class mapped_file {
public:
    // The download's own open file, not whatever its path names by now: what is verified is the
    // file that is later installed or handed over.
    static std::variant<mapped_file, install_failure> of(const download_file& file);

    mapped_file(mapped_file&& other) noexcept;
    mapped_file& operator=(mapped_file&&) = delete;
    mapped_file(const mapped_file&) = delete;
    mapped_file& operator=(const mapped_file&) = delete;
    ~mapped_file();

    [[nodiscard]] std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

private:
    mapped_file(void* data, std::size_t size) : data_(data), size_(size) {}
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// Installs a verified bare executable ("bin" kind), downloaded into `artifact` beside the program at
// `executable`, in its place. Only that very file is installed: if its path names another file by
// then (another program of the same user swapped it after the check), the install is undone and
// fails.
//
// Linux: the file is flushed to disk, made executable and renamed over the old file in one step
// (both are in the same folder, so one file system; the two are exchanged, so that the old one can
// be put back). Until then the old file is untouched, so a failure at any point (or a crash, or a
// full disk) leaves the old program exactly as it was; the artifact's file is removed on failure.
// The running process keeps its old image; the page then asks the process service to relaunch.
//
// Windows: always fails. A Windows build is updated by its installer (hand_installer_over), which
// knows every file of the install and waits until the program has ended before replacing them.
std::optional<install_failure> install_artifact(const std::filesystem::path& executable, download_file& artifact);

// Where an installer is downloaded and waits for the system to run it: "updates" in the user's cache
// folder, which outlives this program (%LOCALAPPDATA%\Rarezaru\cache\updates on Windows).
std::filesystem::path package_folder();

// Hands a verified installer over to the system: a Debian package on Linux, opened with the
// desktop's default program for Debian packages; the NSIS installer on Windows, started through the
// shell's "open" verb with the parameters "/PASSIVE". The installer, downloaded into `installer`, is
// first renamed to `file_name` in the folder it was downloaded into (the only file kept there), so
// that whatever runs it never sees half a file and an installer has the name the shell starts it
// by. If that name then holds another file than the one verified, it is removed and nothing is
// started. Nothing once the installer has started; the caller then ends the program so that the
// installer can replace it. Fails when the installer cannot be started (on Linux, also when no
// program is set for Debian packages), with the system's own text.
std::optional<install_failure> hand_installer_over(download_file& installer, const std::string& file_name);

}  // namespace rarezaru::platform
