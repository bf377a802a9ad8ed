/*
 * Loads an X file through Direct3D 9 and hands its geometry over to Direct3D 10. LoadXMesh creates
 * a minimal Direct3D 9 device, lets D3DX parse the file into a system-memory mesh, converts the
 * vertex declaration, and copies raw vertices, indices and the attribute table into a new
 * ID3DX10Mesh. Materials follow while the Direct3D 9 material buffer is still alive, and the
 * target mesh is committed to the device last. ReleaseMaterials later takes down the material
 * array that a successful load passed to its caller.
 */
#include "geometry/x_mesh_loading.h"

#include "device/graphics_device.h"
#include "geometry/texture.h"
#include "geometry/vertex_declaration.h"
#include "platform/d3d9.h"
#include "platform/win32.h"

namespace {

// Carries the subsets over, so that each material still draws its own run of faces. For example,
// ranges of 10 and 20 faces keep FaceStart 0 and 10.
void CopyAttributeTable(ID3DXMesh* source, ID3DX10Mesh* target) {
    DWORD numTable = 0;
    // With a null array the call only reports the count, which sizes both arrays below. A mesh
    // without a table leaves the target's attributes untouched.
    if (FAILED(source->GetAttributeTable(nullptr, &numTable)) || numTable == 0) return;
    D3DXATTRIBUTERANGE* ranges = new D3DXATTRIBUTERANGE[numTable];
    source->GetAttributeTable(ranges, &numTable);
    D3DX10_ATTRIBUTE_RANGE* copy = new D3DX10_ATTRIBUTE_RANGE[numTable];
    for (DWORD i = 0; i < numTable; ++i) {
        copy[i].AttribId = ranges[i].AttribId;
        copy[i].FaceStart = ranges[i].FaceStart;
        copy[i].FaceCount = ranges[i].FaceCount;
        copy[i].VertexStart = ranges[i].VertexStart;
        copy[i].VertexCount = ranges[i].VertexCount;
    }
    target->SetAttributeTable(copy, numTable);
    // The table alone describes ranges; this writes the matching attribute id for each face, so it
    // has to follow SetAttributeTable.
    target->GenerateAttributeBufferFromTable();
    delete[] ranges;
    delete[] copy;
}

// Field by field: the record stores ambient before diffuse, the Direct3D 9 material the other way.
Material MakeMaterial(const D3DXMATERIAL& source, GraphicsDevice& graphicsDevice) {
    const D3DMATERIAL9& m = source.MatD3D;
    Material material{};
    material.ambient = D3DXCOLOR(m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a);
    material.diffuse = D3DXCOLOR(m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a);
    material.specular = D3DXCOLOR(m.Specular.r, m.Specular.g, m.Specular.b, m.Specular.a);
    material.emissive = D3DXCOLOR(m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a);
    material.power = m.Power;
    material.texture = nullptr;
    if (source.pTextureFilename) {
        material.texture = new Texture();
        // A texture that does not load stays, with no view.
        material.texture->Create(graphicsDevice, source.pTextureFilename);
    }
    return material;
}

}  // namespace

bool LoadXMesh(const char* fileName, const D3D10_PASS_DESC& passDesc, GraphicsDevice& graphicsDevice,
               const D3D10_INPUT_ELEMENT_DESC* extraElements, UINT extraElementCount, bool layoutRequired,
               LoadedXMesh& out) {
    ID3D10Device* device = graphicsDevice.GetDevice();
    // Overwrites the struct without releasing anything, so the caller must not pass one that still
    // owns objects.
    out = LoadedXMesh{};

    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) return false;
    D3DDISPLAYMODE Mode{};
    d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &Mode);

    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 1;
    pp.BackBufferHeight = 1;
    pp.BackBufferFormat = Mode.Format;
    pp.BackBufferCount = 1;
    // The copy swap effect permits just one back buffer, which matches BackBufferCount above. The
    // 1x1 size suffices because nothing is presented.
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    IDirect3DDevice9* pd3dDevice = nullptr;
    HWND focusWindow = static_cast<HWND>(GetStdHandle(STD_OUTPUT_HANDLE));
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_NULLREF, focusWindow,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pd3dDevice))) {
        d3d->Release();
        return false;
    }

    ID3DXBuffer* materialBuffer = nullptr;
    DWORD materialCount = 0;
    ID3DXMesh* d3d9Mesh = nullptr;
    if (FAILED(D3DXLoadMeshFromXA(fileName, D3DXMESH_SYSTEMMEM, pd3dDevice, nullptr, &materialBuffer, nullptr,
                                  &materialCount, &d3d9Mesh))) {
        d3d->Release();
        pd3dDevice->Release();
        return false;
    }
    // Captures by reference, so it sees the pointers as they are when called. It is defined only
    // after the load succeeded, because d3d9Mesh is released without a null check.
    auto releaseDirect3D9 = [&] {
        d3d9Mesh->Release();
        if (materialBuffer) materialBuffer->Release();
        d3d->Release();
        pd3dDevice->Release();
    };

    d3d9Mesh->GenerateAdjacency(0.001f, nullptr);
    D3DVERTEXELEMENT9 decla[MAX_FVF_DECL_SIZE];
    d3d9Mesh->GetDeclaration(decla);
    ConvertedDeclaration converted = ConvertVertexDeclaration(decla);
    converted.elements.insert(converted.elements.end(), extraElements, extraElements + extraElementCount);
    UINT elementCount = static_cast<UINT>(converted.elements.size());

    if (FAILED(D3DX10CreateMesh(device, converted.elements.data(), elementCount, "POSITION", d3d9Mesh->GetNumVertices(),
                                d3d9Mesh->GetNumFaces(), 0, &out.mesh))) {
        out.mesh = nullptr;
        releaseDirect3D9();
        return false;
    }
    HRESULT layout = device->CreateInputLayout(converted.elements.data(), elementCount, passDesc.pIAInputSignature,
                                               passDesc.IAInputSignatureSize, &out.inputLayout);
    // An optional layout may fail: the load then still succeeds with a null inputLayout, which the
    // caller must be ready for.
    if (FAILED(layout)) out.inputLayout = nullptr;
    if (layoutRequired && FAILED(layout)) {
        releaseDirect3D9();
        out.mesh->Release();
        out.mesh = nullptr;
        return false;
    }
    out.stride = converted.stride;
    converted = {};

    void* data = nullptr;
    d3d9Mesh->LockVertexBuffer(D3DLOCK_DISCARD, &data);
    // The bytes are copied unchanged, so the packed offsets in the converted elements must agree
    // with the source vertex layout.
    out.mesh->SetVertexData(0, data);
    d3d9Mesh->UnlockVertexBuffer();
    d3d9Mesh->LockIndexBuffer(D3DLOCK_DISCARD, &data);
    // Three indices per triangle: 12 faces give 36 indices. Neither mesh was created with a 32-bit
    // index option.
    out.mesh->SetIndexData(data, 3 * d3d9Mesh->GetNumFaces());
    d3d9Mesh->UnlockIndexBuffer();
    CopyAttributeTable(d3d9Mesh, out.mesh);

    if (materialBuffer) {
        auto* source = static_cast<const D3DXMATERIAL*>(materialBuffer->GetBufferPointer());
        out.materials = new Material[materialCount]();
        out.materialCount = materialCount;
        // The texture file names point into materialBuffer, so it may be released only after this
        // loop.
        for (DWORD i = 0; i < materialCount; ++i) out.materials[i] = MakeMaterial(source[i], graphicsDevice);
        materialBuffer->Release();
        materialBuffer = nullptr;
    }
    d3d9Mesh->Release();
    d3d->Release();
    pd3dDevice->Release();

    // Device buffers exist only once the mesh is committed, hence the two getters come afterwards.
    out.mesh->CommitToDevice();
    out.mesh->GetDeviceVertexBuffer(0, &out.vertexBuffer);
    out.mesh->GetDeviceIndexBuffer(&out.indexBuffer);
    return true;
}

// Both arguments are taken by reference and reset, so a second call finds null and zero and does
// nothing.
void ReleaseMaterials(Material*& materials, UINT& materialCount) {
    for (UINT i = 0; materials && i < materialCount; ++i) {
        if (!materials[i].texture) continue;
        materials[i].texture->Release();
        delete materials[i].texture;
    }
    delete[] materials;
    materials = nullptr;
    materialCount = 0;
}
