// Buffers and 2D textures: immutable GL storage behind the Direct3D resource descriptions.
#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "platform/d3d10/device_child.h"
#include "platform/d3d10/formats.h"
#include "platform/d3d10/stream_output.h"

namespace platform::d3d10 {

class Buffer final : public DeviceChild<ID3D10Buffer> {
public:
    Buffer(Device* device, ID3D10Device* deviceInterface, const D3D10_BUFFER_DESC& desc,
           const D3D10_SUBRESOURCE_DATA* initialData);
    ~Buffer() override;

    static HRESULT Validate(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData);

    void GetType(D3D10_RESOURCE_DIMENSION* type) override;
    HRESULT Map(D3D10_MAP mapType, UINT mapFlags, void** data) override;
    void Unmap() override;
    void GetDesc(D3D10_BUFFER_DESC* desc) override;

    GLuint Name() const { return name_; }
    const D3D10_BUFFER_DESC& Desc() const { return desc_; }
    // What stream output last wrote into the buffer (for DrawAuto and appending targets).
    StreamOutputRecord& StreamOutputState() { return streamOutput_; }

protected:
    void* Query(REFIID riid) override;

private:
    D3D10_BUFFER_DESC desc_;
    GLuint name_ = 0;
    bool mapped_ = false;
    StreamOutputRecord streamOutput_;
};

class Texture2D final : public DeviceChild<ID3D10Texture2D> {
public:
    // `desc` must have passed Validate; MipLevels is already resolved.
    Texture2D(Device* device, ID3D10Device* deviceInterface, const D3D10_TEXTURE2D_DESC& desc,
              const D3D10_SUBRESOURCE_DATA* initialData);
    ~Texture2D() override;

    // Checks the description as the platform does and fills in a MipLevels of 0.
    static HRESULT Validate(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            D3D10_TEXTURE2D_DESC& resolved);

    void GetType(D3D10_RESOURCE_DIMENSION* type) override;
    HRESULT Map(UINT subresource, D3D10_MAP mapType, UINT mapFlags, D3D10_MAPPED_TEXTURE2D* mapped) override;
    void Unmap(UINT subresource) override;
    void GetDesc(D3D10_TEXTURE2D_DESC* desc) override;

    GLuint Name() const { return name_; }
    GLenum Target() const { return target_; }
    const D3D10_TEXTURE2D_DESC& Desc() const { return desc_; }
    const FormatInfo& Storage() const { return *storage_; }
    UINT MipWidth(UINT mip) const { return desc_.Width >> mip ? desc_.Width >> mip : 1; }
    UINT MipHeight(UINT mip) const { return desc_.Height >> mip ? desc_.Height >> mip : 1; }
    // Writes one subresource from memory laid out with `pitch` bytes between rows (or block rows).
    void Upload(UINT mip, UINT slice, const void* data, UINT pitch);
    UINT RowBytes(UINT mip) const;
    UINT RowCount(UINT mip) const;

protected:
    void* Query(REFIID riid) override;

private:
    D3D10_TEXTURE2D_DESC desc_;
    const FormatInfo* storage_;
    GLuint name_ = 0;
    GLenum target_ = 0;
    // CPU copy of the subresource being mapped (dynamic and staging textures).
    std::vector<unsigned char> mapping_;
    UINT mappedSubresource_ = ~0u;
    bool mappedForWrite_ = false;
};

// The implementation behind a resource interface, or null for a foreign or null pointer.
Texture2D* AsTexture2D(ID3D10Resource* resource);
Buffer* AsBuffer(ID3D10Resource* resource);
inline Texture2D* Impl(ID3D10Texture2D* texture) { return static_cast<Texture2D*>(texture); }
inline Buffer* Impl(ID3D10Buffer* buffer) { return static_cast<Buffer*>(buffer); }

}  // namespace platform::d3d10
