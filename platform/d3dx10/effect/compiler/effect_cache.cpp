/*
 * Writes and reads two kinds of cache entry, compiled effects and GL program binaries, as
 * little-endian byte strings. Writer and Reader mirror each other field by field, so WriteType and
 * ReadType, or WriteProgram and ReadProgram, have to change together. Framed puts magic, format,
 * key and checksum in front of a payload, and Unframe checks them before the payload is parsed.
 * Loads fill a local object and hand it over only once the whole entry has passed, and stores go
 * through WriteEntry.
 */
#include "platform/d3dx10/effect/compiler/effect_cache.h"

#include <glslang/build_info.h>
#include <spirv_cross/spirv_cross_c.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace platform::effect {
namespace {

// Changes whenever this compiler's sources change (set by the build), so an entry written by another
// build of it is stale.
#ifndef EFFECT_COMPILER_VERSION
#define EFFECT_COMPILER_VERSION "unversioned"
#endif

// Eight plain bytes with no terminator. The two values differ, so one kind of entry cannot be read
// as the other.
constexpr char kCompileMagic[8] = {'M', 'R', 'F', 'X', 'C', 'O', 'M', 'P'};
constexpr char kBinaryMagic[8] = {'M', 'R', 'F', 'X', 'G', 'L', 'B', 'N'};
// Compared before the key is read: raising it makes entries written in another layout count as
// rejected instead of being misread.
constexpr std::uint32_t kFormatVersion = 2;
// Larger entries are not read: an effect's programs and layouts are far smaller.
constexpr std::uint64_t kMaxEntryBytes = 256u << 20;
// Bounds the recursion of ReadType, so a damaged entry cannot use up the stack. Depth 64 is still
// read and 65 fails.
constexpr std::uint32_t kMaxTypeDepth = 64;

// Shared by the whole process and atomic, so loads and stores on several threads can count without
// a lock.
std::atomic<std::uint64_t> hits{0}, misses{0}, rejected{0}, stored{0}, storeFailures{0}, binariesLoaded{0},
    binariesStored{0};

// Xors in each byte and then multiplies, modulo 2^64. The seed changes the starting state, so one
// text gives two different values for the two halves of an entry's name. It finds entries and
// detects damage; whether an entry matches is decided by comparing the full key.
std::uint64_t Hash(const std::string& bytes, std::uint64_t seed) {
    std::uint64_t h = 1469598103934665603ull ^ seed;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex(std::uint64_t v) {
    // Sixteen digits and the terminator. Zero padding keeps names the same length: 255 gives
    // 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

class Writer {
public:
    void U8(std::uint8_t v) { bytes_ += static_cast<char>(v); }
    void U32(std::uint32_t v) {
        // Lowest byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void U64(std::uint64_t v) {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    void Bytes(const std::string& s) {
        // The length always takes 8 bytes; the 8s in the minimum sizes given to Reader::Count
        // stand for this prefix.
        U64(s.size());
        bytes_ += s;
    }
    void Bytes(const std::vector<std::uint8_t>& v) {
        U64(v.size());
        bytes_.append(reinterpret_cast<const char*>(v.data()), v.size());
    }
    const std::string& Data() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads what Writer wrote; any read past the end, or a count larger than the bytes left could
// hold, makes every later read fail.
class Reader {
public:
    // Keeps a reference, so the string must outlive the reader. `from` must not lie past its end,
    // because Left and Take subtract the position from the size.
    explicit Reader(const std::string& bytes, std::size_t from = 0) : bytes_(bytes), at_(from) {}
    bool Ok() const { return ok_; }
    // False after a failure too, so a single test at the end covers both bad reads and leftover
    // bytes.
    bool AtEnd() const { return ok_ && at_ == bytes_.size(); }
    std::size_t Left() const { return ok_ ? bytes_.size() - at_ : 0; }

    // Reads give 0 once the reader has failed, so callers may read several fields in a row and
    // check Ok afterwards.
    std::uint8_t U8() { return Take(1) ? static_cast<std::uint8_t>(bytes_[at_ - 1]) : 0; }
    std::uint32_t U32() {
        if (!Take(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ - 4 + i])) << (8 * i);
        return v;
    }
    std::uint64_t U64() {
        // The low half is read in a statement of its own because the operands of | have no fixed
        // order of evaluation.
        std::uint64_t low = U32();
        return low | (static_cast<std::uint64_t>(U32()) << 32);
    }
    std::string String() {
        std::uint64_t n = U64();
        // Tested before the position moves: adding an unchecked length would carry it past the
        // end, and the subtraction in Left would wrap.
        if (!ok_ || n > Left()) return Fail<std::string>();
        std::string s = bytes_.substr(at_, n);
        at_ += n;
        return s;
    }
    std::vector<std::uint8_t> Blob() {
        std::string s = String();
        return std::vector<std::uint8_t>(s.begin(), s.end());
    }
    // A count of things that take at least `minimumBytes` each.
    std::uint32_t Count(std::size_t minimumBytes) {
        std::uint32_t n = U32();
        // Divides instead of multiplying, so no product can overflow. With 100 bytes left and at
        // least 20 per item, 5 is accepted and 6 fails before a loop starts on it.
        if (!ok_ || (minimumBytes > 0 && n > Left() / minimumBytes)) return Fail<std::uint32_t>();
        return n;
    }
    template <class T>
    T Fail() {
        // Marks the reader as failed and returns an empty value, so a caller can fail and return
        // in one expression.
        ok_ = false;
        return T{};
    }

private:
    bool Take(std::size_t n) {
        // The position never exceeds the size, so this subtraction cannot wrap, while a test of
        // at_ + n could for a huge n.
        if (!ok_ || n > bytes_.size() - at_) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }

    const std::string& bytes_;
    std::size_t at_;
    bool ok_ = true;
};

// Depth first: the members with their types, then a flag byte and the element type if there is
// one. Member types are dereferenced and must not be null.
void WriteType(Writer& w, const TypeLayout& t) {
    w.Bytes(t.name);
    w.U32(static_cast<std::uint32_t>(t.typeClass));
    w.U32(static_cast<std::uint32_t>(t.type));
    for (std::uint32_t v : {t.rows, t.columns, t.elements, t.arrayStride, t.matrixStride, t.elementSize, t.size})
        w.U32(v);
    w.U32(static_cast<std::uint32_t>(t.members.size()));
    for (const auto& m : t.members) {
        w.Bytes(m.name);
        w.U32(m.offset);
        WriteType(w, *m.type);
    }
    w.U8(t.element ? 1 : 0);
    if (t.element) WriteType(w, *t.element);
}

// Returns null when the depth, an enum value or a dimension is out of range or the bytes run out.
// Each of these also fails the reader, which stops the enclosing loops, so a null nested type
// never ends up in an accepted entry.
std::shared_ptr<const TypeLayout> ReadType(Reader& r, std::uint32_t depth) {
    if (depth > kMaxTypeDepth) return r.Fail<std::shared_ptr<const TypeLayout>>();
    auto t = std::make_shared<TypeLayout>();
    t->name = r.String();
    std::uint32_t typeClass = r.U32(), type = r.U32();
    // Checked as plain integers before the casts below turn them into enum values.
    if (typeClass > D3D10_SVC_OBJECT + 2 || type > 64) return r.Fail<std::shared_ptr<const TypeLayout>>();
    t->typeClass = static_cast<D3D10_SHADER_VARIABLE_CLASS>(typeClass);
    t->type = static_cast<D3D10_SHADER_VARIABLE_TYPE>(type);
    for (std::uint32_t* v :
         {&t->rows, &t->columns, &t->elements, &t->arrayStride, &t->matrixStride, &t->elementSize, &t->size})
        *v = r.U32();
    if (t->rows > 4 || t->columns > 4) return r.Fail<std::shared_ptr<const TypeLayout>>();
    // A floor for one member: 8 bytes of name length, 4 of offset and at least 8 for its type. It
    // only limits the count; the reads themselves find the real end.
    std::uint32_t members = r.Count(8 + 4 + 8);
    for (std::uint32_t i = 0; i < members && r.Ok(); ++i) {
        MemberLayout m;
        m.name = r.String();
        m.offset = r.U32();
        m.type = ReadType(r, depth + 1);
        t->members.push_back(std::move(m));
    }
    if (r.U8()) t->element = ReadType(r, depth + 1);
    if (!r.Ok()) return nullptr;
    return t;
}

void WriteProgram(Writer& w, const PassProgram& p) {
    for (const auto& s : p.glsl) w.Bytes(s);
    w.U32(static_cast<std::uint32_t>(p.textures.size()));
    for (const auto& t : p.textures) {
        w.U32(t.unit);
        w.U64(t.texture);
        // A sampler of -1 goes out as 0xFFFFFFFF, and the cast in ReadProgram brings it back.
        w.U32(static_cast<std::uint32_t>(t.sampler));
    }
    w.U32(static_cast<std::uint32_t>(p.constantBuffers.size()));
    for (auto b : p.constantBuffers) w.U32(b);
    w.Bytes(p.inputSignature);
    for (auto s : p.streamOutput.strides) w.U32(s);
    w.U8(p.streamOutput.geometryShader ? 1 : 0);
    w.U32(static_cast<std::uint32_t>(p.streamOutput.primitive));
    w.U8(p.streamOutput.rasterize ? 1 : 0);
}

// Checks every index against this build's description, because an index past those lists would
// reach outside them later. On false, `p` may be half filled and the caller must drop the whole
// entry.
bool ReadProgram(Reader& r, const EffectDescription& d, PassProgram& p) {
    for (auto& s : p.glsl) s = r.String();
    // Exactly one binding: 4 bytes of unit, 8 of texture and 4 of sampler.
    std::uint32_t textures = r.Count(16);
    for (std::uint32_t i = 0; i < textures && r.Ok(); ++i) {
        TextureBinding t;
        t.unit = r.U32();
        std::uint64_t texture = r.U64();
        t.sampler = static_cast<int>(r.U32());
        if (texture >= d.variables.size() || t.sampler < -1 || t.sampler >= static_cast<int>(d.variables.size()) ||
            t.unit >= 128) {
            return false;
        }
        t.texture = static_cast<std::size_t>(texture);
        p.textures.push_back(t);
    }
    std::uint32_t buffers = r.Count(4);
    for (std::uint32_t i = 0; i < buffers && r.Ok(); ++i) {
        std::uint32_t b = r.U32();
        if (b >= d.constantBuffers.size()) return false;
        p.constantBuffers.push_back(b);
    }
    p.inputSignature = r.Blob();
    // The signature is decoded only to prove that it can be; the elements are dropped. An empty
    // signature is accepted.
    std::vector<d3d10::SignatureElement> elements;
    if (!p.inputSignature.empty() &&
        !d3d10::DecodeInputSignature(p.inputSignature.data(), p.inputSignature.size(), elements)) {
        return false;
    }
    for (auto& s : p.streamOutput.strides) s = r.U32();
    p.streamOutput.geometryShader = r.U8() != 0;
    const std::uint32_t primitive = r.U32();
    p.streamOutput.primitive = static_cast<d3d10::StreamPrimitive>(primitive);
    p.streamOutput.rasterize = r.U8() != 0;
    return r.Ok() && primitive <= static_cast<std::uint32_t>(d3d10::StreamPrimitive::Triangles);
}

// The header every entry starts with: magic, format, the key, and a checksum of what follows.
std::string Framed(const char (&magic)[8], const EffectCacheKey& key, const std::string& payload) {
    Writer w;
    for (char c : magic) w.U8(static_cast<std::uint8_t>(c));
    w.U32(kFormatVersion);
    w.Bytes(key.material);
    // The size lets Unframe notice a cut or lengthened file before it spends time on the checksum.
    w.U64(payload.size());
    w.U64(Hash(payload, 0));
    return w.Data() + payload;
}

// The payload of a framed entry, or false when anything about the frame is off.
bool Unframe(const char (&magic)[8], const EffectCacheKey& key, const std::string& file, std::size_t& payloadAt) {
    Reader r(file);
    for (char c : magic) {
        if (r.U8() != static_cast<std::uint8_t>(c)) return false;
    }
    if (r.U32() != kFormatVersion) return false;
    // The file name is only a hash, so two keys could share it; comparing the whole material
    // settles which one this is.
    if (r.String() != key.material) return false;
    std::uint64_t size = r.U64();
    std::uint64_t checksum = r.U64();
    // The size must match what is left exactly, which also keeps the subtraction below from going
    // negative. In a 500-byte file with a size of 300 the payload starts at 200.
    if (!r.Ok() || size != r.Left()) return false;
    payloadAt = file.size() - static_cast<std::size_t>(size);
    return Hash(file.substr(payloadAt), 0) == checksum;
}

bool ReadEntry(const std::filesystem::path& path, std::string& contents) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    // Tested before the file is opened, since opening a pipe could block, and before the buffer is
    // sized.
    if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kMaxEntryBytes) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    contents.resize(static_cast<std::size_t>(info.st_size));
    file.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    // A file that shrank after stat gives a short count and is refused.
    return static_cast<std::size_t>(file.gcount()) == contents.size();
}

bool WriteEntry(const std::filesystem::path& path, const std::string& contents) {
    static std::atomic<unsigned> serial{0};
    std::error_code error;
    // A failure here needs no test of its own: without the folder, opening the temporary file
    // fails.
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::path temporary = path;
    // The process id keeps processes apart and the serial keeps threads apart, so two writers of
    // one entry never share a temporary file. It lies in the entry's own folder, so the rename
    // stays within one file system.
    temporary += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        // Pushes the buffered bytes out now, so that a full disk is seen by the test below and not
        // lost when the stream closes.
        file.flush();
        if (!file) {
            file.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace

std::string EffectCacheDirectory() {
    const char* enabled = std::getenv("PLATFORM_EFFECT_CACHE");
    if (enabled && std::strcmp(enabled, "0") == 0) return "";
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative path is ignored, as the XDG rules ask, and HOME is tried next.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/MirrorRoom/effects";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/MirrorRoom/effects";
    return "";
}

EffectCacheKey MakeEffectCacheKey(const EffectCacheKeyParts& parts) {
    // Each part is length-prefixed or counted, so neighbours cannot run together: files "ab", "c"
    // and "a", "bc" give different keys. The order of files and macros counts as well.
    Writer w;
    w.Bytes(std::string("compiler ") + EFFECT_COMPILER_VERSION);
    w.Bytes("glslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." + std::to_string(GLSLANG_VERSION_MINOR) + "." +
            std::to_string(GLSLANG_VERSION_PATCH) + GLSLANG_VERSION_FLAVOR);
    w.Bytes("spirv-cross " + std::to_string(SPVC_C_API_VERSION_MAJOR) + "." + std::to_string(SPVC_C_API_VERSION_MINOR) +
            "." + std::to_string(SPVC_C_API_VERSION_PATCH));
    w.U8(parts.strict ? 1 : 0);
    w.U8(parts.rowMajorDefault ? 1 : 0);
    w.U32(static_cast<std::uint32_t>(parts.files.size()));
    for (const auto& f : parts.files) w.Bytes(f);
    w.U32(static_cast<std::uint32_t>(parts.macros.size()));
    for (const auto& [name, value] : parts.macros) {
        w.Bytes(name);
        w.Bytes(value);
    }
    w.Bytes(parts.compilerInput ? *parts.compilerInput : std::string());
    EffectCacheKey key;
    key.material = w.Data();
    // Two hashes of the same material with different seeds make a name of 32 hex digits.
    key.name = Hex(Hash(key.material, 0)) + Hex(Hash(key.material, 0x9E3779B97F4A7C15ull));
    return key;
}

bool LoadCachedCompile(const std::string& directory, const EffectCacheKey& key, const EffectDescription& d,
                       CachedCompile& out) {
    std::string file;
    if (!ReadEntry(std::filesystem::path(directory) / (key.name + ".compiled"), file)) {
        // No readable file counts as a miss; a file that is there but fails a later check counts
        // as rejected.
        ++misses;
        return false;
    }
    std::size_t payload = 0;
    bool ok = Unframe(kCompileMagic, key, file, payload);
    CachedCompile compile;
    if (ok) {
        Reader r(file, payload);
        // The smallest block: 8 bytes of name length, 4 of size and 4 of member count.
        std::uint32_t blocks = r.Count(8 + 4 + 4);
        for (std::uint32_t i = 0; i < blocks && r.Ok(); ++i) {
            BlockLayout b;
            b.name = r.String();
            b.size = r.U32();
            std::uint32_t members = r.Count(8 + 4 + 8);
            for (std::uint32_t m = 0; m < members && r.Ok(); ++m) {
                MemberLayout member;
                member.name = r.String();
                member.offset = r.U32();
                member.type = ReadType(r, 0);
                b.members.push_back(std::move(member));
            }
            compile.blocks.push_back(std::move(b));
        }
        std::uint32_t techniques = r.Count(4);
        // Technique and pass counts must equal those of this build's description, so that the same
        // pair of indices names the same pass in both.
        ok = r.Ok() && techniques == d.techniques.size();
        for (std::uint32_t t = 0; ok && t < techniques; ++t) {
            std::uint32_t passes = r.Count(3 * 8);
            ok = r.Ok() && passes == d.techniques[t].passes.size();
            compile.passes.emplace_back();
            for (std::uint32_t p = 0; ok && p < passes; ++p) {
                PassProgram program;
                ok = ReadProgram(r, d, program);
                compile.passes.back().push_back(std::move(program));
            }
        }
        ok = ok && r.AtEnd();
    }
    if (!ok) {
        ++rejected;
        return false;
    }
    // `out` is untouched until this point, so a rejected entry leaves the caller's object as it
    // was.
    out = std::move(compile);
    ++hits;
    return true;
}

void StoreCachedCompile(const std::string& directory, const EffectCacheKey& key, const CachedCompile& compile) {
    Writer w;
    w.U32(static_cast<std::uint32_t>(compile.blocks.size()));
    for (const auto& b : compile.blocks) {
        w.Bytes(b.name);
        w.U32(b.size);
        w.U32(static_cast<std::uint32_t>(b.members.size()));
        for (const auto& m : b.members) {
            w.Bytes(m.name);
            w.U32(m.offset);
            WriteType(w, *m.type);
        }
    }
    w.U32(static_cast<std::uint32_t>(compile.passes.size()));
    for (const auto& technique : compile.passes) {
        w.U32(static_cast<std::uint32_t>(technique.size()));
        for (const auto& p : technique) WriteProgram(w, p);
    }
    if (WriteEntry(std::filesystem::path(directory) / (key.name + ".compiled"), Framed(kCompileMagic, key, w.Data()))) {
        ++stored;
    } else {
        ++storeFailures;
    }
}

bool LoadProgramBinaries(const std::string& directory, const EffectCacheKey& key, const std::string& driver,
                         std::vector<ProgramBinary>& out) {
    std::string file;
    // The driver identity goes into both the stored key and the file name, so one effect can keep
    // a file for each driver, and a file that belongs to another driver fails in Unframe.
    EffectCacheKey binaryKey{key.material + driver, Hex(Hash(driver, 0))};
    if (!ReadEntry(std::filesystem::path(directory) / (key.name + "." + binaryKey.name + ".glb"), file)) return false;
    std::size_t payload = 0;
    if (!Unframe(kBinaryMagic, binaryKey, file, payload)) {
        ++rejected;
        return false;
    }
    Reader r(file, payload);
    // One binary takes at least 4 bytes of format and 8 of length; an empty binary is exactly
    // that.
    std::uint32_t count = r.Count(4 + 8);
    std::vector<ProgramBinary> binaries;
    for (std::uint32_t i = 0; i < count && r.Ok(); ++i) {
        ProgramBinary b;
        b.format = r.U32();
        b.bytes = r.Blob();
        binaries.push_back(std::move(b));
    }
    if (!r.AtEnd()) {
        ++rejected;
        return false;
    }
    out = std::move(binaries);
    return true;
}

void StoreProgramBinaries(const std::string& directory, const EffectCacheKey& key, const std::string& driver,
                          const std::vector<ProgramBinary>& binaries) {
    EffectCacheKey binaryKey{key.material + driver, Hex(Hash(driver, 0))};
    Writer w;
    w.U32(static_cast<std::uint32_t>(binaries.size()));
    for (const auto& b : binaries) {
        w.U32(b.format);
        w.Bytes(b.bytes);
    }
    if (WriteEntry(std::filesystem::path(directory) / (key.name + "." + binaryKey.name + ".glb"),
                   Framed(kBinaryMagic, binaryKey, w.Data()))) {
        ++binariesStored;
    } else {
        ++storeFailures;
    }
}

EffectCacheCounters EffectCacheStatistics() {
    // The counters are read one after another, so while other threads are working the values need
    // not belong to one instant.
    EffectCacheCounters c;
    c.hits = hits;
    c.misses = misses;
    c.rejected = rejected;
    c.stored = stored;
    c.storeFailures = storeFailures;
    c.binariesLoaded = binariesLoaded;
    c.binariesStored = binariesStored;
    return c;
}

// LoadProgramBinaries leaves this counter alone; reading a file is not yet a program, so the
// caller reports each one.
void CountProgramBinaryLoaded() { ++binariesLoaded; }

}  // namespace platform::effect
