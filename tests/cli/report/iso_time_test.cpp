// SPDX-License-Identifier: MIT
// The times of the log and of --since and --until: ISO 8601, UTC unless an offset is given.
#include <gtest/gtest.h>

#include "cli/output/BoardRecord.h"
#include "cli/report/IsoTime.h"

namespace {

// Checks the reading of times by a round trip: a text is parsed and the instant written back in
// the log's form, which must match the expected UTC text. Texts that are no valid time must give
// no value. A separate test checks the hour an instant is put under.
struct Case {
    const char* text;
    const char* utc;  // as the log writes it; null: refused
};

class IsoTimeTest : public testing::TestWithParam<Case> {};

TEST_P(IsoTimeTest, ReadsAsUtc) {
    const auto time = cli::ParseIsoTime(GetParam().text);
    // Refused texts leave here, before the lines below dereference a value they do not have.
    if (!GetParam().utc) {
        EXPECT_FALSE(time) << GetParam().text;
        return;
    }
    ASSERT_TRUE(time) << GetParam().text;
    EXPECT_EQ(cli::IsoTimeUtc(*time), GetParam().utc);
}

// An offset can move the date: 01:00+02:00 is 23:00 the day before. The 1969 case lies half a
// second before the epoch, where the count is negative.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsoTimeTest,
    testing::Values(Case{"2025-03-04T09:15:02.318Z", "2025-03-04T09:15:02.318Z"},
                    Case{"2025-03-04", "2025-03-04T00:00:00.000Z"},
                    Case{"2025-03-04T09:15", "2025-03-04T09:15:00.000Z"},
                    Case{"2025-03-04 09:15:02", "2025-03-04T09:15:02.000Z"},
                    Case{"2025-03-04T01:00+02:00", "2025-03-03T23:00:00.000Z"},
                    Case{"2025-03-04T23:30-0530", "2025-03-05T05:00:00.000Z"},
                    Case{"2024-02-29T12:00Z", "2024-02-29T12:00:00.000Z"},
                    Case{"1969-12-31T23:59:59.5Z", "1969-12-31T23:59:59.500Z"},
                    Case{"2025-02-29", nullptr}, Case{"2025-13-01", nullptr},
                    Case{"2025-03-04T24:00", nullptr}, Case{"2025-03-04T09", nullptr},
                    Case{"2025-03-04T09:15Zx", nullptr}, Case{"04.03.2025", nullptr},
                    Case{"2025-03-04T09:15:02.", nullptr}, Case{"", nullptr},
                    Case{"2025-03-04T09:15+25:00", nullptr}));

// The hour is cut off, not rounded: 09:59:59.999 still belongs to 09:00.
TEST(IsoHour, NamesTheHourAnInstantIsIn) {
    EXPECT_EQ(cli::IsoHourUtc(*cli::ParseIsoTime("2025-03-04T09:59:59.999Z")), "2025-03-04T09:00Z");
    EXPECT_EQ(cli::IsoHourUtc(*cli::ParseIsoTime("2000-02-29T23:00Z")), "2000-02-29T23:00Z");
}

}  // namespace
