// The token level of the X format: one reader for the text form and one for the binary form, both
// behind the interface the object parser uses. Every read is bounded by the bytes that remain; a
// malformed stream throws XFileError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/com.h"

namespace platform::d3d9 {

struct XFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What comes next where an object, a reference or the end of the enclosing body may stand.
// Templates met there are parsed and skipped by the reader.
struct XElement {
    enum class Kind { End, Close, Object, Reference };
    Kind kind = Kind::End;
    std::string type;  // the template name of an object
    std::string name;  // the object's name or the referenced name; may be empty
    GUID guid{};
    bool hasGuid = false;
    std::size_t offset = 0;  // where an object's header starts in the body
};

class XReader {
public:
    virtual ~XReader() = default;

    // The next object header (consumed up to and including its '{' and optional class id), reference
    // (consumed whole), closing brace (consumed) or end of data.
    virtual XElement Next() = 0;
    // Data members, separators before them skipped.
    virtual std::uint32_t ReadUint() = 0;
    virtual float ReadFloat() = 0;
    virtual std::string ReadString() = 0;
    // Consumes the rest of an object body whose header Next() returned, nested objects included.
    virtual void SkipBody() = 0;
    // An upper bound on the number of numbers still readable: counts are checked against it before
    // anything is allocated for them.
    virtual std::uint64_t ValueCapacity() const = 0;
    // Throws when numbers of the current body were left unread (binary lists carry their own counts).
    virtual void EndData() = 0;
    // The bytes of the body read so far: where a failure is reported.
    virtual std::size_t Offset() const = 0;

    // The names of the templates met and skipped, in file order: the format's declarations of its types,
    // which the parser knows already.
    std::vector<std::string> skippedTemplates;
};

std::unique_ptr<XReader> MakeTextReader(const char* data, std::size_t size);
// `doubles`: the header's float size is 64 bits.
std::unique_ptr<XReader> MakeBinaryReader(const std::uint8_t* data, std::size_t size, bool doubles);

// Checks `count` items of `valuesPerItem` numbers each against what the reader can still hold.
void CheckCount(const XReader& reader, std::uint64_t count, std::uint64_t valuesPerItem, const char* what);

}  // namespace platform::d3d9
