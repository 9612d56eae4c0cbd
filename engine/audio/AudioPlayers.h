// The sound players scene data (or the game's audio manager, at run time) puts
// on an object: a MusicPlayer for the scene's looping music and an SfxPlayer
// for its short effects, which overlap freely. Volumes are fractions 0..1;
// a player keeps the value it was given and the device clamps what is heard.
// Both play through the World's Audio service (Audio.h); without one they
// keep their settings, warn once and play nothing. A player's sounds stop when
// it is disabled, hidden or destroyed (so they end with their scene).
//
// Contents: MusicPlayer, SfxPlayer, RegisterAudioBehaviours.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/scene/Values.h"

namespace eng {

class Audio;

class MusicPlayer : public Behaviour {
  public:
    AudioClip clip;
    float volume = 1;
    bool loop = true;
    bool playOnStart = true;  // starts each time the player is enabled (first at creation)

    // Starts the clip from the beginning (restarts it if playing); takes the music stream.
    void Play();
    void Stop();
    // Applies at once, also to music playing now.
    void SetVolume(float v);
    bool isPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

    // Fields: clip, volume, loop, playOnStart. Operations: Play, Stop, SetVolume.
    static void DescribeFields(Fields<MusicPlayer>& f);

  private:
    Audio* Device() const;
    mutable bool warned_ = false;
};

class SfxPlayer : public Behaviour {
  public:
    float volume = 1;

    // Plays `clip` once at volume × volumeScale, over whatever else is sounding.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
    // Stops this player's effects.
    void Stop();
    // Applies to later effects and to this player's effects still sounding.
    void SetVolume(float v);
    int playingCount() const;

    void OnDisable() override;

    // Fields: volume. Operations: Stop, SetVolume.
    static void DescribeFields(Fields<SfxPlayer>& f);

  private:
    Audio* Device() const;
    mutable bool warned_ = false;
};

// Registers MusicPlayer and SfxPlayer. Called once per World by
// RegisterEngineBehaviours (and by tests).
void RegisterAudioBehaviours(BehaviourRegistry& registry);

}  // namespace eng
