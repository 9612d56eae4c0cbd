#include "engine/core/Log.h"

#include <cstdio>

namespace eng {

// Kept lines are capped so a long session that logs every frame cannot grow
// without bound; the oldest half goes when the cap is reached.
static constexpr size_t kMaxKept = 20000;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    ++written_[int(level)];
    if (keep_) {
        if (entries_.size() >= kMaxKept) entries_.erase(entries_.begin(), entries_.begin() + kMaxKept / 2);
        entries_.push_back({level, std::string(text)});
    }
    if (echo_) std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(text.size()), text.data());
}

bool Log::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

int Log::Count(std::string_view fragment) const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
