// SPDX-License-Identifier: MIT
// The station's own unit serials on real files: numbers reserved on the disk, logged, given
// back and given again; a run that stopped with numbers under way (the source dropped without
// logging them, as a killed station drops it); a second station turned away by the lock; a
// state file that is not one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cli/serials/LocalSerialSource.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LocalSerialSourceTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvane-serials-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/line3.serials";
    }
    void TearDown() override {
        if (std::system(("rm -rf '" + dir_ + "'").c_str()) != 0)
            ADD_FAILURE() << "could not remove " << dir_;
    }

    std::unique_ptr<cli::LocalSerialSource> Open(uint64_t first, uint64_t last) {
        std::string error;
        auto source = cli::LocalSerialSource::Open(path_, first, last, &error);
        EXPECT_TRUE(source) << error;
        return source;
    }

    static uint64_t Reserve(cli::UnitSerialSource& source) {
        uint64_t number = 0;
        std::string error;
        EXPECT_EQ(source.ReserveNext([](uint64_t n) { return "{\"n\":" + std::to_string(n) + "}"; },
                                     &number, &error),
                  cli::SerialTake::kTaken)
            << error;
        return number;
    }

    std::string dir_;
    std::string path_;
};

// Every change is in the file before the call returns: what a reopened source reads is what the
// last call left, whatever happened to the process in between.
TEST_F(LocalSerialSourceTest, EveryChangeIsOnTheDiskAsItReturns) {
    auto source = Open(1000, 1004);
    EXPECT_EQ(ReadText(path_).find("range local 1000 1004 1000\n") != std::string::npos, true)
        << "a new file is made at once";
    EXPECT_EQ(source->Remaining(), 5u);
    EXPECT_EQ(Reserve(*source), 1000u);
    EXPECT_EQ(Reserve(*source), 1001u);
    EXPECT_EQ(Reserve(*source), 1002u);
    std::string error;
    EXPECT_TRUE(source->MarkLogged(1000, &error)) << error;
    EXPECT_TRUE(source->GiveBack(1001, &error)) << error;
    EXPECT_EQ(source->Next(), 1001u) << "a number given back goes out first";
    const std::string text = ReadText(path_);
    EXPECT_NE(text.find("range local 1000 1004 1003\n"), std::string::npos) << text;
    EXPECT_NE(text.find("reserved 1002 {\"n\":1002}\n"), std::string::npos) << text;
    EXPECT_NE(text.find("returned 1001\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("reserved 1000"), std::string::npos) << text;
    EXPECT_EQ(access((path_ + ".new").c_str(), F_OK), -1) << "no new file left behind";

    // The station stops here without logging 1002: the next start is told of it and never gives
    // it again, and the number given back comes first.
    source.reset();
    auto again = Open(1, 1004);
    ASSERT_EQ(again->Unlogged().size(), 1u);
    EXPECT_EQ(again->Unlogged()[0].number, 1002u);
    EXPECT_EQ(again->Unlogged()[0].record, "{\"n\":1002}");
    EXPECT_EQ(Reserve(*again), 1001u);
    EXPECT_EQ(Reserve(*again), 1003u);
    EXPECT_EQ(Reserve(*again), 1004u);
    uint64_t number = 0;
    EXPECT_EQ(again->ReserveNext([](uint64_t) { return "{}"; }, &number, &error),
              cli::SerialTake::kUsedUp);
    EXPECT_EQ(again->Remaining(), 0u);
    EXPECT_FALSE(again->Next());
}

// The command line sets the range's end each time; numbers already given stay given.
TEST_F(LocalSerialSourceTest, TheEndFollowsTheCommandLineButNothingIsGivenTwice) {
    {
        auto source = Open(1, 10);
        for (int i = 0; i < 6; ++i)
            Reserve(*source);
    }
    EXPECT_EQ(Open(500, 20)->Remaining(), 14u) << "--unit-serial-from counts for a new file only";
    EXPECT_EQ(Open(1, 3)->Remaining(), 0u) << "an end below what was given: used up";
    EXPECT_EQ(Open(1, 8)->Next(), 7u);
}

TEST_F(LocalSerialSourceTest, ASecondStationIsTurnedAway) {
    auto first = Open(1, 10);
    std::string error;
    EXPECT_FALSE(cli::LocalSerialSource::Open(path_, 1, 10, &error));
    EXPECT_EQ(error, "another station uses the unit serial state " + path_ + " (its lock " + path_ +
                         ".lock is held)");
    first.reset();
    EXPECT_TRUE(cli::LocalSerialSource::Open(path_, 1, 10, &error)) << error;
}

TEST_F(LocalSerialSourceTest, AFileThatIsNoStateIsRefusedAndLeftAlone) {
    std::ofstream(path_) << "next=17\n";
    std::string error;
    EXPECT_FALSE(cli::LocalSerialSource::Open(path_, 1, 10, &error));
    EXPECT_EQ(error.rfind("the unit serial state " + path_ + " cannot be read: line 1 ", 0), 0u)
        << error;
    EXPECT_EQ(ReadText(path_), "next=17\n");
    const std::string folder = dir_ + "/folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_FALSE(cli::LocalSerialSource::Open(folder, 1, 10, &error));
    EXPECT_NE(error.find(folder), std::string::npos) << error;
}

}  // namespace
