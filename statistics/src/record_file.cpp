#include "record_file.hpp"

#include <simdjson.h>
#include <zlib.h>

#include <cstdio>
#include <memory>

namespace rarezaru::stats {

namespace {

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool is_gzip_name(const std::filesystem::path& path) { return path.extension() == ".gz"; }

void reserve(record_buffer& into, std::size_t content) {
    if (into.bytes.size() < content + simdjson::SIMDJSON_PADDING) into.bytes.resize(content + simdjson::SIMDJSON_PADDING);
}

read_outcome read_plain(std::FILE* f, std::uint64_t size, record_buffer& into) {
    reserve(into, size);
    std::size_t got = std::fread(into.bytes.data(), 1, size, f);
    if (got != size || std::ferror(f)) return read_outcome::unreadable;
    into.size = got;
    return read_outcome::ok;
}

read_outcome read_gzip(std::FILE* f, std::uint64_t size, record_buffer& into, std::uint64_t cap) {
    std::vector<unsigned char> compressed(size);
    if (std::fread(compressed.data(), 1, size, f) != size || std::ferror(f)) return read_outcome::unreadable;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return read_outcome::bad_gzip;
    z.next_in = compressed.data();
    z.avail_in = static_cast<uInt>(size);
    std::size_t produced = 0;
    reserve(into, size * 8 + 4096);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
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
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            inflateEnd(&z);
            return read_outcome::bad_gzip;  // truncated stream
        }
    }
    inflateEnd(&z);
    if (produced > cap) return read_outcome::too_large;
    into.size = produced;
    return read_outcome::ok;
}

}  // namespace

read_outcome read_record(const std::filesystem::path& path, record_buffer& into, std::uint64_t cap) {
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) return read_outcome::unreadable;
    if (size > cap) return read_outcome::too_large;
    std::unique_ptr<std::FILE, file_closer> f(std::fopen(path.c_str(), "rb"));
    if (!f) return read_outcome::unreadable;
    into.file_bytes = size;
    return is_gzip_name(path) ? read_gzip(f.get(), size, into, cap) : read_plain(f.get(), size, into);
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
