// ID3DX10Mesh: system-memory vertex, index and attribute data with device buffers made on commit.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/diagnostics.h"
#include "platform/core/object.h"
#include "platform/d3d10/formats.h"
#include "platform/d3dx10mesh.h"

namespace platform::d3dx10 {
namespace {

// Longest declaration D3DX10CreateMesh takes; an empty one is refused as well.
constexpr UINT kMaxElements = 32;
constexpr UINT kSlots = D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT;

// Compares two semantic names without regard to case, so "Position" matches "POSITION". The
// unsigned char casts are needed because std::tolower is undefined for negative values, which
// plain char can hold.
bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // The loop stops at the end of the shorter name, so this is true only when both ended
    // together: "POS" against "POSITION" compares the terminator with 'I' and fails.
    return *a == *b;
}

// Keeps two copies of the geometry: byte arrays in system memory that the setters write, and
// device buffers that CommitToDevice makes from them. DrawSubset takes vertices and indices from
// the device buffers but the attribute table and attributes from system memory, so a changed
// subset shows without a commit while changed vertices do not. All sizes are fixed at
// construction, and the constructor checks nothing because D3DX10CreateMesh has done so.
class Mesh final : public Object<ID3DX10Mesh> {
public:
    Mesh(ID3D10Device* device, const D3D10_INPUT_ELEMENT_DESC* elements, UINT count, const UINT* strides,
         UINT slotCount, UINT vertexCount, UINT faceCount, UINT options)
        : Object("ID3DX10Mesh"),
          device_(Ref<ID3D10Device>::Share(device)),
          elements_(elements, elements + count),
          slotCount_(slotCount),
          vertexCount_(vertexCount),
          faceCount_(faceCount),
          options_(options),
          indexBytes_((options & D3DX10_MESH_32_BIT) ? 4 : 2),
          indices_(std::size_t(faceCount) * 3 * indexBytes_),
          attributes_(faceCount, 0) {
        // The caller may free its declaration at once: the names are copied.
        names_.reserve(count);
        // The reserve above matters: names_ must not reallocate in this loop, since moving a short
        // string moves its characters and would leave the SemanticName pointers taken earlier
        // dangling.
        for (D3D10_INPUT_ELEMENT_DESC& e : elements_) {
            names_.emplace_back(e.SemanticName);
            e.SemanticName = names_.back().c_str();
        }
        // Each slot gets one zeroed block of vertexCount times its stride: 100 vertices of 24
        // bytes take 2400. A slot number the declaration skips has stride 0 and stays empty.
        for (UINT s = 0; s < slotCount; ++s) {
            strides_[s] = strides[s];
            vertices_[s].resize(std::size_t(vertexCount) * strides[s]);
        }
    }

    UINT GetFaceCount() override { return faceCount_; }
    UINT GetVertexCount() override { return vertexCount_; }
    UINT GetVertexBufferCount() override { return slotCount_; }
    UINT GetFlags() override { return options_; }

    // Hands out a pointer into the mesh's own array, names included. It is valid as long as the
    // mesh lives and is not the caller's to free; the declaration does not change after
    // construction.
    HRESULT GetVertexDescription(const D3D10_INPUT_ELEMENT_DESC** declaration, UINT* count) override {
        if (!declaration || !count)
            return Refuse(E_INVALIDARG, "ID3DX10Mesh::GetVertexDescription: ppDesc and pDeclCount are needed");
        *declaration = elements_.data();
        *count = static_cast<UINT>(elements_.size());
        return S_OK;
    }

    // Replaces the whole slot, so data must hold vertexCount times the slot's stride in bytes;
    // there is no size argument to check that against. The device buffer keeps its old contents
    // until the next CommitToDevice.
    HRESULT SetVertexData(UINT buffer, const void* data) override {
        if (buffer >= slotCount_)
            return Refuse(E_INVALIDARG, "ID3DX10Mesh::SetVertexData: iBuffer %u exceeds the mesh's %u vertex buffers",
                          buffer, slotCount_);
        if (!data) return Refuse(E_INVALIDARG, "ID3DX10Mesh::SetVertexData: pData is null");
        // An empty slot may have a null data(), which memcpy must not be given even for zero
        // bytes.
        if (!vertices_[buffer].empty()) std::memcpy(vertices_[buffer].data(), data, vertices_[buffer].size());
        return S_OK;
    }

    // The count is in indices, not bytes, and their width follows the 32_BIT option: 6 indices
    // copy 12 bytes without it and 24 with it. A count below three per face leaves the remaining
    // indices as they were, zero at first.
    HRESULT SetIndexData(const void* data, UINT indexCount) override {
        if (!data) return Refuse(E_INVALIDARG, "ID3DX10Mesh::SetIndexData: pData is null");
        if (indexCount > faceCount_ * 3)
            return Refuse(E_INVALIDARG, "ID3DX10Mesh::SetIndexData: cIndices %u exceeds the %u of %u faces", indexCount,
                          faceCount_ * 3, faceCount_);
        std::memcpy(indices_.data(), data, std::size_t(indexCount) * indexBytes_);
        return S_OK;
    }

    // Reads one value per face, so data must hold faceCount_ entries. DrawSubset looks at these
    // values only while the attribute table is empty.
    HRESULT SetAttributeData(const UINT* data) override {
        if (!data) return Refuse(E_INVALIDARG, "ID3DX10Mesh::SetAttributeData: pData is null");
        std::copy(data, data + faceCount_, attributes_.begin());
        return S_OK;
    }

    // Checks every range before storing any, so a refused call leaves the old table in place. Size
    // 0 clears the table, which sends DrawSubset back to the per-face attributes.
    HRESULT SetAttributeTable(const D3DX10_ATTRIBUTE_RANGE* table, UINT size) override {
        if (size != 0 && !table)
            return Refuse(E_INVALIDARG, "ID3DX10Mesh::SetAttributeTable: pAttribTable is null for %u ranges", size);
        // Testing FaceStart first keeps the subtraction from wrapping, and subtracting avoids the
        // overflow that FaceStart + FaceCount could have. With 10 faces, start 8 and count 3 is
        // refused because 3 exceeds 10 - 8 = 2.
        for (UINT i = 0; i < size; ++i)
            if (table[i].FaceStart > faceCount_ || table[i].FaceCount > faceCount_ - table[i].FaceStart)
                return Refuse(E_INVALIDARG,
                              "ID3DX10Mesh::SetAttributeTable: range %u (FaceStart %u, FaceCount %u) exceeds the %u "
                              "faces",
                              i, table[i].FaceStart, table[i].FaceCount, faceCount_);
        table_.assign(table, table + size);
        return S_OK;
    }

    // A null table asks for the size alone, so a caller can size its array and call again. The
    // incoming value of size is not read: the array must have room for the whole table.
    HRESULT GetAttributeTable(D3DX10_ATTRIBUTE_RANGE* table, UINT* size) override {
        if (!size) return Refuse(E_INVALIDARG, "ID3DX10Mesh::GetAttributeTable: pAttribTableSize is null");
        if (table) std::copy(table_.begin(), table_.end(), table);
        *size = static_cast<UINT>(table_.size());
        return S_OK;
    }

    // Writes the table back into the per-face attributes. Faces outside every range keep their
    // value, and where ranges overlap the later one wins. The fills stay in bounds because
    // SetAttributeTable admits no range past the last face.
    HRESULT GenerateAttributeBufferFromTable() override {
        for (const D3DX10_ATTRIBUTE_RANGE& r : table_)
            std::fill_n(attributes_.begin() + r.FaceStart, r.FaceCount, r.AttribId);
        return S_OK;
    }

    // Makes new device buffers from the system-memory data. They are snapshots: later setter calls
    // need another commit to be seen by DrawSubset.
    HRESULT CommitToDevice() override {
        DiagnosticContext context("ID3DX10Mesh::CommitToDevice");  // names the commit in the device's refusals
        // New buffers gather here first, so that an early return on failure drops them and leaves
        // the previously committed set usable.
        Ref<ID3D10Buffer> vertexBuffers[kSlots];
        for (UINT s = 0; s < slotCount_; ++s) {
            if (vertices_[s].empty()) continue;  // a slot without per-vertex bytes
            // The cast to UINT loses nothing, because D3DX10CreateMesh refuses any slot whose
            // bytes exceed 32 bits.
            D3D10_BUFFER_DESC bd{static_cast<UINT>(vertices_[s].size()), D3D10_USAGE_DEFAULT, D3D10_BIND_VERTEX_BUFFER,
                                 0, 0};
            D3D10_SUBRESOURCE_DATA init{vertices_[s].data(), 0, 0};
            ID3D10Buffer* buffer = nullptr;
            HRESULT hr = device_->CreateBuffer(&bd, &init, &buffer);
            if (FAILED(hr)) return hr;
            if (!buffer) return Refuse(E_FAIL, "CreateBuffer gave no vertex buffer for slot %u", s);
            // CreateBuffer returns a reference that already belongs to the caller, so it is
            // adopted rather than counted again.
            vertexBuffers[s] = Ref<ID3D10Buffer>::Adopt(buffer);
        }
        D3D10_BUFFER_DESC bd{static_cast<UINT>(indices_.size()), D3D10_USAGE_DEFAULT, D3D10_BIND_INDEX_BUFFER, 0, 0};
        D3D10_SUBRESOURCE_DATA init{indices_.data(), 0, 0};
        ID3D10Buffer* indexBuffer = nullptr;
        HRESULT hr = device_->CreateBuffer(&bd, &init, &indexBuffer);
        if (FAILED(hr)) return hr;
        if (!indexBuffer) return Refuse(E_FAIL, "CreateBuffer gave no index buffer");
        // Only a complete commit replaces what the mesh held.
        for (UINT s = 0; s < slotCount_; ++s) {
            deviceVertexBuffers_[s] = vertexBuffers[s];
            // The raw pointers repeat the owning array because IASetVertexBuffers wants a plain
            // array of pointers. Both must change together; an empty slot becomes null in both.
            bindBuffers_[s] = deviceVertexBuffers_[s].get();
        }
        deviceIndexBuffer_ = Ref<ID3D10Buffer>::Adopt(indexBuffer);
        return S_OK;
    }

    // Draws the faces that carry attribId, with the shaders and input layout the caller has set.
    // It leaves the mesh's buffers and the triangle-list topology bound. An id that no face has
    // draws nothing and still succeeds.
    HRESULT DrawSubset(UINT attribId) override {
        // The index buffer stands for the whole commit: it is set last, and a mesh has at least
        // one face, so it exists after every successful commit.
        if (!deviceIndexBuffer_)
            return Refuse(E_FAIL, "ID3DX10Mesh::DrawSubset: the mesh has no device buffers before CommitToDevice");
        static constexpr UINT kZeroOffsets[kSlots] = {};
        device_->IASetVertexBuffers(0, slotCount_, bindBuffers_, strides_, kZeroOffsets);
        device_->IASetIndexBuffer(deviceIndexBuffer_.get(),
                                  indexBytes_ == 4 ? DXGI_FORMAT_R32_UINT : DXGI_FORMAT_R16_UINT, 0);
        device_->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        // A non-empty table decides alone, even if the per-face attributes say otherwise. Each
        // matching range is one draw, with faces turned into indices by a factor of 3.
        if (!table_.empty()) {
            for (const D3DX10_ATTRIBUTE_RANGE& r : table_)
                if (r.AttribId == attribId && r.FaceCount != 0)
                    device_->DrawIndexed(r.FaceCount * 3, r.FaceStart * 3, 0);
            return S_OK;
        }
        // Without a table, each unbroken run of matching faces becomes one draw. For attributes 0
        // 0 1 1 0 and id 0 that is 6 indices from 0, then 3 indices from 12.
        for (UINT f = 0; f < faceCount_;) {
            if (attributes_[f] != attribId) {
                ++f;
                continue;
            }
            UINT first = f;
            while (f < faceCount_ && attributes_[f] == attribId) ++f;
            device_->DrawIndexed((f - first) * 3, first * 3, 0);
        }
        return S_OK;
    }

    // On success the caller owns one reference and must release it: the temporary Ref adds it and
    // Detach gives it away. The output is null on every refusal after the first check.
    HRESULT GetDeviceVertexBuffer(UINT buffer, ID3D10Buffer** out) override {
        if (!out) return Refuse(E_INVALIDARG, "ID3DX10Mesh::GetDeviceVertexBuffer: ppVertexBuffer is null");
        *out = nullptr;
        if (buffer >= slotCount_)
            return Refuse(E_FAIL, "ID3DX10Mesh::GetDeviceVertexBuffer: iBuffer %u exceeds the mesh's %u vertex buffers",
                          buffer, slotCount_);
        if (!deviceVertexBuffers_[buffer])
            return Refuse(E_FAIL, "ID3DX10Mesh::GetDeviceVertexBuffer: buffer %u has no device buffer (%s)", buffer,
                          deviceIndexBuffer_ ? "the slot holds no per-vertex bytes" : "not committed to the device");
        *out = Ref<ID3D10Buffer>(deviceVertexBuffers_[buffer]).Detach();
        return S_OK;
    }

    // An uncommitted mesh gives a null Ref, so the output is already null when the refusal below
    // is made.
    HRESULT GetDeviceIndexBuffer(ID3D10Buffer** out) override {
        if (!out) return Refuse(E_INVALIDARG, "ID3DX10Mesh::GetDeviceIndexBuffer: ppIndexBuffer is null");
        *out = Ref<ID3D10Buffer>(deviceIndexBuffer_).Detach();
        if (!*out) return Refuse(E_FAIL, "ID3DX10Mesh::GetDeviceIndexBuffer: not committed to the device");
        return S_OK;
    }

private:
    Ref<ID3D10Device> device_;
    std::vector<D3D10_INPUT_ELEMENT_DESC> elements_;
    std::vector<std::string> names_;
    UINT slotCount_;
    UINT vertexCount_;
    UINT faceCount_;
    UINT options_;
    // Must stay declared before indices_, since members are initialised in declaration order and
    // the size of indices_ is computed from it.
    UINT indexBytes_;
    UINT strides_[kSlots] = {};
    std::vector<std::uint8_t> vertices_[kSlots];
    std::vector<std::uint8_t> indices_;
    std::vector<UINT> attributes_;
    std::vector<D3DX10_ATTRIBUTE_RANGE> table_;
    Ref<ID3D10Buffer> deviceVertexBuffers_[kSlots];
    // Borrowed pointers; deviceVertexBuffers_ holds the references.
    ID3D10Buffer* bindBuffers_[kSlots] = {};
    Ref<ID3D10Buffer> deviceIndexBuffer_;
};

}  // namespace
}  // namespace platform::d3dx10

// Checks every argument, derives the stride of each slot from the declaration and only then builds
// the mesh. Mesh and its methods rely on the limits set here for their unchecked arithmetic and
// casts.
HRESULT D3DX10CreateMesh(ID3D10Device* device, const D3D10_INPUT_ELEMENT_DESC* declaration, UINT declarationCount,
                         LPCSTR positionSemantic, UINT vertexCount, UINT faceCount, UINT options, ID3DX10Mesh** mesh) {
    using namespace platform::d3dx10;
    using platform::Refuse;
    constexpr const char* call = "D3DX10CreateMesh";
    // Cleared before any check, so a failed call leaves the caller with null.
    if (mesh) *mesh = nullptr;
    if (!device) return Refuse(E_INVALIDARG, "%s: pDevice is null", call);
    if (!declaration) return Refuse(E_INVALIDARG, "%s: pDeclaration is null", call);
    if (declarationCount == 0 || declarationCount > kMaxElements)
        return Refuse(E_INVALIDARG, "%s: DeclCount %u is not 1 to %u", call, declarationCount, kMaxElements);
    if (!positionSemantic) return Refuse(E_INVALIDARG, "%s: pPositionSemantic is null", call);
    if (options & ~(D3DX10_MESH_32_BIT | D3DX10_MESH_GS_ADJACENCY))
        return Refuse(E_INVALIDARG, "%s: Options 0x%X has bits other than 32_BIT and GS_ADJACENCY", call, options);
    if (vertexCount == 0) return Refuse(E_INVALIDARG, "%s: VertexCount 0: a mesh has vertices", call);
    // The limit is 357913941 faces: at three 4-byte indices each that is 4294967292 bytes, the
    // most that still fits the 32-bit size of a device buffer. It also keeps faceCount * 3 from
    // overflowing.
    if (faceCount == 0 || faceCount > 0xFFFFFFFFu / 3 / 4)
        return Refuse(E_INVALIDARG, "%s: FaceCount %u is not 1 to %u", call, faceCount, 0xFFFFFFFFu / 3 / 4);
    if (!(options & D3DX10_MESH_32_BIT) && vertexCount > 0xFFFF)
        return Refuse(E_INVALIDARG, "%s: VertexCount %u exceeds the 65535 that 16-bit indices reach (no 32_BIT option)",
                      call, vertexCount);

    // Strides per slot from the elements' offsets and formats.
    UINT strides[kSlots] = {}, slotCount = 0;
    bool hasPosition = false;
    for (UINT i = 0; i < declarationCount; ++i) {
        const D3D10_INPUT_ELEMENT_DESC& e = declaration[i];
        if (!e.SemanticName) return Refuse(E_INVALIDARG, "%s: element %u: SemanticName is null", call, i);
        if (e.InputSlot >= kSlots)
            return Refuse(E_INVALIDARG, "%s: element %u: InputSlot %u exceeds the %u input slots", call, i, e.InputSlot,
                          kSlots);
        if (e.InputSlotClass > D3D10_INPUT_PER_INSTANCE_DATA)
            return Refuse(E_INVALIDARG, "%s: element %u: InputSlotClass %d is not PER_VERTEX or PER_INSTANCE", call, i,
                          int(e.InputSlotClass));
        const platform::d3d10::VertexFormatInfo* format = platform::d3d10::FindVertexFormat(e.Format);
        if (!format)
            return Refuse(E_INVALIDARG, "%s: element %u: Format %s is not a vertex format", call, i,
                          platform::d3d10::FormatName(e.Format).c_str());
        // An appended element starts where the slot's furthest element so far ends. A 12-byte
        // position followed by an appended 12-byte normal puts the normal at 12 and makes the
        // stride 24.
        UINT offset = e.AlignedByteOffset == D3D10_APPEND_ALIGNED_ELEMENT ? strides[e.InputSlot] : e.AlignedByteOffset;
        if (offset > 2048)
            return Refuse(E_INVALIDARG, "%s: element %u: AlignedByteOffset %u exceeds 2048", call, i, offset);
        // The maximum, not a sum, because explicit offsets may come in any order or overlap. The
        // limit on offset just above keeps the addition small.
        strides[e.InputSlot] = std::max(strides[e.InputSlot], offset + format->bytes);
        // One past the highest slot used, so slots 0 and 2 give a count of 3, with slot 1 present
        // but empty.
        slotCount = std::max(slotCount, e.InputSlot + 1);
        if (e.SemanticIndex == 0 && SameName(e.SemanticName, positionSemantic)) hasPosition = true;
    }
    if (!hasPosition)
        return Refuse(E_INVALIDARG, "%s: pPositionSemantic '%s' (index 0) names no element of the declaration", call,
                      platform::EscapeControl(positionSemantic).c_str());
    // Computed in 64 bits, since the 32-bit product could wrap and pass. At 32 bytes a vertex,
    // 134217727 vertices pass and one more, exactly 4294967296 bytes, is refused.
    for (UINT s = 0; s < slotCount; ++s)
        if (std::uint64_t(strides[s]) * vertexCount > 0xFFFFFFFFu)
            return Refuse(E_INVALIDARG, "%s: slot %u: %u vertices of %u bytes exceed 4 GB", call, s, vertexCount,
                          strides[s]);

    if (auto hr = platform::TakeFault("D3DX10CreateMesh")) return *hr;
    // A null output pointer asks for validation only: S_FALSE says the arguments would do, and
    // nothing is created.
    if (!mesh) return S_FALSE;
    try {
        *mesh = new Mesh(device, declaration, declarationCount, strides, slotCount, vertexCount, faceCount, options);
    } catch (const std::bad_alloc&) {
        return Refuse(E_OUTOFMEMORY, "%s: out of memory for %u vertices and %u faces", call, vertexCount, faceCount);
    }
    return S_OK;
}
