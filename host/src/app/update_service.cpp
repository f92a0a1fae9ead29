// The self-update service: the page's check, download, install and download_and_install
// calls, answered by the window-free updater. Every step blocks on the network or the disk, so
// each runs on a worker and answers from there; download progress goes to the page's channel.
#include "services.hpp"

#include "shell/arguments.hpp"

#include <utility>

namespace rarezaru::host {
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

void answer_with(const shell::reply& answer, const std::optional<update::update_failure>& failed) {
    if (failed) {
        answer.reject(failed->reason);
    } else {
        answer.resolve(nullptr);
    }
}

class update_service final : public shell::service {
public:
    explicit update_service(std::shared_ptr<update::updater> updater) : updater_(std::move(updater)) {}

    [[nodiscard]] config::bridge_scope scope() const override { return config::bridge_scope::update; }

    bool handle(const shell::service_call& call, shell::runtime& host) override {
        namespace operation = contract::update;
        const auto& answer = call.answer;
        if (auto problem = shell::argument_problem(scope(), call.operation, call.args)) {
            answer.reject(*problem);
        } else if (call.operation == operation::check) {
            shell::run_as_task(host, answer, [updater = updater_, answer] {
                auto checked = updater->check();
                if (const auto* failed = std::get_if<update::update_failure>(&checked)) return answer.reject(failed->reason);
                answer.resolve(offer_json(std::get<std::optional<update::update_offer>>(checked)));
            });
        } else if (call.operation == operation::install) {
            shell::run_as_task(host, answer, [updater = updater_, answer, version = version_of(call)] {
                answer_with(answer, updater->install(version));
            });
        } else if (call.operation == operation::download || call.operation == operation::download_and_install) {
            const bool and_install = call.operation == operation::download_and_install;
            shell::run_as_task(host, answer, [updater = updater_, answer, version = version_of(call),
                                              listener = listener_for(call, host), and_install] {
                answer_with(answer, and_install ? updater->download_and_install(version, listener)
                                                : updater->download(version, listener));
            });
        } else {
            answer.reject("update." + call.operation + " not supported");
        }
        return true;
    }

    void stop() override { updater_->cancel(); }

private:
    static std::string version_of(const shell::service_call& call) { return call.args.at("version").get<std::string>(); }

    // Progress goes to the page's channel when the call names one.
    static update::download_listener listener_for(const shell::service_call& call, shell::runtime& host) {
        const auto channel = call.args.find("channel");
        if (channel == call.args.end()) return {};
        // The runtime outlives its workers: it waits for running tasks before it goes away.
        return [&host, id = channel->get<std::uint64_t>()](const update::download_event& event) {
            host.emit(id, event_json(event));
        };
    }

    std::shared_ptr<update::updater> updater_;
};

}  // namespace

std::unique_ptr<shell::service> make_update_service(std::shared_ptr<update::updater> updater) {
    return std::make_unique<update_service>(std::move(updater));
}

}  // namespace rarezaru::host
