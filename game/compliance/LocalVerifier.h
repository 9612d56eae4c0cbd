// The offline verification layer: stands in for the publishing platform's
// service on machines without it (desktop, headless, tests). The verified
// player is a small record in the data folder, "verified_user.json":
//     { "userId": "local-player", "adult": true }
// No file means no verified user. A file that cannot be read or does not hold
// a record makes GetCurrentUser throw (counted as no user by its callers),
// after a warning that names the file and what is wrong, never its contents;
// the file is left as it is. The record is read at every query, so writing or
// removing it while the game runs is seen at the next check.
//
// Init answers OnSucceed(record) at the next Poll when a record is there, and
// nothing otherwise (the real service would show its own sign-in screen).
// Failures do not happen by themselves: InjectFailure queues one, as the
// service would report play-time or age limits. Each Init and Release writes
// one line to the log ("local verification: initialised" / "... released"),
// so checks can count them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/compliance/Verifier.h"

namespace eng {
class Log;
}

namespace game {

class LocalVerifier : public Verifier {
  public:
    static constexpr const char* kRecordName = "verified_user.json";
    // This layer's value for a landscape screen; Init warns on any other.
    static constexpr int kLandscape = 0;

    LocalVerifier(std::filesystem::path dataDir, eng::Log& log);

    int LandscapeOrientation() const override { return kLandscape; }
    void Init(const std::string& gameId, int screenOrientation,
              std::shared_ptr<VerifyListener> listener) override;
    // Throws std::runtime_error when the record file is damaged.
    std::optional<VerifiedUser> GetCurrentUser() override;
    void Release() override;
    void Poll() override;

    // The service will report `code` to the live initialisation's listener at
    // the next Poll (dropped if it is released first).
    void InjectFailure(int code, std::string message);
    // Writes the record into `dataDir` (crash-safely), or removes it for none.
    // False with a message in `error` when the file cannot be written or removed.
    static bool WriteRecord(const std::filesystem::path& dataDir, const std::optional<VerifiedUser>& user,
                            std::string* error);

    bool initialised() const { return listener_ != nullptr; }
    // The identifier the live initialisation was made for (empty when none).
    const std::string& gameId() const { return gameId_; }
    std::filesystem::path RecordPath() const { return dataDir_ / kRecordName; }

  private:
    struct Answer {
        std::optional<VerifiedUser> user;  // set: OnSucceed(user); else OnFailed(code, message)
        int code = 0;
        std::string message;
    };

    std::filesystem::path dataDir_;
    eng::Log& log_;
    std::shared_ptr<VerifyListener> listener_;
    std::string gameId_;
    std::vector<Answer> pending_;
};

}  // namespace game
