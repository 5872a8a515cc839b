// SPDX-License-Identifier: MIT
// The note of how far a log is in the database: read back as written, and taken for no note
// when it names another database or no longer fits the log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "cli/database/LogLines.h"
#include "cli/database/SentNote.h"

namespace {

class SentNoteTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvane-note-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        log_ = dir_ + "/line.log";
        std::ofstream(log_) << "{\"a\":1}\n{\"b\":2}\n{\"c\":3";  // the last still being written
    }
    void TearDown() override {
        if (std::system(("rm -rf '" + dir_ + "'").c_str()) != 0)
            ADD_FAILURE() << "could not remove " << dir_;
    }
    std::string dir_;
    std::string log_;
};

TEST_F(SentNoteTest, ReadBackAsWrittenForTheSameDatabaseOnly) {
    std::string error;
    EXPECT_EQ(cli::ReadSentNote(log_, "db 5432 korvane station3 "), 0u);
    ASSERT_TRUE(cli::WriteSentNote(log_, "db 5432 korvane station3 ", 8, &error)) << error;
    EXPECT_EQ(cli::ReadSentNote(log_, "db 5432 korvane station3 "), 8u);
    EXPECT_EQ(cli::ReadSentNote(log_, "other 5432 korvane station3 "), 0u);
}

TEST_F(SentNoteTest, AnOffsetThatNoLongerFitsTheLogCountsAsNone) {
    std::string error;
    for (uint64_t offset : {3u, 400u}) {  // inside a line; past the end
        ASSERT_TRUE(cli::WriteSentNote(log_, "t", offset, &error)) << error;
        EXPECT_EQ(cli::ReadSentNote(log_, "t"), 0u) << offset;
    }
    std::ofstream(cli::SentNotePath(log_)) << "{\"database\":\"t\",\"log_bytes_";  // cut short
    EXPECT_EQ(cli::ReadSentNote(log_, "t"), 0u);
}

TEST_F(SentNoteTest, ALineStillBeingWrittenWaitsUnlessTheLogHasEnded) {
    std::vector<cli::LogLine> lines;
    std::string error;
    ASSERT_TRUE(cli::ReadLogLines(log_, 8, 100, false, &lines, &error)) << error;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "{\"b\":2}");
    EXPECT_EQ(lines[0].end, 16u);
    ASSERT_TRUE(cli::ReadLogLines(log_, 0, 100, true, &lines, &error)) << error;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].text, "{\"c\":3");
    ASSERT_TRUE(cli::ReadLogLines(log_, 0, 1, true, &lines, &error)) << error;
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
