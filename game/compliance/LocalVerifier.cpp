/*
 * Answers verification requests from a JSON record on disk. Init looks the record up and queues an
 * answer, and Poll later hands it to the listener, so no callback runs inside Init. InjectFailure
 * feeds the same queue. A held listener is what marks the layer as initialised, and Release drops
 * it together with the answers still waiting.
 */
#include "game/compliance/LocalVerifier.h"

#include <stdexcept>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/store/AtomicFile.h"

namespace game {

LocalVerifier::LocalVerifier(std::filesystem::path dataDir, eng::Log& log)
    : dataDir_(std::move(dataDir)), log_(log) {}

void LocalVerifier::Init(const std::string& gameId, int screenOrientation,
                         std::shared_ptr<VerifyListener> listener) {
    if (listener_) {
        // The caller should have released first; the earlier listener hears no more.
        log_.Warning("local verification: initialised again without a release");
        // Answers still queued were meant for the earlier listener and must not reach the new one.
        pending_.clear();
    }
    if (screenOrientation != kLandscape)
        log_.Warning("local verification: screen orientation " + std::to_string(screenOrientation) +
                     " is not this layer's landscape value");
    listener_ = std::move(listener);
    gameId_ = gameId;
    log_.Info("local verification: initialised");
    std::optional<VerifiedUser> user;
    try {
        user = GetCurrentUser();
    } catch (const std::exception&) {
        // Already reported; a damaged record verifies no one.
    }
    // With no user nothing is queued, so the listener hears neither success nor failure.
    if (user) pending_.push_back(Answer{std::move(user), 0, {}});
}

std::optional<VerifiedUser> LocalVerifier::GetCurrentUser() {
    const std::filesystem::path path = RecordPath();
    std::error_code ec;
    const bool present = std::filesystem::exists(path, ec);
    // A file that is simply absent leaves `ec` clear and means no user. A failed lookup sets `ec`
    // and goes on to be reported as damaged.
    if (!present && !ec) return std::nullopt;
    // Logs the reason and returns the exception for the caller to throw, so each kind of damage is
    // both warned about and thrown.
    auto damaged = [&](const std::string& why) -> std::runtime_error {
        const std::string text =
            std::string("local verification: ") + kRecordName + " " + why + "; counted as no verified user";
        log_.Warning(text);
        return std::runtime_error(text);
    };
    if (ec || !std::filesystem::is_regular_file(path, ec)) throw damaged("is not a readable file");
    std::string error;
    std::optional<nlohmann::json> data = eng::ReadJsonFile(path, kRecordName, error);
    if (!data) throw damaged("cannot be read (" + error + ")");
    if (!data->is_object()) throw damaged("does not hold a record (an object)");
    auto id = data->find("userId");
    if (id == data->end() || !id->is_string() || id->get<std::string>().empty())
        throw damaged("has no \"userId\" text");
    VerifiedUser user;
    user.userId = id->get<std::string>();
    // "adult" is optional: when it is absent the member keeps its default, but a value of another
    // type, such as the text "true", counts as damage.
    if (auto adult = data->find("adult"); adult != data->end()) {
        if (!adult->is_boolean()) throw damaged("has an \"adult\" that is not true or false");
        user.adult = adult->get<bool>();
    }
    return user;
}

void LocalVerifier::Release() {
    // A repeated release returns before the log line, so each initialised state is reported as
    // released once at most.
    if (!listener_) return;
    listener_.reset();
    gameId_.clear();
    pending_.clear();
    log_.Info("local verification: released");
}

void LocalVerifier::Poll() {
    if (!listener_ || pending_.empty()) return;
    // The queue is emptied before the callbacks run, so an answer queued by one of them waits for
    // the next Poll and does not change the vector being walked.
    std::vector<Answer> batch = std::move(pending_);
    pending_.clear();
    // Held here: a callback that releases must not destroy the listener it runs in.
    std::shared_ptr<VerifyListener> listener = listener_;
    for (const Answer& a : batch) {
        // If the first of two answers makes the listener release, listener_ is null here and the
        // second is dropped.
        if (listener_ != listener) break;  // released (or replaced) by an earlier answer
        if (a.user)
            listener->OnSucceed(*a.user);
        else
            listener->OnFailed(a.code, a.message);
    }
}

void LocalVerifier::InjectFailure(int code, std::string message) {
    pending_.push_back(Answer{std::nullopt, code, std::move(message)});
}

bool LocalVerifier::WriteRecord(const std::filesystem::path& dataDir, const std::optional<VerifiedUser>& user,
                                std::string* error) {
    const std::filesystem::path path = dataDir / kRecordName;
    if (!user) {
        std::error_code ec;
        // Removing a file that does not exist sets no error, so clearing an absent record still
        // returns true.
        std::filesystem::remove(path, ec);
        if (ec && error) *error = path.string() + ": " + ec.message();
        return !ec;
    }
    const nlohmann::json record = {{"userId", user->userId}, {"adult", user->adult}};
    const std::string text = record.dump(2) + "\n";
    return eng::WriteFileAtomic(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

}  // namespace game
