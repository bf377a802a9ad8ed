// The one way the layer reads a file it is given (effect sources and includes, X files, images, fonts):
// whole, only when it is a regular file, and only up to a size cap for its kind, so that a device, a
// FIFO or a huge file named by outside input fails with one clear line instead of taking memory or
// blocking.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class FileKind { EffectSource, XFile, Image, Font };

// The largest file of a kind that is read: generous for real files, far below what would exhaust memory.
std::uint64_t FileSizeCap(FileKind kind);

enum class FileReadStatus {
    Ok,
    Missing,     // no such file (or a path through something that is not a directory)
    Refused,     // not a regular file, or larger than the cap of its kind
    Unreadable,  // it exists but cannot be opened or read
};

// Reads all of `path`. Anything but Ok leaves `bytes` empty and sets `error` to one line that names the
// file: "cannot open 'x': No such file or directory", "cannot read 'x': not a regular file",
// "'x' is 3.1 GB, larger than the 256 MB an effect source may be".
FileReadStatus ReadWholeFile(const std::string& path, FileKind kind, std::vector<std::uint8_t>& bytes,
                             std::string& error);
FileReadStatus ReadWholeFile(const std::string& path, FileKind kind, std::string& contents, std::string& error);

// "3.1 GB", "256 MB", "118 bytes": binary units, one decimal where it is not whole.
std::string FormatByteSize(std::uint64_t bytes);

}  // namespace platform
