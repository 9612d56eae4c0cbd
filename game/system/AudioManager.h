// The scene's music and sound effects, and the player's two volume settings
// (music and effects), kept in the preference store as "bgmValue" and
// "sfxValue". Each scene that makes a sound holds one AudioManager; it lives
// and dies with its scene, and the newest scene's manager takes the static
// slot `Instance`. Everything else plays effects by name through the slot
// (or through PlaySFXOn, which also copes with a scene that has no manager);
// the volume buttons of the scene call VolumeUp / VolumeDown; the ending
// swaps the music with StopBGM, SetBGMVolume and PlayBGM.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioPlayers.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Values.h"

namespace eng {
class Text;
class World;
}  // namespace eng

namespace game {

// One volume setting: the fraction the player hears (0 to 1) and the number
// the player is shown (0 to 100). A step moves the fraction by 0.1 and the
// number by 10, each clamped on its own, in 32-bit float; the number is only
// derived from the fraction when the setting is read from the store, by
// truncation, so a stored 0.79999995 shows 79 while the two steps that made it
// showed 90 and then 80.
struct VolumeSetting {
    float fraction = 0;
    int shown = 0;

    static VolumeSetting FromStored(float fraction);
    VolumeSetting Up() const;
    VolumeSetting Down() const;
};

class AudioManager : public eng::Behaviour {
  public:
    static eng::Slot<AudioManager> Instance;

    eng::AudioClip bgmClip;
    // 音效列表: the scene's effects; each clip's name is its effect name.
    std::vector<eng::AudioClip> sfxClips;
    eng::Ref<eng::Text> bgmValueText;  // optional
    eng::Ref<eng::Text> sfxValueText;  // optional

    static constexpr float kDefaultBgmValue = 0.6f;
    static constexpr float kDefaultSfxValue = 1.0f;

    static void DescribeFields(eng::Fields<AudioManager>& f);

    void OnCreate() override;

    // Plays the named effect once; an unknown name only logs a warning.
    void PlaySFX(const std::string& clipName);
    // Starts the music from `bgmClip` unless it is already playing.
    void PlayBGM();
    void StopBGM();
    // Sets the player's volume as given: no clamping, nothing stored, labels untouched.
    void SetBGMVolume(float volume);
    void SetSFXVolume(float volume);
    // type 1: music, type 2: effects; anything else does nothing.
    void VolumeUp(int type);
    void VolumeDown(int type);
    // Brings the music's volume to 0 over `duration` seconds of game time; the
    // music keeps playing silently and nothing is stored.
    void FadeOutBGM(float duration);

    // Plays an effect through the scene's manager; without one, logs the
    // missing-effect warning on `world` and goes on.
    static void PlaySFXOn(eng::World& world, const std::string& clipName);

    const VolumeSetting& bgm() const { return bgm_; }
    const VolumeSetting& sfx() const { return sfx_; }
    // The players made at set-up; null on a manager that gave way to another.
    eng::MusicPlayer* musicPlayer() const { return bgmSource.Get(); }
    eng::SfxPlayer* sfxPlayer() const { return sfxSource.Get(); }
    bool hasPlayers() const;

  private:
    void CreatePlayers();
    void StepVolume(int type, bool up);
    VolumeSetting ReadStored(const char* key, float def);
    eng::Routine FadeRoutine(float duration, float target);

    eng::Ref<eng::MusicPlayer> bgmSource;
    eng::Ref<eng::SfxPlayer> sfxSource;
    VolumeSetting bgm_, sfx_;
};

}  // namespace game
