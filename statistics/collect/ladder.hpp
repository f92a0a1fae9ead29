#pragma once
// The ladder of the chosen tiers: the leagues of the top tiers in one answer each, the lower tiers
// page by page in each division until an empty page. Each page's new players are recorded as the
// page is read, so a run stopped midway asks only for the pages not yet recorded.

#include "collection.hpp"

namespace rarezaru::collect {

step read_ladder(collection& run);

}  // namespace rarezaru::collect
