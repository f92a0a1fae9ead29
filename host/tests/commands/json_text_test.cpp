#include "commands/json_text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace rarezaru::commands {
namespace {

using nlohmann::ordered_json;

// `count` members "k0", "k1", ... with their index as value, then `tail`.
std::string object_of(int count, const std::string& tail = "") {
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + tail + "}";
}

struct document_case {
    const char* name;
    std::string text;
};

class SameValueAsThePlainParse : public ::testing::TestWithParam<document_case> {};

// The plain parse is the reference for what a value is: member order, a key that comes again
// (first place, last value), numbers and strings. The parse under test must agree on every shape,
// small objects and those large enough to be indexed alike.
TEST_P(SameValueAsThePlainParse, MemberForMember) {
    const command_result parsed = parse_json_document(GetParam().text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().dump(), ordered_json::parse(GetParam().text).dump());
}

std::string many_small_objects(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"p":3,"w":1})";
    return text + "]";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameValueAsThePlainParse,
    ::testing::Values(document_case{"scalars", R"([null, true, false, -0, 1.5e3, 18446744073709551615, -9223372036854775808, "\u00e9\ud83d\ude00"])"},
                      document_case{"order_kept", R"({"z": 1, "a": {"y": [], "b": {}}, "m": "x"})"},
                      document_case{"repeated_key_small_object", R"({"a": 1, "b": 2, "a": {"c": 3}})"},
                      document_case{"repeated_key_large_object", object_of(40, R"(,"k5":"again","k39":[1],"new":0,"k0":null)")},
                      document_case{"repeated_key_as_object_grows_past_index", object_of(15, R"(,"k3":"x","n":1,"k14":"y")")},
                      document_case{"nested_large_objects", "[" + object_of(30) + "," + object_of(30, R"(,"k1":{"k1":2})") + "]"},
                      document_case{"many_small_objects", many_small_objects(5000)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ParseDeadline, AParseOrCheckThatRunsPastItStops) {
    const std::string text = many_small_objects(5000);
    const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    const auto future = std::chrono::steady_clock::now() + std::chrono::hours(1);

    for (const auto& [late, in_time] : {std::pair{parse_json_document(text, past), parse_json_document(text, future)},
                                        std::pair{check_json_document(text, past), check_json_document(text, future)}}) {
        ASSERT_FALSE(late.ok());
        EXPECT_EQ(late.error(), parse_deadline_text());
        ASSERT_TRUE(in_time.ok()) << in_time.error();
        EXPECT_EQ(in_time.value().size(), 5000U);
    }
}

// An answer that is only passed on is checked, not parsed: the check must accept and refuse
// exactly what the parse does, with the same failure texts, and what it accepts goes on as it
// stands, text that reads back to the parse's value.
class CheckAgreesWithTheParse : public ::testing::TestWithParam<document_case> {};

TEST_P(CheckAgreesWithTheParse, AcceptingAndRefusingAlike) {
    const command_result parsed = parse_json_document(GetParam().text);
    const command_result checked = check_json_document(GetParam().text);

    ASSERT_EQ(checked.ok(), parsed.ok()) << (parsed.ok() ? checked.error() : parsed.error());
    if (!parsed.ok()) {
        EXPECT_EQ(checked.error(), parsed.error());
        EXPECT_EQ(checked.kind(), parsed.kind());
        return;
    }
    EXPECT_EQ(checked.json_text(), GetParam().text);
    EXPECT_EQ(checked.value().dump(), parsed.value().dump());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckAgreesWithTheParse,
    ::testing::Values(document_case{"object_with_white_space", " {\"z\": 1, \"a\": [true, null, \"\\u00e9\"]}\r\n"},
                      document_case{"repeated_key", object_of(20, R"(,"k3":"again")")},
                      document_case{"scalar", "-12.5e-3"},
                      document_case{"nested_to_the_limit", std::string(512, '[') + std::string(512, ']')},
                      document_case{"nested_past_the_limit", std::string(513, '[') + std::string(513, ']')},
                      document_case{"byte_order_mark", "\xEF\xBB\xBF{}"},
                      document_case{"only_white_space", " \t\r\n"},
                      document_case{"empty", ""},
                      document_case{"number_too_large", R"({"gold": -1e400})"},
                      document_case{"trailing_value", "[1] [2]"},
                      document_case{"unclosed", R"({"a": [1, 2)"},
                      document_case{"invalid_utf8_in_string", "[\"\xC3\x28\"]"},
                      document_case{"byte_outside_a_string", "[1,\xE9]"},
                      document_case{"lone_surrogate", R"(["\ud800"])"},
                      document_case{"control_character_in_string", "[\"a\tb\"]"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace rarezaru::commands
