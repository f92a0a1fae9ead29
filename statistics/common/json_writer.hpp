#pragma once
// The one JSON writer of the statistics programs: objects and arrays opened and closed in order,
// members and elements appended with the commas between them, text escaped. It writes exactly
// what it is told, in that order, so equal calls give equal bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace rarezaru::stats {

class json_writer {
public:
    // Inside an object each value needs its key; inside an array (or at the top) the key is left out.
    json_writer& open_object(std::string_view key = {});
    json_writer& close_object();
    json_writer& open_array(std::string_view key = {});
    json_writer& close_array();

    json_writer& text(std::string_view key, std::string_view value);
    json_writer& number(std::string_view key, std::int64_t value);
    // The shortest text that reads back as the same double.
    json_writer& fraction(std::string_view key, double value);
    json_writer& flag(std::string_view key, bool value);
    // JSON written elsewhere, taken as it is.
    json_writer& raw(std::string_view key, std::string_view json);

    [[nodiscard]] const std::string& out() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void begin(std::string_view key);
    void quoted(std::string_view value);

    std::string out_;
    bool first_ = true;  // no member or element yet in the object or array last opened
};

}  // namespace rarezaru::stats
