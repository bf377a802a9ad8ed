/*
 * Copies message text into a COM blob that owns its bytes.
 */
#include "platform/d3dx10/effect/runtime/blob.h"

#include <vector>

#include "platform/core/object.h"

namespace platform::effect {
namespace {

class Blob final : public Object<ID3D10Blob> {
public:
    explicit Blob(const std::string& text) : Object("ID3D10Blob"), bytes_(text.begin(), text.end()) {
        // The size counts this terminator: "abc" gives 4 bytes, and empty text still gives 1.
        bytes_.push_back('\0');
    }
    LPVOID GetBufferPointer() override { return bytes_.data(); }
    SIZE_T GetBufferSize() override { return bytes_.size(); }

private:
    std::vector<char> bytes_;
};

}  // namespace

ID3D10Blob* MakeTextBlob(const std::string& text) { return new Blob(text); }

}  // namespace platform::effect
