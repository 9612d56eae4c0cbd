// What the sound players ask of the sound output, as a World service:
// `world.Get<Audio>()`. MusicPlayer and SfxPlayer (AudioPlayers.h) play
// through it; the SDL_mixer implementation (AudioDevice.h) lives in the
// platform target, so the players and the game build without SDL. Without an
// Audio service the players keep their settings, warn once and play nothing.
//
// Every call names the object that asked (its player), so one player's
// effects can be stopped or turned down without touching another's, and the
// music stream stays with the last player that started it.
#pragma once

#include "engine/scene/Values.h"

namespace eng {

class Object;

class Audio {
  public:
    virtual ~Audio() = default;

    // --- Effects ---
    // Plays the clip once at `volume` (0..1, clamped); the channel, or -1 when silent.
    virtual int PlayEffect(const AudioClip& clip, float volume, const Object* owner) = 0;
    virtual void StopEffects(const Object* owner) = 0;
    // Changes the volume of the owner's effects still sounding.
    virtual void SetEffectsVolume(const Object* owner, float volume) = 0;
    virtual int EffectsPlaying(const Object* owner) const = 0;

    // --- Music (one stream; the last owner to start it holds it) ---
    virtual void PlayMusic(const AudioClip& clip, bool loop, float volume, const Object* owner) = 0;
    virtual void StopMusic(const Object* owner) = 0;  // only if `owner` holds the stream
    virtual void SetMusicVolume(const Object* owner, float volume) = 0;
    virtual bool MusicPlaying(const Object* owner) const = 0;
};

}  // namespace eng
