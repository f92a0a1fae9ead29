/*
 * Fetches a game's match record and timeline, checks that each is the one asked for and writes
 * them out, gzipped if chosen. fetch_game holds both before it writes either, so a failed timeline
 * leaves no match record behind from that call. Failures that count as lasting go into the journal
 * and the run's state, the others only into the summary.
 */
#include "records.hpp"

#include "atomic_file.hpp"

#include <simdjson.h>
#include <zlib.h>

#include <stdexcept>

namespace rarezaru::collect {
namespace {

// A match record names its id and lists its participants; a timeline names its id and has frames.
bool expected_shape(simdjson::dom::parser& parser, const std::string& body, const std::string& id, bool timeline) {
    simdjson::dom::element root;
    if (parser.parse(body).get(root) != simdjson::SUCCESS) return false;
    std::string_view named;
    // Comparing the id keeps a well-formed record of another game from being stored under this
    // one's name.
    if (root["metadata"]["matchId"].get_string().get(named) != simdjson::SUCCESS || named != id) return false;
    simdjson::dom::array list;
    if (root["info"][timeline ? "frames" : "participants"].get_array().get(list) != simdjson::SUCCESS) return false;
    return list.size() > 0;
}

std::string gzipped(const std::string& text) {
    z_stream stream{};
    // 15 is the largest window size, and adding 16 makes zlib write a gzip header and trailer
    // instead of its own.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("gzip failed");
    }
    // deflateBound gives an upper limit for the compressed size, so one call with Z_FINISH has
    // room to complete. The string is cut to the bytes written afterwards.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // The stream is released before the result is judged, so the throw below does not leak it.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("gzip failed");
    return out;
}

// The reason is also the key of the summary's count, so games that fail alike add up.
void game_failed(collection& run, const std::string& id, const std::string& reason, bool lasting) {
    ++run.summary.failed[reason];
    if (!lasting) return;
    run.journal.append("failed", id + " " + reason);
    run.state.failed.insert(id);
}

// The record's answer, or nothing when the game cannot go on (the failure is counted).
std::optional<std::string> record(collection& run, const std::string& id, const std::string& what, bool timeline,
                                  step& stopped) {
    const std::string path = "/lol/match/v5/matches/" + id + (timeline ? "/timeline" : "");
    reply answer = run.client.get({run.options.regional_base, timeline ? "timeline" : "match", path, true});
    // An empty result can mean a stop or a counted failure; only a stop changes the caller's step,
    // which tells the two apart.
    if (answer.fault == failure::stopped) {
        stopped = step::stopped;
        return std::nullopt;
    }
    if (answer.fault == failure::key_refused) throw std::runtime_error(answer.reason);
    if (answer.fault != failure::none) {
        game_failed(run, id, what + ": " + answer.reason, answer.fault == failure::lasting);
        return std::nullopt;
    }
    simdjson::dom::parser parser;
    if (!expected_shape(parser, answer.body, id, timeline)) {
        game_failed(run, id, what + ": of another shape", true);
        return std::nullopt;
    }
    return std::move(answer.body);
}

}  // namespace

step fetch_game(collection& run, const std::string& id) {
    if (run.client.stop_asked()) return step::stopped;
    step outcome = step::finished;
    const auto match = record(run, id, "match record", false, outcome);
    // After a counted failure the outcome is still finished, so one bad game does not read as a
    // stop.
    if (!match) return outcome;
    const auto timeline = record(run, id, "timeline", true, outcome);
    if (!timeline) return outcome;
    const std::string suffix = run.options.gzip ? ".json.gz" : ".json";
    const auto content = [&](const std::string& body) { return run.options.gzip ? gzipped(body) : body; };
    rarezaru::stats::write_file_atomically(run.options.out / (id + "_timeline" + suffix), content(*timeline));
    rarezaru::stats::write_file_atomically(run.options.out / (id + suffix), content(*match));
    // Reached only when both writes returned; an exception from either leaves the game without its
    // "done" line.
    run.journal.append("done", id);
    run.state.done.insert(id);
    ++run.summary.fetched;
    return step::finished;
}

}  // namespace rarezaru::collect
