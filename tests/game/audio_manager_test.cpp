// The audio manager: the volume steps in 32-bit float with the shown number
// stepped beside them, what the labels and the store show at first run, after
// steps and after a reload, and the effect look-up by name.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioPlayers.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Text.h"
#include "game/system/AudioManager.h"

namespace game {
namespace {

// Up and Down return the stepped value, so each result is assigned back to v; calling them without
// using the result would step nothing. With n at 0 the start value comes back as it was.
VolumeSetting Steps(VolumeSetting v, int n, bool up) {
    for (int i = 0; i < n; ++i) v = up ? v.Up() : v.Down();
    return v;
}

// Fraction and shown number step side by side, each held at its own ends. Five steps down from
// 0.6f leave 0.100000016, and taking off 0.1f once more leaves 1.49011612e-08 while the number has
// gone 60, 50, 40, 30, 20, 10, 0. The seventh step would go below zero and stops at 0. Going up,
// 60 reaches 100 in four steps and stays there.
TEST(VolumeSetting, StepsAndStoredValuesTable) {
    struct Case {
        const char* what;
        VolumeSetting start;
        int steps;
        bool up;
        float fraction;  // exact 32-bit result
        int shown;
    } cases[] = {
        {"music default, one down", VolumeSetting::FromStored(0.6f), 1, false, 0.5f, 50},
        {"music default, five down", VolumeSetting::FromStored(0.6f), 5, false, 0.100000016f, 10},
        {"music default, six down: a crumb of volume left", VolumeSetting::FromStored(0.6f), 6, false,
         1.49011612e-08f, 0},
        {"music default, seven down: zero", VolumeSetting::FromStored(0.6f), 7, false, 0.0f, 0},
        {"effects default, one down", VolumeSetting::FromStored(1.0f), 1, false, 0.899999976f, 90},
        {"effects default, two down", VolumeSetting::FromStored(1.0f), 2, false, 0.799999952f, 80},
        {"music default, four up stops at full", VolumeSetting::FromStored(0.6f), 4, true, 1.0f, 100},
        {"full, one more up", VolumeSetting::FromStored(1.0f), 1, true, 1.0f, 100},
        {"silent, ten up", VolumeSetting::FromStored(0.0f), 10, true, 1.0f, 100},
        {"silent, one down", VolumeSetting::FromStored(0.0f), 1, false, 0.0f, 0},
    };
    for (const Case& c : cases) {
        VolumeSetting v = Steps(c.start, c.steps, c.up);
        // An exact comparison on purpose: these fractions are written to the store, and a
        // difference in the last bit can change the number shown after a reload.
        EXPECT_EQ(v.fraction, c.fraction) << c.what;
        EXPECT_EQ(v.shown, c.shown) << c.what;
    }
}

// The table fits a product with 100 that is rounded to 32 bits before the cut. 0.899999976 times
// 100 rounds to 90 and shows 90, but 0.79999995 times 100 lands on the float just below 80 and
// shows 79. Doing the product in double would turn the first into 89.
TEST(VolumeSetting, ShownNumberIsTruncatedFromTheStoredFraction) {
    struct Case {
        float stored;
        int shown;
    } cases[] = {
        {0.6f, 60},           {1.0f, 100},        {0.0f, 0},          {0.79999995f, 79},
        {1.49011612e-08f, 0}, {0.899999976f, 90}, {0.100000016f, 10}, {0.555f, 55},
    };
    for (const Case& c : cases) EXPECT_EQ(VolumeSetting::FromStored(c.stored).shown, c.shown) << c.stored;
}

TEST(VolumeSetting, NumberAndFractionStepApartAfterAReload) {
    // Two steps down show 80 although the fraction is 0.79999995; reading that
    // fraction back shows 79, and stepping up from there goes 89, 99, 100.
    VolumeSetting stepped = Steps(VolumeSetting::FromStored(1.0f), 2, false);
    EXPECT_EQ(stepped.shown, 80);
    VolumeSetting reloaded = VolumeSetting::FromStored(stepped.fraction);
    EXPECT_EQ(reloaded.shown, 79);
    // Up leaves reloaded itself unchanged, so each of these lines counts its steps from 79 again.
    // The third step would reach 109 and is held at 100.
    EXPECT_EQ(reloaded.Up().shown, 89);
    EXPECT_EQ(reloaded.Up().Up().shown, 99);
    EXPECT_EQ(reloaded.Up().Up().Up().shown, 100);
}

// A scene with an audio manager and its two labels, on a data folder that
// outlives the World so a second World is the next scene (or the next run).
class AudioSceneTest : public ::testing::Test {
  protected:
    // The folder is named after the running test, so tests do not read each other's stored
    // volumes. Clearing it first removes what an interrupted run left behind, which would break
    // the checks on a first run.
    AudioSceneTest() {
        dataDir = std::filesystem::path(::testing::TempDir()) /
                  ("audio_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dataDir);
    }
    ~AudioSceneTest() override {
        // The World works in dataDir, so it has to end before the folder is deleted.
        world.reset();
        std::filesystem::remove_all(dataDir);
    }

    // Starts a new World (dropping the previous one) and builds the scene.
    AudioManager* OpenScene() {
        // The old World ends before the new one opens the same folder, so the two never share it.
        // Managers, labels and the device taken from the old World are dangling after this; device
        // and the labels are set anew below.
        world.reset();
        // Silent sound: nothing is heard, everything is recorded.
        world = gametest::MakeGameWorld(dataDir);
        device = &gametest::Sound(*world);
        return AddManager("Audio");
    }
    AudioManager* AddManager(const std::string& name) {
        auto* obj = world->CreateObject(name);
        // The object is switched off before the manager is added, so that creation waits until the
        // labels and clips are filled in. Added to an active object, the manager would start
        // without them.
        obj->SetActive(false);
        auto* m = obj->Add<AudioManager>();
        // The fixture keeps just the latest pair of labels: after a second call bgmLabel and
        // sfxLabel are those of the second manager.
        bgmLabel = world->CreateObject(name + "Bgm")->Add<eng::Text>();
        sfxLabel = world->CreateObject(name + "Sfx")->Add<eng::Text>();
        m->bgmValueText = bgmLabel;
        m->sfxValueText = sfxLabel;
        m->bgmClip = {"workshop_bgm", ""};
        m->sfxClips = {{"panelOut", ""}, {"click", ""}};
        obj->SetActive(true);  // creation runs here
        return m;
    }
    eng::PrefsStore& prefs() { return world->prefs(); }

    std::filesystem::path dataDir;
    // Runs whole frames of a sixtieth of a second. Adding 0.5 rounds to the nearest count, so 1.1
    // seconds is 66 frames even if the float product falls slightly short.
    void Seconds(float s) {
        for (int i = 0; i < int(s * 60 + 0.5f); ++i) world->Frame(1.0f / 60);
    }

    std::unique_ptr<eng::World> world;
    eng::AudioDevice* device = nullptr;  // owned by the World
    eng::Text* bgmLabel = nullptr;
    eng::Text* sfxLabel = nullptr;
};

TEST_F(AudioSceneTest, FirstRunStartsTheMusicAtTheDefaultVolumesAndStoresNothing) {
    AudioManager* m = OpenScene();
    EXPECT_EQ(AudioManager::Instance.Get(), m);
    EXPECT_EQ(bgmLabel->text(), "60");
    EXPECT_EQ(sfxLabel->text(), "100");
    // The defaults come from the manager, not the store: starting up must not write them, or a
    // first run could not be told from a chosen volume.
    EXPECT_FALSE(prefs().HasKey("bgmValue"));
    EXPECT_FALSE(prefs().HasKey("sfxValue"));
    ASSERT_NE(m->musicPlayer(), nullptr);
    ASSERT_NE(m->sfxPlayer(), nullptr);
    EXPECT_TRUE(m->musicPlayer()->isPlaying());
    EXPECT_TRUE(m->musicPlayer()->loop);
    EXPECT_EQ(m->musicPlayer()->volume, 0.6f);
    EXPECT_EQ(m->sfxPlayer()->volume, 1.0f);
    EXPECT_EQ(device->musicClip(), "workshop_bgm");
    EXPECT_EQ(device->PlayCount("workshop_bgm", eng::AudioRecord::Music), 1);
}

TEST_F(AudioSceneTest, StepsChangeThePlayersVolume) {
    AudioManager* m = OpenScene();
    // Type 1 is the music and type 2 the effects, here and in the tests below.
    m->VolumeDown(1);
    EXPECT_EQ(m->musicPlayer()->volume, 0.5f);
    m->VolumeDown(2);
    EXPECT_EQ(m->sfxPlayer()->volume, 0.899999976f);
    m->PlaySFX("click");
    ASSERT_NE(device->LastPlayed(), nullptr);
    EXPECT_EQ(device->LastPlayed()->clip, "click");
    EXPECT_EQ(device->LastPlayed()->volume, 0.899999976f);
}

TEST_F(AudioSceneTest, SettingAVolumeDirectlyNeitherClampsNorStores) {
    AudioManager* m = OpenScene();
    m->SetBGMVolume(1.5f);
    m->SetSFXVolume(0.25f);
    EXPECT_EQ(m->musicPlayer()->volume, 1.5f);
    // The label stays at 60 as well, since only a step through VolumeUp or VolumeDown moves the
    // shown number and the store.
    EXPECT_EQ(m->sfxPlayer()->volume, 0.25f);
    EXPECT_FALSE(prefs().HasKey("bgmValue"));
    EXPECT_EQ(bgmLabel->text(), "60");
}

TEST_F(AudioSceneTest, TheEndingSwapsTheMusic) {
    AudioManager* m = OpenScene();
    m->bgmClip = {"end_bgm", ""};
    m->PlayBGM();  // already playing: nothing changes
    EXPECT_EQ(device->musicClip(), "workshop_bgm");
    // A new bgmClip is taken up when PlayBGM starts from a stopped player, so a swap needs the
    // stop first.
    m->StopBGM();
    EXPECT_FALSE(m->musicPlayer()->isPlaying());
    m->SetBGMVolume(1);
    m->PlayBGM();
    EXPECT_EQ(device->musicClip(), "end_bgm");
    EXPECT_EQ(m->musicPlayer()->volume, 1.0f);
}

TEST_F(AudioSceneTest, FadeOutBringsTheMusicToSilenceAndKeepsItPlaying) {
    AudioManager* m = OpenScene();
    m->FadeOutBGM(2);
    Seconds(1);
    // Halfway through the two seconds 0.6 has come down to 0.3. One frame moves the volume by
    // 0.005, so the tolerance allows for a frame or two either way.
    EXPECT_NEAR(m->musicPlayer()->volume, 0.3f, 0.01f);
    // The extra tenth of a second carries the total past two seconds, whatever the summed frame
    // times round to.
    Seconds(1.1f);
    EXPECT_EQ(m->musicPlayer()->volume, 0.0f);
    EXPECT_TRUE(m->musicPlayer()->isPlaying());
    EXPECT_FALSE(prefs().HasKey("bgmValue"));
    m->PlayBGM();  // still playing (silently): does nothing
    EXPECT_EQ(m->musicPlayer()->volume, 0.0f);
    EXPECT_EQ(device->PlayCount("workshop_bgm", eng::AudioRecord::Music), 1);
}

TEST_F(AudioSceneTest, FadeOutWithoutMusicDoesNothing) {
    AudioManager* m = OpenScene();
    m->StopBGM();
    m->FadeOutBGM(2);
    // A fade that had started would have lowered the volume by now; with the music stopped it
    // stays at 0.6.
    Seconds(0.5f);
    EXPECT_EQ(m->musicPlayer()->volume, 0.6f);
}

TEST_F(AudioSceneTest, FadeOutIsPausedWithTheGame) {
    AudioManager* m = OpenScene();
    world->time.SetTimeScale(0);
    m->FadeOutBGM(1);
    // Twice the length of the fade passes in frames, but at time scale 0 the fade makes no
    // progress.
    Seconds(2);
    EXPECT_EQ(m->musicPlayer()->volume, 0.6f);
}

TEST_F(AudioSceneTest, StepsStoreTheFractionAndShowTheSteppedNumber) {
    AudioManager* m = OpenScene();
    for (int i = 0; i < 6; ++i) m->VolumeDown(1);
    EXPECT_EQ(bgmLabel->text(), "0");
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(prefs().GetFloat("bgmValue", -1), 1.49011612e-08f);
    // The label already reads 0, yet this step still has work to do: it takes the leftover
    // fraction to exactly 0. A step that gave up on the shown number would leave the crumb in the
    // store.
    m->VolumeDown(1);
    EXPECT_EQ(prefs().GetFloat("bgmValue", -1), 0.0f);
    m->VolumeDown(2);
    EXPECT_EQ(sfxLabel->text(), "90");
    m->VolumeDown(2);
    EXPECT_EQ(sfxLabel->text(), "80");
    EXPECT_EQ(prefs().GetFloat("sfxValue", -1), 0.79999995f);

    AudioManager* next = OpenScene();  // the next scene reads the same store
    // The number is worked out afresh from 0.79999995, so the 80 of the last scene becomes 79; the
    // fraction itself comes back bit for bit.
    EXPECT_EQ(sfxLabel->text(), "79");
    EXPECT_EQ(bgmLabel->text(), "0");
    EXPECT_EQ(next->sfx().fraction, 0.79999995f);
}

TEST_F(AudioSceneTest, UnknownTypesAndFullVolumeChangeNothing) {
    AudioManager* m = OpenScene();
    m->VolumeUp(3);
    m->VolumeDown(0);
    m->VolumeUp(-1);
    EXPECT_FALSE(prefs().HasKey("bgmValue"));
    EXPECT_FALSE(prefs().HasKey("sfxValue"));
    EXPECT_EQ(bgmLabel->text(), "60");
    // A step at full volume changes neither label nor fraction but still writes the key, unlike
    // the unknown types above.
    m->VolumeUp(2);
    EXPECT_EQ(sfxLabel->text(), "100");
    EXPECT_EQ(prefs().GetFloat("sfxValue", -1), 1.0f);
}

TEST_F(AudioSceneTest, ASecondManagerInTheSceneGoesButStillFillsItsLabels) {
    AudioManager* first = OpenScene();
    // Written behind the first manager's back, so that 30 on a label can only come from the second
    // one reading the store.
    prefs().SetFloat("bgmValue", 0.3f);
    AudioManager* second = AddManager("Audio2");
    EXPECT_EQ(AudioManager::Instance.Get(), first);
    EXPECT_TRUE(second->object().destroyPending());
    EXPECT_EQ(bgmLabel->text(), "30");  // the second one's labels
    EXPECT_FALSE(second->hasPlayers());
    EXPECT_EQ(device->PlayCount("workshop_bgm", eng::AudioRecord::Music), 1);
    second->PlaySFX("click");  // known name, no player: silent, no warning
    EXPECT_EQ(device->PlayCount("click"), 0);
    EXPECT_FALSE(world->log.Contains("未找到名为"));
    // Had the step gone through, the store would hold about 0.2.
    second->VolumeDown(1);  // no player: nothing happens
    EXPECT_EQ(prefs().GetFloat("bgmValue", -1), 0.3f);
    // The frame lets the pending destruction run, so second must not be used after it. The first
    // manager has to keep the Instance slot through that.
    world->Frame(1.0f / 60);
    EXPECT_EQ(AudioManager::Instance.Get(), first);
}

// Instance outlives the World, so at the second start it still refers to a manager that is gone.
// The new one must not take that for a living rival, or it would give way and have no players.
TEST_F(AudioSceneTest, TheNextScenesManagerTakesTheStaleSlot) {
    OpenScene();
    AudioManager* next = OpenScene();
    EXPECT_EQ(AudioManager::Instance.Get(), next);
    EXPECT_TRUE(next->hasPlayers());
}

TEST_F(AudioSceneTest, ADamagedStoredVolumeIsReportedAndClamped) {
    OpenScene();
    // These go through the current World's store and are read by the next OpenScene; set after it,
    // they would come too late for the manager's start.
    prefs().SetFloat("bgmValue", 5.0f);
    prefs().SetFloat("sfxValue", -2.0f);
    AudioManager* m = OpenScene();
    EXPECT_EQ(bgmLabel->text(), "100");
    EXPECT_EQ(sfxLabel->text(), "0");
    EXPECT_TRUE(world->log.Contains("bgmValue"));
    EXPECT_TRUE(world->log.Contains("sfxValue"));
    // The step starts from the clamped 100, not from the stored 5.
    m->VolumeDown(1);
    EXPECT_EQ(bgmLabel->text(), "90");
}

TEST_F(AudioSceneTest, AnUnknownEffectLogsTheWarningAndPlaysNothing) {
    AudioManager* m = OpenScene();
    m->PlaySFX("panelout");  // names match exactly, case included
    EXPECT_TRUE(world->log.Contains("未找到名为 panelout 的音效"));
    EXPECT_EQ(device->PlayCount("panelout"), 0);
    m->PlaySFX("click");
    // The count is still one, so the known name added no warning of its own.
    EXPECT_EQ(world->log.Count("未找到名为"), 1);
    EXPECT_EQ(device->PlayCount("click"), 1);
}

TEST_F(AudioSceneTest, PlayingThroughTheWorldWithoutAManagerOnlyWarns) {
    OpenScene();
    // Ends the first World before another opens the same folder, and leaves Instance with no
    // living manager, which PlaySFXOn has to cope with.
    world.reset();
    eng::WorldOptions o;
    o.dataDir = dataDir;
    eng::World bare(o);
    bare.log.SetEcho(false);
    AudioManager::PlaySFXOn(bare, "panelOut");
    EXPECT_TRUE(bare.log.Contains("未找到名为 panelOut 的音效"));
}

}  // namespace
}  // namespace game
