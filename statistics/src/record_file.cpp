/*
 * Loads one record from disk into a reusable buffer. read_record opens the file, checks its kind
 * and size on the open descriptor, then passes that descriptor to read_plain or read_gzip by file
 * name. Both put the content at the start of the buffer, keep room behind it for the parser's
 * padding, and set the length only on success. After another outcome the length is still that of
 * an earlier record, so callers must look at the outcome first.
 */
#include "record_file.hpp"

#include <simdjson.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rarezaru::stats {

namespace {

// The descriptor of an open record, closed when it goes out of scope.
class open_file {
public:
    // O_NONBLOCK keeps the open from hanging when the path is a FIFO with no writer; read_record
    // then refuses it as not a regular file.
    explicit open_file(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~open_file() {
        if (fd_ >= 0) ::close(fd_);
    }
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    [[nodiscard]] int fd() const { return fd_; }

private:
    int fd_;
};

// Reads exactly `size` bytes (fewer only at an early end of file, which counts as unreadable).
bool read_exactly(int fd, void* into, std::size_t size) {
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool is_gzip_name(const std::filesystem::path& path) { return path.extension() == ".gz"; }

// Only grows, so the room made for a large record stays for later ones. The length of `bytes`
// therefore says nothing about the content.
void reserve(record_buffer& into, std::size_t content) {
    if (into.bytes.size() < content + simdjson::SIMDJSON_PADDING) into.bytes.resize(content + simdjson::SIMDJSON_PADDING);
}

read_outcome read_plain(int fd, std::uint64_t size, record_buffer& into) {
    reserve(into, size);
    if (!read_exactly(fd, into.bytes.data(), size)) return read_outcome::unreadable;
    into.size = size;
    return read_outcome::ok;
}

read_outcome read_gzip(int fd, std::uint64_t size, record_buffer& into, std::uint64_t cap) {
    std::vector<unsigned char> compressed(size);
    if (!read_exactly(fd, compressed.data(), size)) return read_outcome::unreadable;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return read_outcome::bad_gzip;
    z.next_in = compressed.data();
    z.avail_in = static_cast<uInt>(size);
    std::size_t produced = 0;
    // A first guess at the output: 1 MiB compressed gets 8 MiB plus 4096 bytes, unless the buffer
    // is already larger.
    reserve(into, size * 8 + 4096);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // The buffer is full up to the padding, so either the cap is reached or the room doubles
        // before inflate runs again.
        if (produced == into.bytes.size() - simdjson::SIMDJSON_PADDING) {
            if (produced >= cap) {
                inflateEnd(&z);
                return read_outcome::too_large;
            }
            reserve(into, produced * 2);
        }
        std::size_t room = into.bytes.size() - simdjson::SIMDJSON_PADDING - produced;
        z.next_out = reinterpret_cast<unsigned char*>(into.bytes.data() + produced);
        z.avail_out = static_cast<uInt>(room);
        status = inflate(&z, Z_NO_FLUSH);
        produced += room - z.avail_out;
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&z);
            return read_outcome::bad_gzip;
        }
        // Input used up with output room left means no more can come. With the output full,
        // inflate may still hold bytes, so the loop goes on.
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            inflateEnd(&z);
            return read_outcome::bad_gzip;  // truncated stream
        }
    }
    inflateEnd(&z);
    // Output can pass the cap without filling the buffer: 10 MiB compressed starts with over 80
    // MiB of room.
    if (produced > cap) return read_outcome::too_large;
    into.size = produced;
    return read_outcome::ok;
}

}  // namespace

// Straight into the buffer with read(2): a stdio stream would copy the tail of every file through
// its own buffer, and asking the size by path would look the path up a second time.
read_outcome read_record(const std::filesystem::path& path, record_buffer& into, std::uint64_t cap) {
    const open_file file(path);
    struct stat status {};
    if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) return read_outcome::unreadable;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > cap) return read_outcome::too_large;
    into.file_bytes = size;
    return is_gzip_name(path) ? read_gzip(file.fd(), size, into, cap) : read_plain(file.fd(), size, into);
}

std::string outcome_text(read_outcome outcome) {
    switch (outcome) {
        case read_outcome::ok: return "read";
        case read_outcome::unreadable: return "unreadable file";
        case read_outcome::too_large: return "file above the size cap";
        case read_outcome::bad_gzip: return "broken gzip";
    }
    return "unreadable file";
}

}  // namespace rarezaru::stats
