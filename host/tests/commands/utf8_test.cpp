#include "commands/utf8.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace rarezaru::commands {
namespace {

struct utf8_case {
    const char* name;
    std::string_view bytes;
    bool valid;
};

class Utf8Validation : public ::testing::TestWithParam<utf8_case> {};

TEST_P(Utf8Validation, AcceptsOnlyWellFormedText) {
    EXPECT_EQ(is_valid_utf8(GetParam().bytes), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Validation,
    ::testing::Values(utf8_case{"empty", "", true},
                      utf8_case{"ascii_with_nul", std::string_view("a\0b", 3), true},
                      utf8_case{"two_three_and_four_byte_forms", "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", true},
                      utf8_case{"highest_code_point", "\xF4\x8F\xBF\xBF", true},
                      utf8_case{"overlong_slash", "\xC0\xAF", false},
                      utf8_case{"overlong_three_byte", "\xE0\x80\xAF", false},
                      utf8_case{"surrogate", "\xED\xA0\x80", false},
                      utf8_case{"past_highest_code_point", "\xF4\x90\x80\x80", false},
                      utf8_case{"latin1_byte", "caf\xE9", false},
                      utf8_case{"truncated_at_end", "ok\xE2\x82", false},
                      utf8_case{"lone_continuation_byte", "\x80", false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Utf8Trim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
    // U+3000 ideographic space, U+00A0 no-break space, U+2029 paragraph separator, U+0085 next line.
    EXPECT_EQ(trim_unicode_white_space("\xE3\x80\x80\xC2\xA0 \tport : pw\r\n\xE2\x80\xA9\xC2\x85"), "port : pw");
    // U+200B zero width space is not white space.
    EXPECT_EQ(trim_unicode_white_space("\xE2\x80\x8Bx\xE2\x80\x8B"), "\xE2\x80\x8Bx\xE2\x80\x8B");
    EXPECT_EQ(trim_unicode_white_space(" \n\xE3\x80\x80"), "");
}

}  // namespace
}  // namespace rarezaru::commands
