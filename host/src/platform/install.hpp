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

private:
    download_file(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    void discard();

    friend class mapped_file;
    friend std::optional<install_failure> install_artifact(const std::filesystem::path& executable, download_file& artifact);
    friend std::optional<install_failure> hand_package_to_installer(download_file& package, const std::string& file_name);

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

// Installs a verified artifact, downloaded into `artifact` beside the program at `executable`, in
// its place. Only that very file is installed: if its path names another file by then (another
// program of the same user swapped it after the check), the install is undone and fails.
//
// Linux (install_linux.cpp): the artifact is the new executable. The file is flushed to disk, made
// executable and renamed over the old file in one step (both are in the same folder, so one file
// system; the two are exchanged, so that the old one can be put back). Until then the old file is
// untouched, so a failure at any point (or a crash, or a full disk) leaves the old program exactly
// as it was; the artifact's file is removed on failure.
// The running process keeps its old image; the page then asks the process service to relaunch.
//
// Windows (install_windows.cpp, the port's job): the artifact is the NSIS installer. Start it
// through the shell's "open" verb with the passive-mode arguments, and once it has started end the
// program at once with status 0 so that the installer can replace the executable (the relaunch the
// page asks for then never runs). If it cannot be started, fail with the system's error and keep
// running.
std::optional<install_failure> install_artifact(const std::filesystem::path& executable, download_file& artifact);

// Where a package is downloaded and waits for the system's installer: the user's cache folder,
// which outlives this program.
std::filesystem::path package_folder();

// Installs a verified Debian package (install_package_linux.cpp), downloaded into `package` in
// package_folder(): renames it to `file_name` there and opens it with the desktop's default program
// for Debian packages. If the name then holds another file than the one verified, it is removed and
// nothing is handed over. Nothing once that program has started; the caller then ends the program so
// that the installer can replace it. Fails when no program is set for Debian packages or it cannot
// be started.
std::optional<install_failure> hand_package_to_installer(download_file& package, const std::string& file_name);

}  // namespace rarezaru::platform
