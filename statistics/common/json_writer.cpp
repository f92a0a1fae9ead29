/*
 * Appends JSON to one growing string. Values and openings alike go through begin, which writes the
 * comma and the key, and the single flag first_ tells it whether a comma is due. The caller keeps
 * opens and closes paired and supplies keys inside objects.
 */
#include "json_writer.hpp"

#include <charconv>
#include <cstdio>

namespace rarezaru::stats {

void json_writer::begin(std::string_view key) {
    if (!first_) out_ += ',';
    first_ = false;
    if (!key.empty()) {
        quoted(key);
        out_ += ':';
    }
}

void json_writer::quoted(std::string_view value) {
    out_ += '"';
    for (char c : value) {
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out_ += escaped;
        } else {
            out_ += c;
        }
    }
    out_ += '"';
}

json_writer& json_writer::open_object(std::string_view key) {
    begin(key);
    out_ += '{';
    first_ = true;
    return *this;
}

json_writer& json_writer::close_object() {
    out_ += '}';
    // The closed object is itself a value in whatever encloses it, so the next one there needs a
    // comma, even if this object was empty. That is why one flag is enough without a stack.
    first_ = false;
    return *this;
}

json_writer& json_writer::open_array(std::string_view key) {
    begin(key);
    out_ += '[';
    first_ = true;
    return *this;
}

json_writer& json_writer::close_array() {
    out_ += ']';
    first_ = false;
    return *this;
}

json_writer& json_writer::text(std::string_view key, std::string_view value) {
    begin(key);
    quoted(value);
    return *this;
}

json_writer& json_writer::number(std::string_view key, std::int64_t value) {
    begin(key);
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion has room.
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out_.append(digits, end);
    return *this;
}

json_writer& json_writer::fraction(std::string_view key, double value) {
    begin(key);
    char digits[32];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    out_.append(digits, end);
    return *this;
}

json_writer& json_writer::flag(std::string_view key, bool value) {
    begin(key);
    out_ += value ? "true" : "false";
    return *this;
}

json_writer& json_writer::raw(std::string_view key, std::string_view json) {
    begin(key);
    out_ += json;
    return *this;
}

}  // namespace rarezaru::stats
