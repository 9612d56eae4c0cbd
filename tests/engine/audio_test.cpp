// Sound: with the dummy driver effects play, overlap and are recorded; music
// starts, changes volume and stops; a player's sounds end with it; and a device
// that cannot be opened runs silent while still recording what was asked for.
#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/common/ProcessTempDir.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioPlayers.h"
#include "engine/scene/World.h"

namespace {

namespace fs = std::filesystem;
using eng::AudioClip;
using eng::AudioDevice;
using eng::AudioRecord;
using eng::MusicPlayer;
using eng::SfxPlayer;

// A mono 16-bit PCM tone, long enough to still sound when the test looks.
void WriteTone(const fs::path& p, float seconds) {
    const uint32_t rate = 22050;
    const uint32_t samples = uint32_t(seconds * rate);
    std::ofstream out(p, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) u16(uint16_t(int16_t(3000 * std::sin(float(i) * 0.1f))));
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

class AudioTest : public ::testing::Test {
  protected:
    AudioTest() : driver_("SDL_AUDIODRIVER", "dummy"), world(Options()) {
        world.log.SetEcho(false);
        eng::RegisterAudioBehaviours(world.registry);
        fs::create_directories(Assets() / "audio");
        WriteTone(Assets() / "audio" / "beep.wav", 3);
        WriteTone(Assets() / "audio" / "theme.wav", 3);
        beep = {"beep", (Assets() / "audio" / "beep.wav").string()};
        theme = {"theme", (Assets() / "audio" / "theme.wav").string()};
    }
    // Opens the device as the World's Audio service (the World owns it).
    AudioDevice& AddDevice(AudioDevice::Options options = {}) {
        return world.Add<eng::Audio>(std::make_unique<AudioDevice>(world, options));
    }
    // Per process: CTest runs each test in a process of its own, side by side.
    static fs::path Assets() { return jxtest::ProcessTempDir("audio_test_assets"); }
    static eng::WorldOptions Options() {
        eng::WorldOptions o;
        o.dataDir = jxtest::ProcessTempDir("audio_test");
        o.headless = true;
        o.assetDirs = {Assets()};
        return o;
    }

    ScopedEnv driver_;
    eng::World world;
    AudioClip beep, theme;
};

TEST_F(AudioTest, EffectsPlayOverlapAndAreRecorded) {
    auto* audio = &AddDevice();
    ASSERT_TRUE(audio->open()) << "the dummy driver should open";
    auto* sfx = world.CreateObject("Audio")->Add<SfxPlayer>();
    sfx->SetVolume(0.5f);
    sfx->PlayOneShot(beep);
    sfx->PlayOneShot(beep, 0.5f);
    EXPECT_EQ(sfx->playingCount(), 2);  // the second did not cut the first

    ASSERT_EQ(audio->history().size(), 2u);
    EXPECT_EQ(audio->history()[0].clip, "beep");
    EXPECT_FLOAT_EQ(audio->history()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(audio->history()[1].volume, 0.25f);
    EXPECT_TRUE(audio->history()[1].audible);
    EXPECT_EQ(audio->PlayCount("beep"), 2);
    EXPECT_TRUE(world.log.Contains("audio: effect beep at volume 0.50"));

    sfx->Stop();
    EXPECT_EQ(sfx->playingCount(), 0);
}

TEST_F(AudioTest, MoreEffectsThanChannelsStillAllPlay) {
    auto* audio = &AddDevice({.channels = 2});
    ASSERT_TRUE(audio->open());
    auto* sfx = world.CreateObject("Audio")->Add<SfxPlayer>();
    for (int i = 0; i < 5; ++i) sfx->PlayOneShot(beep);
    EXPECT_EQ(sfx->playingCount(), 5);
}

TEST_F(AudioTest, MusicStartsChangesVolumeAndStops) {
    auto* audio = &AddDevice();
    auto* music = world.CreateObject("Music")->Add<MusicPlayer>();  // no clip yet: nothing starts
    EXPECT_FALSE(music->isPlaying());
    music->clip = theme;
    music->volume = 0.8f;
    music->Play();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(audio->musicClip(), "theme");
    ASSERT_NE(audio->LastPlayed(AudioRecord::Music), nullptr);
    EXPECT_FLOAT_EQ(audio->LastPlayed(AudioRecord::Music)->volume, 0.8f);

    music->SetVolume(1.7f);  // kept as given, heard clamped
    EXPECT_EQ(music->volume, 1.7f);
    music->Stop();
    EXPECT_FALSE(music->isPlaying());

    // Another player taking the stream leaves the first one not playing.
    music->Play();
    auto* other = world.CreateObject("Other")->Add<MusicPlayer>();
    other->clip = beep;
    other->Play();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(other->isPlaying());
    music->Stop();  // not its stream any more: the other keeps playing
    EXPECT_TRUE(other->isPlaying());
}

TEST_F(AudioTest, ScenesNameClipsByTheirFileName) {
    auto scene = nlohmann::json::parse(R"({"objects": [{"name": "Audio", "behaviours": [
        {"type": "MusicPlayer", "clip": "theme", "volume": 0.6, "playOnStart": false},
        {"type": "SfxPlayer", "volume": 0.9}]}]})");
    std::vector<std::unique_ptr<eng::SceneObject>> out;
    std::vector<std::string> errors;
    ASSERT_TRUE(world.BuildScene("audio", scene, out, errors)) << (errors.empty() ? "" : errors.front());
    auto* music = out[0]->Get<MusicPlayer>();
    EXPECT_EQ(music->clip.name, "theme");
    EXPECT_EQ(fs::path(music->clip.path), Assets() / "audio" / "theme.wav");
    EXPECT_FLOAT_EQ(music->volume, 0.6f);
    EXPECT_TRUE(music->loop);
    EXPECT_FALSE(music->playOnStart);
    EXPECT_FLOAT_EQ(out[0]->Get<SfxPlayer>()->volume, 0.9f);
}

TEST_F(AudioTest, SoundsEndWithTheirPlayer) {
    auto* audio = &AddDevice();
    eng::SceneObject* o = world.CreateObject("Audio");
    auto* music = o->Add<MusicPlayer>();
    music->clip = theme;
    music->Play();
    auto* sfx = o->Add<SfxPlayer>();
    sfx->PlayOneShot(beep);
    ASSERT_TRUE(music->isPlaying());
    ASSERT_EQ(sfx->playingCount(), 1);

    o->SetActive(false);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(sfx->playingCount(), 0);
    EXPECT_EQ(audio->musicClip(), "");

    // A music player plays on its own when it is shown again.
    o->SetActive(true);
    EXPECT_TRUE(music->isPlaying());
    world.Destroy(o);
    world.Frame(1.0f / 60);
    EXPECT_EQ(audio->musicClip(), "");
}

TEST_F(AudioTest, ADeviceThatCannotOpenRunsSilentAndStillRecords) {
    ScopedEnv none("SDL_AUDIODRIVER", "no-such-driver");
    auto* audio = &AddDevice();
    EXPECT_FALSE(audio->open());
    EXPECT_TRUE(world.log.Contains("running silent"));

    eng::SceneObject* o = world.CreateObject("Audio");
    auto* sfx = o->Add<SfxPlayer>();
    sfx->PlayOneShot(beep);
    EXPECT_EQ(sfx->playingCount(), 0);
    ASSERT_EQ(audio->PlayCount("beep"), 1);
    EXPECT_FALSE(audio->history()[0].audible);
    EXPECT_TRUE(world.log.Contains("audio: effect beep at volume 1.00 (silent)"));

    auto* music = o->Add<MusicPlayer>();
    music->clip = theme;
    music->Play();
    EXPECT_TRUE(music->isPlaying());  // a silent loop plays until stopped, as a heard one would
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioTest, WithoutADevicePlayersWarnOnceAndPlayNothing) {
    auto* sfx = world.CreateObject("Audio")->Add<SfxPlayer>();
    sfx->PlayOneShot(beep);
    sfx->PlayOneShot(beep);
    EXPECT_EQ(world.log.Count("no audio device"), 1);
}

TEST_F(AudioTest, AClipWhoseFileIsBrokenWarnsOnceAndIsRecordedAsSilent) {
    auto* audio = &AddDevice();
    ASSERT_TRUE(audio->open());
    {
        std::ofstream bad(Assets() / "audio" / "broken.wav", std::ios::binary);
        bad << "RIFF, but not really";
    }
    AudioClip broken{"broken", (Assets() / "audio" / "broken.wav").string()};
    auto* sfx = world.CreateObject("Audio")->Add<SfxPlayer>();
    sfx->PlayOneShot(broken);
    sfx->PlayOneShot(broken);
    EXPECT_EQ(world.log.Count("cannot load broken"), 1);
    EXPECT_EQ(audio->PlayCount("broken"), 2);
    EXPECT_FALSE(audio->history().back().audible);
}

TEST_F(AudioTest, TheHistoryKeepsOnlyTheLatestPlays) {
    auto* audio = &AddDevice({.silent = true, .historySize = 3});
    auto* sfx = world.CreateObject("Audio")->Add<SfxPlayer>();
    for (int i = 0; i < 5; ++i) sfx->PlayOneShot(i % 2 ? beep : theme);
    ASSERT_EQ(audio->history().size(), 3u);
    EXPECT_EQ(audio->history().front().clip, "theme");  // plays 3, 4, 5: theme, beep, theme
    EXPECT_EQ(audio->PlayCount("theme"), 2);
}

}  // namespace
