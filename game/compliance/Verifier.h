// The verification layer: what the game asks of its publishing platform's
// anti-addiction and real-name verification service, and the listener through
// which the service answers. The compliance gate (SingleDemo) and the
// app-long check (VerifySession) talk only to this interface; the offline
// implementation is LocalVerifier, and MakeVerifier picks the one this build
// ships. A build that links the platform's own library puts an adapter behind
// the same interface and changes nothing above it.
//
// Contract for implementations:
//   - Every call comes from the main thread.
//   - Init starts an initialisation for the game and returns at once; results
//     arrive later through the listener, never from inside Init.
//   - Listener calls are made only from Poll, which the app calls once a
//     frame on the main thread; a service that answers on a thread of its own
//     queues its answers until then.
//   - Release ends the live initialisation: its listener hears nothing more,
//     answers not yet delivered are dropped. Release without a live
//     initialisation does nothing.
//   - GetCurrentUser may throw; callers count a throw as "no verified user".
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace eng {
class Log;
}

namespace game {

// The verified player as the service reports them. The game only asks
// whether there is one; it never logs or stores the fields.
struct VerifiedUser {
    std::string userId;  // the service's name for the player
    bool adult = false;  // passed the service's age check
};

class VerifyListener {
  public:
    virtual ~VerifyListener() = default;
    // The service refused or ended play; `code` says why.
    virtual void OnFailed(int code, const std::string& message) = 0;
    // The service verified `user`.
    virtual void OnSucceed(const VerifiedUser& user) = 0;
};

class Verifier {
  public:
    virtual ~Verifier() = default;
    // The service's own value for a landscape screen, handed back to Init.
    virtual int LandscapeOrientation() const = 0;
    // Starts an initialisation for the game `gameId` on a screen of
    // `screenOrientation`; the service answers through `listener`.
    virtual void Init(const std::string& gameId, int screenOrientation,
                      std::shared_ptr<VerifyListener> listener) = 0;
    // The verified user, or none. May throw.
    virtual std::optional<VerifiedUser> GetCurrentUser() = 0;
    // Ends the live initialisation.
    virtual void Release() = 0;
    // Delivers the answers that came in since the last call.
    virtual void Poll() = 0;
};

// The verifier this build ships, keeping its files (if any) in `dataDir` and
// reporting to `log`.
std::unique_ptr<Verifier> MakeVerifier(const std::filesystem::path& dataDir, eng::Log& log);

}  // namespace game
