// D3DXLoadMeshFromXA: reads the file, builds the mesh and its material buffer. Exceptions of the
// reader stop here and become results.
#include <cstring>
#include <memory>
#include <new>

#include "platform/core/diagnostics.h"
#include "platform/core/file_read.h"
#include "platform/core/startup_trace.h"
#include "platform/d3d9/d3dx_buffer.h"
#include "platform/d3d9/d3dx_mesh.h"
#include "platform/d3d9/x_load.h"
#include "platform/d3d9/xfile/x_mesh_builder.h"
#include "platform/d3dx10/texture/image_prefetch.h"

namespace platform::d3d9 {
namespace {

// Kept per thread, so loads running side by side do not overwrite each other's reason.
thread_local std::string lastError;

D3DCOLORVALUE Color(const float* rgb, float alpha) { return {rgb[0], rgb[1], rgb[2], alpha}; }

// One block: the D3DXMATERIAL records, then their texture names, each zero-terminated.
Ref<ID3DXBuffer> MakeMaterialBuffer(const std::vector<XMaterial>& materials) {
    // This sum must match the copying loop below byte for byte, including the `+ 1` for each
    // terminator. Two materials, one of them with the texture "a.png", need 2 *
    // sizeof(D3DXMATERIAL) + 6 bytes.
    std::size_t size = materials.size() * sizeof(D3DXMATERIAL);
    for (const XMaterial& m : materials)
        if (m.hasTexture) size += m.textureFileName.size() + 1;
    auto buffer = Ref<ID3DXBuffer>::Adopt(new Buffer(std::vector<std::uint8_t>(size)));
    auto* records = static_cast<D3DXMATERIAL*>(buffer->GetBufferPointer());
    // The names start right behind the last record; as plain chars they need no alignment.
    char* names = reinterpret_cast<char*>(records + materials.size());
    // Record i describes attribute i of the mesh, so the order of `materials` must be kept.
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const XMaterial& m = materials[i];
        D3DXMATERIAL& out = records[i];
        out.MatD3D.Diffuse = {m.faceColor[0], m.faceColor[1], m.faceColor[2], m.faceColor[3]};
        out.MatD3D.Ambient = {0, 0, 0, 0};  // X materials carry no ambient colour
        out.MatD3D.Specular = Color(m.specular, 1.0f);
        out.MatD3D.Emissive = Color(m.emissive, 1.0f);
        out.MatD3D.Power = m.power;
        out.pTextureFilename = nullptr;
        // A material that has a texture entry with an empty name gets a pointer to an empty
        // string; null is left for materials without an entry.
        if (m.hasTexture) {
            std::memcpy(names, m.textureFileName.c_str(), m.textureFileName.size() + 1);
            // The pointer leads into this same buffer, so it is valid only as long as the caller
            // holds the buffer.
            out.pTextureFilename = names;
            names += m.textureFileName.size() + 1;
        }
    }
    return buffer;
}

// Keeps the reason for LastXFileError and records it, with the file, on the diagnostics channel.
HRESULT Fail(HRESULT hr, const char* fileName, std::string why) {
    // The text is moved first and the message below reads it from `lastError`; `why` must not be
    // used after this.
    lastError = std::move(why);
    return Refuse(hr, "D3DXLoadMeshFromXA: %s: %s", fileName ? EscapeControl(fileName).c_str() : "(null)",
                  lastError.c_str());
}

}  // namespace

// The reference is to the calling thread's own string, and the next load on that thread changes
// its contents. Copy it to keep it.
const std::string& LastXFileError() { return lastError; }

}  // namespace platform::d3d9

// Outputs are cleared first and filled only after the mesh and both buffers exist, so a failed
// load leaves them null or zero and the caller has nothing to release. `effectInstances` stays
// null even on success.
HRESULT D3DXLoadMeshFromXA(LPCSTR fileName, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                           ID3DXBuffer** materials, ID3DXBuffer** effectInstances, DWORD* numMaterials,
                           ID3DXMesh** mesh) {
    using namespace platform::d3d9;
    if (adjacency) *adjacency = nullptr;
    if (materials) *materials = nullptr;
    if (effectInstances) *effectInstances = nullptr;
    if (numMaterials) *numMaterials = 0;
    if (mesh) *mesh = nullptr;
    // Only the file name, the device and `mesh` are required; the other outputs may be null and
    // are then not produced.
    if (!fileName || !device || !mesh)
        return Fail(D3DERR_INVALIDCALL, fileName,
                    !fileName ? "pFilename is null"
                    : !device ? "pD3DDevice is null"
                              : "ppMesh is null");
    if (auto hr = platform::TakeFault("D3DXLoadMeshFromXA")) return Fail(*hr, fileName, "injected fault");

    std::vector<std::uint8_t> bytes;
    std::string why;
    auto status = platform::ReadWholeFile(fileName, platform::FileKind::XFile, bytes, why);
    if (status != platform::FileReadStatus::Ok) {
        // Missing or unopenable stays "not found"; a file refused for its type or size is bad data.
        HRESULT hr = status == platform::FileReadStatus::Refused ? D3DXERR_INVALIDDATA : D3DERR_NOTFOUND;
        lastError = why;
        return platform::Refuse(hr, "D3DXLoadMeshFromXA: %s", why.c_str());  // `why` names the file
    }
    try {
        bool wide = (options & D3DXMESH_32BIT) != 0;
        // The second argument is the largest vertex count. With 16-bit indices 0xFFFF vertices
        // have indices 0 to 0xFFFE, so 0xFFFF itself is not used as an index; the 32-bit limit
        // likewise keeps 0xFFFFFFFF free. This is the check the Mesh constructor relies on.
        BuiltMesh built = BuildMesh(ParseXFile(bytes.data(), bytes.size()), wide ? 0xFFFFFFFEu : 0xFFFFu);
        if (built.attributes.empty()) return Fail(D3DXERR_INVALIDDATA, fileName, "the file holds no faces");

        // Taken out before `built` is emptied into `contents`, because the prefetch, the material
        // buffer and the material count still need the list.
        std::vector<XMaterial> xMaterials = std::move(built.materials);
        // The images the materials name decode on other threads while the caller builds the mesh.
        std::vector<std::string> images;
        for (const XMaterial& m : xMaterials)
            if (m.hasTexture) images.push_back(m.textureFileName);
        platform::d3dx10::PrefetchImages(images);
        // The values are matched by position, so their order has to follow the fields of
        // MeshContents.
        MeshContents contents{std::move(built.declaration),
                              built.stride,
                              built.vertexCount,
                              std::move(built.vertices),
                              std::move(built.indices),
                              std::move(built.attributes),
                              std::move(built.ranges)};
        // From here the mesh belongs to a Ref, so an allocation that throws further down releases
        // it.
        auto result = platform::Ref<Mesh>::Adopt(new Mesh(device, options, std::move(contents)));
        platform::Ref<ID3DXBuffer> adjacencyBuffer;
        if (adjacency) {
            // The adjacency is worked out only when the caller asked for it.
            std::vector<DWORD> faces = result->Adjacency(0.0f);
            std::vector<std::uint8_t> raw(faces.size() * sizeof(DWORD));
            std::memcpy(raw.data(), faces.data(), raw.size());
            adjacencyBuffer = platform::Ref<ID3DXBuffer>::Adopt(new Buffer(std::move(raw)));
        }
        platform::Ref<ID3DXBuffer> materialBuffer;
        if (materials) materialBuffer = MakeMaterialBuffer(xMaterials);

        // Each Detach passes the reference on to the caller.
        if (adjacency) *adjacency = adjacencyBuffer.Detach();
        if (materials) *materials = materialBuffer.Detach();
        // Counts every material, including those that no face uses and the default ones BuildMesh
        // adds for meshes without a material list.
        if (numMaterials) *numMaterials = static_cast<DWORD>(xMaterials.size());
        *mesh = result.Detach();
        lastError.clear();
        platform::TraceStartup("mesh", fileName);
        return S_OK;
    } catch (const XFileError& e) {
        // Besides malformed data this also covers BuildMesh refusing a mesh with too many vertices
        // for its index size.
        return Fail(D3DXERR_INVALIDDATA, fileName, e.what());
    } catch (const std::bad_alloc&) {
        return Fail(E_OUTOFMEMORY, fileName, "out of memory");
    } catch (const std::length_error&) {
        // A vector asked for more elements than it can ever hold throws length_error instead of
        // bad_alloc; to the caller both mean the mesh does not fit in memory.
        return Fail(E_OUTOFMEMORY, fileName, "out of memory");
    }
}
