/*
 * Tests the text form of a party: a header line of size and money, then one line per member with
 * id, name and the member's int values. The format and read functions are checked against each
 * other. ReadPartyLines is driven by a Lines source that hands out whole lines and counts how
 * often it is asked, so the tests can pin both what is read and when reading stops.
 */
#include "common/party_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

CHAR_INFO_ST SampleMember() {
    // info{} zeroes the whole record, padding and the bytes after the name included, so the memcmp
    // round trip compares only what was written.
    CHAR_INFO_ST info{};
    info.id = 3;
    std::strcpy(info.name, "\x83\x65\x83\x58\x83\x67");  // cp932 text
    int32_t* values = CharInfoValues(info);
    // i * 7 - 50 gives each value a different number, starting from negatives (-50, -43, ...), so
    // a value read into the wrong field shows.
    for (int i = 0; i < kCharInfoValueCount; ++i) values[i] = i * 7 - 50;
    // level and exp get the int extremes, to check that no digit or sign is lost at either end.
    info.level = INT_MAX;
    info.exp = INT_MIN;
    return info;
}

TEST(PartyFile, MemberLineHasTheWrittenLayout) {
    CHAR_INFO_ST info{};
    info.id = 1;
    std::strcpy(info.name, "Al");
    info.level = 5;
    info.silence = 1;
    std::string line = FormatPartyMemberLine(info);
    // The line starts with id and name, then each value follows a comma and a blank; level is the
    // first value and silence the last.
    EXPECT_EQ(line.rfind("1,Al, 5, 0, ", 0), 0u);
    EXPECT_EQ(line.substr(line.size() - 4), ", 1\n");
    EXPECT_EQ(FormatPartyHeaderLine(4, 500), "4,500\n");
}

TEST(PartyFile, MemberLineRoundTripsEveryValue) {
    CHAR_INFO_ST written = SampleMember();
    std::string line = FormatPartyMemberLine(written);
    CHAR_INFO_ST read{};
    ReadPartyMemberLine(line.data(), read);
    EXPECT_EQ(std::memcmp(&read, &written, sizeof read), 0);
}

TEST(PartyFile, LongNameKeeps32BytesAndLaterValuesStayInPlace) {
    CHAR_INFO_ST written = SampleMember();
    std::string line = FormatPartyMemberLine(written);
    // Inserting 40 letters right after the first comma puts them at the front of the name field.
    line.insert(line.find(',') + 1, std::string(40, 'n'));
    CHAR_INFO_ST read{};
    ReadPartyMemberLine(line.data(), read);
    EXPECT_EQ(std::strlen(read.name), 32u);
    EXPECT_EQ(read.level, written.level);
    EXPECT_EQ(read.silence, written.silence);
}

TEST(PartyFile, CommaInNameShiftsValuesOneFieldLate) {
    // The name stops at the comma in "ab,9c". "9c" is then read as level 9, its digits up to the
    // 'c', and each following value lands one field later than it was written.
    std::string line = "1,ab,9c, 10, 20\n";
    CHAR_INFO_ST read{};
    ReadPartyMemberLine(line.data(), read);
    EXPECT_STREQ(read.name, "ab");
    EXPECT_EQ(read.level, 9);
    EXPECT_EQ(read.jobLevel, 10);
    EXPECT_EQ(read.position, 20);
}

TEST(PartyFile, HeaderLineGivesSizeThenMoney) {
    std::string line = "3,500\n";
    int32_t size = 0, money = 0;
    ReadPartyHeaderLine(line.data(), size, money);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(money, 500);
}

// A line source over whole lines (each shorter than the buffer), counting the
// reads asked of it.
struct Lines {
    std::vector<std::string> lines;
    size_t next = 0;
    int reads = 0;
    PartyLineSource Source() {
        return [this](char* buf, size_t size) {
            ++reads;
            if (next == lines.size()) return false;
            // Cut to size - 1 bytes so the copy, with its NUL, fits buf.
            const std::string line = lines[next++].substr(0, size - 1);
            std::memcpy(buf, line.c_str(), line.size() + 1);
            return true;
        };
    }
};

TEST(PartyLines, StopAtTheFirstMissingLineAndKeepWhatTheMembersHeld) {
    Lines file{{"2,70\n", FormatPartyMemberLine(SampleMember())}};
    int32_t size = -1, money = -1;
    CHAR_INFO_ST members[4] = {};
    members[1].id = 9;
    char line[1024];
    ASSERT_TRUE(ReadPartyLines(file.Source(), line, size, money, members));
    EXPECT_EQ(size, 2);
    EXPECT_EQ(money, 70);
    EXPECT_EQ(members[0].id, 3);
    EXPECT_EQ(members[1].id, 9) << "a member without a line keeps its value";
    // The three reads are the header, the one member line, and one read that found nothing.
    EXPECT_EQ(file.reads, 3) << "no read after the source ran dry";
}

TEST(PartyLines, ReadNoMoreThanFiveLines) {
    Lines file{std::vector<std::string>(7, "1,a, 2\n")};
    int32_t size = 0, money = 0;
    CHAR_INFO_ST members[4] = {};
    char line[1024];
    ASSERT_TRUE(ReadPartyLines(file.Source(), line, size, money, members));
    // One header plus four member lines; the two extra lines are never asked for, and the fifth
    // line fills members[3].
    EXPECT_EQ(file.reads, 5);
    EXPECT_EQ(members[3].level, 2);
}

TEST(PartyLines, NoLineAtAllWritesNothing) {
    Lines file;
    int32_t size = -1, money = -2;
    CHAR_INFO_ST members[4];
    // 0x5A in every byte makes any write show up in the memcmp below.
    std::memset(members, 0x5A, sizeof members);
    CHAR_INFO_ST before[4];
    std::memcpy(before, members, sizeof members);
    char line[1024];
    EXPECT_FALSE(ReadPartyLines(file.Source(), line, size, money, members));
    EXPECT_EQ(size, -1);
    EXPECT_EQ(money, -2);
    EXPECT_EQ(std::memcmp(members, before, sizeof members), 0);
}

}  // namespace
