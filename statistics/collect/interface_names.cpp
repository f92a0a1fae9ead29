/*
 * Lookups and shape checks for the names that go into hosts, request paths and file names. They
 * share no changing state. An unknown platform gives nullopt and an unknown queue throws, while
 * the two shape tests answer yes or no and leave the reaction to the caller. Unlike these,
 * percent_encoded refuses nothing and rewrites the bytes a path cannot carry as they are.
 */
#include "interface_names.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace rarezaru::collect {

std::optional<std::string> region_of(const std::string& platform) {
    static const std::map<std::string, std::string> regions = {
        {"na1", "americas"}, {"br1", "americas"}, {"la1", "americas"}, {"la2", "americas"},
        {"euw1", "europe"},  {"eun1", "europe"},  {"tr1", "europe"},   {"ru", "europe"},
        {"kr", "asia"},      {"jp1", "asia"},     {"oc1", "sea"},      {"ph2", "sea"},
        {"sg2", "sea"},      {"th2", "sea"},      {"tw2", "sea"},      {"vn2", "sea"}};
    auto it = regions.find(platform);
    if (it == regions.end()) return std::nullopt;
    return it->second;
}

std::string queue_name(int queue) {
    if (queue == 420) return "RANKED_SOLO_5x5";
    if (queue == 440) return "RANKED_FLEX_SR";
    throw std::invalid_argument("--queue takes 420 (ranked solo) or 440 (ranked flex)");
}

bool plain_token(const std::string& text, bool allow_dash) {
    // Empty text needs its own test, since all_of is true for an empty range.
    if (text.empty() || text.size() > 128) return false;
    return std::all_of(text.begin(), text.end(), [&](unsigned char c) {
        return std::isalnum(c) || c == '_' || (allow_dash && c == '-');
    });
}

bool match_id_shape(const std::string& id) {
    const auto underscore = id.find('_');
    // In "EUW1_6646551868" the first underscore is at 4, with text on both sides. A second
    // underscore would fall into the digits and fail there.
    if (underscore == std::string::npos || underscore == 0 || underscore + 1 == id.size() || id.size() > 40) return false;
    return std::all_of(id.begin(), id.begin() + static_cast<long>(underscore),
                       [](unsigned char c) { return std::isupper(c) || std::isdigit(c); }) &&
           std::all_of(id.begin() + static_cast<long>(underscore) + 1, id.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string percent_encoded(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Three characters and the closing zero fill the buffer exactly: a space, byte 0x20,
            // becomes "%20".
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace rarezaru::collect
