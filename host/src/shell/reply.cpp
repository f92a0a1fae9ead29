/*
 * Keeps one shared state behind all copies of a reply, and lets a single answer through to the
 * channel, whichever thread gives it.
 */
#include "shell/reply.hpp"

#include <atomic>

namespace rarezaru::shell {

class reply::state {
public:
    explicit state(std::unique_ptr<reply_channel> channel) : channel_{std::move(channel)} {}
    state(const state&) = delete;
    state& operator=(const state&) = delete;
    // Runs when the last copy goes. After an earlier answer the flag is already set, so this does
    // nothing.
    ~state() { answer(false, std::string(dropped_text)); }

    void answer(bool ok, std::string text) {
        // exchange() returns the old value, so when two threads answer at once, one reads false
        // and delivers while the other returns.
        if (answered_.exchange(true)) return;
        channel_->deliver(ok, std::move(text));
    }
    [[nodiscard]] bool answered() const { return answered_.load(); }

private:
    std::unique_ptr<reply_channel> channel_;
    std::atomic<bool> answered_{false};
};

reply::reply(std::unique_ptr<reply_channel> channel) : state_{std::make_shared<state>(std::move(channel))} {}

void reply::resolve(const nlohmann::ordered_json& value) const {
    // Replacing invalid UTF-8 keeps a bad byte in a game's answer from turning a value into an exception.
    state_->answer(true, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void reply::resolve_json_text(std::string json_text) const { state_->answer(true, std::move(json_text)); }

void reply::reject(std::string_view text) const { state_->answer(false, std::string(text)); }

bool reply::answered() const { return state_->answered(); }

}  // namespace rarezaru::shell
