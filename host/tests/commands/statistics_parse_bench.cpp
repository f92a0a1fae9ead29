// Prints how long the statistics file's parse takes against the library's plain parse of the same
// text, as a ratio; asserts nothing. The plain parse is the floor: it builds the same value but
// keeps no depth limit and, for ordered values, looks every key up by scanning.
#include "commands/json_text.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// A statistics file shaped like a real one: every champion with its items, slots, buckets, bucket
// counts and responses, at `champions` champions.
std::string realistic_statistics(int champions) {
    std::mt19937 random(7);
    const auto count = [&](int most) { return static_cast<int>(random() % static_cast<unsigned>(most)); };
    const std::vector<std::string> buckets{"heal", "tanks", "adburst", "ap", "behind", "ahead",
                                           "diedToAD2", "diedToAP2", "fedAD", "fedAP"};
    ordered_json file{{"schema", 1}, {"generatedAt", "2024-05-20T08:00:00Z"}, {"version", "14.10.1"}, {"games", 250000}};
    ordered_json all = ordered_json::object();
    for (int c = 0; c < champions; ++c) {
        ordered_json entry{{"games", 2000 + count(5000)}, {"wins", 1000 + count(2500)}};
        ordered_json items = ordered_json::object(), slots = ordered_json::object();
        for (int i = 0; i < 170; ++i) {
            const std::string id = std::to_string(1001 + i * 17);
            items[id] = {{"p", count(3000)}, {"w", count(1500)}};
            slots[id] = {{"o1", count(900)}, {"o2", count(900)}, {"o3", count(900)}, {"mins", count(90000) / 7.0}, {"minN", count(3000)}};
        }
        ordered_json per_bucket = ordered_json::object(), games = ordered_json::object(), resp = ordered_json::object();
        for (const auto& bucket : buckets) {
            ordered_json bucket_items = ordered_json::object();
            for (int i = 0; i < 60; ++i) bucket_items[std::to_string(3001 + i * 11)] = {{"p", count(800)}, {"w", count(400)}};
            per_bucket[bucket] = std::move(bucket_items);
            games[bucket] = count(2000);
            resp[bucket] = {{"def", count(300)}, {"total", 300 + count(300)}};
        }
        entry["items"] = std::move(items);
        entry["slots"] = std::move(slots);
        entry["buckets"] = std::move(per_bucket);
        entry["bucketGames"] = std::move(games);
        entry["resp"] = std::move(resp);
        all["Champion" + std::to_string(c)] = std::move(entry);
    }
    file["champions"] = std::move(all);
    return file.dump();
}

std::string many_small_objects(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + "}";
    return text + "]";
}

std::string one_wide_object(int members) {
    std::string text = "{";
    for (int i = 0; i < members; ++i) text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// Uses a parsed value, so the parse cannot be left out.
template <typename Value>
void keep(const Value& value) {
    if (value.is_discarded()) std::abort();
}

// The best of a few runs, in milliseconds.
double best_ms(const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto started = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    return best;
}

void compare(const char* name, const std::string& text, const char* reference_name,
             const std::function<void()>& reference) {
    const double ours = best_ms([&] {
        if (!rarezaru::commands::parse_json_document(text).ok()) std::abort();
    });
    const double plain = best_ms(reference);
    std::printf("%-34s %6.2f MB  statistics parse %8.1f ms  %-24s %8.1f ms  ratio %.2f\n", name,
                static_cast<double>(text.size()) / 1e6, ours, reference_name, plain, ours / plain);
}

}  // namespace

int main() {
    const std::string realistic = realistic_statistics(167);
    compare("realistic statistics file", realistic, "plain ordered parse", [&] { keep(ordered_json::parse(realistic)); });
    const std::string array = many_small_objects(160000);
    compare("array of 160k small objects", array, "plain ordered parse", [&] { keep(ordered_json::parse(array)); });
    // The plain ordered parse scans every key it adds, quadratic here; the sorted one is the floor.
    const std::string wide = one_wide_object(300000);
    compare("one object of 300k members", wide, "plain sorted parse", [&] { keep(json::parse(wide)); });
    return 0;
}
