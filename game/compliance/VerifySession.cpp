#include "game/compliance/VerifySession.h"

#include <utility>

#include "engine/scene/World.h"
#include "game/compliance/SingleDemo.h"

namespace game {

eng::Slot<VerifySession> VerifySession::instance;

VerifySession& VerifySession::Ensure(eng::World& world) {
    if (VerifySession* live = instance.Get(); live && &live->world() == &world) return *live;
    eng::SceneObject* holder = world.CreateObject("VerifySession");
    world.DontDestroyOnLoad(holder);
    return *holder->Add<VerifySession>();
}

void VerifySession::OnCreate() {
    instance.Set(this);
    verifier_ = MakeVerifier(world().options().dataDir, Log());
    // Never removed: this object lasts as long as the app.
    world().OnSceneLoaded(this, [this](const std::string& name) { SceneLoaded(name); });
}

void VerifySession::OnTick() {
    verifier_->Poll();
}

void VerifySession::Init(const std::string& gameId, int screenOrientation,
                         std::shared_ptr<VerifyListener> listener) {
    Release();
    verifier_->Init(gameId, screenOrientation, std::move(listener));
    live_ = true;
}

void VerifySession::Release() {
    if (!live_) return;
    verifier_->Release();
    live_ = false;
}

bool VerifySession::IsVerified() {
    try {
        return verifier_->GetCurrentUser().has_value();
    } catch (...) {
        return false;  // whatever the service throws, no one is verified
    }
}

void VerifySession::SceneLoaded(const std::string& sceneName) {
    if (SingleDemo* gate = gate_.Get()) {
        gate->OnSceneLoaded(sceneName);
        return;
    }
    if (!gate_.handle().generation) return;  // no gate has started the check yet
    // The gate went with its scene; its check goes on here, with a listener
    // that no gate owns.
    if (IsVerified()) return;
    Release();
    auto proxy = std::make_shared<SingleDemo::VerifyListenerProxy>(nullptr, world());
    Init(SingleDemo::PlatformGameId(), verifier_->LandscapeOrientation(), std::move(proxy));
    SingleDemo::LogUser(Log(), IsVerified());
}

}  // namespace game
