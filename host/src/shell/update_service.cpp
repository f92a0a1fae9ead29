// The shell's self-update service: the page's check, download, install and download_and_install
// calls, answered by the window-free updater. Every step blocks on the network or the disk, so
// each runs on a worker and answers from there; download progress goes to the page's channel.
#include "shell/service.hpp"

#include "commands/platform.hpp"
#include "shell/arguments.hpp"
#include "update/updater.hpp"

#include <limits>
#include <utility>

namespace rarezaru::shell {
namespace {

// The progress events as the page's update module reads them.
nlohmann::json event_json(const update::download_event& event) {
    if (const auto* started = std::get_if<update::download_started>(&event)) {
        nlohmann::json data = nlohmann::json::object();
        if (started->content_length) data["contentLength"] = *started->content_length;
        return {{"event", "Started"}, {"data", data}};
    }
    if (const auto* progress = std::get_if<update::download_progress>(&event)) {
        return {{"event", "Progress"}, {"data", {{"chunkLength", progress->chunk_length}}}};
    }
    return {{"event", "Finished"}};
}

nlohmann::ordered_json offer_json(const std::optional<update::update_offer>& offer) {
    if (!offer) return nullptr;
    nlohmann::ordered_json json{{"version", offer->version}, {"currentVersion", offer->current_version}};
    if (!offer->notes.empty()) json["notes"] = offer->notes;
    if (!offer->date.empty()) json["date"] = offer->date;
    return json;
}

void answer_with(const reply& answer, const std::optional<update::update_failure>& failed) {
    if (failed) {
        answer.reject(failed->reason);
    } else {
        answer.resolve(nullptr);
    }
}

class update_service final : public service {
public:
    explicit update_service(std::shared_ptr<update::updater> updater) : updater_(std::move(updater)) {}

    [[nodiscard]] config::bridge_scope scope() const override { return config::bridge_scope::update; }

    void handle(const service_call& call, runtime& host) override {
        const std::string name = "update." + call.operation;
        const bool downloads = call.operation == "download" || call.operation == "download_and_install";
        if (call.operation == "check") return run(call, host, [updater = updater_, answer = call.answer] {
            auto checked = updater->check();
            if (const auto* failed = std::get_if<update::update_failure>(&checked)) return answer.reject(failed->reason);
            answer.resolve(offer_json(std::get<std::optional<update::update_offer>>(checked)));
        });
        if (!downloads && call.operation != "install") return call.answer.reject(name + " not supported");

        const std::string* version = string_argument(call.args, "version");
        if (!version) return call.answer.reject(argument_error(name, "version", "a string"));
        if (call.operation == "install") return run(call, host, [updater = updater_, answer = call.answer, version = *version] {
            answer_with(answer, updater->install(version));
        });
        // Channel ids are the page's counters, whole numbers that JSON carries exactly.
        const auto channel = optional_integer_argument(call.args, "channel", 0, (std::int64_t{1} << 53));
        if (!channel) return call.answer.reject(argument_error(name, "channel", "a whole number"));
        update::download_listener listener;
        if (*channel) {
            // The runtime outlives its workers: it waits for running tasks before it goes away.
            listener = [&host, id = static_cast<std::uint64_t>(**channel)](const update::download_event& event) {
                host.emit(id, event_json(event));
            };
        }
        const bool and_install = call.operation == "download_and_install";
        run(call, host, [updater = updater_, answer = call.answer, version = *version, listener, and_install] {
            answer_with(answer, and_install ? updater->download_and_install(version, listener)
                                            : updater->download(version, listener));
        });
    }

private:
    static void run(const service_call& call, runtime& host, std::function<void()> task) {
        if (!host.spawn(std::move(task))) call.answer.reject("the host is too busy to take the call");
    }

    std::shared_ptr<update::updater> updater_;
};

}  // namespace

std::unique_ptr<service> make_update_service(std::shared_ptr<update::updater> updater) {
    return std::make_unique<update_service>(std::move(updater));
}

// The running program's own file is read now, at start: after an update has replaced it, the
// process's link to its executable names the old, deleted file.
std::unique_ptr<service> make_update_service() {
    return make_update_service(std::make_shared<update::updater>(
        update::built_in_settings(commands::platform::executable_path().value_or(std::filesystem::path{}))));
}

}  // namespace rarezaru::shell
