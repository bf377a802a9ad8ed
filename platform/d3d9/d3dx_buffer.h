// ID3DXBuffer: a block of bytes handed out by the utility library (materials, adjacency).
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/d3d9.h"

namespace platform::d3d9 {

class Buffer final : public Object<ID3DXBuffer> {
public:
    explicit Buffer(std::vector<std::uint8_t> bytes) : Object("ID3DXBuffer"), bytes_(std::move(bytes)) {}
    LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace platform::d3d9
