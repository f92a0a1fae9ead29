/*
 * Keeps one line on standard error up to date by writing over it. show works from the start time
 * and the time it last wrote; end forces a last update and adds the newline that leaves it
 * standing. Both do nothing when progress is off.
 */
#include "progress_line.hpp"

#include <iostream>
#include <sstream>

namespace rarezaru::collect {

void progress_line::show(const collect_state& state, interface_client& client, bool force) {
    if (!options_.progress) return;
    const auto now = clock::now();
    if (!force && now - last_ < std::chrono::milliseconds(500)) return;
    last_ = now;
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    const double per_second = elapsed > 0 ? static_cast<double>(client.requests()) / elapsed : 0;
    const std::size_t done = state.done.size();
    // These are unsigned, so with more games done than asked for the plain difference would wrap
    // to a huge number.
    const std::size_t left = options_.games > done ? options_.games - done : 0;
    const double rate = client.sustained_rate(options_.regional_base);
    std::ostringstream line;
    line << "\rplayers " << state.players_done.size() << "/" << state.players.size() << "  ids "
         << state.matches.size() << "  games " << done << "/" << options_.games << "  ";
    line.precision(1);
    // The first second's figure says nothing yet.
    if (elapsed >= 1) line << std::fixed << per_second << " req/s";
    if (rate > 0) {
        // With 50 games left at 0.8 requests a second this is 125 seconds, shown as "2m5s".
        const long seconds = static_cast<long>(2.0 * static_cast<double>(left) / rate);
        line << "  ~" << seconds / 60 << "m" << seconds % 60 << "s left";
    }
    // The spaces cover the end of a slightly longer line written before.
    line << "   ";
    std::cerr << line.str() << std::flush;
}

void progress_line::end(const collect_state& state, interface_client& client) {
    if (!options_.progress) return;
    show(state, client, true);
    std::cerr << "\n";
}

}  // namespace rarezaru::collect
