/*
 * Runs a scene's sound: the first manager to find the static slot empty takes it, builds a music
 * and an effects player on its own object and starts the music. OnCreate then loads both volume
 * settings from the preference store and pushes them to the labels and the players. Volume buttons
 * go through StepVolume, which keeps setting, player, store and label in step, while SetBGMVolume,
 * SetSFXVolume and the fade reach only the player. Player access goes through references that may
 * be empty, so a manager without players does nothing when asked to play.
 */
#include "game/system/AudioManager.h"

#include <algorithm>
#include <memory>

#include "engine/audio/AudioPlayers.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Text.h"

namespace game {

namespace {
constexpr float kStep = 0.1f;
constexpr int kShownStep = 10;
constexpr float kSetUpBgmVolume = 0.8f;
constexpr float kSetUpSfxVolume = 1.0f;

std::string MissingEffect(const std::string& name) {
    return "未找到名为 " + name + " 的音效";
}

void ShowNumber(const eng::Ref<eng::Text>& label, int n) {
    if (auto* t = label.Get()) t->SetText(std::to_string(n));
}
}  // namespace

eng::Slot<AudioManager> AudioManager::Instance;

// The negated comparison also catches NaN, which fails every ordering test, and turns it into 0. A
// stored 0.6 gives 60.
VolumeSetting VolumeSetting::FromStored(float fraction) {
    // Out-of-range fractions only come from a damaged store; clamping keeps
    // the conversion to int defined.
    if (!(fraction >= 0.0f)) fraction = 0.0f;
    if (fraction > 1.0f) fraction = 1.0f;
    const float scaled = fraction * 100.0f;  // 32-bit on purpose: 0.79999995 → 79.99999
    return {fraction, static_cast<int>(scaled)};
}

// Fraction and number are clamped separately, so both stop at their own end: from 1.0 and 100 a
// step up changes nothing. A stored 0.25 shows 25, and three steps down show 15, 5 and 0.
VolumeSetting VolumeSetting::Up() const {
    return {std::clamp(fraction + kStep, 0.0f, 1.0f), std::clamp(shown + kShownStep, 0, 100)};
}

VolumeSetting VolumeSetting::Down() const {
    return {std::clamp(fraction - kStep, 0.0f, 1.0f), std::clamp(shown - kShownStep, 0, 100)};
}

void AudioManager::DescribeFields(eng::Fields<AudioManager>& f) {
    f.Field("bgmClip", &AudioManager::bgmClip);
    f.Field("sfxClips", &AudioManager::sfxClips);
    f.Field("bgmValueText", &AudioManager::bgmValueText);
    f.Field("sfxValueText", &AudioManager::sfxValueText);
    f.Op("PlaySFX", &AudioManager::PlaySFX);
    f.OffersEffects(&AudioManager::sfxClips).EffectNameArg("PlaySFX");
    f.Op("PlayBGM", &AudioManager::PlayBGM);
    f.Op("StopBGM", &AudioManager::StopBGM);
    f.Op("SetBGMVolume", &AudioManager::SetBGMVolume);
    f.Op("SetSFXVolume", &AudioManager::SetSFXVolume);
    f.Op("VolumeUp", &AudioManager::VolumeUp);
    f.Op("VolumeDown", &AudioManager::VolumeDown);
    f.Op("FadeOutBGM", &AudioManager::FadeOutBGM);
}

void AudioManager::OnCreate() {
    if (!Instance.Get()) {
        Instance.Set(this);
        CreatePlayers();
        PlayBGM();
    } else {
        // The scene's manager is already there; this one goes, but finishes its
        // creation on its own labels (it has no players to touch).
        world().Destroy(&object());
    }
    // Runs after PlayBGM, so the stored volume replaces the set-up volume of a player that has
    // already been started. On a manager that gave way, the two setters below find no player and
    // do nothing.
    bgm_ = ReadStored("bgmValue", kDefaultBgmValue);
    sfx_ = ReadStored("sfxValue", kDefaultSfxValue);
    ShowNumber(sfxValueText, sfx_.shown);
    ShowNumber(bgmValueText, bgm_.shown);
    SetBGMVolume(bgm_.fraction);
    SetSFXVolume(sfx_.fraction);
}

VolumeSetting AudioManager::ReadStored(const char* key, float def) {
    float stored = Prefs().GetFloat(key, def);
    // Written as a negated range test so that NaN is reported too. The store keeps the bad value;
    // only the returned setting is clamped.
    if (!(stored >= 0.0f && stored <= 1.0f)) {
        Log().Warning(std::string("preference ") + key + " = " + std::to_string(stored) +
                      " is outside 0..1; using the nearest volume");
    }
    return VolumeSetting::FromStored(stored);
}

void AudioManager::VolumeUp(int type) {
    StepVolume(type, true);
}
void AudioManager::VolumeDown(int type) {
    StepVolume(type, false);
}

void AudioManager::StepVolume(int type, bool up) {
    const bool music = type == 1;
    if (!music && type != 2) return;
    // Without the matching player nothing is stepped or stored, so a manager that gave way cannot
    // overwrite the saved volume.
    if (music ? !bgmSource.Get() : !sfxSource.Get()) return;
    VolumeSetting& v = music ? bgm_ : sfx_;
    v = up ? v.Up() : v.Down();
    if (music)
        SetBGMVolume(v.fraction);
    else
        SetSFXVolume(v.fraction);
    // Only the fraction is stored; the shown number is worked out again at the next load and can
    // then differ from the one displayed here.
    Prefs().SetFloat(music ? "bgmValue" : "sfxValue", v.fraction);
    ShowNumber(music ? bgmValueText : sfxValueText, v.shown);
}

void AudioManager::PlaySFXOn(eng::World& world, const std::string& clipName) {
    if (AudioManager* m = Instance.Get()) {
        m->PlaySFX(clipName);
        return;
    }
    // This is a static call with no manager to log through, which is why the caller has to pass
    // its world.
    world.log.Warning(MissingEffect(clipName) + "（场景中没有 AudioManager）");
}

// --- The two players ---

void AudioManager::CreatePlayers() {
    // Built before they join the object, so the music player does not start by
    // itself without its clip; PlayBGM starts it.
    auto music = std::make_unique<eng::MusicPlayer>();
    music->clip = bgmClip;
    music->loop = true;
    music->volume = kSetUpBgmVolume;
    music->playOnStart = false;
    // The object takes ownership of the player; bgmSource only refers to it.
    bgmSource = static_cast<eng::MusicPlayer*>(object().AddBehaviour(std::move(music)));
    auto sfx = std::make_unique<eng::SfxPlayer>();
    sfx->volume = kSetUpSfxVolume;
    sfxSource = static_cast<eng::SfxPlayer*>(object().AddBehaviour(std::move(sfx)));
}

bool AudioManager::hasPlayers() const {
    return bgmSource.Get() || sfxSource.Get();
}

void AudioManager::PlaySFX(const std::string& clipName) {
    // The first clip with the name wins if two share it. The lookup comes before the player check,
    // so an unknown name is logged even when there is no effects player.
    auto it = std::find_if(sfxClips.begin(), sfxClips.end(),
                           [&](const eng::AudioClip& c) { return c.name == clipName; });
    if (it == sfxClips.end()) {
        Log().Warning(MissingEffect(clipName));
        return;
    }
    if (auto* sfx = sfxSource.Get()) sfx->PlayOneShot(*it);
}

void AudioManager::PlayBGM() {
    auto* music = bgmSource.Get();
    if (!music || music->isPlaying()) return;
    // The clip is copied again at each start, so a changed bgmClip takes effect here. Music that
    // is already playing returns above, so a swap needs StopBGM first, as the ending does.
    music->clip = bgmClip;
    music->Play();
}

void AudioManager::StopBGM() {
    auto* music = bgmSource.Get();
    if (music && music->isPlaying()) music->Stop();
}

void AudioManager::SetBGMVolume(float volume) {
    if (auto* music = bgmSource.Get()) music->SetVolume(volume);
}

void AudioManager::SetSFXVolume(float volume) {
    if (auto* sfx = sfxSource.Get()) sfx->SetVolume(volume);
}

void AudioManager::FadeOutBGM(float duration) {
    auto* music = bgmSource.Get();
    if (!music || !music->isPlaying()) return;
    StartRoutine(FadeRoutine(duration, 0.0f));
}

eng::Routine AudioManager::FadeRoutine(float duration, float target) {
    if (!bgmSource.Get()) co_return;
    // Starts from the player's current volume, not from bgm_, which the fade leaves alone: with a
    // setting of 0.6, a step up after the fade goes to 0.7.
    const float start = bgmSource->volume;
    co_await eng::Tween{duration, eng::Curve::Linear(), [&](float t) {
                            // The player is looked up at each step because it may be gone before
                            // the fade ends. The reference captures stay valid since start and
                            // target live in the coroutine's frame.
                            if (auto* music = bgmSource.Get()) music->SetVolume(eng::Lerp(start, target, t));
                        }};
}

}  // namespace game
