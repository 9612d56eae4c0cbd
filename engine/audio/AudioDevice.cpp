/*
 * Turns play requests into SDL_mixer calls and a history record, whether or not anything can be
 * heard. A start goes through the clip cache, then the mixer, then Record. Owners are kept as
 * handles, in channels_ by mixer channel number and in musicOwner_ for the single music stream, so
 * later stop, volume and query calls reach only what their owner started. The constructor alone
 * sets open_, which decides whether the mixer is touched at all.
 */
#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/core/Math.h"
#include "engine/scene/World.h"

namespace eng {

namespace {

// A null owner gives the empty handle, which no live object's handle equals, so such a sound plays
// but no owner can stop it.
Handle HandleOf(const Object* o) {
    return o ? o->handle() : Handle{};
}

// Adding 0.5 before the cut to int rounds to the nearest mixer step: with MIX_MAX_VOLUME at 128,
// 0.7 gives 89.6, then 90.1, then 90.
int MixVolume(float v) {
    return int(Clamp01(v) * MIX_MAX_VOLUME + 0.5f);
}

std::string Fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

}  // namespace

AudioDevice::AudioDevice(World& world, Options options) : world_(world), options_(options) {
    if (options_.silent) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        world_.log.Warning(std::string("audio: no sound device (") + SDL_GetError() + "); running silent");
        return;
    }
    // 44100 Hz suits the music; some devices only take 22050 Hz (the clips' own rate).
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) < 0 &&
        Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 1024) < 0) {
        world_.log.Warning(std::string("audio: the mixer cannot be opened (") + Mix_GetError() +
                           "); running silent");
        // Undoes SDL_InitSubSystem here, because with open_ still false the destructor returns
        // early and would leave the subsystem running.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    int n = std::clamp(options_.channels, 1, kMaxChannels);
    Mix_AllocateChannels(n);
    // Kept as long as the mixer's own channel list, so a number from Mix_PlayChannel indexes it
    // directly.
    channels_.resize(size_t(n));
}

AudioDevice::~AudioDevice() {
    if (!open_) return;
    // Order matters: playback halts before the sounds it reads are freed, and they are freed while
    // the mixer is still open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [_, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    for (auto& [_, m] : music_)
        if (m) Mix_FreeMusic(m);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Record(AudioRecord r) {
    world_.log.Info(std::string("audio: ") + (r.kind == AudioRecord::Effect ? "effect " : "music ") + r.clip +
                    " at volume " + Fmt(r.volume) + (r.audible ? "" : " (silent)"));
    history_.push_back(std::move(r));
    while (history_.size() > options_.historySize) history_.pop_front();
}

int AudioDevice::PlayCount(const std::string& clip, AudioRecord::Kind kind) const {
    return int(std::count_if(history_.begin(), history_.end(),
                             [&](const AudioRecord& r) { return r.kind == kind && r.clip == clip; }));
}

// The pointer leads into history_ and holds until that record is trimmed by a later Record or
// cleared.
const AudioRecord* AudioDevice::LastPlayed(AudioRecord::Kind kind) const {
    for (auto it = history_.rbegin(); it != history_.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

// --- Loading ---

Mix_Chunk* AudioDevice::Chunk(const AudioClip& clip) {
    auto it = chunks_.find(clip.path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = clip.path.empty() ? nullptr : Mix_LoadWAV(clip.path.c_str());
    if (!c)
        world_.log.Warning("audio: cannot load " + clip.name + " (" +
                           (clip.path.empty() ? "no file" : Mix_GetError()) + ")");
    chunks_[clip.path] = c;
    return c;
}

Mix_Music* AudioDevice::Music(const AudioClip& clip) {
    auto it = music_.find(clip.path);
    if (it != music_.end()) return it->second;
    Mix_Music* m = clip.path.empty() ? nullptr : Mix_LoadMUS(clip.path.c_str());
    if (!m)
        world_.log.Warning("audio: cannot load " + clip.name + " (" +
                           (clip.path.empty() ? "no file" : Mix_GetError()) + ")");
    music_[clip.path] = m;
    return m;
}

// --- Effects ---

int AudioDevice::PlayEffect(const AudioClip& clip, float volume, const Object* owner) {
    if (clip.empty()) return -1;
    int ch = -1;
    if (open_) {
        if (Mix_Chunk* c = Chunk(clip)) {
            ch = Mix_PlayChannel(-1, c, 0);
            // By default 16 channels grow to 32, then 64; with all 64 busy the effect is dropped
            // with a warning.
            if (ch < 0 && int(channels_.size()) < kMaxChannels) {
                // Every channel is busy: effects must overlap, so make room rather than drop one.
                int n = std::min(kMaxChannels, int(channels_.size()) * 2);
                Mix_AllocateChannels(n);
                channels_.resize(size_t(n));
                ch = Mix_PlayChannel(-1, c, 0);
            }
            if (ch >= 0) {
                // The channel number is known only after the start, and a reused channel would
                // otherwise keep the volume of its previous effect.
                Mix_Volume(ch, MixVolume(volume));
                channels_[size_t(ch)] = {HandleOf(owner), volume};
            } else {
                world_.log.Warning("audio: no free channel for " + clip.name);
            }
        }
    }
    Record({AudioRecord::Effect, clip.name, volume, ch >= 0});
    return ch;
}

void AudioDevice::StopEffects(const Object* owner) {
    if (!open_ || !owner) return;
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].owner == owner->handle()) {
            Mix_HaltChannel(int(i));
            channels_[i].owner = {};
        }
}

void AudioDevice::SetEffectsVolume(const Object* owner, float volume) {
    if (!open_ || !owner) return;
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].owner == owner->handle() && Mix_Playing(int(i)))
            Mix_Volume(int(i), MixVolume(volume));
}

int AudioDevice::EffectsPlaying(const Object* owner) const {
    if (!open_ || !owner) return 0;
    int n = 0;
    // A channel keeps its last owner after its effect ends, so Mix_Playing is what separates
    // sounding effects from finished ones.
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].owner == owner->handle() && Mix_Playing(int(i))) ++n;
    return n;
}

// --- Music ---

void AudioDevice::PlayMusic(const AudioClip& clip, bool loop, float volume, const Object* owner) {
    if (clip.empty()) return;
    bool audible = false;
    if (open_) {
        if (Mix_Music* m = Music(clip)) {
            Mix_VolumeMusic(MixVolume(volume));
            // Mix_PlayMusic counts plays, so 1 is a single play and -1 repeats without end; the 0
            // given to Mix_PlayChannel counts extra repeats.
            audible = Mix_PlayMusic(m, loop ? -1 : 1) == 0;
            if (!audible) world_.log.Warning("audio: cannot play " + clip.name + " (" + Mix_GetError() + ")");
        }
    }
    // Set outside the open_ check, so a silent device tracks holder and clip too and MusicPlaying
    // can still answer.
    musicOwner_ = HandleOf(owner);
    musicClip_ = clip.name;
    musicLoop_ = loop;
    musicStarted_ = true;
    Record({AudioRecord::Music, clip.name, volume, audible});
}

void AudioDevice::StopMusic(const Object* owner) {
    // A player whose stream was taken over fails this test, so its late stop cannot cut the newer
    // music.
    if (!owner || musicOwner_ != owner->handle()) return;
    if (open_) Mix_HaltMusic();
    musicOwner_ = {};
    musicClip_.clear();
    musicStarted_ = false;
}

void AudioDevice::SetMusicVolume(const Object* owner, float volume) {
    if (open_ && owner && musicOwner_ == owner->handle()) Mix_VolumeMusic(MixVolume(volume));
}

bool AudioDevice::MusicPlaying(const Object* owner) const {
    if (!owner || musicOwner_ != owner->handle() || !musicStarted_) return false;
    // A loop counts as playing until stopped, as it does when silent (even if its file would not play);
    // a single play ends with its sound.
    if (open_ && Mix_PlayingMusic() == 0 && !musicLoop_) return false;
    return true;
}

}  // namespace eng
