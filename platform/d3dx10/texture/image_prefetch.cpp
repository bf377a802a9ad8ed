/*
 * Runs small PNG files through DecodeImage on background threads and keeps each result under its
 * file name until a load asks for it. PrefetchImages starts the workers and records their futures
 * in pending; TakePrefetchedImage removes an entry, waits for it and hands the pixels over.
 * Failure is silent here, as the caller then loads the file the ordinary way. The mutex guards
 * pending alone, while heldBytes is atomic because workers charge it without the lock.
 */
#include "platform/d3dx10/texture/image_prefetch.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/file_read.h"
#include "platform/d3dx10/texture/image/image_decoder.h"

namespace platform::d3dx10 {
namespace {

constexpr std::size_t kMostFileBytes = std::size_t(1) << 20;
// At four bytes a pixel, 2048 x 2048 decodes to 16 MiB, so four such images fill the 64 MiB
// budget.
constexpr std::uint32_t kMostSide = 2048;
constexpr std::size_t kMostHeldBytes = std::size_t(64) << 20;  // decoded images waiting for their load
constexpr std::size_t kMostFiles = 64;

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const Identity& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

bool IdentityOf(const std::string& file, Identity& identity) {
    struct stat s {};
    if (stat(file.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return false;
    identity = {s.st_dev, s.st_ino, s.st_size, s.st_mtim};
    return true;
}

// identity and image count only when ok is true; Decode can return with image filled and ok still
// false.
struct Prefetched {
    bool ok = false;
    Identity identity;
    DecodedImage image;
};

std::mutex mutex;
std::map<std::string, std::shared_future<std::shared_ptr<Prefetched>>> pending;
std::atomic<std::size_t> heldBytes{0};

// A PNG whose header gives a size the prefetch takes on: the decoded image then stays small.
bool SmallPng(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach just past the height: width sits at 16 to 19 and height at 20 to 23, both
    // big-endian, so 00 00 02 00 reads as 512.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, 8) != 0 || std::memcmp(&bytes[12], "IHDR", 4) != 0)
        return false;
    auto big = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
               bytes[at + 3];
    };
    const std::uint32_t width = big(16), height = big(20);
    return width > 0 && height > 0 && width <= kMostSide && height <= kMostSide;
}

std::shared_ptr<Prefetched> Decode(const std::string& file) {
    auto result = std::make_shared<Prefetched>();
    Identity before, after;
    if (!IdentityOf(file, before) || std::size_t(before.size) > kMostFileBytes) return result;
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (ReadWholeFile(file, FileKind::Image, bytes, why) != FileReadStatus::Ok || !SmallPng(bytes)) return result;
    D3DX10_IMAGE_FILE_FORMAT kind;
    if (!DecodeImage(bytes.data(), bytes.size(), result->image, kind, why)) return result;
    // A file that changed while it was read is left to its load.
    if (!IdentityOf(file, after) || !(after == before)) return result;
    const std::size_t size = result->image.bytes.size();
    // Adding before comparing keeps two workers from claiming the same room. With 60 MiB held, two
    // 4 MiB images give 64, which fits, and 68, which is given back.
    if (heldBytes.fetch_add(size) + size > kMostHeldBytes) {
        heldBytes -= size;
        return std::make_shared<Prefetched>();
    }
    result->identity = before;
    result->ok = true;
    return result;
}

}  // namespace

void PrefetchImages(const std::vector<std::string>& files) {
    std::lock_guard lock(mutex);
    for (const std::string& file : files) {
        // Finished and failed entries count towards the 64 too, until they are taken or dropped.
        if (file.empty() || pending.count(file) || pending.size() >= kMostFiles) continue;
        pending.emplace(file, std::async(std::launch::async, Decode, file).share());
    }
}

bool TakePrefetchedImage(const std::string& file, DecodedImage& image) {
    std::shared_future<std::shared_ptr<Prefetched>> future;
    {
        std::lock_guard lock(mutex);
        auto found = pending.find(file);
        if (found == pending.end()) return false;
        future = found->second;
        pending.erase(found);
    }
    std::shared_ptr<Prefetched> prefetched = future.get();
    if (!prefetched->ok) return false;
    // The budget is repaid before the identity check, so a stale image frees its share too, and
    // before the move, after which the size is gone.
    heldBytes -= prefetched->image.bytes.size();
    Identity now;
    if (!IdentityOf(file, now) || !(now == prefetched->identity)) return false;
    image = std::move(prefetched->image);
    return true;
}

void DropPrefetchedImages() {
    std::map<std::string, std::shared_future<std::shared_ptr<Prefetched>>> dropped;
    {
        std::lock_guard lock(mutex);
        // Swapped out so that the waiting below happens without the lock.
        dropped.swap(pending);
    }
    for (auto& [file, future] : dropped) {
        std::shared_ptr<Prefetched> prefetched = future.get();
        if (prefetched->ok) heldBytes -= prefetched->image.bytes.size();
    }
}

}  // namespace platform::d3dx10
