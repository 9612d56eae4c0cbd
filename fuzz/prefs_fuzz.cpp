// libFuzzer target for the preference store's files: the input is prefs.json,
// and after a "\n%%\n" line its backup prefs.json.bak (an empty part: that file
// is absent). Whatever the two hold, the store must open, and what it then
// keeps must be what the next start reads: its file written out and read back
// gives the same file again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/AtomicFile.h"
#include "engine/store/PrefsStore.h"
#include "fuzz/FuzzSupport.h"

namespace {
std::string Contents(const fuzz::fs::path& file) {
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = eng::ReadFile(file, &error);
    if (!bytes) fuzz::Fail("the store's own file cannot be read: " + error);
    return std::string(bytes->begin(), bytes->end());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = fuzz::SplitParts(input, 2);
    const fuzz::fs::path dir = fuzz::ScratchDir() / "prefs";
    std::error_code ec;
    fuzz::fs::remove_all(dir, ec);
    fuzz::fs::create_directories(dir);
    if (!parts[0].empty()) fuzz::WriteFile(dir / "prefs.json", parts[0]);
    if (parts.size() > 1 && !parts[1].empty()) fuzz::WriteFile(dir / "prefs.json.bak", parts[1]);

    std::string first;
    {
        eng::Log log;
        log.SetEcho(false);
        eng::PrefsStore store(dir, log);
        store.Save();
        if (!store.OnDisk()) fuzz::Fail("the store could not write its file");
        first = Contents(store.FilePath());
    }
    eng::Log log;
    log.SetEcho(false);
    eng::PrefsStore again(dir, log);
    for (const auto& e : log.Entries())
        if (e.level != eng::LogLevel::Info) fuzz::Fail("the store's own file is not clean: " + e.text);
    again.Save();
    if (Contents(again.FilePath()) != first) fuzz::Fail("the values changed between two starts");
    return 0;
}
