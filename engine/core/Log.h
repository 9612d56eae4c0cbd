// The debug log: info, warning and error lines, echoed to stderr and kept in
// memory so that scripts and tests can check that a line was written.
// One Log is owned by the World; modules that stand alone take a Log& when they
// need to report, so a test can hand them its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    // True when some kept line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    // How many kept lines contain `fragment`.
    int Count(std::string_view fragment) const;
    const std::vector<LogEntry>& Entries() const { return entries_; }
    // Lines of `level` written since the log was made, the dropped ones included.
    long Written(LogLevel level) const { return written_[int(level)]; }
    void Clear() { entries_.clear(); }

    // Echo to stderr (on by default; tests that expect errors may turn it off).
    void SetEcho(bool echo) { echo_ = echo; }
    // Keep lines in memory for Contains/Count/Entries (on by default: scripts and
    // tests read them). Off, lines are only echoed and counted by Written.
    void SetKeep(bool keep) { keep_ = keep; }

  private:
    std::vector<LogEntry> entries_;
    bool echo_ = true;
    bool keep_ = true;
    long written_[3] = {0, 0, 0};
};

const char* LevelName(LogLevel level);

}  // namespace eng
