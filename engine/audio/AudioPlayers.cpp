/*
 * Forwards sound requests to the World's Audio service, passing the player itself as owner so the
 * device can tell its sounds from others'. The service is looked up on each call instead of being
 * stored. Starting a sound goes through Device(), which warns once if there is none; stops, volume
 * changes and queries look it up directly and stay quiet.
 */
#include "engine/audio/AudioPlayers.h"

#include "engine/audio/Audio.h"
#include "engine/scene/World.h"

namespace eng {

// --- MusicPlayer ---

Audio* MusicPlayer::Device() const {
    Audio* d = world().Get<Audio>();
    if (!d && !warned_) {
        warned_ = true;
        Log().Warning("audio: " + object().Path() + ": no audio device; the music player is silent");
    }
    return d;
}

void MusicPlayer::Play() {
    if (clip.empty()) return;
    if (Audio* d = Device()) d->PlayMusic(clip, loop, volume, this);
}

void MusicPlayer::Stop() {
    if (Audio* d = world().Get<Audio>()) d->StopMusic(this);
}

void MusicPlayer::SetVolume(float v) {
    // Stored before the lookup, so the next Play uses it even if there is no device now or another
    // player holds the stream.
    volume = v;
    if (Audio* d = world().Get<Audio>()) d->SetMusicVolume(this, v);
}

bool MusicPlayer::isPlaying() const {
    Audio* d = world().Get<Audio>();
    return d && d->MusicPlaying(this);
}

void MusicPlayer::OnEnable() {
    if (playOnStart && !clip.empty()) Play();
}

void MusicPlayer::OnDisable() {
    // Leaves alone music that another player has since started, because the device checks the
    // holder.
    Stop();
}

void MusicPlayer::DescribeFields(Fields<MusicPlayer>& f) {
    f.Field("clip", &MusicPlayer::clip);
    f.Field("volume", &MusicPlayer::volume);
    f.Field("loop", &MusicPlayer::loop);
    f.Field("playOnStart", &MusicPlayer::playOnStart);
    f.Op("Play", &MusicPlayer::Play);
    f.Op("Stop", &MusicPlayer::Stop);
    f.Op("SetVolume", &MusicPlayer::SetVolume);
}

// --- SfxPlayer ---

Audio* SfxPlayer::Device() const {
    Audio* d = world().Get<Audio>();
    if (!d && !warned_) {
        warned_ = true;
        Log().Warning("audio: " + object().Path() + ": no audio device; the effects player is silent");
    }
    return d;
}

void SfxPlayer::PlayOneShot(const AudioClip& clip, float volumeScale) {
    if (clip.empty()) return;
    // The product goes on unclamped: 0.8 with a scale of 1.5 asks for 1.2, which AudioDevice plays
    // at full volume.
    if (Audio* d = Device()) d->PlayEffect(clip, volume * volumeScale, this);
}

void SfxPlayer::Stop() {
    if (Audio* d = world().Get<Audio>()) d->StopEffects(this);
}

void SfxPlayer::SetVolume(float v) {
    volume = v;
    if (Audio* d = world().Get<Audio>()) d->SetEffectsVolume(this, v);
}

int SfxPlayer::playingCount() const {
    Audio* d = world().Get<Audio>();
    return d ? d->EffectsPlaying(this) : 0;
}

void SfxPlayer::OnDisable() {
    Stop();
}

void SfxPlayer::DescribeFields(Fields<SfxPlayer>& f) {
    f.Field("volume", &SfxPlayer::volume);
    f.Op("Stop", &SfxPlayer::Stop);
    f.Op("SetVolume", &SfxPlayer::SetVolume);
}

void RegisterAudioBehaviours(BehaviourRegistry& registry) {
    registry.Register<MusicPlayer>("MusicPlayer");
    registry.Register<SfxPlayer>("SfxPlayer");
}

}  // namespace eng
