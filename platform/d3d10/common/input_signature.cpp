/*
 * Writes and reads the signature blob and gives equal blobs one id. A blob is the magic, a version
 * and an element count, then per element a length-prefixed name and four 32-bit numbers. Encoder
 * and decoder must keep the same field order, and the table stores only what the decoder accepts.
 */
#include "platform/d3d10/common/input_signature.h"

#include <cstring>

namespace platform::d3d10 {
namespace {

constexpr char kMagic[4] = {'I', 'S', 'G', 'N'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kMaxElements = 32;
constexpr std::uint32_t kMaxName = 256;

// Lowest byte first whatever the host's byte order: 1 becomes 01 00 00 00. Reader::Get reverses
// it.
void Put(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct Reader {
    const std::uint8_t* p;
    std::size_t left;
    bool Get(std::uint32_t& v) {
        if (left < 4) return false;
        v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        p += 4;
        left -= 4;
        return true;
    }
    bool Bytes(std::string& s, std::uint32_t n) {
        if (left < n) return false;
        s.assign(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return true;
    }
};

}  // namespace

// One element named POSITION takes 4 + 8 + 16 = 28 bytes, so with the 12-byte header its blob is
// 40 bytes.
std::vector<std::uint8_t> EncodeInputSignature(const std::vector<SignatureElement>& elements) {
    std::vector<std::uint8_t> out(kMagic, kMagic + 4);
    Put(out, kVersion);
    Put(out, static_cast<std::uint32_t>(elements.size()));
    for (const auto& e : elements) {
        Put(out, static_cast<std::uint32_t>(e.semanticName.size()));
        out.insert(out.end(), e.semanticName.begin(), e.semanticName.end());
        Put(out, e.semanticIndex);
        Put(out, e.location);
        Put(out, e.components);
        Put(out, static_cast<std::uint32_t>(e.type));
    }
    return out;
}

bool DecodeInputSignature(const void* blob, std::size_t size, std::vector<SignatureElement>& elements) {
    elements.clear();
    // 12 bytes is the fixed header; testing it first also keeps the comparison in bounds and size
    // - 4 from wrapping.
    if (!blob || size < 12 || std::memcmp(blob, kMagic, 4) != 0) return false;
    Reader r{static_cast<const std::uint8_t*>(blob) + 4, size - 4};
    std::uint32_t version = 0, count = 0;
    if (!r.Get(version) || version != kVersion || !r.Get(count) || count > kMaxElements) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        SignatureElement e;
        std::uint32_t nameLength = 0, type = 0;
        // On a failure from here on, `elements` keeps those decoded so far, so callers must go by
        // the return value.
        if (!r.Get(nameLength) || nameLength == 0 || nameLength > kMaxName) return false;
        if (!r.Bytes(e.semanticName, nameLength)) return false;
        if (!r.Get(e.semanticIndex) || !r.Get(e.location) || !r.Get(e.components) || !r.Get(type)) return false;
        if (e.components < 1 || e.components > 4 || type > 2) return false;
        e.type = static_cast<SignatureComponent>(type);
        elements.push_back(std::move(e));
    }
    // Bytes left over after the last element make the blob malformed.
    if (r.left != 0) return false;
    return true;
}

unsigned InputSignatureTable::Intern(const void* blob, std::size_t size) {
    if (!blob) return kNone;
    // The raw bytes are the key, embedded zeros included, so a known blob is found without
    // decoding it again.
    std::string key(static_cast<const char*>(blob), size);
    if (auto found = ids_.find(key); found != ids_.end()) return found->second;
    std::vector<SignatureElement> elements;
    if (!DecodeInputSignature(blob, size, elements)) return kNone;
    entries_.push_back(std::move(elements));
    // Taken after the push, so the first id is 1 and 0 stays free for kNone. Entries are never
    // removed, which keeps ids valid, but a push may move them: don't hold a reference from
    // Elements across Intern.
    const unsigned id = static_cast<unsigned>(entries_.size());
    ids_.emplace(std::move(key), id);
    return id;
}

}  // namespace platform::d3d10
