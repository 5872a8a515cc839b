// SPDX-License-Identifier: MIT
// A log's line as the row the server gets: every field in its column, a missing one NULL, a
// line that is no record refused before it could hold up the lines after it, and the key of a
// line without a record_id.
#include <gtest/gtest.h>

#include <regex>

#include "cli/database/ConnInfo.h"
#include "cli/database/RecordRow.h"

namespace {

using cli::RecordValues;
using cli::SqlRow;

constexpr char kRecord[] =
    R"({"time":"2027-01-04T10:00:00.000Z","port":"usb:FX2","device":"/dev/pts/21",)"
    R"("adapter":"FX2","board":7,"outcome":"confirmed","blocks_confirmed":40,"seconds":3.31,)"
    R"("reason":null,"image":"fw.hex","image_sha256":"9b","record_id":)"
    R"("0f8e6d2c-1b3a-4c5d-9e7f-a1b2c3d4e5f6","order":"1234","operator":"李 明",)"
    R"("station":"line-3","korvane_version":"1.0.0.1","unit_serial":104233,)"
    R"("firmware_sha256":"1c"})";

std::string Column(const SqlRow& row, const char* name) {
    size_t count = 0;
    const char* const* columns = cli::RecordColumns(&count);
    for (size_t i = 0; i < count; ++i) {
        if (std::string(columns[i]) == name)
            return row.at(i).value_or("<null>");
    }
    ADD_FAILURE() << "no column " << name;
    return "";
}

TEST(RecordRow, EveryFieldHasItsColumnAndTheLineIsKeptWhole) {
    SqlRow row;
    std::string error;
    ASSERT_TRUE(RecordValues(kRecord, &row, &error)) << error;
    EXPECT_EQ(Column(row, "record_id"), "0f8e6d2c-1b3a-4c5d-9e7f-a1b2c3d4e5f6");
    EXPECT_EQ(Column(row, "work_order"), "1234");
    EXPECT_EQ(Column(row, "operator"), "李 明");
    EXPECT_EQ(Column(row, "unit_serial"), "104233");
    EXPECT_EQ(Column(row, "seconds"), "3.31");
    EXPECT_EQ(Column(row, "reason"), "<null>");
    EXPECT_EQ(Column(row, "line"), kRecord);
}

TEST(RecordRow, AnOlderLineHasNullsAndAKeyOfItsOwnBytes) {
    const std::string old = R"({"time":"2026-03-04T09:15:02.318Z","board":2,"outcome":"failed"})";
    SqlRow row;
    std::string error;
    ASSERT_TRUE(RecordValues(old, &row, &error)) << error;
    EXPECT_EQ(Column(row, "station"), "<null>");
    EXPECT_EQ(Column(row, "unit_serial"), "<null>");
    const std::string key = Column(row, "record_id");
    EXPECT_EQ(key, cli::DerivedRecordId(old));
    EXPECT_TRUE(
        std::regex_match(key, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]"
                                         "{3}-[0-9a-f]{12}")))
        << key;
    EXPECT_NE(cli::DerivedRecordId(old + " "), key);  // another line, another key
}

TEST(RecordRow, ALineThatIsNoRecordIsRefused) {
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {R"({"time":"2026-03-04T09:1)", "it is not a JSON object"},
        {R"([1,2])", "it is not a JSON object"},
        {R"({"outcome":"confirmed"})", "it has no time"},
        {R"({"time":"2026-03-04T09:15:02.318Z"})", "it has no outcome"},
        {R"({"time":"yesterday","outcome":"failed"})", "its time is not"},
        {R"({"time":"2026-03-04T09:15:02.Z","outcome":"failed"})", "its time is not"},
        {R"({"time":"2026-03-04T09:15:02.1234567890Z","outcome":"failed"})", "its time is not"},
        {R"({"time":"2026-03-04 09:15:02Z","outcome":"failed"})", "its time is not"},
        {R"({"time":"2026-03-04T09:15:02Z","outcome":"failed","board":"7"})", "its board is not"},
        {R"({"time":"2026-03-04T09:15:02Z","outcome":"failed","board":4294967296})",
         "its board is not"},
        {R"({"time":"2026-03-04T09:15:02Z","outcome":"failed","unit_serial":18446744073709551615})",
         "its unit_serial is not"},
        {R"({"time":"2026-03-04T09:15:02Z","outcome":"failed","record_id":"X"})",
         "its record_id is not"},
        {R"({"time":"2026-03-04T09:15:02Z","outcome":"failed",)"
         R"("record_id":"82E6C2CD-4724-40b2-8d81-7164de797a58"})",
         "its record_id is not"},
        {R"({"time":"2026-03-04T09:15:02Z","outcome":"failed","reason":"a\u0000b"})",
         "it holds a NUL character"},
    };
    for (const auto& c : cases) {
        SqlRow row;
        std::string error;
        EXPECT_FALSE(RecordValues(c.line, &row, &error)) << c.line;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.line << ": " << error;
    }
}

TEST(ConnInfo, APasswordOrAStringThatDoesNotParseIsRefusedWithoutRepeatingIt) {
    std::string error;
    EXPECT_TRUE(cli::CheckConnInfo("host=db.line dbname=korvane user=station3", &error));
    EXPECT_TRUE(
        cli::CheckConnInfo("postgresql://station3@db.line/korvane?sslmode=require", &error));
    for (const char* refused : {"host=db password=zebra-9", "postgresql://u:zebra-9@db/k",
                                "host=db password='zebra-9' user=u", "zebra-9 host"}) {
        EXPECT_FALSE(cli::CheckConnInfo(refused, &error)) << refused;
        EXPECT_EQ(error.find("zebra"), std::string::npos) << error;
    }
}

}  // namespace
