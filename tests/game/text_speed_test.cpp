// The player's text speed as every typewriter reads it: the four choices, the
// normal speed for a missing key, and normal with a warning for anything a
// damaged or hand-edited preference file may hold.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/PrefsStore.h"
#include "game/dialogue/TextSpeed.h"
#include "tests/common/ProcessTempDir.h"

namespace game {
namespace {

TEST(TextSpeed, StoredChoicesAndWhatADamagedValueFallsBackTo) {
    struct Case {
        const char* name;
        std::optional<int> stored;     // as an integer
        std::optional<float> storedF;  // as a float instead
        TextSpeed expected;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, std::nullopt, TextSpeed::normal, false},
        {"slow", 0, std::nullopt, TextSpeed::slow, false},
        {"normal", 1, std::nullopt, TextSpeed::normal, false},
        {"fast", 2, std::nullopt, TextSpeed::fast, false},
        {"instant", 3, std::nullopt, TextSpeed::instant, false},
        {"below the range", -1, std::nullopt, TextSpeed::normal, true},
        {"above the range", 4, std::nullopt, TextSpeed::normal, true},
        {"the smallest int", INT_MIN, std::nullopt, TextSpeed::normal, true},
        {"the largest int", INT_MAX, std::nullopt, TextSpeed::normal, true},
        {"a float", std::nullopt, 2.0f, TextSpeed::normal, true},
    };
    for (const Case& c : cases) {
        const std::filesystem::path dir = jxtest::FreshDataDir("textspeed");
        eng::Log log;
        log.SetEcho(false);
        {
            eng::PrefsStore prefs(dir, log);
            if (c.stored) prefs.SetInt(kTextSpeedKey, *c.stored);
            if (c.storedF) prefs.SetFloat(kTextSpeedKey, *c.storedF);
            EXPECT_EQ(ReadTextSpeed(prefs, log), c.expected) << c.name;
            EXPECT_EQ(log.Contains("text speed"), c.warns) << c.name;
            // Reading never rewrites the player's value.
            EXPECT_EQ(prefs.HasKey(kTextSpeedKey), c.stored || c.storedF) << c.name;
        }
        std::filesystem::remove_all(dir);
    }
}

TEST(TextSpeed, SlowHalvesFastDoublesInstantHasNoRate) {
    EXPECT_FLOAT_EQ(TypeRate(TextSpeed::slow, 10), 5);
    EXPECT_FLOAT_EQ(TypeRate(TextSpeed::normal, 10), 10);
    EXPECT_FLOAT_EQ(TypeRate(TextSpeed::fast, 10), 20);
    EXPECT_FLOAT_EQ(TypeRate(TextSpeed::instant, 10), 0);
}

}  // namespace
}  // namespace game
