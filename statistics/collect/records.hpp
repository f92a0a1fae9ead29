#pragma once
// One game's two records, its match record and its timeline, fetched, checked and written into the
// output folder (the timeline first: a match record in place means its game is whole).
//
// What is given up for good (a `failed` line, never asked again): a 404 or another 4xx, and an
// answer that parses but is not the record asked for. A game that failed for a reason a retry
// could mend (no answer, a 5xx, a body that did not parse, after the client's retries) is left
// for the next run to ask again.

#include "collection.hpp"

#include <string>

namespace rarezaru::collect {

step fetch_game(collection& run, const std::string& id);

}  // namespace rarezaru::collect
