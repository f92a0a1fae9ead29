#pragma once
// The line a collection keeps on standard error while it is a terminal: players read, ids found,
// games in place of those asked for, requests per second and the time left at the regional host's
// announced limits (two requests a game).

#include "collection.hpp"

namespace rarezaru::collect {

class progress_line {
public:
    explicit progress_line(const collect_options& options) : options_(options), started_(clock::now()) {}
    // At most twice a second unless `force`.
    void show(const collect_state& state, interface_client& client, bool force);
    void end(const collect_state& state, interface_client& client);

private:
    const collect_options& options_;
    clock::time_point started_;
    clock::time_point last_{};
};

}  // namespace rarezaru::collect
