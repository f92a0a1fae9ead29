/*
 * Lists the places where meta.json may be and returns the content of the first usable one.
 * read_meta passes each file through read_utf8_file and check_json_document, so a success carries
 * the file's own text. An unreadable or malformed file does not end the search.
 */
#include "commands/meta_reader.hpp"

#include "commands/json_text.hpp"
#include "commands/text_file.hpp"
#include "platform/platform.hpp"

namespace rarezaru::commands {

std::vector<std::filesystem::path> meta_search_list(const meta_locations& locations) {
    const std::filesystem::path file_name = "meta.json";
    std::vector<std::filesystem::path> list;
    if (locations.local_app_data) list.push_back(*locations.local_app_data / platform::app_folder_name / file_name);
    if (locations.working_folder) {
        // These two stay relative, so they follow the working folder at the time the file is
        // opened, not when the list is built.
        list.push_back(std::filesystem::path("data") / file_name);
        list.push_back(std::filesystem::path("..") / "data" / file_name);
    }
    // A bare file name has no parent; its empty folder would otherwise add "data/meta.json" under
    // the working folder even when that was not asked for.
    if (locations.executable && locations.executable->has_parent_path()) {
        const std::filesystem::path folder = locations.executable->parent_path();
        // An installed program's data is not beside it but in the matching share folder:
        // /usr/bin/rarezaru reads /usr/share/rarezaru/meta.json.
        if (folder.filename() == "bin") {
            list.push_back(folder.parent_path() / "share" / "rarezaru" / file_name);
        } else {
            list.push_back(folder / "data" / file_name);
        }
    }
    return list;
}

command_result read_meta(std::span<const std::filesystem::path> search_list) {
    for (const auto& candidate : search_list) {
        auto text = read_utf8_file(candidate, statistics_file_size_limit);
        if (!text) continue;
        command_result parsed = check_json_document(std::move(*text));
        if (parsed.ok()) return parsed;
    }
    return command_result::failure(failure_kind::no_meta);
}

}  // namespace rarezaru::commands
