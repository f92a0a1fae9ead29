// The self-update service: the page's check, download, install and download_and_install
// calls, answered by the window-free updater. Every step blocks on the network or the disk, so
// each runs on a worker and answers from there; download progress goes to the page's channel.
#include "services.hpp"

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

std::string version_of(const shell::service_call& call) { return call.args.at("version").get<std::string>(); }

// Progress goes to the page's channel when the call names one.
update::download_listener listener_for(const shell::service_call& call, shell::runtime& host) {
    const auto channel = call.args.find("channel");
    if (channel == call.args.end()) return {};
    // The runtime outlives its workers: it waits for running tasks before it goes away.
    return [&host, id = channel->get<std::uint64_t>()](const update::download_event& event) {
        host.emit(id, event_json(event));
    };
}

// Downloads the version the call names, with progress to its channel, and installs it when asked.
shell::operation_handler downloading(std::shared_ptr<update::updater> updater, bool and_install) {
    return [updater = std::move(updater), and_install](const shell::service_call& call, shell::runtime& host) {
        shell::run_as_task(host, call.answer, [updater, answer = call.answer, version = version_of(call),
                                               listener = listener_for(call, host), and_install] {
            answer_with(answer, and_install ? updater->download_and_install(version, listener)
                                            : updater->download(version, listener));
        });
    };
}

}  // namespace

std::unique_ptr<shell::service> make_update_service(std::shared_ptr<update::updater> updater) {
    namespace operation = contract::update;
    return std::make_unique<shell::service>(shell::service{
        config::bridge_scope::update,
        {{operation::check,
          [updater](const shell::service_call& call, shell::runtime& host) {
              shell::run_as_task(host, call.answer, [updater, answer = call.answer] {
                  auto checked = updater->check();
                  if (const auto* failed = std::get_if<update::update_failure>(&checked)) return answer.reject(failed->reason);
                  answer.resolve(offer_json(std::get<std::optional<update::update_offer>>(checked)));
              });
          }},
         {operation::install,
          [updater](const shell::service_call& call, shell::runtime& host) {
              shell::run_as_task(host, call.answer, [updater, answer = call.answer, version = version_of(call)] {
                  answer_with(answer, updater->install(version));
              });
          }},
         {operation::download, downloading(updater, false)},
         {operation::download_and_install, downloading(updater, true)}},
        [updater] { updater->cancel(); },
    });
}

}  // namespace rarezaru::host
