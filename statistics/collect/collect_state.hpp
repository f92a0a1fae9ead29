#pragma once
// What a collection has done, as lines appended to a file in the output folder, so that a run
// stopped at any point continues where it was and asks the interface nothing twice:
//   query <what was asked>       the first line; a rerun with other settings is refused
//   player <p:PUUID | s:ID>      a player of the ladder, written as its page is read
//   ladder-page <page> <count>   that ladder page is read, with the players it listed (after them)
//   ladder-complete              every page is read
//   match <id>                   an id found in a player's list
//   player-done <p:... | s:...>  that player's list is read
//   done <id>                    both records are in place
//   failed <id> <reason>         an answer that will not change (unknown id, a record of another shape)
// A line cut short by a crash is ignored.

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rarezaru::collect {

struct collect_state {
    std::string query;
    std::vector<std::string> players;
    std::map<std::string, std::size_t> ladder_pages;  // "challenger", "diamond/I/3" -> players listed
    bool ladder_complete = false;
    std::set<std::string> players_done;
    std::vector<std::string> matches;  // in the order found
    std::set<std::string> matches_known;
    std::set<std::string> done;
    std::set<std::string> failed;
};

collect_state read_state(const std::filesystem::path& file);

class state_journal {
public:
    explicit state_journal(const std::filesystem::path& file);
    ~state_journal();
    state_journal(const state_journal&) = delete;
    state_journal& operator=(const state_journal&) = delete;
    // Appends one line and flushes it to the system.
    void append(const std::string& kind, const std::string& value);

private:
    std::FILE* file_ = nullptr;
};

}  // namespace rarezaru::collect
