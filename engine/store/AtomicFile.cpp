#include "engine/store/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>

namespace eng {

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::string& what, const fs::path& p, int err) {
    if (error) *error = what + " " + p.string() + ": " + std::strerror(err);
}

fs::path FolderOf(const fs::path& path) {
    fs::path dir = path.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

std::string TempPrefix(const fs::path& path) {
    return path.filename().string() + ".tmp.";
}

// A name no other writer uses: the pid keeps processes apart, the counter keeps
// writes within one process apart, and O_EXCL catches anything left from a pid reused.
fs::path NextTempName(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    return FolderOf(path) / (TempPrefix(path) + std::to_string(::getpid()) + "." + std::to_string(counter++));
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Creates a fresh temporary file holding `bytes`, flushed to the device.
std::optional<fs::path> WriteTemp(const fs::path& path, std::span<const uint8_t> bytes, std::string* error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path tmp = NextTempName(path);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            SetError(error, "cannot create", tmp, errno);
            return std::nullopt;
        }
        bool ok = WriteAll(fd, bytes.data(), bytes.size());
        int err = errno;
        if (ok && ::fsync(fd) != 0) {
            ok = false;
            err = errno;
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            ::unlink(tmp.c_str());
            SetError(error, "cannot write", tmp, err);
            return std::nullopt;
        }
        return tmp;
    }
    SetError(error, "no free temporary name for", path, EEXIST);
    return std::nullopt;
}

// Makes `path`.bak a complete copy of the current `path` without ever leaving either
// name missing or torn: a hard link under a temporary name (the file is never changed
// in place, only replaced by rename, so sharing its inode is safe), then a rename over
// the old backup. Where links are not supported the file is copied instead.
bool KeepBackup(const fs::path& path, std::string* error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;  // nothing to keep yet
        SetError(error, "cannot stat", path, errno);
        return false;
    }
    fs::path bak = path;
    bak += ".bak";
    // A writer killed between the rename below and the rename of the new file
    // leaves `bak` as a second name of the current file. The backup then already
    // holds it; and rename() between two names of one file does nothing, which
    // would leave the temporary link behind, so there is nothing to do.
    struct stat bst {};
    if (::lstat(bak.c_str(), &bst) == 0 && bst.st_dev == st.st_dev && bst.st_ino == st.st_ino) return true;
    fs::path tmp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = NextTempName(path);
        if (::link(path.c_str(), tmp.c_str()) == 0) break;
        if (errno == EEXIST) {
            tmp.clear();
            continue;
        }
        if (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == ENOTSUP || errno == EOPNOTSUPP ||
            errno == ENOSYS) {
            std::optional<std::vector<uint8_t>> old = ReadFile(path, error);
            if (!old) return false;
            std::optional<fs::path> copy = WriteTemp(path, *old, error);
            if (!copy) return false;
            tmp = *copy;
            break;
        }
        SetError(error, "cannot link", path, errno);
        return false;
    }
    if (tmp.empty()) {
        SetError(error, "no free temporary name for", path, EEXIST);
        return false;
    }
    if (::rename(tmp.c_str(), bak.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        SetError(error, "cannot rename to", bak, err);
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileAtomic(const fs::path& path, std::span<const uint8_t> bytes, std::string* error,
                     bool keepBackup) {
    std::optional<fs::path> tmp = WriteTemp(path, bytes, error);
    if (!tmp) return false;
    if (keepBackup && !KeepBackup(path, error)) {
        ::unlink(tmp->c_str());
        return false;
    }
    if (::rename(tmp->c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp->c_str());
        SetError(error, "cannot rename to", path, err);
        return false;
    }
    // The rename itself lives in the folder; flush it so a power cut cannot bring the
    // old name back. The new file is already in place, so a failure here is not
    // reported as a failed write (some file systems refuse fsync on folders).
    int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::string ContentDigest(std::span<const uint8_t> bytes) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    static const char* const kHex = "0123456789abcdef";
    std::string out = "fnv1a64:";
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(h >> shift) & 0xf];
    return out;
}

std::optional<std::vector<uint8_t>> ReadFile(const fs::path& path, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot open", path, errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetError(error, "cannot read", path, EISDIR);
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    if (st.st_size > 0) out.reserve(size_t(st.st_size));
    uint8_t buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            SetError(error, "cannot read", path, err);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}

bool MoveAside(const fs::path& path, const fs::path& aside, std::string* error) {
    if (::rename(path.c_str(), aside.c_str()) == 0) return true;
    // rename() replaces an older file, or an empty folder by a folder, but not a
    // folder by a file, a file by a folder or a folder that holds something.
    std::error_code ec;
    fs::remove_all(aside, ec);
    if (::rename(path.c_str(), aside.c_str()) == 0) return true;
    SetError(error, "cannot move aside", path, errno);
    return false;
}

int RemoveStaleTempFiles(const fs::path& path) {
    const std::string prefix = TempPrefix(path);
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // "<prefix><pid>.<n>": leave alone anything that is not in that form, and the
        // files of writers still running.
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        long pid = 0;
        auto [p, rc] = std::from_chars(first, last, pid);
        if (rc != std::errc() || p == first || p == last || *p != '.' || pid <= 0) continue;
        if (pid == long(::getpid())) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code rmEc;
        if (fs::remove(it->path(), rmEc)) ++removed;
    }
    return removed;
}

}  // namespace eng
