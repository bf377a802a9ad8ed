// The binary form of the X format: little-endian 16-bit tokens, some followed by a record (names,
// strings, integers, class ids, integer lists, float lists). Every record length is checked against
// the bytes that remain before it is read.
#include <cstring>

#include "platform/d3d9/xfile/x_reader.h"

namespace platform::d3d9 {
namespace {

enum Token : std::uint16_t {
    kName = 1,
    kString = 2,
    kInteger = 3,
    kGuid = 5,
    kIntegerList = 6,
    kFloatList = 7,
    kOpenBrace = 10,
    kCloseBrace = 11,
    kOpenParen = 12,
    kCloseParen = 13,
    kOpenBracket = 14,
    kCloseBracket = 15,
    kOpenAngle = 16,
    kCloseAngle = 17,
    kDot = 18,
    kComma = 19,
    kSemicolon = 20,
    kTemplate = 31,
    kFirstType = 40,  // WORD, DWORD, FLOAT, DOUBLE, CHAR, UCHAR, SWORD, SDWORD, VOID, LPSTR, UNICODE,
    kLastType = 52,   // CSTRING, ARRAY
};

// Indexed by token minus kFirstType, so the order and the 13 entries must match the tokens 40 to
// 52: token 41 is entry 1, "DWORD".
const char* const kTypeNames[] = {"WORD",   "DWORD", "FLOAT", "DOUBLE",  "CHAR",    "UCHAR", "SWORD",
                                  "SDWORD", "VOID",  "LPSTR", "UNICODE", "CSTRING", "ARRAY"};

// A cursor over bytes it does not own. Next opens objects, the Read methods take the values inside
// them, and a number list may be spread over many calls, with `listLeft_` remembering how much is
// unread. While it is not 0, `p_` stands on raw numbers, not on a token, so token-reading calls
// must first make sure that the list is used up.
class BinaryReader final : public XReader {
public:
    BinaryReader(const std::uint8_t* data, std::size_t size, bool doubles)
        : begin_(data), p_(data), end_(data + size), floatBytes_(doubles ? 8 : 4) {}

    std::size_t Offset() const override { return std::size_t(p_ - begin_); }

    // For an object this returns with its '{', and a class id if there is one, already consumed,
    // so the next call meets the body. At the end of the data the element comes back as
    // default-constructed.
    XElement Next() override {
        // Without this, numbers left over from a list would be taken for tokens.
        EndData();
        for (;;) {
            XElement e;
            if (p_ == end_) return e;
            e.offset = Offset();
            std::uint16_t t = ReadToken();
            switch (t) {
                case kComma:
                case kSemicolon:
                    continue;
                case kCloseBrace:
                    e.kind = XElement::Kind::Close;
                    return e;
                // A brace with no type in front of it is a reference to an object defined
                // elsewhere, not a new object.
                case kOpenBrace:
                    ReadReference(e);
                    return e;
                case kTemplate:
                    SkipTemplate();
                    continue;
                // The first name is the object's type; its own name, if any, follows. `Mesh m1 {`
                // is stored as name "Mesh", name "m1", open brace.
                case kName:
                    e.type = ReadNameRecord();
                    break;
                default:
                    if (t < kFirstType || t > kLastType) throw XFileError("data where an object was expected");
                    e.type = kTypeNames[t - kFirstType];
                    break;
            }
            e.kind = XElement::Kind::Object;
            std::uint16_t after = ReadToken();
            if (after == kName) {
                e.name = ReadNameRecord();
                after = ReadToken();
            }
            if (after != kOpenBrace) throw XFileError("expected '{' after an object's name");
            // Only peeked at, because any other token already belongs to the body and must be left
            // for the caller.
            if (PeekToken() == kGuid) {
                ReadToken();
                e.guid = ReadGuidRecord();
                e.hasGuid = true;
            }
            return e;
        }
    }

    // Takes the next number of the open list, or finds the next integer or integer list. A list
    // holding 3, 0, 1, 2 can thus serve four calls, the first reading a face's corner count and
    // the others its indices.
    std::uint32_t ReadUint() override {
        if (listLeft_ == 0) {
            for (;;) {
                std::uint16_t t = ReadToken();
                if (t == kComma || t == kSemicolon) continue;
                if (t == kInteger) return ReadU32();
                if (t != kIntegerList) throw XFileError("an integer was expected");
                StartList(false);
                // An empty list supplies no value, so the search goes on with the token after it.
                if (listLeft_ != 0) break;
            }
        }
        // Reached only when a float list is still partly unread; the type is checked before the
        // count so that nothing is consumed.
        if (listIsFloat_) throw XFileError("an integer was expected, the file holds a float");
        --listLeft_;
        return ReadU32();
    }

    // Works like ReadUint but accepts only float lists: integers are refused, not converted. In a
    // file of doubles each value takes 8 bytes and is narrowed to float.
    float ReadFloat() override {
        if (listLeft_ == 0) {
            for (;;) {
                std::uint16_t t = ReadToken();
                if (t == kComma || t == kSemicolon) continue;
                if (t != kFloatList) throw XFileError("a float list was expected");
                StartList(true);
                if (listLeft_ != 0) break;
            }
        }
        if (!listIsFloat_) throw XFileError("a float was expected, the file holds an integer");
        --listLeft_;
        if (floatBytes_ == 4) {
            float f;
            Need(4);
            // Copied bytewise because `p_` need not be aligned for a float.
            std::memcpy(&f, p_, 4);
            p_ += 4;
            return f;
        }
        double d;
        Need(8);
        std::memcpy(&d, p_, 8);
        p_ += 8;
        return static_cast<float>(d);
    }

    std::string ReadString() override {
        if (listLeft_ != 0) throw XFileError("a string was expected inside a number list");
        std::uint16_t t;
        do t = ReadToken();
        while (t == kComma || t == kSemicolon);
        if (t != kString) throw XFileError("a string was expected");
        std::uint32_t count = ReadU32();
        Need(count);
        std::string s(reinterpret_cast<const char*>(p_), count);
        p_ += count;
        // The terminator is a separator token, written as a 16- or a 32-bit value.
        if (end_ - p_ >= 2 && (PeekToken() == kComma || PeekToken() == kSemicolon)) {
            p_ += 2;
            // As 32 bits a semicolon is 14 00 00 00: token 20, then a zero that belongs to it.
            // Left behind, that zero would be read as the next token. The size tests let a string
            // end the data without an error.
            if (end_ - p_ >= 2 && PeekToken() == 0) p_ += 2;
        }
        return s;
    }

    // Expects the opening brace to be consumed already, hence the depth of 1, and stops behind the
    // matching close. Records are stepped over by their length, so bytes inside a string that
    // happen to look like a brace do not change the depth.
    void SkipBody() override {
        listLeft_ = 0;
        std::size_t depth = 1;
        while (depth != 0) {
            if (p_ == end_) throw XFileError("unterminated object");
            std::uint16_t t = ReadToken();
            if (t == kOpenBrace) {
                ++depth;
            } else if (t == kCloseBrace) {
                --depth;
            } else {
                SkipRecord(t);
            }
        }
    }

    // An upper bound on the numbers still to come, since none takes less than 4 bytes. Unread list
    // values are counted twice: 10 of them in the last 40 bytes give 20. The bound can therefore
    // be too high but not too low.
    std::uint64_t ValueCapacity() const override { return listLeft_ + static_cast<std::uint64_t>(end_ - p_) / 4; }

    void EndData() override {
        if (listLeft_ != 0) throw XFileError("more numbers than the object's template holds");
    }

private:
    // Compares with the bytes left instead of forming `p_ + n`, which could run past the buffer or
    // overflow. It relies on `p_` never passing `end_`, so each advance must follow such a check.
    void Need(std::uint64_t n) const {
        if (n > static_cast<std::uint64_t>(end_ - p_)) throw XFileError("truncated record");
    }

    std::uint16_t PeekToken() const {
        Need(2);
        return static_cast<std::uint16_t>(p_[0] | (p_[1] << 8));
    }

    std::uint16_t ReadToken() {
        std::uint16_t t = PeekToken();
        p_ += 2;
        return t;
    }

    std::uint32_t ReadU32() {
        Need(4);
        std::uint32_t v = std::uint32_t(p_[0]) | (std::uint32_t(p_[1]) << 8) | (std::uint32_t(p_[2]) << 16) |
                          (std::uint32_t(p_[3]) << 24);
        p_ += 4;
        return v;
    }

    std::string ReadNameRecord() {
        std::uint32_t count = ReadU32();
        // Checked before the string is built, so a wild length does not cause a huge allocation.
        Need(count);
        std::string s(reinterpret_cast<const char*>(p_), count);
        p_ += count;
        return s;
    }

    GUID ReadGuidRecord() {
        // Covers the whole record at once: ReadU32 moves on by 4, and the 12 bytes after it are
        // then read directly.
        Need(16);
        GUID g{};
        g.Data1 = ReadU32();
        g.Data2 = static_cast<std::uint16_t>(p_[0] | (p_[1] << 8));
        g.Data3 = static_cast<std::uint16_t>(p_[2] | (p_[3] << 8));
        std::memcpy(g.Data4, p_ + 4, 8);
        p_ += 12;
        return g;
    }

    void StartList(bool isFloat) {
        std::uint32_t count = ReadU32();
        // Multiplied in 64 bits, because 0x40000000 entries of 4 bytes would wrap to 0 in 32 bits
        // and pass the check.
        Need(std::uint64_t(count) * (isFloat ? floatBytes_ : 4));
        listLeft_ = count;
        listIsFloat_ = isFloat;
    }

    // Skips the record that follows a token, checking that the token exists.
    void SkipRecord(std::uint16_t t) {
        switch (t) {
            case kName:
            case kString: {
                std::uint32_t count = ReadU32();
                Need(count);
                p_ += count;
                return;
            }
            case kInteger:
                Need(4);
                p_ += 4;
                return;
            case kGuid:
                Need(16);
                p_ += 16;
                return;
            case kIntegerList:
            case kFloatList: {
                // The size of an entry must agree with StartList, or skipping and reading would
                // end at different places.
                std::uint64_t bytes = std::uint64_t(ReadU32()) * (t == kFloatList ? floatBytes_ : 4);
                Need(bytes);
                p_ += bytes;
                return;
            }
            case kOpenParen:
            case kCloseParen:
            case kOpenBracket:
            case kCloseBracket:
            case kOpenAngle:
            case kCloseAngle:
            case kDot:
            case kComma:
            case kSemicolon:
            case kTemplate:
                return;
            case 0:
                return;  // the upper half of a 32-bit string terminator
            default:
                // Type tokens carry no record; they turn up inside template bodies, which are
                // skipped through here too.
                if (t >= kFirstType && t <= kLastType) return;
                throw XFileError("unknown token");
        }
    }

    // Starts behind the '{' and also consumes the '}', so unlike an object a reference leaves no
    // body to read or skip. It may hold a name, a class id, or both in that order.
    void ReadReference(XElement& e) {
        e.kind = XElement::Kind::Reference;
        std::uint16_t t = ReadToken();
        if (t == kName) {
            e.name = ReadNameRecord();
            t = ReadToken();
        }
        if (t == kGuid) {
            e.guid = ReadGuidRecord();
            e.hasGuid = true;
            t = ReadToken();
        }
        if (e.name.empty() && !e.hasGuid) throw XFileError("empty reference");
        if (t != kCloseBrace) throw XFileError("expected '}' closing a reference");
    }

    // Keeps only the template's name; its member definitions are stepped over, as the layouts of
    // the objects are not taken from them.
    void SkipTemplate() {
        if (ReadToken() != kName) throw XFileError("a template needs a name");
        skippedTemplates.push_back(ReadNameRecord());
        if (ReadToken() != kOpenBrace) throw XFileError("expected '{' after a template's name");
        SkipBody();
    }

    const std::uint8_t* begin_;
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    unsigned floatBytes_;
    // Numbers of the current list not yet read; `listIsFloat_` has a meaning only while this is
    // not 0.
    std::uint32_t listLeft_ = 0;
    bool listIsFloat_ = false;
};

}  // namespace

// The bytes are not copied, so `data` must outlive the reader.
std::unique_ptr<XReader> MakeBinaryReader(const std::uint8_t* data, std::size_t size, bool doubles) {
    return std::make_unique<BinaryReader>(data, size, doubles);
}

}  // namespace platform::d3d9
