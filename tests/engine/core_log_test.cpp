// The debug log's memory: the lines it keeps for checks are capped, and a run
// that keeps none (the game played without a script) holds no lines at all
// however long it runs, while the count of warnings and errors stays exact.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace {

TEST(LogTest, ALogThatKeepsNoLinesHoldsNoneButCountsEveryLevel) {
    eng::Log log;
    log.SetEcho(false);
    log.SetKeep(false);
    for (int i = 0; i < 50000; ++i) log.Info("customer " + std::to_string(i) + " arrives");
    log.Warning("a picture is missing");
    log.Error("a save failed");
    log.Error("another save failed");
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(log.Entries().capacity(), 0u);
    EXPECT_FALSE(log.Contains("customer"));
    EXPECT_EQ(log.Written(eng::LogLevel::Info), 50000);
    EXPECT_EQ(log.Written(eng::LogLevel::Warning), 1);
    EXPECT_EQ(log.Written(eng::LogLevel::Error), 2);
}

TEST(LogTest, KeptLinesAreCappedAndTheCountsIncludeTheDroppedOnes) {
    eng::Log log;
    log.SetEcho(false);
    log.Warning("the first line");
    for (int i = 0; i < 50000; ++i) log.Info("line " + std::to_string(i));
    EXPECT_LE(log.Entries().size(), 20000u);
    EXPECT_FALSE(log.Contains("the first line"));  // dropped with the oldest half
    EXPECT_TRUE(log.Contains("line 49999"));
    EXPECT_EQ(log.Written(eng::LogLevel::Warning), 1);
    EXPECT_EQ(log.Written(eng::LogLevel::Info), 50000);
}

}  // namespace
