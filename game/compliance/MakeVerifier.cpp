// The verifier this build ships: the offline layer. A build for the publishing
// platform compiles its adapter's version of this function instead.
#include "game/compliance/LocalVerifier.h"

namespace game {

std::unique_ptr<Verifier> MakeVerifier(const std::filesystem::path& dataDir, eng::Log& log) {
    return std::make_unique<LocalVerifier>(dataDir, log);
}

}  // namespace game
