/*
 * Tests the comma-separated field readers. GetCsvToken and GetCsvInt each take a cursor into a
 * writable line and move it past what they read. Table cases run through parameterized suites
 * named after each case. The last tests mix both readers on one cursor, bound the scratch space of
 * a number field, and check that ParseDecimalInt clamps and stops by the same rule.
 */
#include "common/csv.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Splits a line with GetCsvToken until it stops moving; returns the fields and
// the cursor's final offset.
struct Split {
    std::vector<std::string> fields;
    size_t rest;
};

Split SplitTokens(std::string line, unsigned destSize = 64) {
    Split out;
    char* cursor = line.data();
    // The guard caps the split at 100 calls, so a reader that keeps moving without end fails the
    // case instead of hanging it.
    for (int guard = 0; guard < 100; ++guard) {
        char dest[64] = "untouched";
        char* before = cursor;
        GetCsvToken(cursor, dest, destSize);
        // A call that leaves the cursor where it was ends the split, and dest must then still hold
        // its sentinel.
        if (cursor == before) {
            EXPECT_STREQ(dest, "untouched") << "a call that did not move must not write";
            break;
        }
        out.fields.push_back(dest);
    }
    out.rest = static_cast<size_t>(cursor - line.data());
    return out;
}

struct TokenCase {
    const char* name;
    std::string line;
    unsigned destSize;
    std::vector<std::string> fields;
    size_t rest;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

class TokenTest : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenTest, SplitsAsTheSeparatorRuleSays) {
    const TokenCase& c = GetParam();
    Split s = SplitTokens(c.line, c.destSize);
    EXPECT_EQ(s.fields, c.fields);
    EXPECT_EQ(s.rest, c.rest);
}

// In CutFieldSkipsItsRest a destSize of 4 keeps 3 bytes and a NUL, "abc", yet the cursor still
// passes "def," to reach "g", ending at 9, the line's length. A last field with no line end is not
// returned and the cursor stays at its start: "a,bc" stops at 2.
const TokenCase kTokenCases[] = {
    {"TwoFieldsThenNothing", "a,b\n", 64, {"a", "b"}, 4},
    {"LeadingCommaGivesEmptyField", ",x\n", 64, {"", "x"}, 3},
    {"CutFieldSkipsItsRest", "abcdef,g\n", 4, {"abc", "g"}, 9},
    {"RawCrLfStopsBetweenCrAndLf", "7\r\n", 64, {"7", ""}, 3},
    {"CrInsideLineWhenCommaFollows", "a\rb,c\n", 64, {"a\rb", "c"}, 6},
    {"CrEndsFieldWhenNoCommaFollows", "a,b\rc\n", 64, {"a", "b", "c"}, 6},
    {"NoSeparatorAtAll", "abc", 64, {}, 0},
    {"LastFieldWithoutLineEndIsLeft", "a,bc", 64, {"a"}, 2},
    {"EmptyLine", "", 64, {}, 0},
    {"DestSizeOneGivesEmptyStrings", "ab,c\n", 1, {"", ""}, 5},
};

INSTANTIATE_TEST_SUITE_P(Csv, TokenTest, testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct IntCase {
    const char* name;
    std::string line;
    int value;
    size_t rest;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }

class IntTest : public testing::TestWithParam<IntCase> {};

TEST_P(IntTest, ConvertsTheNextField) {
    const IntCase& c = GetParam();
    std::string line = c.line;
    char* cursor = line.data();
    EXPECT_EQ(GetCsvInt(cursor), c.value);
    EXPECT_EQ(static_cast<size_t>(cursor - line.data()), c.rest);
}

// rest is the offset just past the field's separator. Values outside the int range clamp to
// INT_MAX or INT_MIN instead of wrapping. A field with no digit after its blanks and sign converts
// to 0. Unlike GetCsvToken, a field with no separator still converts, leaving the cursor at the
// line's end.
const IntCase kIntCases[] = {
    {"BlankThenDigits", " 12,", 12, 4},
    {"BlankThenNegative", " -3,", -3, 4},
    {"PlusSign", "+5,", 5, 3},
    {"StopsAtFirstNonDigit", "4x,", 4, 3},
    {"NoLeadingDigit", "x4,", 0, 3},
    {"EmptyField", ",9", 0, 1},
    {"MaxExactly", "2147483647,", INT_MAX, 11},
    {"AboveMax", "2147483648,", INT_MAX, 11},
    {"FarAboveMax", "99999999999999999999999,", INT_MAX, 24},
    {"MinExactly", "-2147483648,", INT_MIN, 12},
    {"BelowMin", "-2147483649,", INT_MIN, 12},
    {"FarBelowMin", "-99999999999999999999999\n", INT_MIN, 25},
    {"RawSevenCrLf", "7\r\n", 7, 2},
    {"SignWithoutDigits", "-,", 0, 2},
    {"NoSeparatorConvertsToEnd", "42", 42, 2},
    {"NoSeparatorBlankLine", "", 0, 0},
    {"TabsAreBlanks", "\t\t8,", 8, 4},
};

INSTANTIATE_TEST_SUITE_P(Csv, IntTest, testing::ValuesIn(kIntCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A number, a name token and three numbers share one cursor. The last "9" has no line end, yet it
// converts and leaves the cursor on the NUL.
TEST(CsvInt, ReadsEveryValueOfAMemberLineAndTheLastOneWithoutLineEnd) {
    std::string line = "1,Name, 5, -7, 9";
    char* cursor = line.data();
    char name[33];
    EXPECT_EQ(GetCsvInt(cursor), 1);
    GetCsvToken(cursor, name, sizeof name);
    EXPECT_STREQ(name, "Name");
    EXPECT_EQ(GetCsvInt(cursor), 5);
    EXPECT_EQ(GetCsvInt(cursor), -7);
    EXPECT_EQ(GetCsvInt(cursor), 9);
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(GetCsvInt(cursor), 0) << "nothing left converts to 0";
}

TEST(CsvInt, OnlyTheFirst32767BytesOfAFieldTakePart) {
    // 32767 blanks then a digit: the digit lies beyond the scratch buffer.
    std::string line(32767, ' ');
    line += "5,";
    char* cursor = line.data();
    // The 32769-byte field converts to 0, yet the cursor still passes the whole field and its
    // comma to reach the line's end.
    EXPECT_EQ(GetCsvInt(cursor), 0);
    EXPECT_EQ(*cursor, '\0');
}

TEST(ParseDecimalInt, UsesTheSameRule) {
    // Leading zeros, blanks before a sign, trailing letters and values past INT_MAX give 123, -40,
    // 0 and INT_MAX, as GetCsvInt would.
    EXPECT_EQ(ParseDecimalInt("0123"), 123);
    EXPECT_EQ(ParseDecimalInt("  -40abc"), -40);
    EXPECT_EQ(ParseDecimalInt("abc"), 0);
    EXPECT_EQ(ParseDecimalInt("3000000000"), INT_MAX);
}

}  // namespace
