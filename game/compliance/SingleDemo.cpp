/*
 * Drives the verification service through the shared VerifySession and turns its failure answers
 * into either a log line or a quit. Creation calls InitSDK directly; regained focus, scene loads
 * and the bound check reach it through CheckAuthStatus, which stops there when a user is already
 * verified. Each initialisation gets a new listener, whose answers arrive later, from the
 * session's tick.
 */
#include "game/compliance/SingleDemo.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/compliance/VerifySession.h"

#ifndef JX_PLATFORM_GAME_ID
#error "JX_PLATFORM_GAME_ID (the game's identifier on its publishing platform) is set by the build"
#endif

namespace game {

const char* SingleDemo::PlatformGameId() {
    return JX_PLATFORM_GAME_ID;
}

void SingleDemo::LogUser(eng::Log& log, bool verified) {
    if (verified)
        log.Info("compliance: user verified");
    else
        log.Info("compliance: no verified user; play goes on, checked again at the next scene load or focus");
}

// A code outside kQuitCodes makes the search return the end: 2004 is logged and ignored, while
// 2005 is found and quits. Only world_ is used, not demo, so this also works once the gate is
// gone.
void SingleDemo::VerifyListenerProxy::OnFailed(int code, const std::string& /*message*/) {
    // The message is the service's, possibly about the player: it is not logged.
    if (std::find(std::begin(kQuitCodes), std::end(kQuitCodes), code) == std::end(kQuitCodes)) {
        world_.log.Info("compliance: verification failure " + std::to_string(code) + " ignored");
        return;
    }
    world_.log.Info("compliance: verification failure " + std::to_string(code) + "; quitting");
    world_.Quit();
}

void SingleDemo::VerifyListenerProxy::OnSucceed(const VerifiedUser& /*user*/) {}

void SingleDemo::DescribeFields(eng::Fields<SingleDemo>& f) {
    f.Op("InitSDK", &SingleDemo::InitSDK);
    f.Op("CheckAuthStatus", &SingleDemo::CheckAuthStatus);
}

VerifySession& SingleDemo::Session() {
    return VerifySession::Ensure(world());
}

void SingleDemo::OnCreate() {
    InitSDK();
    // A later gate's call replaces this one, so scene loads go to the newest gate.
    Session().Watch(this);
}

void SingleDemo::OnAppFocus(bool focused) {
    if (focused) CheckAuthStatus();
}

void SingleDemo::OnAppQuit() {
    Session().Release();
}

void SingleDemo::InitSDK() {
    VerifySession& session = Session();
    if (isSDKInitialized) session.Release();
    const int landscape = session.verifier().LandscapeOrientation();
    auto proxy = std::make_shared<VerifyListenerProxy>(this, world());
    session.Init(PlatformGameId(), landscape, std::move(proxy));
    isSDKInitialized = true;
    // No user yet: the service shows its own screens; the next check tries again.
    LogUser(Log(), session.IsVerified());
}

void SingleDemo::CheckAuthStatus() {
    if (!Session().IsVerified()) InitSDK();
}

void SingleDemo::OnSceneLoaded(const std::string& /*sceneName*/) {
    CheckAuthStatus();
}

}  // namespace game
