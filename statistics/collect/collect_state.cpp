/*
 * Reads back and extends the line-based state file of a collection. read_state replays the lines
 * in order into a collect_state, and state_journal adds lines at the end without changing a
 * collect_state in memory. A file that cannot be opened for reading gives an empty state, which is
 * how a new collection starts.
 */
#include "collect_state.hpp"

#include <fstream>
#include <stdexcept>

namespace rarezaru::collect {

collect_state read_state(const std::filesystem::path& file) {
    collect_state state;
    std::ifstream in(file, std::ios::binary);
    if (!in) return state;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < content.size()) {
        const auto end = content.find('\n', start);
        if (end == std::string::npos) break;  // the unfinished last line of an interrupted write
        const std::string line = content.substr(start, end - start);
        start = end + 1;
        // A line without a space, such as "ladder-complete", is taken whole as the kind, because
        // substr up to npos runs to the end, and its value is empty.
        const auto space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (kind == "query") {
            state.query = value;
        } else if (kind == "player") {
            state.players.push_back(value);
        } else if (kind == "ladder-page") {
            // "diamond/I/3 205" splits at the space into the page "diamond/I/3" and the count 205.
            const auto gap = value.find(' ');
            try {
                state.ladder_pages[value.substr(0, gap)] = std::stoul(value.substr(gap + 1));
            } catch (const std::exception&) {
                // A page line of another shape leaves that page to be read again.
            }
        } else if (kind == "ladder-complete") {
            state.ladder_complete = true;
        } else if (kind == "match") {
            // The set tells whether the id is new, so the vector keeps the order found without
            // duplicates.
            if (state.matches_known.insert(value).second) state.matches.push_back(value);
        } else if (kind == "player-done") {
            state.players_done.insert(value);
        } else if (kind == "done") {
            state.done.insert(value);
        } else if (kind == "failed") {
            // Only the id before the first space is kept; the reason after it is not needed to
            // pass over the game.
            state.failed.insert(value.substr(0, value.find(' ')));
        }
    }
    return state;
}

state_journal::state_journal(const std::filesystem::path& file) {
    file_ = std::fopen(file.c_str(), "ab");
    if (file_ == nullptr) throw std::runtime_error("cannot write the state file " + file.string());
}

state_journal::~state_journal() {
    if (file_ != nullptr) std::fclose(file_);
}

void state_journal::append(const std::string& kind, const std::string& value) {
    const std::string line = value.empty() ? kind + "\n" : kind + " " + value + "\n";
    // Flushing each line hands it to the system, so it survives the end of this process. A short
    // write and a failed flush both throw, so the caller does not go on as if the line were
    // recorded.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        throw std::runtime_error("cannot write the state file");
    }
}

}  // namespace rarezaru::collect
