#pragma once
// The match interface's names: platforms and the regional hosts that serve them, queues, and the
// shapes of the ids it hands out, which are checked before they go into a URL or a file name.

#include <optional>
#include <string>

namespace rarezaru::collect {

// The regional routing host's name for a platform ("euw1" -> "europe"); nullopt for an unknown one.
std::optional<std::string> region_of(const std::string& platform);

// "RANKED_SOLO_5x5" for 420, "RANKED_FLEX_SR" for 440; std::invalid_argument for another queue.
std::string queue_name(int queue);

// Letters, digits and "_" (and "-" when allowed), at most 128 of them.
bool plain_token(const std::string& text, bool allow_dash);

// "EUW1_6646551868": a platform in capitals, an underscore, digits.
bool match_id_shape(const std::string& id);

std::string percent_encoded(const std::string& text);

}  // namespace rarezaru::collect
