#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace rarezaru::shell {

// Where the one answer of a bridge call goes. The backend implements it; deliver() is called
// exactly once, from any thread, with the reply's JSON text (ok) or its failure text (not ok).
class reply_channel {
public:
    virtual ~reply_channel() = default;
    virtual void deliver(bool ok, std::string text) = 0;
};

// The answer to one bridge call. Copies share one answer: the first resolve or reject wins and
// later ones are ignored. Safe to use and to drop from any thread. When the last copy goes away
// unanswered, the call is rejected, so the page never waits forever and never sees undefined.
class reply {
public:
    explicit reply(std::unique_ptr<reply_channel> channel);

    // Object members go to the page in the value's own order.
    void resolve(const nlohmann::ordered_json& value) const;
    // The value as JSON text, passed on as it stands: the caller vouches that it is exactly one
    // JSON value in valid UTF-8.
    void resolve_json_text(std::string json_text) const;
    void reject(std::string_view text) const;
    [[nodiscard]] bool answered() const;

    // The failure text of a call whose reply was dropped unanswered.
    static constexpr std::string_view dropped_text = "the host dropped the call without an answer";

private:
    class state;
    std::shared_ptr<state> state_;
};

}  // namespace rarezaru::shell
