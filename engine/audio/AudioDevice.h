// The sound output of one World on SDL_mixer: opens the mixer (44100 Hz, else
// 22050 Hz), loads each clip file once and keeps it, plays effects on free
// channels (they overlap freely) and one music stream. If the mixer cannot be
// opened (no sound hardware, or CI without SDL_AUDIODRIVER=dummy) it logs a
// warning and runs silent: everything still works and is recorded, nothing is
// heard. Every effect and music start is kept in a short history (and logged as
// "audio: effect NAME" / "audio: music NAME") so tests and scripts can check
// what played, even when nothing can be heard.
//
// It is the World's Audio service (Audio.h), added by the one function that
// builds a game world (app/GameWorld.h) or by a test:
//     auto& audio = world.Add<eng::Audio>(std::make_unique<eng::AudioDevice>(world));
// The World owns it. SDL_mixer is one per process: two open devices share it,
// so keep one open at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Handle.h"
#include "engine/scene/Values.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class World;

struct AudioRecord {
    enum Kind { Effect, Music } kind = Effect;
    std::string clip;      // the clip's name
    float volume = 1;      // as asked for, before clamping
    bool audible = false;  // false when silent or the file could not be played
};

struct AudioOptions {
    bool silent = false;  // never open the mixer (headless tools)
    int channels = 16;    // effect channels at start; more are added when all are busy
    size_t historySize = 64;
};

class AudioDevice : public Audio {
  public:
    using Options = AudioOptions;
    static constexpr int kMaxChannels = 64;

    AudioDevice(World& world, Options options);
    explicit AudioDevice(World& world) : AudioDevice(world, Options{}) {}
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool open() const { return open_; }  // false: silent

    // --- Effects (owner: the player that asked, so its effects stop with it) ---
    // Plays the clip once at `volume` (0..1, clamped); the channel, or -1 when silent.
    int PlayEffect(const AudioClip& clip, float volume, const Object* owner) override;
    void StopEffects(const Object* owner) override;
    // Changes the volume of the owner's effects still sounding.
    void SetEffectsVolume(const Object* owner, float volume) override;
    int EffectsPlaying(const Object* owner) const override;

    // --- Music (one stream; the last owner to start it holds it) ---
    void PlayMusic(const AudioClip& clip, bool loop, float volume, const Object* owner) override;
    void StopMusic(const Object* owner) override;  // only if `owner` holds the stream
    void SetMusicVolume(const Object* owner, float volume) override;
    bool MusicPlaying(const Object* owner) const override;
    const std::string& musicClip() const { return musicClip_; }  // empty when none holds the stream

    // --- History ---
    const std::deque<AudioRecord>& history() const { return history_; }
    int PlayCount(const std::string& clip, AudioRecord::Kind kind = AudioRecord::Effect) const;
    const AudioRecord* LastPlayed(AudioRecord::Kind kind = AudioRecord::Effect) const;
    void ClearHistory() { history_.clear(); }

  private:
    Mix_Chunk* Chunk(const AudioClip& clip);
    Mix_Music* Music(const AudioClip& clip);
    void Record(AudioRecord r);

    World& world_;
    Options options_;
    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;  // by path; null: failed once, not tried again
    std::map<std::string, Mix_Music*> music_;
    struct Channel {
        Handle owner;
        float volume = 1;
    };
    std::vector<Channel> channels_;
    Handle musicOwner_;
    std::string musicClip_;
    bool musicLoop_ = false;
    bool musicStarted_ = false;  // a start was asked for and not stopped (silent mode plays forever)
    std::deque<AudioRecord> history_;
};

}  // namespace eng
