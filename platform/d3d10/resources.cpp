/*
 * Checks Direct3D 10 buffer and 2D texture descriptions and backs the accepted ones with immutable
 * OpenGL storage. Creation has two stages: a static Validate refuses bad input with an HRESULT,
 * then the constructor, which has no way to report failure, creates the GL object and relies on
 * what Validate established. Buffers map the driver's memory directly, whereas textures map
 * through a CPU copy that Unmap uploads again. The description kept from creation decides later
 * which map types are allowed, and one member per object records whether a mapping is open.
 * Texture uploads and readbacks set their pixel-store state through the shared GL state cache
 * first.
 */
#include "platform/d3d10/resources.h"

#include <algorithm>
#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/d3d10/device.h"
#include "platform/gl/state_cache.h"

namespace platform::d3d10 {
namespace {

// The Validate methods mask with the complement of this set, so a bit outside it is refused and
// also printed by itself in the message.
constexpr UINT kKnownBindFlags = D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_INDEX_BUFFER | D3D10_BIND_CONSTANT_BUFFER |
                                 D3D10_BIND_SHADER_RESOURCE | D3D10_BIND_STREAM_OUTPUT | D3D10_BIND_RENDER_TARGET |
                                 D3D10_BIND_DEPTH_STENCIL;
constexpr UINT kKnownCpuFlags = D3D10_CPU_ACCESS_WRITE | D3D10_CPU_ACCESS_READ;
// 4096 registers of 16 bytes each, which is 65536 bytes.
constexpr UINT kMaxConstantBufferBytes = 4096 * 16;

// The CPU access each usage demands, as the platform checks it: refuses for `call` when the usage does
// not allow the access or bindings asked for.
HRESULT CheckUsage(const char* call, D3D10_USAGE usage, UINT cpuAccess, UINT bindFlags) {
    switch (usage) {
        case D3D10_USAGE_DEFAULT:
        case D3D10_USAGE_IMMUTABLE:
            if (cpuAccess == 0) return S_OK;
            return Refuse(E_INVALIDARG, "%s: Usage %s allows no CPUAccessFlags (0x%X given)", call,
                          usage == D3D10_USAGE_DEFAULT ? "DEFAULT" : "IMMUTABLE", cpuAccess);
        case D3D10_USAGE_DYNAMIC:
            // Compares for equality instead of testing the bit, so READ | WRITE is refused here
            // just as 0 is.
            if (cpuAccess == D3D10_CPU_ACCESS_WRITE) return S_OK;
            return Refuse(E_INVALIDARG, "%s: Usage DYNAMIC needs CPUAccessFlags WRITE alone (0x%X given)", call,
                          cpuAccess);
        case D3D10_USAGE_STAGING:
            if (cpuAccess == 0)
                return Refuse(E_INVALIDARG, "%s: Usage STAGING needs CPUAccessFlags READ or WRITE (0x0 given)", call);
            // Staging resources serve CPU copies, so any binding is refused. Buffer::Validate
            // relies on this when it exempts staging from its rule that BindFlags must not be 0.
            if (bindFlags != 0)
                return Refuse(E_INVALIDARG, "%s: Usage STAGING allows no BindFlags (0x%X given)", call, bindFlags);
            return S_OK;
    }
    // Reached when the caller passes an integer outside the enumeration; the switch has no
    // default, and each of its cases returns.
    return Refuse(E_INVALIDARG, "%s: Usage %u is not DEFAULT, IMMUTABLE, DYNAMIC or STAGING", call, unsigned(usage));
}

const char* MapTypeName(D3D10_MAP type) {
    switch (type) {
        case D3D10_MAP_READ:
            return "READ";
        case D3D10_MAP_WRITE:
            return "WRITE";
        case D3D10_MAP_READ_WRITE:
            return "READ_WRITE";
        case D3D10_MAP_WRITE_DISCARD:
            return "WRITE_DISCARD";
        case D3D10_MAP_WRITE_NO_OVERWRITE:
            return "WRITE_NO_OVERWRITE";
    }
    // Map builds its refusal text from the caller's raw value, so a number outside the enumeration
    // must still give a printable string.
    return "unknown";
}

const char* UsageName(D3D10_USAGE usage) {
    switch (usage) {
        case D3D10_USAGE_DEFAULT:
            return "DEFAULT";
        case D3D10_USAGE_IMMUTABLE:
            return "IMMUTABLE";
        case D3D10_USAGE_DYNAMIC:
            return "DYNAMIC";
        case D3D10_USAGE_STAGING:
            return "STAGING";
    }
    return "unknown";
}

// Counts the levels from full size down to 1 x 1 by halving the larger side. For 640 x 480 the
// sizes 640, 320, 160, 80, 40, 20, 10, 5, 2 and 1 give 10 levels. A size of 1 x 1 gives 1.
UINT FullMipChain(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT size = std::max(width, height); size > 1; size >>= 1) ++levels;
    return levels;
}

}  // namespace

// ---- Buffer ---------------------------------------------------------------------------------------

HRESULT Buffer::Validate(const D3D10_BUFFER_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData) {
    // The checks run in order and the first failure decides the message. This one must lead,
    // because the rest read through desc.
    if (!desc) return Refuse(E_INVALIDARG, "CreateBuffer: pDesc is null");
    if (desc->ByteWidth == 0)
        return Refuse(E_INVALIDARG, "CreateBuffer: ByteWidth 0: a buffer holds at least one byte");
    if (desc->BindFlags & ~kKnownBindFlags)
        return Refuse(E_INVALIDARG, "CreateBuffer: BindFlags 0x%X has unknown bits 0x%X", desc->BindFlags,
                      desc->BindFlags & ~kKnownBindFlags);
    if (desc->BindFlags & (D3D10_BIND_RENDER_TARGET | D3D10_BIND_DEPTH_STENCIL))
        return Refuse(E_INVALIDARG, "CreateBuffer: BindFlags 0x%X: a buffer cannot be a render target or depth stencil",
                      desc->BindFlags);
    if (desc->CPUAccessFlags & ~kKnownCpuFlags)
        return Refuse(E_INVALIDARG, "CreateBuffer: CPUAccessFlags 0x%X has bits other than READ and WRITE",
                      desc->CPUAccessFlags);
    // Runs after the unknown CPU bits are excluded, so the usage rules deal with READ and WRITE
    // alone.
    if (HRESULT hr = CheckUsage("CreateBuffer", desc->Usage, desc->CPUAccessFlags, desc->BindFlags); FAILED(hr))
        return hr;
    // Staging is exempt because CheckUsage has just required its BindFlags to be 0; the other
    // usages would have no purpose without a binding.
    if (desc->Usage != D3D10_USAGE_STAGING && desc->BindFlags == 0)
        return Refuse(E_INVALIDARG, "CreateBuffer: BindFlags 0: a buffer of Usage %s must be bound as something",
                      UsageName(desc->Usage));
    if (desc->BindFlags & D3D10_BIND_CONSTANT_BUFFER) {
        // A constant buffer is bound as nothing else and is whole 16-byte registers.
        if (desc->BindFlags != D3D10_BIND_CONSTANT_BUFFER)
            return Refuse(E_INVALIDARG, "CreateBuffer: BindFlags 0x%X: CONSTANT_BUFFER cannot be combined with others",
                          desc->BindFlags);
        // A ByteWidth of 20 is refused, while 32 passes as two registers.
        if (desc->ByteWidth % 16 != 0)
            return Refuse(E_INVALIDARG, "CreateBuffer: ByteWidth %u of a constant buffer is not a multiple of 16",
                          desc->ByteWidth);
        if (desc->ByteWidth > kMaxConstantBufferBytes)
            return Refuse(E_INVALIDARG, "CreateBuffer: ByteWidth %u of a constant buffer exceeds %u bytes",
                          desc->ByteWidth, kMaxConstantBufferBytes);
    }
    // DYNAMIC and IMMUTABLE are the usages this turns away, since staging with any bind flag has
    // already failed in CheckUsage.
    if ((desc->BindFlags & D3D10_BIND_STREAM_OUTPUT) && desc->Usage != D3D10_USAGE_DEFAULT)
        return Refuse(E_INVALIDARG,
                      "CreateBuffer: Usage %s: a STREAM_OUTPUT buffer is written by the GPU and must be DEFAULT",
                      UsageName(desc->Usage));
    if (desc->MiscFlags & ~D3D10_RESOURCE_MISC_SHARED)
        return Refuse(E_INVALIDARG, "CreateBuffer: MiscFlags 0x%X has bits other than SHARED", desc->MiscFlags);
    // Immutable contents cannot be supplied after creation: the constructor gives such a buffer no
    // storage flags for updates or mapping.
    if (desc->Usage == D3D10_USAGE_IMMUTABLE && !initialData)
        return Refuse(E_INVALIDARG, "CreateBuffer: Usage IMMUTABLE needs pInitialData");
    if (initialData && !initialData->pSysMem)
        return Refuse(E_INVALIDARG, "CreateBuffer: pInitialData->pSysMem is null");
    return S_OK;
}

Buffer::Buffer(Device* device, ID3D10Device* deviceInterface, const D3D10_BUFFER_DESC& desc,
               const D3D10_SUBRESOURCE_DATA* initialData)
    : DeviceChild("ID3D10Buffer", device, deviceInterface), desc_(desc) {
    glCreateBuffers(1, &name_);
    // The storage flags are fixed for the life of the buffer and decide what GL permits later.
    // DEFAULT may be updated with sub-data calls, DYNAMIC may be mapped for writing, and STAGING
    // may be mapped as its CPU flags say. IMMUTABLE keeps 0, which permits neither client updates
    // nor mapping.
    GLbitfield flags = 0;
    if (desc.Usage == D3D10_USAGE_DEFAULT) flags = GL_DYNAMIC_STORAGE_BIT;
    if (desc.Usage == D3D10_USAGE_DYNAMIC) flags = GL_MAP_WRITE_BIT;
    if (desc.Usage == D3D10_USAGE_STAGING) {
        if (desc.CPUAccessFlags & D3D10_CPU_ACCESS_READ) flags |= GL_MAP_READ_BIT;
        if (desc.CPUAccessFlags & D3D10_CPU_ACCESS_WRITE) flags |= GL_MAP_WRITE_BIT;
    }
    // With a null pointer GL allocates the bytes but leaves their contents undefined.
    glNamedBufferStorage(name_, desc.ByteWidth, initialData ? initialData->pSysMem : nullptr, flags);
}

Buffer::~Buffer() {
    // Covers a buffer that is destroyed between Map and Unmap.
    if (mapped_) glUnmapNamedBuffer(name_);
    gl::State().DeleteBuffer(name_);
}

// Casts to the exact interface requested before converting to void*, because the caller will use
// the result as that interface without any further adjustment. Identifiers not handled here go to
// the base class.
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

HRESULT Buffer::Map(D3D10_MAP mapType, UINT mapFlags, void** data) {
    // Cleared before the checks, so a refused call leaves the caller with null and not with a
    // stale pointer.
    if (data) *data = nullptr;
    if (!data) return Refuse(E_INVALIDARG, "ID3D10Buffer::Map: ppData is null");
    if (mapped_) return Refuse(E_INVALIDARG, "ID3D10Buffer::Map: the buffer is mapped already");
    if (mapFlags != 0) return Refuse(E_INVALIDARG, "ID3D10Buffer::Map: MapFlags 0x%X is not 0", mapFlags);
    // Stays 0 unless usage, CPU flags and map type fit together, and 0 is what triggers the
    // refusal below. DEFAULT and IMMUTABLE buffers match neither branch and so never map.
    GLbitfield access = 0;
    if (desc_.Usage == D3D10_USAGE_DYNAMIC) {
        // DISCARD invalidates the old contents, so the driver need not wait for draws still
        // reading them. NO_OVERWRITE skips synchronization altogether, which leaves the caller
        // responsible for not touching bytes the GPU may still use; it is refused for constant
        // buffers.
        if (mapType == D3D10_MAP_WRITE_DISCARD)
            access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
        else if (mapType == D3D10_MAP_WRITE_NO_OVERWRITE && !(desc_.BindFlags & D3D10_BIND_CONSTANT_BUFFER))
            access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    } else if (desc_.Usage == D3D10_USAGE_STAGING) {
        bool read = desc_.CPUAccessFlags & D3D10_CPU_ACCESS_READ, write = desc_.CPUAccessFlags & D3D10_CPU_ACCESS_WRITE;
        // The map type equals at most one of these three, so the assignments cannot overwrite each
        // other. READ_WRITE needs both CPU flags: with READ alone, access remains 0 and the call
        // is refused.
        if (mapType == D3D10_MAP_READ && read) access = GL_MAP_READ_BIT;
        if (mapType == D3D10_MAP_WRITE && write) access = GL_MAP_WRITE_BIT;
        if (mapType == D3D10_MAP_READ_WRITE && read && write) access = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT;
    }
    if (!access)
        return Refuse(E_INVALIDARG, "ID3D10Buffer::Map: MapType %s is not allowed on a buffer of Usage %s%s",
                      MapTypeName(mapType), UsageName(desc_.Usage),
                      desc_.Usage == D3D10_USAGE_STAGING ? " with these CPUAccessFlags" : "");
    // The range covers the entire buffer. The access bits stay within the storage flags chosen in
    // the constructor, as GL requires.
    void* pointer = glMapNamedBufferRange(name_, 0, desc_.ByteWidth, access);
    if (!pointer) return Refuse(E_OUTOFMEMORY, "ID3D10Buffer::Map: the driver could not map %u bytes", desc_.ByteWidth);
    // Set only once the driver has returned a pointer, so a failed Map can be tried again and
    // Unmap will not act on it.
    mapped_ = true;
    *data = pointer;
    return S_OK;
}

void Buffer::Unmap() {
    // An Unmap without a preceding successful Map does nothing.
    if (!mapped_) return;
    glUnmapNamedBuffer(name_);
    mapped_ = false;
}

Buffer* AsBuffer(ID3D10Resource* resource) {
    if (!resource) return nullptr;
    // Starts as UNKNOWN, so the result is null unless GetType reports a buffer. The cast then
    // steps down through the buffer interface to the class.
    D3D10_RESOURCE_DIMENSION type = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&type);
    return type == D3D10_RESOURCE_DIMENSION_BUFFER ? static_cast<Buffer*>(static_cast<ID3D10Buffer*>(resource))
                                                   : nullptr;
}

// ---- Texture2D ------------------------------------------------------------------------------------

HRESULT Texture2D::Validate(const D3D10_TEXTURE2D_DESC* desc, const D3D10_SUBRESOURCE_DATA* initialData,
                            D3D10_TEXTURE2D_DESC& resolved) {
    constexpr const char* call = "CreateTexture2D";
    if (!desc) return Refuse(E_INVALIDARG, "%s: pDesc is null", call);
    const D3D10_TEXTURE2D_DESC& d = *desc;
    // Refusing 0 here also guarantees that the mip count and the row sizes below work with sides
    // of at least 1.
    if (d.Width == 0 || d.Height == 0 || d.Width > D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION ||
        d.Height > D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION)
        return Refuse(E_INVALIDARG, "%s: Width %u x Height %u: each must be 1 to %u", call, d.Width, d.Height,
                      D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION);
    if (d.ArraySize == 0 || d.ArraySize > D3D10_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION)
        return Refuse(E_INVALIDARG, "%s: ArraySize %u is not 1 to %u", call, d.ArraySize,
                      D3D10_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION);
    const UINT fullChain = FullMipChain(d.Width, d.Height);
    // A MipLevels of 0 passes; it requests the full chain and is replaced further down.
    if (d.MipLevels > fullChain)
        return Refuse(E_INVALIDARG, "%s: MipLevels %u exceeds the %u levels of a %u x %u texture", call, d.MipLevels,
                      fullChain, d.Width, d.Height);
    const FormatInfo* format = FindTextureFormat(d.Format);
    if (!format)
        return Refuse(E_INVALIDARG, "%s: Format %s is not a texture format of this device", call,
                      FormatName(d.Format).c_str());
    if (d.SampleDesc.Count != 1 || d.SampleDesc.Quality != 0)
        return Refuse(E_INVALIDARG, "%s: SampleDesc Count %u Quality %u: only Count 1 Quality 0 is supported", call,
                      d.SampleDesc.Count, d.SampleDesc.Quality);
    if (d.BindFlags & ~kKnownBindFlags)
        return Refuse(E_INVALIDARG, "%s: BindFlags 0x%X has unknown bits 0x%X", call, d.BindFlags,
                      d.BindFlags & ~kKnownBindFlags);
    if (d.BindFlags &
        (D3D10_BIND_VERTEX_BUFFER | D3D10_BIND_INDEX_BUFFER | D3D10_BIND_CONSTANT_BUFFER | D3D10_BIND_STREAM_OUTPUT))
        return Refuse(E_INVALIDARG,
                      "%s: BindFlags 0x%X: a texture cannot be bound as a vertex, index, constant or stream-output "
                      "buffer",
                      call, d.BindFlags);
    if (d.CPUAccessFlags & ~kKnownCpuFlags)
        return Refuse(E_INVALIDARG, "%s: CPUAccessFlags 0x%X has bits other than READ and WRITE", call,
                      d.CPUAccessFlags);
    if (HRESULT hr = CheckUsage(call, d.Usage, d.CPUAccessFlags, d.BindFlags); FAILED(hr)) return hr;

    // Each bind flag needs a format that can be bound that way; a typeless format takes the bindings of
    // the typed formats of its family.
    const bool typeless = format->caps & kCapTypeless;
    const bool wantsDepth = d.BindFlags & D3D10_BIND_DEPTH_STENCIL;
    const bool wantsTarget = d.BindFlags & D3D10_BIND_RENDER_TARGET;
    // Held in a local because the messages below take c_str() from it, and the characters must
    // outlive that expression.
    const std::string name = FormatName(d.Format);
    if (wantsDepth && wantsTarget)
        return Refuse(E_INVALIDARG, "%s: BindFlags DEPTH_STENCIL and RENDER_TARGET cannot be combined", call);
    // A typeless format qualifies when DepthStorageFor finds a depth format for it. The
    // constructor makes the same lookup and uses the result without a null check, so the two
    // conditions must stay in step.
    if (wantsDepth && !(typeless ? DepthStorageFor(*format) != nullptr : (format->caps & kCapDepthStencil) != 0))
        return Refuse(E_INVALIDARG, "%s: Format %s cannot be bound as DEPTH_STENCIL", call, name.c_str());
    // Typeless formats are excused from the render-target capability, but compressed and depth
    // formats are refused whether typeless or not.
    if (wantsTarget && ((!typeless && !(format->caps & kCapRenderTarget)) || format->compressed || format->depth))
        return Refuse(E_INVALIDARG, "%s: Format %s cannot be bound as RENDER_TARGET", call, name.c_str());
    if ((d.BindFlags & D3D10_BIND_SHADER_RESOURCE) && !typeless && !(format->caps & kCapTexture))
        return Refuse(E_INVALIDARG, "%s: Format %s cannot be bound as SHADER_RESOURCE", call, name.c_str());
    // Applies to the top level alone. Smaller mips may end in a partial block, which the size
    // calculations round up: a width of 12 becomes 6 at mip 1 and occupies 2 blocks.
    if (format->compressed && (d.Width % 4 != 0 || d.Height % 4 != 0))
        return Refuse(E_INVALIDARG, "%s: Format %s needs Width and Height in whole 4 x 4 blocks (%u x %u given)", call,
                      name.c_str(), d.Width, d.Height);

    if (d.MiscFlags &
        ~(D3D10_RESOURCE_MISC_GENERATE_MIPS | D3D10_RESOURCE_MISC_SHARED | D3D10_RESOURCE_MISC_TEXTURECUBE))
        return Refuse(E_INVALIDARG, "%s: MiscFlags 0x%X has bits other than GENERATE_MIPS, SHARED and TEXTURECUBE",
                      call, d.MiscFlags);
    // ArraySize is at least 1 by now, so the smallest cube has 6 slices, one for each face.
    if ((d.MiscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE) && d.ArraySize % 6 != 0)
        return Refuse(E_INVALIDARG, "%s: MiscFlags TEXTURECUBE needs ArraySize a multiple of 6 (%u given)", call,
                      d.ArraySize);
    if ((d.MiscFlags & D3D10_RESOURCE_MISC_TEXTURECUBE) && d.Width != d.Height)
        return Refuse(E_INVALIDARG, "%s: MiscFlags TEXTURECUBE needs square faces (%u x %u given)", call, d.Width,
                      d.Height);
    // Masks out the two flags and compares against both, so having just one of them is not enough.
    if ((d.MiscFlags & D3D10_RESOURCE_MISC_GENERATE_MIPS) &&
        (d.BindFlags & (D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE)) !=
            (D3D10_BIND_RENDER_TARGET | D3D10_BIND_SHADER_RESOURCE))
        return Refuse(E_INVALIDARG, "%s: MiscFlags GENERATE_MIPS needs BindFlags RENDER_TARGET and SHADER_RESOURCE",
                      call);
    // Tests the caller's MipLevels before 0 is resolved, so a dynamic texture must ask for 1
    // explicitly, even at 1 x 1.
    if (d.Usage == D3D10_USAGE_DYNAMIC && (d.MipLevels != 1 || d.ArraySize != 1))
        return Refuse(E_INVALIDARG, "%s: Usage DYNAMIC needs MipLevels 1 and ArraySize 1 (%u and %u given)", call,
                      d.MipLevels, d.ArraySize);

    // The caller's description is left untouched. The copy is filled in before the initial data is
    // checked, so it counts as valid only when S_OK is returned.
    resolved = d;
    if (resolved.MipLevels == 0) resolved.MipLevels = fullChain;
    if (d.Usage == D3D10_USAGE_IMMUTABLE && !initialData)
        return Refuse(E_INVALIDARG, "%s: Usage IMMUTABLE needs pInitialData", call);
    if (initialData) {
        // Expects one entry per subresource, with the mips of slice 0 first, then those of slice
        // 1, and so on. With 3 mips and 2 slices there are 6 entries, and entry 4 is mip 1 of
        // slice 1.
        for (UINT i = 0; i < resolved.MipLevels * resolved.ArraySize; ++i) {
            const D3D10_SUBRESOURCE_DATA& s = initialData[i];
            if (!s.pSysMem) return Refuse(E_INVALIDARG, "%s: pInitialData[%u].pSysMem is null", call, i);
            UINT mip = i % resolved.MipLevels;
            UINT width = std::max(1u, d.Width >> mip), height = std::max(1u, d.Height >> mip);
            // Compressed rows are counted in blocks of 4 texels, rounded up: a width of 10 gives
            // (10 + 3) / 4 = 3 blocks.
            UINT rowBytes = format->compressed ? (width + 3) / 4 * format->blockBytes : width * format->blockBytes;
            UINT rows = format->compressed ? (height + 3) / 4 : height;
            // The pitch matters only for stepping from one row to the next, so with a single row
            // it may be anything, including 0.
            if (rows > 1 && s.SysMemPitch < rowBytes)
                return Refuse(E_INVALIDARG,
                              "%s: pInitialData[%u].SysMemPitch %u is less than the %u bytes of a row of mip %u", call,
                              i, s.SysMemPitch, rowBytes, mip);
        }
    }
    return S_OK;
}

Texture2D::Texture2D(Device* device, ID3D10Device* deviceInterface, const D3D10_TEXTURE2D_DESC& desc,
                     const D3D10_SUBRESOURCE_DATA* initialData)
    : DeviceChild("ID3D10Texture2D", device, deviceInterface), desc_(desc), storage_(FindTextureFormat(desc.Format)) {
    // A typeless texture bound as depth is stored in the matching depth format. This has to
    // precede the allocation and any upload, since both read their formats and sizes from
    // storage_.
    if ((storage_->caps & kCapTypeless) && (desc.BindFlags & D3D10_BIND_DEPTH_STENCIL))
        storage_ = DepthStorageFor(*storage_);
    // A cube has at least 6 slices and is therefore allocated as a 2D array, with its faces as
    // layers. The target also selects the 2D or 3D form of the upload calls.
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
                // Validate does not check the pitch of a single row, so the true row size is
                // substituted to give Upload a dependable value.
                Upload(mip, slice, s.pSysMem, RowCount(mip) > 1 ? s.SysMemPitch : RowBytes(mip));
            }
    }
}

Texture2D::~Texture2D() { gl::State().DeleteTexture(name_); }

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

// Gives the tight size of one row of texels, or of one row of blocks when compressed. A
// 16-texel-wide compressed texture is 2 texels wide at mip 3 and still takes one whole block. Map
// reports this value as RowPitch.
UINT Texture2D::RowBytes(UINT mip) const {
    UINT width = MipWidth(mip);
    return storage_->compressed ? (width + 3) / 4 * storage_->blockBytes : width * storage_->blockBytes;
}

// Must count in the same unit as RowBytes, because the product of the two is the size of a
// subresource in memory.
UINT Texture2D::RowCount(UINT mip) const {
    UINT height = MipHeight(mip);
    return storage_->compressed ? (height + 3) / 4 : height;
}

void Texture2D::Upload(UINT mip, UINT slice, const void* data, UINT pitch) {
    const UINT width = MipWidth(mip), height = MipHeight(mip);
    const UINT rowBytes = RowBytes(mip), rows = RowCount(mip);
    const auto* bytes = static_cast<const unsigned char*>(data);
    gl::StateCache& gl = gl::State();
    // The row layout left by an earlier upload would otherwise apply here as well.
    gl.UnpackRows({1, 0});
    // While an unpack buffer is bound, GL treats the source pointer as an offset into that buffer.
    gl.BindPixelUnpackBuffer(0);
    // Rows are copied together when the pitch is tight (or a whole number of texels); otherwise one by one.
    auto uploadRows = [&](UINT firstRow, UINT rowCount, const unsigned char* source) {
        if (storage_->compressed) {
            GLsizei size = GLsizei(rowCount * rowBytes);
            // Converts block rows to texels and clips the last one at the edge of the mip. At a
            // height of 6, block row 1 starts at y = 4 and covers min(6 - 4, 4) = 2 texels.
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
            glTextureSubImage3D(name_, mip, 0, firstRow, slice, width, rowCount, 1, storage_->uploadFormat,
                                storage_->uploadType, source);
        }
    };
    if (pitch == rowBytes) {
        uploadRows(0, rows, bytes);
    } else if (!storage_->compressed && pitch % storage_->blockBytes == 0) {
        // GL takes the row length in texels, so this path needs a pitch that divides evenly. With
        // 4-byte texels, a pitch of 256 becomes a row length of 64, even if just 60 texels of each
        // row are used.
        gl.UnpackRows({1, GLint(pitch / storage_->blockBytes)});
        uploadRows(0, rows, bytes);
    } else {
        // Each call passes one row, so the padding between rows is never read. The row index is
        // widened before multiplying so that the offset is not computed in 32 bits.
        for (UINT row = 0; row < rows; ++row) uploadRows(row, 1, bytes + std::size_t(row) * pitch);
    }
}

HRESULT Texture2D::Map(UINT subresource, D3D10_MAP mapType, UINT mapFlags, D3D10_MAPPED_TEXTURE2D* mapped) {
    if (mapped) *mapped = D3D10_MAPPED_TEXTURE2D{};
    if (!mapped) return Refuse(E_INVALIDARG, "ID3D10Texture2D::Map: pMappedTex2D is null");
    if (mapFlags != 0) return Refuse(E_INVALIDARG, "ID3D10Texture2D::Map: MapFlags 0x%X is not 0", mapFlags);
    if (subresource >= desc_.MipLevels * desc_.ArraySize)
        return Refuse(E_INVALIDARG, "ID3D10Texture2D::Map: Subresource %u exceeds the %u of the texture", subresource,
                      desc_.MipLevels * desc_.ArraySize);
    // The value ~0u means that nothing is mapped. One CPU copy serves the whole texture, so a
    // second subresource cannot be mapped until the first is unmapped.
    if (mappedSubresource_ != ~0u)
        return Refuse(E_INVALIDARG, "ID3D10Texture2D::Map: subresource %u is mapped already", mappedSubresource_);
    const bool read = desc_.CPUAccessFlags & D3D10_CPU_ACCESS_READ;
    const bool write = desc_.CPUAccessFlags & D3D10_CPU_ACCESS_WRITE;
    bool allowed = false;
    // A dynamic texture accepts WRITE_DISCARD alone; unlike a dynamic buffer, it has no
    // NO_OVERWRITE path.
    if (desc_.Usage == D3D10_USAGE_DYNAMIC) allowed = mapType == D3D10_MAP_WRITE_DISCARD;
    if (desc_.Usage == D3D10_USAGE_STAGING)
        allowed = (mapType == D3D10_MAP_READ && read) || (mapType == D3D10_MAP_WRITE && write) ||
                  (mapType == D3D10_MAP_READ_WRITE && read && write);
    if (storage_->depth)
        return Refuse(E_INVALIDARG, "ID3D10Texture2D::Map: a texture of depth Format %s does not map",
                      FormatName(desc_.Format).c_str());
    if (!allowed)
        return Refuse(E_INVALIDARG, "ID3D10Texture2D::Map: MapType %s is not allowed on a texture of Usage %s%s",
                      MapTypeName(mapType), UsageName(desc_.Usage),
                      desc_.Usage == D3D10_USAGE_STAGING ? " with these CPUAccessFlags" : "");
    // Splits the index in the order used for the initial data: with 3 mips, subresource 7 is mip 7
    // % 3 = 1 of slice 7 / 3 = 2.
    const UINT mip = subresource % desc_.MipLevels, slice = subresource / desc_.MipLevels;
    const UINT pitch = RowBytes(mip);
    // The copy has no padding between rows, so the upload in Unmap always takes the single-call
    // path for a tight pitch.
    mapping_.resize(std::size_t(pitch) * RowCount(mip));
    if (mapType == D3D10_MAP_READ || mapType == D3D10_MAP_READ_WRITE) {
        gl::State().PackRows({1, 0});
        // A bound pack buffer would make GL write into that buffer and treat the destination
        // pointer as an offset.
        gl::State().BindPixelPackBuffer(0);
        if (storage_->compressed)
            glGetCompressedTextureSubImage(name_, mip, 0, 0, slice, MipWidth(mip), MipHeight(mip), 1,
                                           GLsizei(mapping_.size()), mapping_.data());
        else
            glGetTextureSubImage(name_, mip, 0, 0, slice, MipWidth(mip), MipHeight(mip), 1, storage_->uploadFormat,
                                 storage_->uploadType, GLsizei(mapping_.size()), mapping_.data());
    }
    mappedSubresource_ = subresource;
    // Each map type allowed above other than READ may change the copy, so Unmap has to send it
    // back.
    mappedForWrite_ = mapType != D3D10_MAP_READ;
    // The pointer refers to the vector's own memory, so nothing may resize it while the mapping is
    // open; the check for an open mapping keeps a second Map from doing so.
    mapped->pData = mapping_.data();
    mapped->RowPitch = pitch;
    return S_OK;
}

void Texture2D::Unmap(UINT subresource) {
    // A call naming a subresource other than the mapped one is ignored and leaves the open mapping
    // in place.
    if (subresource != mappedSubresource_) return;
    if (mappedForWrite_) {
        const UINT mip = subresource % desc_.MipLevels;
        // The caller's writes reach the texture here and not earlier. The whole subresource is
        // uploaded, however little of it was changed.
        Upload(mip, subresource / desc_.MipLevels, mapping_.data(), RowBytes(mip));
    }
    mappedSubresource_ = ~0u;
}

Texture2D* AsTexture2D(ID3D10Resource* resource) {
    if (!resource) return nullptr;
    // Works as in AsBuffer: with UNKNOWN as the starting value, a resource that does not report a
    // 2D texture gives null.
    D3D10_RESOURCE_DIMENSION type = D3D10_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&type);
    return type == D3D10_RESOURCE_DIMENSION_TEXTURE2D ? static_cast<Texture2D*>(static_cast<ID3D10Texture2D*>(resource))
                                                      : nullptr;
}

}  // namespace platform::d3d10
