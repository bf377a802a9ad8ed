/*
 * Reads a whole file into a byte vector or a string and reports failure as a status plus one line
 * of text. Both public overloads forward to one template, which opens the path, checks type and
 * size on the open descriptor, then reads to end of file. The cap of the kind is applied twice: to
 * the reported size before memory is taken, and to bytes found past that size.
 */
#include "platform/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint64_t kMB = std::uint64_t(1) << 20;
constexpr std::uint64_t kGB = std::uint64_t(1) << 30;

const char* KindName(FileKind kind) {
    switch (kind) {
        case FileKind::EffectSource:
            return "an effect source";
        case FileKind::XFile:
            return "an X file";
        case FileKind::Image:
            return "an image";
        case FileKind::Font:
            return "a font";
    }
    return "a file";
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// With `atLeast`, `size` is the cap itself, because the real size is unknown when reading stops
// early. The two figures then match, so a 256 MB cap gives "more than 268435456 bytes".
std::string TooLarge(const std::string& path, std::uint64_t size, bool atLeast, FileKind kind) {
    std::uint64_t cap = FileSizeCap(kind);
    std::string shown = FormatByteSize(size);
    // Just over the cap rounds to the cap's own figure: then the exact count says why.
    if (shown == FormatByteSize(cap)) shown = std::to_string(size) + " bytes";
    return Quoted(path) + " is " + (atLeast ? "more than " : "") + shown + ", larger than the " + FormatByteSize(cap) +
           " " + KindName(kind) + " may be";
}

// Closes the descriptor on whichever return Read takes. It must not be copied, since both copies
// would close the same number.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// `Buffer` needs one-byte elements, because sizes and offsets here count bytes. `out` is cleared
// again when a read fails, so no partial contents reach the caller.
template <typename Buffer>
FileReadStatus Read(const std::string& path, FileKind kind, Buffer& out, std::string& error) {
    out.clear();
    error.clear();
    // Non-blocking, so that opening a FIFO with no writer returns at once; the type is then checked on
    // the descriptor itself, so nothing can be swapped in between a check and the open.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) {
        // Saved first: building the message may change errno before the return below tests it.
        int code = errno;
        error = "cannot open " + Quoted(path) + ": " + std::strerror(code);
        return code == ENOENT || code == ENOTDIR || code == ENAMETOOLONG ? FileReadStatus::Missing
                                                                         : FileReadStatus::Unreadable;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        error = "cannot read " + Quoted(path) + ": " + std::strerror(errno);
        return FileReadStatus::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read " + Quoted(path) + ": not a regular file";
        return FileReadStatus::Refused;
    }
    const std::uint64_t cap = FileSizeCap(kind);
    // Some regular files, such as those under /proc on Linux, report size 0 yet have contents; the
    // probe below picks those up.
    std::uint64_t expected = info.st_size > 0 ? std::uint64_t(info.st_size) : 0;
    if (expected > cap) {
        error = TooLarge(path, expected, false, kind);
        return FileReadStatus::Refused;
    }
    // The file may still grow while it is read: what lies past the size it had is taken in small
    // pieces, never beyond the cap.
    out.resize(expected);
    std::uint64_t total = 0;
    for (;;) {
        char probe[4096];
        // Once the buffer is full, reads go to `probe`, since end of file shows as a read of 0
        // bytes. A 10-byte file takes a read of 10 and one of 0; if it gained 5 bytes meanwhile,
        // `out` grows to 15.
        bool past = total == out.size();
        char* into = past ? probe : reinterpret_cast<char*>(out.data()) + total;
        std::size_t room = past ? sizeof probe : std::size_t(out.size() - total);
        ssize_t n = ::read(file.fd, into, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int code = errno;
            out.clear();
            error = "cannot read " + Quoted(path) + ": " + std::strerror(code);
            return FileReadStatus::Unreadable;
        }
        if (n == 0) break;
        if (past) {
            if (total + std::uint64_t(n) > cap) {
                out.clear();
                error = TooLarge(path, cap, true, kind);
                return FileReadStatus::Refused;
            }
            out.resize(total + std::uint64_t(n));
            std::memcpy(reinterpret_cast<char*>(out.data()) + total, probe, std::size_t(n));
        }
        total += std::uint64_t(n);
    }
    // A file that shrank meanwhile ends early; this drops the zero bytes that resize left after
    // the data.
    out.resize(total);
    return FileReadStatus::Ok;
}

}  // namespace

std::uint64_t FileSizeCap(FileKind kind) {
    switch (kind) {
        case FileKind::EffectSource:
            return 256 * kMB;
        case FileKind::XFile:
            return 1 * kGB;
        case FileKind::Image:
            return 1 * kGB;
        case FileKind::Font:
            return 256 * kMB;
    }
    // A value outside the enum gets a cap of 0, which lets through only an empty file.
    return 0;
}

std::string FormatByteSize(std::uint64_t bytes) {
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    double value = double(bytes) / 1024;
    int unit = 0;
    // The limit of 5 keeps `unit` inside the table; the largest 64-bit count comes to 16 EB.
    while (value >= 1024 && unit < 5) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::size_t length = std::strlen(text);
    if (length > 2 && std::strcmp(text + length - 2, ".0") == 0) text[length - 2] = '\0';
    return std::string(text) + " " + units[unit];
}

FileReadStatus ReadWholeFile(const std::string& path, FileKind kind, std::vector<std::uint8_t>& bytes,
                             std::string& error) {
    return Read(path, kind, bytes, error);
}

FileReadStatus ReadWholeFile(const std::string& path, FileKind kind, std::string& contents, std::string& error) {
    return Read(path, kind, contents, error);
}

}  // namespace platform
