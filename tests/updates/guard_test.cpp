/*
 * Parses JSON fixtures with nlohmann's SAX parser while a Guard receives the events, and checks
 * whether each document gets through. Both parameter lists feed the one test body, which reads the
 * named file, hands its bytes to guardAccepts and compares the answer with the table. The answer
 * is a plain bool, so a rejection does not tell whether the guard or the JSON syntax caused it.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "fixture_file.h"
#include "updates/guard.h"

namespace orvex::updates {
namespace {

bool guardAccepts(const std::vector<uint8_t>& body) {
    Guard guard;
    // A handler that returns false stops the parse and makes the result false. The `true` demands
    // that nothing follows the first value; the last `false` makes a comment a syntax error.
    return nlohmann::json::sax_parse(body.begin(), body.end(), &guard, nlohmann::json::input_format_t::json, true,
                                     false);
}

struct StructureCase {
    const char* fixture;
    bool accepted;
};

void PrintTo(const StructureCase& c, std::ostream* os) { *os << c.fixture; }

class GuardLimits : public testing::TestWithParam<StructureCase> {};

TEST_P(GuardLimits, AcceptsExactlyWhatTheLimitsAllow) {
    // readFixture throws when the file is missing, so an absent fixture fails the test instead of
    // passing as a rejection.
    EXPECT_EQ(guardAccepts(readFixture(std::string("structure/") + GetParam().fixture)), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, GuardLimits,
    testing::Values(StructureCase{"depth_8.json", true}, StructureCase{"depth_9.json", false},
                    StructureCase{"depth_8_objects.json", true}, StructureCase{"depth_9_objects.json", false},
                    StructureCase{"members_16.json", true}, StructureCase{"members_17.json", false},
                    StructureCase{"elements_64.json", true}, StructureCase{"elements_65.json", false},
                    StructureCase{"elements_64_containers.json", true},
                    StructureCase{"elements_65_containers.json", false}, StructureCase{"releases_64.json", true},
                    StructureCase{"releases_65.json", false}, StructureCase{"value_64_bytes.json", true},
                    StructureCase{"value_65_bytes.json", false}, StructureCase{"name_64_bytes.json", true},
                    StructureCase{"name_65_bytes.json", false}, StructureCase{"value_64_bytes_escaped.json", true},
                    StructureCase{"value_65_bytes_escaped.json", false}));

// The parser reports negative numbers, and those with a fraction or exponent, through other
// callbacks than unsigned ones, so the guard can tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GuardLimits,
    testing::Values(StructureCase{"name_with_escaped_zero.json", false},
                    StructureCase{"value_with_escaped_zero.json", false}, StructureCase{"null.json", false},
                    StructureCase{"true.json", false}, StructureCase{"false.json", false},
                    StructureCase{"negative.json", false}, StructureCase{"fraction.json", false},
                    StructureCase{"exponent.json", false}, StructureCase{"large_unsigned.json", true},
                    StructureCase{"same_name_twice.json", false}, StructureCase{"same_name_in_two_objects.json", true},
                    StructureCase{"scalar_document.json", true}, StructureCase{"trailing_value.json", false},
                    StructureCase{"comment.json", false}));

}  // namespace
}  // namespace orvex::updates
