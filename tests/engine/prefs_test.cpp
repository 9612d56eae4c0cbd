// The preference store and crash-safe file writing: values read back exactly, across
// store instances, damaged files are moved aside, and a writer killed at any moment
// leaves a complete file behind.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/DataDir.h"
#include "engine/store/PrefsStore.h"

namespace {

namespace fs = std::filesystem;
using eng::Log;
using eng::LogLevel;
using eng::PrefsStore;

// Comparing bits is stricter than ==: it tells -0.0f from 0.0f, which compare equal. The copy
// through memcpy is the defined way to read a float's bytes as an integer.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Reads in binary mode so that no byte is changed. A file that cannot be opened gives an empty
// string, the same as an empty file, so tests that care check for existence separately.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the file directly, without the store's atomic write, which lets a test plant damaged
// content. The stream closes on return, so the bytes can be read back at once.
void Spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A match at position 0 is a prefix, so "prefs.json.tmp." counts temporaries and not names that
// merely contain it. Folders count as well as files.
int CountWithPrefix(const fs::path& dir, const std::string& prefix) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

int Warnings(const Log& log) {
    int n = 0;
    for (const auto& e : log.Entries())
        if (e.level == LogLevel::Warning) ++n;
    return n;
}

// Gives each test its own empty folder and a silent log. Stores are opened on that folder as often
// as a test likes; a second store on it stands for the next start of the game.
class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "jx-prefs-XXXXXX").string();
        // mkdtemp replaces the X characters inside the string it is given, so tmpl holds the real
        // path only after this call.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        log.SetEcho(false);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form does not throw, so a failed clean-up cannot turn a passed test into
        // a failed one.
        fs::remove_all(dir, ec);
    }
    fs::path File() const { return dir / "prefs.json"; }
    fs::path Corrupt() const { return dir / "prefs.json.corrupt"; }
    fs::path Backup() const { return dir / "prefs.json.bak"; }

    fs::path dir;
    Log log;
};

TEST_F(PrefsTest, FreshStoreReadsDefaultsAndWritesNothing) {
    PrefsStore s(dir, log);
    EXPECT_EQ(s.GetInt("gameStageInt", -1), -1);
    EXPECT_EQ(s.GetInt("girlMeet"), 0);
    EXPECT_EQ(Bits(s.GetFloat("bgmValue", 0.6f)), Bits(0.6f));
    EXPECT_EQ(s.GetFloat("anything"), 0.0f);
    EXPECT_FALSE(s.HasKey("gameStageInt"));
    EXPECT_FALSE(fs::exists(File()));
    // A missing file with no backup is the normal first start and not damage, so nothing is
    // logged.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PrefsTest, WritesAreReadBackAndSurviveANewStore) {
    {
        PrefsStore s(dir, log);
        s.SetInt("gameStageInt", 0);
        s.SetInt("gameStageInt", 2);
        s.SetInt("luBanMemPieces", 3);
        s.SetFloat("ChouBeiValue", 45.5f);
        s.SetInt("竹林", 1);  // keys are UTF-8 strings
        s.SetInt("", 7);
        EXPECT_EQ(s.GetInt("gameStageInt", -1), 2);
        EXPECT_EQ(s.GetFloat("ChouBeiValue", 50), 45.5f);
    }
    // The first store is gone by now, so these values can only come from the file.
    PrefsStore again(dir, log);
    EXPECT_EQ(again.GetInt("gameStageInt", -1), 2);
    EXPECT_EQ(again.GetInt("luBanMemPieces"), 3);
    EXPECT_EQ(again.GetFloat("ChouBeiValue", 50), 45.5f);
    EXPECT_EQ(again.GetInt("竹林"), 1);
    EXPECT_EQ(again.GetInt("", 0), 7);
    EXPECT_TRUE(again.HasKey("luBanMemPieces"));

    // The file is the documented shape: two sections, nothing else.
    auto doc = nlohmann::json::parse(Slurp(File()));
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc["int"]["gameStageInt"], 2);
    EXPECT_EQ(doc["float"]["ChouBeiValue"], 45.5);
    EXPECT_EQ(Warnings(log), 0);
}

TEST_F(PrefsTest, AKeyHoldsOneTypeAndTheOtherGetterGivesItsDefault) {
    {
        PrefsStore s(dir, log);
        s.SetInt("k", 5);
        // The stored 5 is not converted: asking with the wrong type counts as not found and gives
        // the caller's default.
        EXPECT_EQ(s.GetFloat("k", 9.0f), 9.0f);
        // Writing the other type moves the key: the int entry goes away, in memory and, as checked
        // at the end, in the file.
        s.SetFloat("k", 1.5f);
        EXPECT_EQ(s.GetInt("k", 7), 7);
        EXPECT_EQ(s.GetFloat("k", 9.0f), 1.5f);
        EXPECT_TRUE(s.HasKey("k"));
    }
    PrefsStore again(dir, log);
    EXPECT_EQ(again.GetInt("k", 7), 7);
    EXPECT_EQ(again.GetFloat("k", 9.0f), 1.5f);
    auto doc = nlohmann::json::parse(Slurp(File()));
    EXPECT_FALSE(doc["int"].contains("k"));
}

TEST_F(PrefsTest, FloatsAndIntsReadBackBitExact) {
    // Chosen for the places where text conversion goes wrong: neighbours such as 0.79999995 and
    // 0.8, the smallest denormals, both zeros, the limits of the type and the float next to 1.
    const float floats[] = {0.79999995f,  0.8f,
                            0.1f,         0.6f,
                            1e-45f,       -1e-45f,
                            0.0f,         -0.0f,
                            FLT_MIN,      1.1754942e-38f /* largest denormal */,
                            FLT_MAX,      -FLT_MAX,
                            FLT_EPSILON,  16777216.0f,
                            123456792.0f, 1e10f,
                            3.14159274f,  std::nextafter(1.0f, 2.0f)};
    // 16777217 is 2^24 + 1, the first positive integer a float cannot hold. If ints passed through
    // a float on the way, it would come back as 16777216.
    const int ints[] = {INT_MIN, INT_MAX, 0, -1, 1, 16777217};
    {
        PrefsStore s(dir, log);
        for (size_t i = 0; i < std::size(floats); ++i) s.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(ints); ++i) s.SetInt("i" + std::to_string(i), ints[i]);
    }
    PrefsStore again(dir, log);
    // The default of 42 is in neither list, so a key that was lost cannot pass for one that was
    // read.
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(Bits(again.GetFloat("f" + std::to_string(i), 42.0f)), Bits(floats[i])) << floats[i];
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(again.GetInt("i" + std::to_string(i), 42), ints[i]);

    // Written in the shortest form that names the float, so the file stays readable.
    std::string text = Slurp(File());
    EXPECT_NE(text.find("0.79999995"), std::string::npos) << text;
    // The comma shows that the number ends there. Widened to double before printing, 0.1f would
    // appear as 0.10000000149, which the next check rules out.
    EXPECT_NE(text.find("0.1,"), std::string::npos) << text;
    EXPECT_EQ(text.find("0.10000000149"), std::string::npos) << text;
}

TEST_F(PrefsTest, RandomFloatBitPatternsReadBackExact) {
    // The seed is fixed, so each run tests the same 1000 values: 100 rounds of ten keys.
    std::mt19937 rng(12345);
    std::vector<float> written;
    for (int round = 0; round < 100; ++round) {
        {
            PrefsStore s(dir, log);
            written.clear();
            for (int k = 0; k < 10; ++k) {
                float f;
                // Draws again when the bits spell an infinity or NaN, since the store refuses
                // those and the read would give the default.
                do {
                    uint32_t u = rng();
                    std::memcpy(&f, &u, sizeof f);
                } while (!std::isfinite(f));
                written.push_back(f);
                s.SetFloat("r" + std::to_string(k), f);
            }
        }
        // Each round writes over the keys of the round before, so a stale value left in the file
        // would show up here as a mismatch.
        PrefsStore again(dir, log);
        for (int k = 0; k < 10; ++k)
            ASSERT_EQ(Bits(again.GetFloat("r" + std::to_string(k), 0)), Bits(written[size_t(k)]))
                << written[size_t(k)];
    }
}

TEST_F(PrefsTest, NonFiniteFloatsAreRefusedAndTheOldValueStays) {
    PrefsStore s(dir, log);
    s.SetFloat("bgmValue", 0.5f);
    for (float bad : {NAN, INFINITY, -INFINITY}) {
        // Cleared for each value, so the check below sees the message of this write and not an
        // earlier one.
        log.Clear();
        s.SetFloat("bgmValue", bad);
        EXPECT_EQ(s.GetFloat("bgmValue", 0.6f), 0.5f);
        EXPECT_TRUE(log.Contains("bgmValue")) << bad;
    }
    s.SetFloat("fresh", NAN);
    EXPECT_FALSE(s.HasKey("fresh"));
    // Opened while the first store still exists: the refused values must not have reached the file
    // either.
    PrefsStore again(dir, log);
    EXPECT_EQ(again.GetFloat("bgmValue", 0.6f), 0.5f);
}

TEST_F(PrefsTest, DeleteAllEmptiesTheStoreAndTheFile) {
    {
        PrefsStore s(dir, log);
        s.SetInt("gameStageInt", 3);
        s.SetFloat("ChouBeiValue", 60);
        s.DeleteAll();
        EXPECT_FALSE(s.HasKey("gameStageInt"));
        EXPECT_EQ(s.GetInt("gameStageInt", -1), -1);
        // A value held elsewhere is written back after the reset, as at quit.
        s.SetFloat("ChouBeiValue", 60);
        // DeleteAll must leave the store usable. Only the value set after it may be in the file,
        // and the int section stays present though empty, so the file still has the shape the
        // loader accepts.
        s.Save();
    }
    PrefsStore again(dir, log);
    EXPECT_FALSE(again.HasKey("gameStageInt"));
    EXPECT_EQ(again.GetFloat("ChouBeiValue", 50), 60.0f);
    auto doc = nlohmann::json::parse(Slurp(File()));
    EXPECT_TRUE(doc["int"].empty());
}

// One damaged file; the name becomes the last part of the test's name. Contents with zero bytes
// are built with an explicit length, because a string made from a plain literal would end at the
// first zero.
struct CorruptCase {
    const char* name;
    std::string content;
};

// Takes the folder, log and paths from PrefsTest and adds the parameter, so the one test below
// runs once for each damaged file.
class PrefsCorruptTest : public PrefsTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PrefsCorruptTest, IsMovedAsideWithAWarningAndPlayStartsFromDefaults) {
    const std::string original = GetParam().content;
    Spit(File(), original);
    {
        PrefsStore s(dir, log);
        // Many of the contents hold a readable "a" or "b" next to the damage. Finding neither
        // shows that a damaged file is dropped as a whole and not loaded in part.
        EXPECT_FALSE(s.HasKey("a"));
        EXPECT_EQ(s.GetInt("a", -1), -1);
        EXPECT_EQ(s.GetFloat("b", 0.6f), 0.6f);
        EXPECT_FALSE(fs::exists(File()));
        ASSERT_TRUE(fs::exists(Corrupt()));
        EXPECT_EQ(Slurp(Corrupt()), original);  // kept byte for byte for a look later
        EXPECT_EQ(Warnings(log), 1);
        EXPECT_TRUE(log.Contains("prefs.json.corrupt"));
        // Bytes quoted from the file arrive escaped: the log stays text on lines.
        for (const auto& e : log.Entries()) {
            EXPECT_TRUE(eng::utf8::IsValid(e.text)) << e.text;
            // The cast matters where char is signed: bytes of 0x80 and above would be negative
            // there and fail the comparison although they are valid parts of UTF-8.
            for (char c : e.text) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << e.text;
        }
        // The old file is out of the way, so this write starts a new one. The next store must load
        // it quietly and leave the set-aside copy as it is.
        s.SetInt("gameStageInt", 0);
    }
    log.Clear();
    PrefsStore again(dir, log);
    EXPECT_EQ(again.GetInt("gameStageInt", -1), 0);
    EXPECT_EQ(Warnings(log), 0);
    EXPECT_EQ(Slurp(Corrupt()), original);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PrefsCorruptTest,
    ::testing::Values(CorruptCase{"Empty", ""},
                      CorruptCase{"GarbageBytes", std::string("\x00\xff\xfe\x13garbage\x00\x00", 13)},
                      CorruptCase{"SavedAsUtf16", std::string("\xff\xfe{\0}\0", 6)},
                      CorruptCase{"BinaryInAString", std::string("{\"int\": {\"\x01\x80\xfe\": 1}}")},
                      CorruptCase{"TruncatedJson", R"({"int": {"a": 1}, "float": {"b": 0.)"},
                      CorruptCase{"TrailingGarbage", R"({"int": {"a": 1}, "float": {}} x)"},
                      CorruptCase{"TopLevelArray", R"([{"int": {"a": 1}, "float": {}}])"},
                      CorruptCase{"TopLevelNumber", "42"},
                      CorruptCase{"MissingFloatSection", R"({"int": {"a": 1}})"},
                      CorruptCase{"MissingIntSection", R"({"float": {"b": 1.5}})"},
                      CorruptCase{"SectionIsAnArray", R"({"int": [1, 2], "float": {}})"},
                      CorruptCase{"SectionIsNull", R"({"int": {"a": 1}, "float": null})"},
                      CorruptCase{"IntIsAString", R"({"int": {"a": "1"}, "float": {}})"},
                      CorruptCase{"IntIsNull", R"({"int": {"a": null}, "float": {}})"},
                      CorruptCase{"IntIsABool", R"({"int": {"a": true}, "float": {}})"},
                      CorruptCase{"IntIsAnObject", R"({"int": {"a": {"v": 1}}, "float": {}})"},
                      CorruptCase{"FloatIsAString", R"({"int": {"a": 1}, "float": {"b": "0.5"}})"},
                      CorruptCase{"FloatIsAnArray", R"({"int": {}, "float": {"b": [0.5]}})"},
                      CorruptCase{"IntAboveRange", R"({"int": {"a": 2147483648}, "float": {}})"},
                      CorruptCase{"IntBelowRange", R"({"int": {"a": -2147483649}, "float": {}})"},
                      CorruptCase{"IntBeyond64Bits", R"({"int": {"a": 99999999999999999999}, "float": {}})"},
                      CorruptCase{"IntWrittenAsHugeFloat", R"({"int": {"a": 1e12}, "float": {}})"},
                      CorruptCase{"FloatBeyondFloatRange", R"({"int": {"a": 1}, "float": {"b": 1e39}})"},
                      CorruptCase{"InvalidUtf8Key", std::string("{\"int\": {\"a\xff\": 1}, \"float\": {}}")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, DeepNestingIsRefusedBeforeItIsParsed) {
    // 20000 levels is far beyond the limit of 512 named in the message. The file is then treated
    // like other damage: moved aside, with defaults in its place.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    Spit(File(), R"({"int": {}, "float": {"b": )" + deep + "}}");
    PrefsStore s(dir, log);
    EXPECT_TRUE(log.Contains("nested deeper than 512 levels at line 1, column"));
    EXPECT_TRUE(fs::exists(Corrupt()));
    EXPECT_EQ(s.GetFloat("b", 0.5f), 0.5f);
}

TEST_F(PrefsTest, AFolderInPlaceOfTheFileIsMovedAside) {
    fs::create_directory(File());
    // Something inside makes the folder non-empty, so it could not simply be removed as an empty
    // one. Moving it keeps the content and frees the name for a regular file.
    Spit(File() / "inner", "x");
    PrefsStore s(dir, log);
    EXPECT_TRUE(fs::is_directory(Corrupt()));
    s.SetInt("a", 1);
    EXPECT_TRUE(fs::is_regular_file(File()));
    EXPECT_TRUE(log.Contains("prefs.json.corrupt"));
}

// The store keeps the file each write replaces as prefs.json.bak. When the file is
// damaged or gone, the story goes on from the backup and not from the prologue.
TEST_F(PrefsTest, ADamagedFileFallsBackToTheBackupOfTheWriteBefore) {
    const std::string good = R"({"int": {"gameStageInt": 3}, "float": {"bgmValue": 0.5}})";
    const std::string older = R"({"int": {"gameStageInt": 2}, "float": {}})";
    const std::string junk = std::string("\x00\xff{\"int\"", 8);
    struct Case {
        // One start of the store with a given pair of files. An absent file is nullopt, which is
        // not the same as an empty one: the first is missing, the second is damaged.
        const char* what;
        std::optional<std::string> file, backup;
        int stage;                      // gameStageInt after loading; -1: defaults
        std::vector<const char*> logs;  // in the one warning
    };
    const Case cases[] = {
        {"good file: the backup is not read", good, junk, 3, {}},
        {"damaged file", junk, older, 2, {"prefs.json.corrupt", "loaded the backup", "prefs.json.bak"}},
        {"torn file", good.substr(0, 20), older, 2, {"prefs.json.corrupt", "loaded the backup"}},
        {"no file", std::nullopt, older, 2, {"is missing", "loaded the backup"}},
        {"damaged file and backup", junk, junk, -1, {"prefs.json.corrupt", "unusable too", "from defaults"}},
        {"damaged file, no backup", junk, std::nullopt, -1, {"prefs.json.corrupt", "from defaults"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one folder, so what the last one left is removed first. Removing a file
        // that is not there is no error.
        for (const fs::path& p : {File(), Backup(), Corrupt()}) fs::remove(p);
        if (c.file) Spit(File(), *c.file);
        if (c.backup) Spit(Backup(), *c.backup);
        log.Clear();
        {
            PrefsStore s(dir, log);
            EXPECT_EQ(s.GetInt("gameStageInt", -1), c.stage);
            EXPECT_EQ(Warnings(log), c.logs.empty() ? 0 : 1);
            for (const char* l : c.logs) EXPECT_TRUE(log.Contains(l)) << l;
            // Only a damaged file is moved aside. The good one stays where it is, and a missing
            // one leaves nothing to move.
            if (c.file && c.file != good) {
                EXPECT_EQ(Slurp(Corrupt()), *c.file);
            }
            // The backup is kept as it was, and what was loaded is on disk again.
            if (c.backup) {
                EXPECT_EQ(Slurp(Backup()), *c.backup);
            }
            // Stage 2 occurs only in the older content, so these are the cases that loaded the
            // backup. The values must already be back in the main file, so that a second start
            // finds it good and has nothing to report.
            if (c.stage == 2) {
                EXPECT_TRUE(s.OnDisk());
                log.Clear();
                PrefsStore again(dir, log);
                EXPECT_EQ(again.GetInt("gameStageInt", -1), 2);
                EXPECT_TRUE(log.Entries().empty());
            }
        }
    }
}

TEST_F(PrefsTest, EachWriteKeepsTheFileItReplacesAsTheBackup) {
    PrefsStore s(dir, log);
    s.SetInt("gameStageInt", 1);
    EXPECT_FALSE(fs::exists(Backup()));  // nothing earlier to keep
    s.SetInt("gameStageInt", 2);
    s.SetFloat("bgmValue", 0.25f);
    // Three writes were made: stage 1, stage 2, then the volume. The backup is the file before the
    // last of them, so it has stage 2 and no volume yet.
    EXPECT_EQ(nlohmann::json::parse(Slurp(Backup()))["int"]["gameStageInt"], 2);
    EXPECT_FALSE(nlohmann::json::parse(Slurp(Backup()))["float"].contains("bgmValue"));
    EXPECT_EQ(CountWithPrefix(dir, "prefs.json.tmp."), 0);
}

TEST_F(PrefsTest, AFolderInPlaceOfTheBackupIsMovedAsideSoWritesWork) {
    // create_directories also makes the backup path itself a folder, and a non-empty one, which no
    // file could be renamed onto.
    fs::create_directories(Backup() / "inner");
    Spit(File(), R"({"int": {"gameStageInt": 4}, "float": {}})");
    PrefsStore s(dir, log);
    EXPECT_EQ(s.GetInt("gameStageInt"), 4);
    EXPECT_TRUE(fs::is_directory(dir / "prefs.json.bak.corrupt"));
    EXPECT_TRUE(log.Contains("prefs.json.bak.corrupt"));
    // This write has to turn the old file into the backup, which works only because the folder was
    // moved away when the store was opened.
    s.SetInt("gameStageInt", 5);
    EXPECT_TRUE(s.OnDisk());
    EXPECT_TRUE(fs::is_regular_file(Backup()));
}

TEST_F(PrefsTest, ANewCorruptFileReplacesAnOlderOne) {
    Spit(File(), "first");
    { PrefsStore s(dir, log); }
    Spit(File(), "second");
    { PrefsStore s(dir, log); }
    // Only the latest damaged file is kept, so repeated damage does not fill the folder with
    // copies.
    EXPECT_EQ(Slurp(Corrupt()), "second");
}

TEST_F(PrefsTest, StrayEntriesInAGoodFileAreSkippedWithAWarning) {
    Spit(File(), R"({
      "int": {"stage": 2, "half": 2.5, "both": 4, "exp": 1e3},
      "float": {"vol": 0.5, "whole": 50, "both": 1.5},
      "version": 3
    })");
    PrefsStore s(dir, log);
    EXPECT_FALSE(fs::exists(Corrupt()));
    EXPECT_EQ(s.GetInt("stage"), 2);
    // 2.5 and 1e3 are small enough for an int but written as floats, so just these entries are
    // skipped. The 1e12 among the damaged files lies outside the int range, and there the whole
    // file is refused.
    EXPECT_FALSE(s.HasKey("half"));
    EXPECT_FALSE(s.HasKey("exp"));
    EXPECT_EQ(s.GetFloat("vol"), 0.5f);
    EXPECT_EQ(s.GetFloat("whole", 1), 50.0f);  // an integer where a float belongs is that float
    // With the same key in both sections the int is kept and the float dropped, which restores the
    // rule that a key holds one type.
    EXPECT_EQ(s.GetInt("both"), 4);
    EXPECT_EQ(s.GetFloat("both", -1), -1.0f);
    // One warning each for "half", "exp", "both" and "version"; the whole number in the float
    // section is accepted without one.
    EXPECT_EQ(Warnings(log), 4);
    EXPECT_TRUE(log.Contains("\"half\""));
    EXPECT_TRUE(log.Contains("\"exp\""));
    EXPECT_TRUE(log.Contains("\"both\""));
    EXPECT_TRUE(log.Contains("\"version\""));
}

TEST_F(PrefsTest, AFailedWriteIsKeptInMemoryAndRetried) {
    PrefsStore s(dir, log);
    s.SetInt("a", 1);
    fs::remove_all(dir);  // every write now fails
    s.SetInt("a", 2);
    s.SetFloat("b", 0.25f);
    EXPECT_EQ(s.GetInt("a"), 2);
    // The new values are already readable from memory, so OnDisk is the way for a caller to learn
    // that the file lags behind.
    EXPECT_FALSE(s.OnDisk());
    EXPECT_EQ(log.Count("could not write"), 1);  // reported once, not at every write

    fs::create_directory(dir);
    // One Save after the folder is back writes the full state, so both values that failed earlier
    // reach the file together.
    s.Save();
    EXPECT_TRUE(s.OnDisk());
    PrefsStore again(dir, log);
    EXPECT_EQ(again.GetInt("a"), 2);
    EXPECT_EQ(again.GetFloat("b"), 0.25f);
}

TEST_F(PrefsTest, RewritingTheSameValueDoesNotTouchTheFile) {
    PrefsStore s(dir, log);
    s.SetFloat("v", 0.0f);
    auto before = fs::last_write_time(File());
    // Setting the time back an hour makes any later write visible, even on a file system whose
    // time stamps are too coarse to tell two quick writes apart.
    fs::last_write_time(File(), before - std::chrono::hours(1));
    s.SetFloat("v", 0.0f);
    EXPECT_EQ(fs::last_write_time(File()), before - std::chrono::hours(1));
    // To notice this change the store has to compare bits: with == the write would be skipped and
    // the sign of the zero lost.
    s.SetFloat("v", -0.0f);  // a different float, even though it compares equal
    EXPECT_NE(fs::last_write_time(File()), before - std::chrono::hours(1));
    PrefsStore again(dir, log);
    EXPECT_EQ(Bits(again.GetFloat("v", 1)), Bits(-0.0f));
}

// ---- Killed writers ---------------------------------------------------------

// Runs `child` (which never returns) in a forked process, kills it with SIGKILL after
// a random wait, and returns the numbers it had reported as done through a pipe.
template <typename ChildFn>
std::vector<int> RunAndKill(std::mt19937& rng, int maxWaitMicros, ChildFn child) {
    // The parent closes its copy of the write end after the fork. Otherwise its reads would never
    // see the end of the pipe once the child is dead, and would block for good. If the pipe cannot
    // be made, the empty result looks like a round without progress.
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Runs on a copy of the parent's memory, so changes the child makes to variables are not
        // seen by the test. Only the files and the pipe carry anything back.
        child(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    // Wait for the child's first finished write before the random wait, so every
    // round tests a kill in the middle of writing even on a loaded machine.
    std::vector<int> done;
    // Ints cross the pipe as raw bytes. A write this small is not split, so each read gives a
    // whole number or reports the end.
    int v;
    if (::read(fds[0], &v, sizeof v) == ssize_t(sizeof v)) done.push_back(v);
    ::usleep(useconds_t(std::uniform_int_distribution<int>(0, maxWaitMicros)(rng)));
    ::kill(pid, SIGKILL);
    // The child is waited for before the rest of the pipe is read and before the caller looks at
    // any file. From then on nothing can change on disk, and the numbers still in the pipe can be
    // read to the end.
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (::read(fds[0], &v, sizeof v) == ssize_t(sizeof v)) done.push_back(v);
    ::close(fds[0]);
    return done;
}

// Called only after a write has finished, so a number in the pipe means its data is in place. The
// reverse does not hold: a kill can fall between the write and its report.
void Report(int fd, int value) {
    (void)!::write(fd, &value, sizeof value);
}

// Derives the float from the number, so the parent can work out what should be stored beside n
// without being told.
float FloatFor(int n) {
    return float(n) * 0.1f;
}

TEST_F(PrefsTest, AKilledWriterLeavesTheLastFinishedWriteOrTheOneAfterIt) {
    std::random_device rd;
    const unsigned seed = rd();
    // Shown with any failure, so the same series of waits can be tried again, although the exact
    // moment of a kill still depends on the machine.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // The state the file held after the last check: n and the float (absent at first).
    int lastN = 0;
    // Empty until the first float is written, because a missing key is a state of its own and must
    // not be mixed up with a stored value.
    std::optional<uint32_t> lastF;
    int progressed = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<int> done = RunAndKill(rng, 12000, [&](int fd) {
            Log childLog;
            childLog.SetEcho(false);
            PrefsStore s(dir, childLog);
            // Counts on from what the store loaded, so the first number reported shows which state
            // the child started from.
            for (int n = s.GetInt("n") + 1;; ++n) {
                s.SetInt("n", n);
                s.SetFloat("f", FloatFor(n));
                Report(fd, n);
            }
        });
        if (!done.empty()) {
            // After a check that ended at 41, the child must begin with 42. Any other number means
            // the state read by the parent was not the one the child loaded.
            ASSERT_EQ(done.front(), lastN + 1) << "the child started from a lost state";
            lastN = done.back();
            lastF = Bits(FloatFor(lastN));
            ++progressed;
        }

        Log readLog;
        readLog.SetEcho(false);
        // Opening the store is what a start after a crash does: it reads the file and clears away
        // temporaries of the dead child. The checks below demand that it finds nothing damaged and
        // nothing to warn about.
        PrefsStore s(dir, readLog);
        ASSERT_FALSE(fs::exists(Corrupt())) << "round " << round;
        ASSERT_EQ(Warnings(readLog), 0) << "round " << round;
        ASSERT_EQ(CountWithPrefix(dir, "prefs.json.tmp."), 0) << "stale temporary files stay";
        // Killed after the last finished step, the file holds that state, or the next
        // SetInt, or the next SetInt and SetFloat.
        const int n = s.GetInt("n");
        const std::optional<uint32_t> f =
            s.HasKey("f") ? std::optional<uint32_t>(Bits(s.GetFloat("f", -1))) : std::nullopt;
        // Say the last report was 7. The file may then hold 7 with the float of 7, 8 with the
        // float of 7, or 8 with the float of 8 if the kill came just before the report. A further
        // step is impossible, since 9 is written only after 8 was reported.
        const bool same = n == lastN && f == lastF;
        const bool nextInt = n == lastN + 1 && f == lastF;
        const bool nextBoth = n == lastN + 1 && f == Bits(FloatFor(n));
        ASSERT_TRUE(same || nextInt || nextBoth)
            << "round " << round << ": n " << n << " after " << lastN << ", float " << (f ? int64_t(*f) : -1);
        // Carries on from what is really in the file and not from the last report, because that is
        // where the next child starts.
        lastN = n;
        lastF = f;
    }
    // The waits must have let the writer get going in most rounds, or little was tested.
    EXPECT_GT(progressed, 150);
    // Guards against a test that passes without doing work: over 300 rounds the number must have
    // grown by at least one per round on average.
    EXPECT_GE(lastN, 300);
}

// A content of varying length that names its own number, so a torn or mixed file
// is caught: only the exact bytes of Content(k) pass.
std::vector<uint8_t> Content(int k) {
    // The size is 5 bytes plus k * 7919 mod 50000: 7924 bytes for k = 1, but only 5438 for k = 7.
    // Contents thus grow and shrink from one write to the next, which would expose remains of a
    // longer file.
    std::vector<uint8_t> out(sizeof k + 1 + size_t(k) * 7919 % 50000);
    std::memcpy(out.data(), &k, sizeof k);
    // Each byte depends on both the number and its position, so a file whose start comes from one
    // content and its rest from another does not match either.
    for (size_t j = sizeof k; j < out.size(); ++j) out[j] = uint8_t(size_t(k) * 131 + j * 7);
    return out;
}

// Reads the number from the first bytes, builds that content afresh and compares all of it. Gives
// -1 for anything too short, torn or mixed; the test for k > 0 comes first so that a senseless
// number is never used to build one.
int ContentNumber(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < sizeof(int)) return -1;
    int k;
    std::memcpy(&k, bytes.data(), sizeof k);
    return k > 0 && bytes == Content(k) ? k : -1;
}

// Needs only the temporary folder and helpers of PrefsTest; the separate name groups the tests of
// the file functions.
class AtomicFileTest : public PrefsTest {};

TEST_F(AtomicFileTest, WritesReplacesAndKeepsTheBackup) {
    const fs::path p = dir / "inventory.dat";
    const fs::path bak = dir / "inventory.dat.bak";
    std::string error;
    ASSERT_TRUE(eng::WriteFileAtomic(p, Content(1), &error, true)) << error;
    EXPECT_FALSE(fs::exists(bak));  // nothing earlier to keep
    // The last argument asks for a backup. After the writes 1, 2 and 3 the file holds 3 and the
    // backup 2, always one behind.
    ASSERT_TRUE(eng::WriteFileAtomic(p, Content(2), &error, true)) << error;
    ASSERT_TRUE(eng::WriteFileAtomic(p, Content(3), &error, true)) << error;
    EXPECT_EQ(ContentNumber(*eng::ReadFile(p, &error)), 3);
    EXPECT_EQ(ContentNumber(*eng::ReadFile(bak, &error)), 2);
    ASSERT_TRUE(eng::WriteFileAtomic(p, Content(4), &error)) << error;
    EXPECT_EQ(ContentNumber(*eng::ReadFile(bak, &error)), 2);  // only kept when asked
    // An empty content is a valid one: it leaves a file of length zero, which reads back as an
    // empty vector and not as a failure.
    ASSERT_TRUE(eng::WriteFileAtomic(p, {}, &error)) << error;
    EXPECT_TRUE(eng::ReadFile(p, &error)->empty());
    EXPECT_EQ(CountWithPrefix(dir, "inventory.dat.tmp."), 0);
}

// A kill between the two renames of a save leaves the file and its backup as
// one file under two names. The next save keeps that file as the backup, leaves
// no temporary behind, and the save after it moves the backup on as usual.
TEST_F(AtomicFileTest, ABackupThatIsAlreadyTheSameFileStaysTheBackup) {
    const fs::path p = dir / "inventory.dat";
    const fs::path bak = dir / "inventory.dat.bak";
    std::string error;
    ASSERT_TRUE(eng::WriteFileAtomic(p, Content(1), &error, true)) << error;
    // A hard link produces the state in question directly, without having to hit the right moment
    // with a kill.
    ASSERT_EQ(::link(p.c_str(), bak.c_str()), 0);
    ASSERT_TRUE(fs::equivalent(p, bak));

    ASSERT_TRUE(eng::WriteFileAtomic(p, Content(2), &error, true)) << error;
    EXPECT_EQ(ContentNumber(*eng::ReadFile(p, &error)), 2);
    EXPECT_EQ(ContentNumber(*eng::ReadFile(bak, &error)), 1);
    EXPECT_FALSE(fs::equivalent(p, bak));
    // By POSIX, rename does nothing when both names already belong to the same file, and the
    // source name stays. That is how a temporary name for the backup could be left over here.
    EXPECT_EQ(CountWithPrefix(dir, "inventory.dat.tmp."), 0);

    ASSERT_TRUE(eng::WriteFileAtomic(p, Content(3), &error, true)) << error;
    EXPECT_EQ(ContentNumber(*eng::ReadFile(p, &error)), 3);
    EXPECT_EQ(ContentNumber(*eng::ReadFile(bak, &error)), 2);
    EXPECT_EQ(CountWithPrefix(dir, "inventory.dat.tmp."), 0);
}

TEST_F(AtomicFileTest, FailuresAreReportedAndLeaveThePathAsItWas) {
    std::string error;
    // The parent folder does not exist and is not made on the way; creating folders is the job of
    // EnsureDir.
    EXPECT_FALSE(eng::WriteFileAtomic(dir / "missing" / "f", Content(1), &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    // Cleared so that the text checked below must come from the failed read and not from the write
    // before it.
    error.clear();
    EXPECT_FALSE(eng::ReadFile(dir / "nothing", &error));
    EXPECT_NE(error.find("nothing"), std::string::npos) << error;
    EXPECT_FALSE(eng::ReadFile(dir, &error));

    // A folder cannot be replaced by a file; the folder stays and no temporary remains.
    fs::create_directory(dir / "taken");
    EXPECT_FALSE(eng::WriteFileAtomic(dir / "taken", Content(1), &error, true));
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    EXPECT_EQ(CountWithPrefix(dir, "taken.tmp."), 0);
}

TEST_F(AtomicFileTest, OnlyTheTemporariesOfDeadWritersAreRemoved) {
    const fs::path p = dir / "inventory.dat";
    // A temporary's name carries the writer's process id and a further number. This id is above
    // the highest one Linux gives out, so no running process can have it.
    Spit(dir / "inventory.dat.tmp.999999999.0", "dead writer");  // no such pid
    // The parent of the test process stands in for another program in the middle of a write: its
    // temporary has to stay, or that write would fail.
    Spit(dir / ("inventory.dat.tmp." + std::to_string(::getppid()) + ".0"), "live writer");
    Spit(dir / "inventory.dat.tmp.notes", "not ours");
    Spit(p, "kept");
    // Only the dead writer's file goes. The live one and the name without a process id make up the
    // two that remain.
    EXPECT_EQ(eng::RemoveStaleTempFiles(p), 1);
    EXPECT_EQ(CountWithPrefix(dir, "inventory.dat.tmp."), 2);
    EXPECT_EQ(Slurp(p), "kept");
}

TEST_F(AtomicFileTest, AKilledWriterLeavesACompleteFileAndACompleteBackup) {
    const fs::path p = dir / "inventory.dat";
    const fs::path bak = dir / "inventory.dat.bak";
    std::string error;
    // Gives the first child a complete file to read its starting number from.
    ASSERT_TRUE(eng::WriteFileAtomic(p, Content(1), &error, true)) << error;
    std::random_device rd;
    const unsigned seed = rd();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    int lastDone = 1;
    for (int round = 0; round < 300; ++round) {
        std::vector<int> done = RunAndKill(rng, 12000, [&](int fd) {
            std::optional<std::vector<uint8_t>> current = eng::ReadFile(p, nullptr);
            int k = current ? ContentNumber(*current) : -1;
            // Leaves through _exit, so the forked copy does not run the clean-up of the test
            // program. Having reported nothing, it shows up as a round without progress.
            if (k < 0) ::_exit(1);
            for (++k;; ++k) {
                if (!eng::WriteFileAtomic(p, Content(k), nullptr, true)) ::_exit(2);
                Report(fd, k);
            }
        });
        if (!done.empty()) lastDone = done.back();

        std::optional<std::vector<uint8_t>> main = eng::ReadFile(p, &error);
        ASSERT_TRUE(main) << "round " << round << ": " << error;
        const int kp = ContentNumber(*main);
        // One more than the last report is allowed, because the kill can come after the rename and
        // before the report.
        ASSERT_TRUE(kp == lastDone || kp == lastDone + 1)
            << "file holds " << kp << ", last done " << lastDone;
        // Content 1 was the first write, so there is no earlier file and a backup need not exist
        // yet.
        if (kp >= 2) {
            std::optional<std::vector<uint8_t>> backup = eng::ReadFile(bak, &error);
            ASSERT_TRUE(backup) << "round " << round << ": " << error;
            const int kb = ContentNumber(*backup);
            // While 8 replaces 7, the backup becomes 7 first and the file becomes 8 second. A kill
            // between the two leaves 7 under both names; at other times the backup is one behind.
            ASSERT_TRUE(kb == kp - 1 || kb == kp) << "backup holds " << kb << ", file " << kp;
        }
        // No store is opened in this test, so the leftovers of the killed child are cleared by
        // hand. It is already dead, so its temporaries count as stale.
        eng::RemoveStaleTempFiles(p);
        ASSERT_EQ(CountWithPrefix(dir, "inventory.dat.tmp."), 0);
        lastDone = kp;
    }
    // Starting from 1, this needs about one finished write per round, which shows that the writers
    // really ran.
    EXPECT_GT(lastDone, 300);
}

// ---- Data folder ------------------------------------------------------------

class DataDirTest : public PrefsTest {
  protected:
    void SetUp() override {
        PrefsTest::SetUp();
        Remember("XDG_DATA_HOME");
        Remember("HOME");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            // An unset variable is put back as unset and not as an empty one.
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        PrefsTest::TearDown();
    }
    void Remember(const std::string& name) {
        const char* v = std::getenv(name.c_str());
        // The value is copied at once, because the pointer from getenv may no longer be valid
        // after a later setenv.
        saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DataDirTest, FollowsXdgDataHomeAndCreatesTheFolder) {
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    // The call both names the folder and creates it with its missing parents; not even "xdg"
    // exists beforehand.
    EXPECT_EQ(eng::DefaultDataDir(), dir / "xdg" / "jiangxin");
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "jiangxin"));
}

TEST_F(DataDirTest, FallsBackToHomeWhenXdgIsUnsetOrRelative) {
    ::setenv("HOME", dir.c_str(), 1);
    // The cast gives the null entry the same type as the literals, without which the list would
    // have no common type. The XDG rules ask for an absolute path, so an empty or relative value
    // counts as unset.
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        if (xdg)
            ::setenv("XDG_DATA_HOME", xdg, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(eng::DefaultDataDir(), dir / ".local" / "share" / "jiangxin") << (xdg ? xdg : "unset");
    }
    EXPECT_TRUE(fs::is_directory(dir / ".local" / "share" / "jiangxin"));
}

TEST_F(DataDirTest, EnsureDirCreatesParentsAndRefusesAFile) {
    std::string error;
    EXPECT_TRUE(eng::EnsureDir(dir / "a" / "b", &error)) << error;
    EXPECT_TRUE(eng::EnsureDir(dir / "a" / "b", &error)) << error;  // already there
    Spit(dir / "file", "x");
    // A path that exists is good enough only if it is a folder. The last check covers the same
    // obstacle one level up, where a file stands in place of a parent.
    EXPECT_FALSE(eng::EnsureDir(dir / "file", &error));
    EXPECT_NE(error.find("file"), std::string::npos);
    EXPECT_FALSE(eng::EnsureDir(dir / "file" / "sub", &error));
}

}  // namespace
