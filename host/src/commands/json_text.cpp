#include "commands/json_text.hpp"

#include <cstddef>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace rarezaru::commands {
namespace {

using json = nlohmann::ordered_json;

// Far deeper than any answer of the game or any statistics file, yet shallow enough that writing
// the value out again for the page (which recurses once per level) cannot exhaust a thread's stack.
constexpr std::size_t max_nesting = 512;

// Objects up to this many members look a repeated key up by scanning them; larger ones keep a hash
// index while they are open.
constexpr std::size_t indexed_from_members = 16;

// How many values and keys are read between two looks at the clock.
constexpr unsigned events_per_clock_check = 4096;

enum class refusal { none, syntax, number_out_of_range, too_deep, past_deadline };

// What every pass over a document watches: the clock, the nesting depth, and why it stopped.
class document_rules {
public:
    explicit document_rules(std::optional<std::chrono::steady_clock::time_point> deadline) : deadline_(deadline) {}

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        // 406: a number beyond the range of a double.
        refused_ = error.id == 406 ? refusal::number_out_of_range : refusal::syntax;
        error_position_ = position;
        return false;
    }

    [[nodiscard]] refusal refused() const { return refused_; }
    [[nodiscard]] std::size_t error_position() const { return error_position_; }

protected:
    bool on_schedule() {
        if (!deadline_ || ++events_ % events_per_clock_check != 0) return true;
        if (std::chrono::steady_clock::now() < *deadline_) return true;
        refused_ = refusal::past_deadline;
        return false;
    }

    // Whether one more level may open inside `depth` open ones.
    bool may_open(std::size_t depth) {
        if (!on_schedule()) return false;
        if (depth < max_nesting) return true;
        refused_ = refusal::too_deep;
        return false;
    }

private:
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    unsigned events_ = 0;
    refusal refused_ = refusal::none;
    std::size_t error_position_ = 0;
};

// Follows the parser's events and keeps only the depth: the parser itself checks the syntax, the
// UTF-8 of strings and the range of numbers.
class document_checker : public document_rules {
public:
    using document_rules::document_rules;

    bool null() { return on_schedule(); }
    bool boolean(bool) { return on_schedule(); }
    bool number_integer(json::number_integer_t) { return on_schedule(); }
    bool number_unsigned(json::number_unsigned_t) { return on_schedule(); }
    bool number_float(json::number_float_t, const json::string_t&) { return on_schedule(); }
    bool string(json::string_t&) { return on_schedule(); }
    bool binary(json::binary_t&) { return on_schedule(); }
    bool key(json::string_t&) { return on_schedule(); }

    bool start_object(std::size_t) { return open(); }
    bool start_array(std::size_t) { return open(); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

private:
    bool open() {
        if (!may_open(depth_)) return false;
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
};

// Builds the value from the parser's events in one pass. The library's own builder looks every key
// up by scanning the object's members, and its callback variant rescans the parent after every
// value that closes; both are quadratic on large objects or arrays. This one appends members and
// finds repeated keys through an index, so the work grows in step with the text.
class document_builder : public document_rules {
public:
    using document_rules::document_rules;

    bool null() { return add(json(nullptr)); }
    bool boolean(bool value) { return add(json(value)); }
    bool number_integer(json::number_integer_t value) { return add(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return add(json(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return add(json(value)); }
    bool string(json::string_t& value) { return add(json(std::move(value))); }
    bool binary(json::binary_t& value) { return add(json(std::move(value))); }

    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& name) {
        if (!on_schedule()) return false;
        open_container& object = open_.back();
        auto& members = object.value->get_ref<json::object_t&>();
        if (const auto existing = find_member(object, members, name)) {
            member_value_ = &std::next(members.begin(), static_cast<std::ptrdiff_t>(*existing))->second;
            return true;
        }
        members.emplace_back(std::move(name), nullptr);
        index_last_member(object, members);
        member_value_ = &members.back().second;
        return true;
    }

    json& result() { return root_; }

private:
    struct open_container {
        json* value;
        // Member positions by key; empty until the object has indexed_from_members members.
        std::unordered_map<std::string, std::size_t> member_index;
    };

    // Places a value where the text puts it; the pointer stays valid while the value is open,
    // since nothing is added to its parent meanwhile.
    json* place(json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& parent = *open_.back().value;
        if (parent.is_array()) {
            auto& elements = parent.get_ref<json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *member_value_ = std::move(value);
        return member_value_;
    }

    bool add(json value) {
        if (!on_schedule()) return false;
        place(std::move(value));
        return true;
    }

    bool open(json::value_t type) {
        if (!may_open(open_.size())) return false;
        open_.push_back({place(json(type)), {}});
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    static std::optional<std::size_t> find_member(const open_container& object, const json::object_t& members,
                                                  const std::string& name) {
        if (object.member_index.empty()) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (std::next(members.begin(), static_cast<std::ptrdiff_t>(i))->first == name) return i;
            }
            return std::nullopt;
        }
        const auto found = object.member_index.find(name);
        if (found == object.member_index.end()) return std::nullopt;
        return found->second;
    }

    static void index_last_member(open_container& object, const json::object_t& members) {
        if (members.size() < indexed_from_members) return;
        if (object.member_index.empty()) {
            std::size_t position = 0;
            for (const auto& member : members) object.member_index.emplace(member.first, position++);
        } else {
            object.member_index.emplace(members.back().first, members.size() - 1);
        }
    }

    json root_;
    std::vector<open_container> open_;
    json* member_value_ = nullptr;
};


// The text's own faults, found before the parser runs: it would skip a byte-order mark silently.
std::optional<command_result> refusal_before_parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        return command_result::failure(failure_kind::bad_json, "a byte-order mark precedes the JSON value");
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return command_result::failure(failure_kind::bad_json, "no JSON value (empty or only white space)");
    }
    return std::nullopt;
}

command_result refusal_failure(const document_rules& rules) {
    switch (rules.refused()) {
    case refusal::too_deep:
        return command_result::failure(failure_kind::bad_json, "not a usable JSON value (nested deeper than " + std::to_string(max_nesting) +
                                       " levels)");
    case refusal::number_out_of_range:
        // The parser's own message would quote the number.
        return command_result::failure(failure_kind::bad_json, "not a usable JSON value (a number beyond the range of a double)");
    case refusal::past_deadline:
        return command_result::failure(failure_kind::bad_json, parse_deadline_text());
    case refusal::none:
    case refusal::syntax:
        break;
    }
    return command_result::failure(failure_kind::bad_json, "not a single JSON value (syntax error at byte " +
                                   std::to_string(rules.error_position()) + ")");
}

// The value, or the failure that refused it.
std::variant<json, command_result> build_value(std::string_view text, std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (auto refused = refusal_before_parse(text)) return std::move(*refused);
    document_builder builder(deadline);
    if (json::sax_parse(text.begin(), text.end(), &builder)) return std::move(builder.result());
    return refusal_failure(builder);
}

}  // namespace

std::string parse_deadline_text() { return "not read within the time limit"; }

command_result parse_json_document(std::string_view text, std::optional<std::chrono::steady_clock::time_point> deadline) {
    auto built = build_value(text, deadline);
    if (auto* value = std::get_if<json>(&built)) return command_result::success(*value);
    return std::get<command_result>(std::move(built));
}

command_result check_json_document(std::string text, std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (auto refused = refusal_before_parse(text)) return std::move(*refused);
    document_checker checker(deadline);
    if (json::sax_parse(text.begin(), text.end(), &checker)) return command_result::success_json_text(std::move(text));
    return refusal_failure(checker);
}

std::optional<json> json_value_of(std::string_view text) {
    auto built = build_value(text, std::nullopt);
    if (auto* value = std::get_if<json>(&built)) return std::move(*value);
    return std::nullopt;
}

std::optional<nlohmann::json> unordered_json_value_of(std::string_view text) {
    auto value = json_value_of(text);
    if (!value) return std::nullopt;
    return nlohmann::json(*value);
}

}  // namespace rarezaru::commands
