/*
 * Implements buffers and 2D textures on GL objects whose size and format are fixed at creation.
 * The static Validate functions judge a description first, and the constructors then allocate from
 * it without checking again, so validation has to come before construction; for textures it also
 * yields the resolved description to construct from. Mapping a buffer hands out GL's own pointer,
 * while mapping a texture hands out a CPU copy that Unmap uploads again if it was mapped for
 * writing. Either kind holds one mapping at a time, and the storage flags chosen at creation
 * decide which buffer mappings can succeed.
 */
#include "platform/d3d10/resources.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d10/device.h"

namespace platform::d3d10 {
namespace {

// Both Validate functions test against the complement of these masks, so a single bit outside them
// makes a description invalid.
constexpr UINT kKnownBindFlags = D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_INDEX_BUFFER | D3D10_BIND_CONSTANT_BUFFER |
                                 D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_STREAM_OUTPUT | D3D10_BIND_RENDER_TARGET |
                                 D3D10_BIND_DEPTH_STENCIL;
constexpr UINT kKnownCpuFlags = D3D10_CPU_ACCESS_WRITE | D3D10_CPU_ACCESS_READ;
// 4096 registers of 16 bytes, 65536 bytes in all.
constexpr UINT kMaxConstantBufferBytes = 4096 * 16;

// The CPU access each usage demands, as the platform checks it.
bool UsageAllows(D3D10_USAGE usage, UINT cpuAccess, UINT bindFlags) {
    switch (usage) {
        case D3D10_USAGE_DEFAULT:
        case D3D10_USAGE_IMMUTABLE:
            return cpuAccess == 0;
        case D3D10_USAGE_DYNAMIC:
            // Equality rather than a bit test: a dynamic resource that also asks for read access
            // is refused.
            return cpuAccess == D3D10_CPU_ACCESS_WRITE;
        case D3D10_USAGE_STAGING:
            // Staging memory needs at least one direction of CPU access and can't be bound to the
            // pipeline.
            return cpuAccess != 0 && bindFlags == 0;
    }
    // A usage outside the enumeration ends up here and is refused.
    return false;
}

// Counts the halvings of the larger side down to 1, plus the top level. 256x64 gives 8 halvings
// and so 9 levels; 5x3 goes 5, 2, 1 and gives 3.
UINT FullMipChain(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT size = std::max(width, height); size > 1; size >>= 1) ++levels;
    return levels;
}

}  // namespace

// ---- Buffer ---------------------------------------------------------------------------------------

HRESULT Buffer::Validate(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData) {
    // The null test has to come first, since the rest of the function reads through desc.
    if (!desc || desc->ByteWidth == 0) return E_INVALIDARG;
    if (desc->BindFlags & ~kKnownBindFlags) return E_INVALIDARG;
    if (desc->BindFlags & (D3D10_BIND_RENDER_TARGET | D3D10_BIND_DEPTH_STENCIL)) return E_INVALIDARG;
    if (desc->CPUAccessFlags & ~kKnownCpuFlags) return E_INVALIDARG;
    if (!UsageAllows(desc->Usage, desc->CPUAccessFlags, desc->BindFlags)) return E_INVALIDARG;
    // The counterpart of the staging rule in UsageAllows: staging must have no bind flags, and the
    // other usages must have at least one.
    if (desc->Usage != D3D10_USAGE_STAGING && desc->BindFlags == 0) return E_INVALIDARG;
    if (desc->BindFlags & D3D10_BIND_CONSTANT_BUFFER) {
        // A constant buffer is bound as nothing else and is whole 16-byte registers.
        if (desc->BindFlags != D3D10_BIND_CONSTANT_BUFFER) return E_INVALIDARG;
        // 32 bytes pass and 20 fail, because 20 would end in the middle of a register.
        if (desc->ByteWidth % 16 != 0 || desc->ByteWidth > kMaxConstantBufferBytes) return E_INVALIDARG;
    }
    if (desc->MiscFlags & ~D3D10_RESOURCE_MISC_SHARED) return E_INVALIDARG;
    // The storage of an immutable buffer can be neither mapped nor updated later, so its contents
    // must arrive at creation.
    if (desc->Usage == D3D10_USAGE_IMMUTABLE && !initialData) return E_INVALIDARG;
    if (initialData && !initialData->pSysMem) return E_INVALIDARG;
    return S_OK;
}

Buffer::Buffer(Device* device, ID3D10Device* deviceInterface, const D3D10_BUFFER_DESC& desc,
               const D3D10_SUBRESOURCE_DATA* initialData)
    : DeviceChild("ID3D10Buffer", device, deviceInterface), desc_(desc) {
    // The storage is allocated once and can't be resized; the flags gathered below settle for good
    // how the client may touch it.
    glCreateBuffers(1, &name_);
    // Immutable usage keeps 0, which leaves the initial pointer as the client's one way to fill
    // the buffer.
    GLbitfield flags = 0;
    // GL requires this bit for later glNamedBufferSubData calls on the storage; without a map bit,
    // default buffers can't be mapped.
    if (desc.Usage == D3D10_USAGE_DEFAULT) flags = GL_DYNAMIC_STORAGE_BIT;
    if (desc.Usage == D3D10_USAGE_DYNAMIC) flags = GL_MAP_WRITE_BIT;
    // Mirrors the CPU flags, so that Map, which tests those same flags, requests no access the
    // storage lacks.
    if (desc.Usage == D3D10_USAGE_STAGING) {
        if (desc.CPUAccessFlags & D3D10_CPU_ACCESS_READ) flags |= GL_MAP_READ_BIT;
        if (desc.CPUAccessFlags & D3D10_CPU_ACCESS_WRITE) flags |= GL_MAP_WRITE_BIT;
    }
    // A null source is valid and leaves the contents undefined until something writes them.
    glNamedBufferStorage(name_, desc.ByteWidth, initialData ? initialData->pSysMem : nullptr, flags);
}

Buffer::~Buffer() {
    // The buffer can be destroyed while still mapped, so the mapping is ended before the name is
    // deleted.
    if (mapped_) glUnmapNamedBuffer(name_);
    glDeleteBuffers(1, &name_);
}

// Each cast picks the requested interface before the pointer becomes void*, so that the address
// fits what the caller will treat it as. Other identifiers go to the base class.
void* Buffer::Query(REFIID riid) {
    if (riid == IID_ID3D10Buffer) return static_cast<ID3D10Buffer*>(this);
    if (riid == IID_ID3D10Resource) return static_cast<ID3D10Resource*>(this);
    return DeviceChild::Query(riid);
}

void Buffer::GetType(D3D10_RESOURCE_DIMENSION* type) {
    if (type) *type = D3D10_RESOURCE_DIMENSION_BUFFER;
}

void Buffer::GetDesc(D3D10_BUFFER_DESC* desc) {
    if (desc) *desc = desc_;
}

// Maps the whole buffer. The access bits start at zero and are set for permitted combinations
// only, so zero afterwards means the usage, CPU flags and map type don't go together.
HRESULT Buffer::Map(D3D10_MAP mapType, UINT mapFlags, void** data) {
    // Cleared before any check, so that a failing call leaves the caller with null and not a stale
    // pointer.
    if (data) *data = nullptr;
    if (!data || mapped_ || mapFlags != 0) return E_INVALIDARG;
    GLbitfield access = 0;
    // Discard lets GL drop the old contents and supply fresh memory instead of waiting for pending
    // draws. No-overwrite skips synchronization altogether, so the caller must not touch bytes
    // that queued draws still read; constant buffers aren't given that mode.
    if (desc_.Usage == D3D10_USAGE_DYNAMIC) {
        if (mapType == D3D10_MAP_WRITE_DISCARD)
            access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
        else if (mapType == D3D10_MAP_WRITE_NO_OVERWRITE && !(desc_.BindFlags & D3D10_BIND_CONSTANT_BUFFER))
            access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    } else if (desc_.Usage == D3D10_USAGE_STAGING) {
        // A read-write mapping needs both CPU flags; one of them is enough only for its own
        // direction.
        bool read = desc_.CPUAccessFlags & D3D10_CPU_ACCESS_READ, write = desc_.CPUAccessFlags & D3D10_CPU_ACCESS_WRITE;
        if (mapType == D3D10_MAP_READ && read) access = GL_MAP_READ_BIT;
        if (mapType == D3D10_MAP_WRITE && write) access = GL_MAP_WRITE_BIT;
        if (mapType == D3D10_MAP_READ_WRITE && read && write) access = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT;
    }
    // Default and immutable buffers arrive here with zero as well, so they can't be mapped.
    if (!access) return E_INVALIDARG;
    void* pointer = glMapNamedBufferRange(name_, 0, desc_.ByteWidth, access);
    // mapped_ is still false here, so a failed mapping doesn't block a later attempt.
    if (!pointer) return E_OUTOFMEMORY;
    mapped_ = true;
    *data = pointer;
    return S_OK;
}

// Does nothing without an active mapping, so an extra call is harmless to GL's state.
void Buffer::Unmap() {
    if (!mapped_) return;
    glUnmapNamedBuffer(name_);
    mapped_ = false;
}

// Asks the object for its dimension before casting down. The type starts as unknown, so a GetType
// that writes nothing leads to null.
Buffer* AsBuffer(ID3D10Resource* resource) {
    if (!resource) return nullptr;
    D3D10_RESOURCE_DIMENSION type = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&type);
    return type == D3D10_RESOURCE_DIMENSION_BUFFER ? static_cast<Buffer*>(static_cast<ID3D10Buffer*>(resource))
                                                   : nullptr;
}

// ---- Texture2D ------------------------------------------------------------------------------------

HRESULT Texture2D::Validate(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            D3D10_TEXTURE2D_DESC& resolved) {
    if (!desc) return E_INVALIDARG;
    const D3D10_TEXTURE2D_DESC& d = *desc;
    if (d.Width == 0 || d.Height == 0 || d.Width > D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
        d.Height > D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION)
        return E_INVALIDARG;
    if (d.ArraySize == 0 || d.ArraySize > D3D10_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION) return E_INVALIDARG;
    // A MipLevels of 0 passes and stands for the full chain. A 256x256 texture therefore accepts 0
    // to 9, and 10 fails.
    const UINT fullChain = FullMipChain(d.Width, d.Height);
    if (d.MipLevels > fullChain) return E_INVALIDARG;
    const FormatInfo* format = FindTextureFormat(d.Format);
    if (!format) return E_INVALIDARG;
    // Multisampled textures are refused; the constructor allocates single-sample storage only.
    if (d.SampleDesc.Count != 1 || d.SampleDesc.Quality != 0) return E_INVALIDARG;
    if (d.BindFlags & ~kKnownBindFlags) return E_INVALIDARG;
    // These bindings apply to buffers, so they are known flags but still wrong for a texture.
    if (d.BindFlags &
        (D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_INDEX_BUFFER | D3D10_BIND_CONSTANT_BUFFER | D3D10_BIND_STREAM_OUTPUT))
        return E_INVALIDARG;
    if (d.CPUAccessFlags & ~kKnownCpuFlags) return E_INVALIDARG;
    if (!UsageAllows(d.Usage, d.CPUAccessFlags, d.BindFlags)) return E_INVALIDARG;

    // Each bind flag needs a format that can be bound that way; a typeless format takes the bindings of
    // the typed formats of its family.
    const bool typeless = format->caps & kCapTypeless;
    const bool wantsDepth = d.BindFlags & D3D10_BIND_DEPTH_STENCIL;
    const bool wantsTarget = d.BindFlags & D3D10_BIND_RENDER_TARGET;
    if (wantsDepth && wantsTarget) return E_INVALIDARG;
    // A typeless format qualifies if a depth format can be found to store it, the same lookup the
    // constructor repeats. A typed one must carry the capability itself.
    if (wantsDepth && !(typeless ? DepthStorageFor(*format) != nullptr : (format->caps & kCapDepthStencil) != 0))
        return E_INVALIDARG;
    if (wantsTarget && !typeless && !(format->caps & kCapRenderTarget)) return E_INVALIDARG;
    // Typeless formats skipped the capability test above, so this one still keeps compressed and
    // depth formats from becoming render targets.
    if (wantsTarget && (format->compressed || format->depth)) return E_INVALIDARG;
    if ((d.BindFlags & D3D10_BIND_SHADER_RESOURCE) && !typeless && !(format->caps & kCapTexture)) return E_INVALIDARG;
    // Only the top level must be whole 4x4 blocks. An 8x8 texture has mips of 2x2 and 1x1, which
    // the size calculations round up to one block.
    if (format->compressed && (d.Width % 4 != 0 || d.Height % 4 != 0)) return E_INVALIDARG;

    if (d.MiscFlags &
        ~(D3D10_RESOURCE_MISC_GENERATE_MIPS | D3D10_RESOURCE_MISC_SHARED | D3D10_RESOURCE_MISC_TEXTURECUBE))
        return E_INVALIDARG;
    // Cube faces are square and come in sixes: an ArraySize of 12 holds two cubes, and 8 fails.
    if ((d.MiscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE) && (d.ArraySize % 6 != 0 || d.Width != d.Height))
        return E_INVALIDARG;
    // The masked flags must equal both bits together; a texture with only one of the two bindings
    // fails.
    if ((d.MiscFlags & D3D10_RESOURCE_MISC_GENERATE_MIPS) &&
        (d.BindFlags & (D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE)) !=
            (D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE))
        return E_INVALIDARG;
    // Dynamic textures have exactly one subresource. The count is tested before 0 is resolved, so
    // 0 fails here even for a 1x1 texture.
    if (d.Usage == D3D10_USAGE_DYNAMIC && (d.MipLevels != 1 || d.ArraySize != 1)) return E_INVALIDARG;

    // Written before the last checks, so the result may be used only when S_OK is returned.
    resolved = d;
    if (resolved.MipLevels == 0) resolved.MipLevels = fullChain;
    if (d.Usage == D3D10_USAGE_IMMUTABLE && !initialData) return E_INVALIDARG;
    if (initialData) {
        // Initial data holds one entry per subresource, with all mips of a slice before the next
        // slice. With 3 levels and 2 slices, entry 4 is mip 1 of slice 1.
        for (UINT i = 0; i < resolved.MipLevels * resolved.ArraySize; ++i) {
            const D3D10_SUBRESOURCE_DATA& s = initialData[i];
            if (!s.pSysMem) return E_INVALIDARG;
            UINT mip = i % resolved.MipLevels;
            UINT width = std::max(1u, d.Width >> mip), height = std::max(1u, d.Height >> mip);
            // Compressed rows count whole blocks: a width of 10 gives (10 + 3) / 4 = 3 blocks.
            // Adding 3 keeps the partial block at the edge.
            UINT rowBytes = format->compressed ? (width + 3) / 4 * format->blockBytes : width * format->blockBytes;
            UINT rows = format->compressed ? (height + 3) / 4 : height;
            // The pitch matters only between rows, so a single-row mip may carry any value; the
            // constructor replaces it.
            if (rows > 1 && s.SysMemPitch < rowBytes) return E_INVALIDARG;
        }
    }
    return S_OK;
}

Texture2D::Texture2D(Device* device, ID3D10Device* deviceInterface, const D3D10_TEXTURE2D_DESC& desc,
                     const D3D10_SUBRESOURCE_DATA* initialData)
    : DeviceChild("ID3D10Texture2D", device, deviceInterface), desc_(desc), storage_(FindTextureFormat(desc.Format)) {
    // A typeless texture bound as depth is allocated in a real depth format. desc_ keeps the
    // typeless one, so GetDesc still reports what was asked for.
    if ((storage_->caps & kCapTypeless) && (desc.BindFlags & D3D10_BIND_DEPTH_STENCIL))
        storage_ = DepthStorageFor(*storage_);
    // Cube textures have at least six slices and so become plain 2D arrays too, with faces as
    // layers.
    target_ = desc.ArraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    glCreateTextures(target_, 1, &name_);
    if (target_ == GL_TEXTURE_2D)
        glTextureStorage2D(name_, desc.MipLevels, storage_->internalFormat, desc.Width, desc.Height);
    else
        glTextureStorage3D(name_, desc.MipLevels, storage_->internalFormat, desc.Width, desc.Height, desc.ArraySize);
    if (initialData) {
        for (UINT slice = 0; slice < desc.ArraySize; ++slice)
            for (UINT mip = 0; mip < desc.MipLevels; ++mip) {
                const D3D10_SUBRESOURCE_DATA& s = initialData[slice * desc.MipLevels + mip];
                // The pitch of a single-row mip was never validated; the exact row size stands in
                // for it and makes Upload take its tight path.
                Upload(mip, slice, s.pSysMem, RowCount(mip) > 1 ? s.SysMemPitch : RowBytes(mip));
            }
    }
}

Texture2D::~Texture2D() { glDeleteTextures(1, &name_); }

void* Texture2D::Query(REFIID riid) {
    if (riid == IID_ID3D10Texture2D) return static_cast<ID3D10Texture2D*>(this);
    if (riid == IID_ID3D10Resource) return static_cast<ID3D10Resource*>(this);
    return DeviceChild::Query(riid);
}

void Texture2D::GetType(D3D10_RESOURCE_DIMENSION* type) {
    if (type) *type = D3D10_RESOURCE_DIMENSION_TEXTURE2D;
}

void Texture2D::GetDesc(D3D10_TEXTURE2D_DESC* desc) {
    if (desc) *desc = desc_;
}

// Bytes of one texel row, or of one block row when compressed. A compressed mip 5 texels wide
// takes (5 + 3) / 4 = 2 blocks.
UINT Texture2D::RowBytes(UINT mip) const {
    UINT width = MipWidth(mip);
    return storage_->compressed ? (width + 3) / 4 * storage_->blockBytes : width * storage_->blockBytes;
}

// Pairs with RowBytes: their product is the tight size of a mip. A compressed mip of height 1 or 2
// still has one row.
UINT Texture2D::RowCount(UINT mip) const {
    UINT height = MipHeight(mip);
    return storage_->compressed ? (height + 3) / 4 : height;
}

void Texture2D::Upload(UINT mip, UINT slice, const void* data, UINT pitch) {
    const UINT width = MipWidth(mip), height = MipHeight(mip);
    const UINT rowBytes = RowBytes(mip), rows = RowCount(mip);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Unpack state is shared by the whole context, so it is set before each upload. An alignment
    // of 4 would make GL expect padding after a 3-byte row, and a bound unpack buffer would turn
    // the source pointer into an offset.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // Rows are copied together when the pitch is tight (or a whole number of texels); otherwise one by one.
    auto uploadRows = [&](UINT firstRow, UINT rowCount, const unsigned char* source) {
        if (storage_->compressed) {
            GLsizei size = GLsizei(rowCount * rowBytes);
            // Rows are blocks here but GL wants texels, and the last block row may be cut short.
            // For height 6, row 1 starts at y = 4 and covers min(6 - 4, 4) = 2 texels.
            UINT y = firstRow * 4, h = std::min(height - y, rowCount * 4);
            if (target_ == GL_TEXTURE_2D)
                glCompressedTextureSubImage2D(name_, mip, 0, y, width, h, storage_->internalFormat, size, source);
            else
                glCompressedTextureSubImage3D(name_, mip, 0, y, slice, width, h, 1, storage_->internalFormat, size,
                                              source);
        } else if (target_ == GL_TEXTURE_2D) {
            glTextureSubImage2D(name_, mip, 0, firstRow, width, rowCount, storage_->uploadFormat, storage_->uploadType,
                                source);
        } else {
            // The slice is the z offset, and a depth of 1 confines the write to that layer.
            glTextureSubImage3D(name_, mip, 0, firstRow, slice, width, rowCount, 1, storage_->uploadFormat,
                                storage_->uploadType, source);
        }
    };
    if (pitch == rowBytes) {
        uploadRows(0, rows, bytes);
    } else if (!storage_->compressed && pitch % storage_->blockBytes == 0) {
        // GL counts this length in texels: a pitch of 256 with 4-byte texels becomes 64. It goes
        // back to 0 afterwards so the padding doesn't leak into other uploads.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / storage_->blockBytes));
        uploadRows(0, rows, bytes);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else {
        // Reached by padded compressed data and by pitches that aren't whole texels. The widening
        // keeps the offset from overflowing 32 bits.
        for (UINT row = 0; row < rows; ++row) uploadRows(row, 1, bytes + std::size_t(row) * pitch);
    }
}

HRESULT Texture2D::Map(UINT subresource, D3D10_MAP mapType, UINT mapFlags, D3D10_MAPPED_TEXTURE2D* mapped) {
    if (mapped) *mapped = D3D10_MAPPED_TEXTURE2D{};
    if (!mapped || mapFlags != 0 || subresource >= desc_.MipLevels * desc_.ArraySize) return E_INVALIDARG;
    // ~0u marks that nothing is mapped. There is one CPU copy per texture, so a second mapping
    // would overwrite the first.
    if (mappedSubresource_ != ~0u) return E_INVALIDARG;
    const bool read = desc_.CPUAccessFlags & D3D10_CPU_ACCESS_READ;
    const bool write = desc_.CPUAccessFlags & D3D10_CPU_ACCESS_WRITE;
    bool allowed = false;
    // Discard gives up the old contents, which is why dynamic textures need no readback.
    if (desc_.Usage == D3D10_USAGE_DYNAMIC) allowed = mapType == D3D10_MAP_WRITE_DISCARD;
    if (desc_.Usage == D3D10_USAGE_STAGING)
        allowed = (mapType == D3D10_MAP_READ && read) || (mapType == D3D10_MAP_WRITE && write) ||
                  (mapType == D3D10_MAP_READ_WRITE && read && write);
    if (!allowed || storage_->depth) return E_INVALIDARG;
    // Mips vary fastest: with 3 levels, subresource 4 is mip 1 of slice 1.
    const UINT mip = subresource % desc_.MipLevels, slice = subresource / desc_.MipLevels;
    const UINT pitch = RowBytes(mip);
    // The copy is packed tightly, and the caller learns its row size through RowPitch.
    mapping_.resize(std::size_t(pitch) * RowCount(mip));
    if (mapType == D3D10_MAP_READ || mapType == D3D10_MAP_READ_WRITE) {
        // The counterpart of the unpack setup in Upload: no row padding, and no pack buffer, which
        // would receive the pixels in place of mapping_.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        if (storage_->compressed)
            glGetCompressedTextureSubImage(name_, mip, 0, 0, slice, MipWidth(mip), MipHeight(mip), 1,
                                           GLsizei(mapping_.size()), mapping_.data());
        else
            glGetTextureSubImage(name_, mip, 0, 0, slice, MipWidth(mip), MipHeight(mip), 1, storage_->uploadFormat,
                                 storage_->uploadType, GLsizei(mapping_.size()), mapping_.data());
    }
    mappedSubresource_ = subresource;
    mappedForWrite_ = mapType != D3D10_MAP_READ;
    // Points into the vector, so it holds only until a later Map resizes it or the texture is
    // destroyed.
    mapped->pData = mapping_.data();
    mapped->RowPitch = pitch;
    return S_OK;
}

// A subresource other than the mapped one is ignored and leaves the mapping active.
void Texture2D::Unmap(UINT subresource) {
    if (subresource != mappedSubresource_) return;
    // Writes reach GL only here; a read-only mapping is dropped without an upload.
    if (mappedForWrite_) {
        const UINT mip = subresource % desc_.MipLevels;
        Upload(mip, subresource / desc_.MipLevels, mapping_.data(), RowBytes(mip));
    }
    // Allows the next Map. The vector keeps its memory for reuse.
    mappedSubresource_ = ~0u;
}

Texture2D* AsTexture2D(ID3D10Resource* resource) {
    if (!resource) return nullptr;
    D3D10_RESOURCE_DIMENSION type = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&type);
    return type == D3D10_RESOURCE_DIMENSION_TEXTURE2D ? static_cast<Texture2D*>(static_cast<ID3D10Texture2D*>(resource))
                                                      : nullptr;
}

}  // namespace platform::d3d10
