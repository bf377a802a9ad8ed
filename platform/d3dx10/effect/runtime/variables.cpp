/*
 * Implements the typed views through which callers read and write effect variables. EffectStore
 * builds and owns the views, choosing the class from the variable's kind and type layout, and a
 * call then passes through access and range checks before it reaches the bytes of a shared
 * BufferStore. A struct, its members and array elements all address the same bytes, so a write
 * through one view is seen through the others. Writes that change bytes mark the buffer dirty.
 * Failed lookups and casts return static invalid views rather than null, so calls can be chained
 * and the last one reports the failure.
 */
#include "platform/d3dx10/effect/runtime/variables.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/core/diagnostics.h"
#include "platform/d3dx10/effect/compiler/builder.h"
#include "platform/d3dx10/effect/compiler/numbers.h"
#include "platform/d3dx10/effect/runtime/effect_type.h"

namespace platform::effect {
namespace {

// The loop stops at the first terminator, so the final comparison holds only if both strings ended
// together: "Color" against "COLOR0" ends with NUL against '0' and fails. The unsigned char casts
// keep bytes above 127 within what std::tolower accepts.
bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

// Converts a component, held as double, to the caller's type. For integers 2.9 gives 2, -2.9 gives
// -2, 3e9 gives 2147483647 and NaN gives 0. The clamp comes before the cast because casting an
// out-of-range double to int is undefined.
template <class T>
T ToValue(double v) {
    if constexpr (std::is_same_v<T, float>) {
        return static_cast<float>(v);
    } else {
        // Whole-number reads truncate and saturate, as the stores do.
        double c = std::isnan(v) ? 0.0 : std::fmin(std::fmax(std::trunc(v), -2147483648.0), 2147483647.0);
        return static_cast<T>(c);
    }
}

// Declared ahead of the views because the default As... methods in View return these objects,
// while their definitions need the finished view classes.
ID3D10EffectScalarVariable* InvalidScalar();
ID3D10EffectVectorVariable* InvalidVector();
ID3D10EffectMatrixVariable* InvalidMatrix();
ID3D10EffectShaderResourceVariable* InvalidShaderResource();
ID3D10EffectStringVariable* InvalidString();

// The interface a refusal names: ID3D10EffectMatrixVariable::SetMatrix.
template <class I>
constexpr const char* InterfaceName() {
    if constexpr (std::is_same_v<I, ID3D10EffectScalarVariable>) return "ID3D10EffectScalarVariable";
    if constexpr (std::is_same_v<I, ID3D10EffectVectorVariable>) return "ID3D10EffectVectorVariable";
    if constexpr (std::is_same_v<I, ID3D10EffectMatrixVariable>) return "ID3D10EffectMatrixVariable";
    if constexpr (std::is_same_v<I, ID3D10EffectShaderResourceVariable>) return "ID3D10EffectShaderResourceVariable";
    if constexpr (std::is_same_v<I, ID3D10EffectStringVariable>) return "ID3D10EffectStringVariable";
    if constexpr (std::is_same_v<I, ID3D10EffectConstantBuffer>) return "ID3D10EffectConstantBuffer";
    return "ID3D10EffectVariable";
}

// What every variable view does, valid or not.
template <class I>
class View : public I, public Node {
public:
    View(EffectStore* store, VariableData data, bool valid)
        : store_(store), d_(std::move(data)), valid_(valid), type_(valid ? d_.type : nullptr) {}

    BOOL IsValid() override { return valid_ ? TRUE : FALSE; }
    ID3D10EffectType* GetType() override { return valid_ ? &type_ : EffectType::Invalid(); }

    HRESULT GetDesc(D3D10_EFFECT_VARIABLE_DESC* desc) override {
        if (!valid_) return RefuseAccess("GetDesc", "ID3D10EffectVariable");
        if (!desc) return Refuse(E_FAIL, "ID3D10EffectVariable::GetDesc: '%s': pDesc is null", Name());
        *desc = {};
        // The strings in the description point into this view's own data, so they last as long as
        // the view and must not be freed by the caller.
        desc->Name = d_.name.c_str();
        desc->Semantic = d_.semantic.empty() ? nullptr : d_.semantic.c_str();
        desc->Flags = d_.flags;
        desc->Annotations = static_cast<UINT>(d_.annotations.size());
        // Annotations live in private buffers of their own, so their offset is reported as 0.
        desc->BufferOffset = d_.buffer && !d_.readOnly ? d_.offset : 0;
        desc->ExplicitBindPoint = d_.explicitBindPoint;
        return S_OK;
    }

    ID3D10EffectVariable* GetAnnotationByIndex(UINT index) override { return FindByIndex(d_.annotations, index); }
    ID3D10EffectVariable* GetAnnotationByName(LPCSTR name) override { return FindByName(d_.annotations, name); }
    ID3D10EffectVariable* GetMemberByIndex(UINT index) override { return FindByIndex(d_.members, index); }
    ID3D10EffectVariable* GetMemberByName(LPCSTR name) override { return FindByName(d_.members, name); }
    ID3D10EffectVariable* GetMemberBySemantic(LPCSTR semantic) override { return FindBySemantic(d_.members, semantic); }

    // Element views are made on first request and then reused, so asking twice for an index gives
    // the same pointer. Each one aliases the array's bytes: with offset 16 and a stride of 16,
    // element 2 starts at 16 + 2 * 16 = 48. The element keeps the array's name but not its
    // semantic or annotations.
    ID3D10EffectVariable* GetElement(UINT index) override {
        if (!Numeric() || d_.type->elements == 0 || index >= d_.type->elements) return InvalidVariable();
        if (elements_.empty()) elements_.assign(d_.type->elements, nullptr);
        if (!elements_[index]) {
            VariableData e;
            e.name = d_.name;
            e.type = d_.type->element;
            e.buffer = d_.buffer;
            e.offset = d_.offset + index * d_.type->arrayStride;
            e.readOnly = d_.readOnly;
            e.parent = d_.parent;
            elements_[index] = store_->MakeVariable(std::move(e), VariableKind::Numeric);
        }
        return elements_[index];
    }

    ID3D10EffectConstantBuffer* GetParentConstantBuffer() override {
        return valid_ && d_.parent ? d_.parent : InvalidConstantBuffer();
    }

    ID3D10EffectScalarVariable* AsScalar() override { return InvalidScalar(); }
    ID3D10EffectVectorVariable* AsVector() override { return InvalidVector(); }
    ID3D10EffectMatrixVariable* AsMatrix() override { return InvalidMatrix(); }
    ID3D10EffectShaderResourceVariable* AsShaderResource() override { return InvalidShaderResource(); }
    ID3D10EffectStringVariable* AsString() override { return InvalidString(); }
    ID3D10EffectConstantBuffer* AsConstantBuffer() override { return InvalidConstantBuffer(); }

    HRESULT SetRawValue(const void* data, UINT offset, UINT byteCount) override {
        if (!Writable()) return RefuseAccess("SetRawValue", "ID3D10EffectVariable");
        // The size is compared with what remains after the offset, not as offset + byteCount,
        // because that sum can wrap: 8 + 4294967292 is 4 in 32 bits and would pass. Writable has
        // to come first, since Span reads through the type pointer.
        if (!data || offset > Span() || byteCount > Span() - offset)
            return RefuseBytes("SetRawValue", data, offset, byteCount);
        std::uint8_t* at = d_.buffer->bytes.data() + d_.offset + offset;
        // Writing identical bytes leaves the dirty flag as it was, so setting the same value again
        // does not by itself call for an upload.
        if (std::memcmp(at, data, byteCount) != 0) {
            std::memcpy(at, data, byteCount);
            d_.buffer->dirty = true;
        }
        return S_OK;
    }

    HRESULT GetRawValue(void* data, UINT offset, UINT byteCount) override {
        if (!Numeric()) return RefuseAccess("GetRawValue", "ID3D10EffectVariable");
        if (!data || offset > Span() || byteCount > Span() - offset)
            return RefuseBytes("GetRawValue", data, offset, byteCount);
        std::memcpy(data, d_.buffer->bytes.data() + d_.offset + offset, byteCount);
        return S_OK;
    }

protected:
    const char* Name() const { return d_.name.c_str(); }

    // Why a call on this variable cannot be done: it is the invalid variable, holds no numbers, or is
    // read-only. Setters on the invalid variable are how a missing variable shows, so the reason says so.
    HRESULT RefuseAccess(const char* call, const char* iface = InterfaceName<I>()) const {
        // The order of the tests matters: the invalid view also lacks a buffer and a type, and
        // would otherwise be reported as a variable without values. What remains after the first
        // two tests is a read-only variable.
        if (!valid_)
            return Refuse(E_FAIL,
                          "%s::%s: the variable is invalid (no such variable in the effect, or not of this type)",
                          iface, call);
        if (!d_.buffer || !d_.type)
            return Refuse(E_FAIL, "%s::%s: '%s' holds no values of its own", iface, call, Name());
        return Refuse(E_FAIL, "%s::%s: '%s' is read-only (an annotation)", iface, call, Name());
    }
    HRESULT RefuseElements(const char* call, const void* data, UINT offset, UINT count) const {
        if (!data)
            return Refuse(E_INVALIDARG, "%s::%s: '%s': the data pointer is null", InterfaceName<I>(), call, Name());
        // Elements reads through the type pointer, which a texture variable may not have.
        const UINT elements = d_.type ? Elements() : 1;  // a texture variable is one slot
        return Refuse(E_INVALIDARG, "%s::%s: '%s': Offset %u and Count %u do not fit in its %u element%s",
                      InterfaceName<I>(), call, Name(), offset, count, elements, elements == 1 ? "" : "s");
    }
    HRESULT RefuseBytes(const char* call, const void* data, UINT offset, UINT count) const {
        const char* iface = "ID3D10EffectVariable";  // the raw-value calls belong to every variable
        if (!data) return Refuse(E_INVALIDARG, "%s::%s: '%s': pData is null", iface, call, Name());
        return Refuse(E_INVALIDARG, "%s::%s: '%s': ByteOffset %u and ByteCount %u do not fit in its %u bytes", iface,
                      call, Name(), offset, count, Span());
    }

    bool Numeric() const { return valid_ && d_.buffer && d_.type; }
    bool Writable() const { return Numeric() && !d_.readOnly; }
    UINT Span() const { return d_.type->size; }
    // A layout that is not an array has an element count of 0, yet it is addressed as element 0 of
    // one.
    UINT Elements() const { return std::max<UINT>(d_.type->elements, 1); }
    // The layout of a single element, for arrays and plain variables alike. Callers take rows,
    // columns and the component type from here, and the total size and element count from d_.type.
    const TypeLayout& One() const { return d_.type->element ? *d_.type->element : *d_.type; }
    // Subtracting only after the offset is known to fit avoids unsigned wrap. For 4 elements,
    // offset 3 with count 1 fits and count 2 does not; offset 4 with count 0 is accepted and
    // touches nothing.
    bool InRange(UINT offset, UINT count) const { return offset <= Elements() && count <= Elements() - offset; }

    // Stores one component after converting it to the variable's own type, so an int written to a
    // float variable is stored as a float. A position beyond the end of the buffer is skipped
    // without an error. Components are four bytes wide, and the buffer turns dirty only if those
    // bytes differ.
    void Put(UINT element, UINT row, UINT column, double value) {
        std::uint32_t at = d_.offset + d_.type->ComponentOffset(element, row, column);
        if (at + 4 > d_.buffer->bytes.size()) return;
        std::uint8_t next[4];
        StoreNumber(One().type, value, next);
        std::uint8_t* current = d_.buffer->bytes.data() + at;
        if (std::memcmp(current, next, 4) != 0) {
            std::memcpy(current, next, 4);
            d_.buffer->dirty = true;
        }
    }

    // Mirrors Put: the stored component comes back as a double whatever its type, and a position
    // beyond the buffer reads as 0.
    double Get(UINT element, UINT row, UINT column) const {
        std::uint32_t at = d_.offset + d_.type->ComponentOffset(element, row, column);
        if (at + 4 > d_.buffer->bytes.size()) return 0;
        return LoadNumber(One().type, d_.buffer->bytes.data() + at);
    }

    EffectStore* store_;
    VariableData d_;
    bool valid_;
    // Initialised from d_.type, because the constructor's argument has already been moved from by
    // then. It must therefore stay declared after d_.
    EffectType type_;
    // Empty until GetElement is first called, then one slot per element, null until that element
    // is asked for. The store owns the views.
    std::vector<ID3D10EffectVariable*> elements_;
};

class PlainView final : public View<ID3D10EffectVariable> {
public:
    using View::View;
};

class ScalarView final : public View<ID3D10EffectScalarVariable> {
public:
    using View::View;
    ID3D10EffectScalarVariable* AsScalar() override { return valid_ ? this : InvalidScalar(); }

    HRESULT SetFloat(float v) override { return Set("SetFloat", &v, 0, 1); }
    HRESULT GetFloat(float* v) override { return Read("GetFloat", v, 0, 1); }
    HRESULT SetFloatArray(const float* d, UINT o, UINT n) override { return Set("SetFloatArray", d, o, n); }
    HRESULT GetFloatArray(float* d, UINT o, UINT n) override { return Read("GetFloatArray", d, o, n); }
    HRESULT SetInt(int v) override { return Set("SetInt", &v, 0, 1); }
    HRESULT GetInt(int* v) override { return Read("GetInt", v, 0, 1); }
    HRESULT SetIntArray(const int* d, UINT o, UINT n) override { return Set("SetIntArray", d, o, n); }
    HRESULT GetIntArray(int* d, UINT o, UINT n) override { return Read("GetIntArray", d, o, n); }
    HRESULT SetBool(BOOL v) override { return Set("SetBool", &v, 0, 1); }
    HRESULT GetBool(BOOL* v) override { return Read("GetBool", v, 0, 1); }
    HRESULT SetBoolArray(const BOOL* d, UINT o, UINT n) override { return Set("SetBoolArray", d, o, n); }
    HRESULT GetBoolArray(BOOL* d, UINT o, UINT n) override { return Read("GetBoolArray", d, o, n); }

private:
    // Shared by the float, int and BOOL setters. Both checks precede the first Put, so a refused
    // call changes nothing. Going through double loses nothing, as it holds every float and 32-bit
    // int exactly.
    template <class T>
    HRESULT Set(const char* call, const T* data, UINT offset, UINT count) {
        if (!Writable()) return RefuseAccess(call);
        if (!data || !InRange(offset, count)) return RefuseElements(call, data, offset, count);
        for (UINT i = 0; i < count; ++i) Put(offset + i, 0, 0, static_cast<double>(data[i]));
        return S_OK;
    }
    template <class T>
    HRESULT Read(const char* call, T* data, UINT offset, UINT count) {
        if (!Numeric()) return RefuseAccess(call);
        if (!data || !InRange(offset, count)) return RefuseElements(call, data, offset, count);
        for (UINT i = 0; i < count; ++i) data[i] = ToValue<T>(Get(offset + i, 0, 0));
        return S_OK;
    }
};

class VectorView final : public View<ID3D10EffectVectorVariable> {
public:
    using View::View;
    ID3D10EffectVectorVariable* AsVector() override { return valid_ ? this : InvalidVector(); }

    HRESULT SetFloatVector(const float* d) override { return Set("SetFloatVector", d, 0, 1); }
    HRESULT GetFloatVector(float* d) override { return Read("GetFloatVector", d, 0, 1); }
    HRESULT SetIntVector(const int* d) override { return Set("SetIntVector", d, 0, 1); }
    HRESULT GetIntVector(int* d) override { return Read("GetIntVector", d, 0, 1); }
    HRESULT SetBoolVector(const BOOL* d) override { return Set("SetBoolVector", d, 0, 1); }
    HRESULT GetBoolVector(BOOL* d) override { return Read("GetBoolVector", d, 0, 1); }
    HRESULT SetFloatVectorArray(const float* d, UINT o, UINT n) override { return Set("SetFloatVectorArray", d, o, n); }
    HRESULT GetFloatVectorArray(float* d, UINT o, UINT n) override { return Read("GetFloatVectorArray", d, o, n); }
    HRESULT SetIntVectorArray(const int* d, UINT o, UINT n) override { return Set("SetIntVectorArray", d, o, n); }
    HRESULT GetIntVectorArray(int* d, UINT o, UINT n) override { return Read("GetIntVectorArray", d, o, n); }

private:
    // Each vector is given as four components; the variable keeps as many as it has.
    template <class T>
    HRESULT Set(const char* call, const T* data, UINT offset, UINT count) {
        if (!Writable()) return RefuseAccess(call);
        if (!data || !InRange(offset, count)) return RefuseElements(call, data, offset, count);
        for (UINT i = 0; i < count; ++i) {
            // The caller's stride is four whatever the variable's width. For an array of float3,
            // vector 1 is read from data[4] to data[6], and data[7] is ignored.
            for (UINT c = 0; c < One().columns; ++c) Put(offset + i, 0, c, static_cast<double>(data[4 * i + c]));
        }
        return S_OK;
    }
    template <class T>
    HRESULT Read(const char* call, T* data, UINT offset, UINT count) {
        if (!Numeric()) return RefuseAccess(call);
        if (!data || !InRange(offset, count)) return RefuseElements(call, data, offset, count);
        for (UINT i = 0; i < count; ++i) {
            // All four components are written, so the caller needs room for 4 * count values. A
            // float2 holding (5, 6) reads back as 5, 6, 0, 0.
            for (UINT c = 0; c < 4; ++c) data[4 * i + c] = c < One().columns ? ToValue<T>(Get(offset + i, 0, c)) : T{};
        }
        return S_OK;
    }
};

class MatrixView final : public View<ID3D10EffectMatrixVariable> {
public:
    using View::View;
    ID3D10EffectMatrixVariable* AsMatrix() override { return valid_ ? this : InvalidMatrix(); }

    HRESULT SetMatrix(const float* d) override { return Set("SetMatrix", d, 0, 1, false); }
    HRESULT GetMatrix(float* d) override { return Read("GetMatrix", d, 0, 1, false); }
    HRESULT SetMatrixArray(const float* d, UINT o, UINT n) override { return Set("SetMatrixArray", d, o, n, false); }
    HRESULT GetMatrixArray(float* d, UINT o, UINT n) override { return Read("GetMatrixArray", d, o, n, false); }
    HRESULT SetMatrixTranspose(const float* d) override { return Set("SetMatrixTranspose", d, 0, 1, true); }
    HRESULT GetMatrixTranspose(float* d) override { return Read("GetMatrixTranspose", d, 0, 1, true); }
    HRESULT SetMatrixTransposeArray(const float* d, UINT o, UINT n) override {
        return Set("SetMatrixTransposeArray", d, o, n, true);
    }
    HRESULT GetMatrixTransposeArray(float* d, UINT o, UINT n) override {
        return Read("GetMatrixTransposeArray", d, o, n, true);
    }

private:
    // A matrix is 16 floats, row by row; the variable's rows and columns are its top-left corner.
    static UINT Index(UINT row, UINT column, bool transposed) {
        // Row 1, column 2 is at 1 * 4 + 2 = 6 in the plain form and at 2 * 4 + 1 = 9 in the
        // transposed one. Only the caller's array is affected; the position in the buffer comes
        // from ComponentOffset.
        return transposed ? column * 4 + row : row * 4 + column;
    }

    HRESULT Set(const char* call, const float* data, UINT offset, UINT count, bool transposed) {
        if (!Writable()) return RefuseAccess(call);
        if (!data || !InRange(offset, count)) return RefuseElements(call, data, offset, count);
        for (UINT i = 0; i < count; ++i) {
            for (UINT r = 0; r < One().rows; ++r) {
                // Matrix i starts at data[16 * i] even when the variable is smaller than 4x4. For
                // a 3x3 matrix the fourth row and column of the input are passed over.
                for (UINT c = 0; c < One().columns; ++c) Put(offset + i, r, c, data[16 * i + Index(r, c, transposed)]);
            }
        }
        return S_OK;
    }
    HRESULT Read(const char* call, float* data, UINT offset, UINT count, bool transposed) {
        if (!Numeric()) return RefuseAccess(call);
        if (!data || !InRange(offset, count)) return RefuseElements(call, data, offset, count);
        for (UINT i = 0; i < count; ++i) {
            for (UINT r = 0; r < 4; ++r) {
                for (UINT c = 0; c < 4; ++c) {
                    // The full 16 floats are written for each matrix, with 0 outside the
                    // variable's rows and columns. The fourth diagonal entry of a 3x3 matrix
                    // therefore reads as 0, not 1.
                    bool inside = r < One().rows && c < One().columns;
                    data[16 * i + Index(r, c, transposed)] = inside ? static_cast<float>(Get(offset + i, r, c)) : 0.0f;
                }
            }
        }
        return S_OK;
    }
};

class ShaderResourceView final : public View<ID3D10EffectShaderResourceVariable> {
public:
    using View::View;
    ID3D10EffectShaderResourceVariable* AsShaderResource() override { return valid_ ? this : InvalidShaderResource(); }

    HRESULT SetResource(ID3D10ShaderResourceView* resource) override {
        if (!valid_ || !d_.view) return RefuseAccess("SetResource");
        // The slot holds one reference to its resource. The new one is taken before the old one is
        // released, so setting the resource already in the slot cannot destroy it when the slot
        // has the last reference. A null resource empties the slot.
        if (resource) resource->AddRef();
        ID3D10ShaderResourceView* old = *d_.view;
        *d_.view = resource;
        if (old) old->Release();
        return S_OK;
    }
    HRESULT GetResource(ID3D10ShaderResourceView** resource) override {
        if (!valid_ || !d_.view) return RefuseAccess("GetResource");
        if (!resource) return RefuseElements("GetResource", resource, 0, 1);
        *resource = *d_.view;
        // The caller receives its own reference and has to release it. An empty slot gives null
        // and still succeeds.
        if (*resource) (*resource)->AddRef();
        return S_OK;
    }
    // Texture variables are never arrays here: the one slot is offset 0.
    HRESULT SetResourceArray(ID3D10ShaderResourceView** resources, UINT offset, UINT count) override {
        if (!valid_ || !d_.view) return RefuseAccess("SetResourceArray");
        // A count of 0 is refused as well, unlike in the numeric array calls, where it succeeds
        // without doing anything.
        if (!resources || offset != 0 || count != 1)
            return RefuseElements("SetResourceArray", resources, offset, count);
        return SetResource(resources[0]);
    }
    HRESULT GetResourceArray(ID3D10ShaderResourceView** resources, UINT offset, UINT count) override {
        if (!valid_ || !d_.view) return RefuseAccess("GetResourceArray");
        if (!resources || offset != 0 || count != 1)
            return RefuseElements("GetResourceArray", resources, offset, count);
        return GetResource(resources);
    }
};

class StringView final : public View<ID3D10EffectStringVariable> {
public:
    using View::View;
    ID3D10EffectStringVariable* AsString() override { return valid_ ? this : InvalidString(); }
    // The returned text belongs to the view; the caller must neither free it nor use it after the
    // effect's variables are destroyed.
    HRESULT GetString(LPCSTR* text) override {
        if (!valid_) return RefuseAccess("GetString");
        if (!text) return Refuse(E_INVALIDARG, "ID3D10EffectStringVariable::GetString: '%s': ppString is null", Name());
        *text = d_.text.c_str();
        return S_OK;
    }
};

class ConstantBufferView final : public View<ID3D10EffectConstantBuffer> {
public:
    using View::View;
    ID3D10EffectConstantBuffer* AsConstantBuffer() override { return valid_ ? this : InvalidConstantBuffer(); }
    // Only the pointer is recorded, in call order, which is also the order GetMemberByIndex uses.
    void AddMember(ID3D10EffectVariable* member) { d_.members.push_back(member); }
};

// One invalid object per view class, built on first use and shared by all effects. Its store is
// null, which is harmless because GetElement returns before using the store when the view is not
// numeric. Its lists are empty, so member and annotation lookups on it lead to the invalid
// variable again.
template <class T>
T* InvalidOf() {
    static T invalid(nullptr, VariableData{}, false);
    return &invalid;
}

ID3D10EffectScalarVariable* InvalidScalar() { return InvalidOf<ScalarView>(); }
ID3D10EffectVectorVariable* InvalidVector() { return InvalidOf<VectorView>(); }
ID3D10EffectMatrixVariable* InvalidMatrix() { return InvalidOf<MatrixView>(); }
ID3D10EffectShaderResourceVariable* InvalidShaderResource() { return InvalidOf<ShaderResourceView>(); }
ID3D10EffectStringVariable* InvalidString() { return InvalidOf<StringView>(); }

}  // namespace

ID3D10EffectVariable* InvalidVariable() { return InvalidOf<PlainView>(); }

// The downcast is unchecked, so `buffer` must be a ConstantBufferView; any other implementation of
// the interface gives undefined behaviour.
void AddMember(ID3D10EffectConstantBuffer* buffer, ID3D10EffectVariable* member) {
    static_cast<ConstantBufferView*>(buffer)->AddMember(member);
}
ID3D10EffectConstantBuffer* InvalidConstantBuffer() { return InvalidOf<ConstantBufferView>(); }

// The buffers are held by pointer, so the returned address stays good while later calls grow the
// list. Views keep that address for as long as the store lives.
BufferStore* EffectStore::MakeBuffer(std::vector<std::uint8_t> bytes) {
    buffers_.push_back(std::make_unique<BufferStore>());
    buffers_.back()->bytes = std::move(bytes);
    return buffers_.back().get();
}

// Numeric variables need a non-null data.type, as the class is chosen from the layout; the other
// kinds do not look at it here. Both matrix storage orders share one view. `data` is moved into
// the view, so it must be complete before Make is called.
ID3D10EffectVariable* EffectStore::MakeVariable(VariableData data, VariableKind kind) {
    switch (kind) {
        case VariableKind::Texture:
            return Make<ShaderResourceView>(this, std::move(data), true);
        case VariableKind::String:
            return Make<StringView>(this, std::move(data), true);
        case VariableKind::Numeric:
            break;
        default:
            return Make<PlainView>(this, std::move(data), true);
    }
    // An array is classed by its element, so an array of float4 gets a VectorView whose array
    // calls cover the elements.
    const TypeLayout& one = data.type->element ? *data.type->element : *data.type;
    switch (one.typeClass) {
        case D3D10_SVC_SCALAR:
            return Make<ScalarView>(this, std::move(data), true);
        case D3D10_SVC_VECTOR:
            return Make<VectorView>(this, std::move(data), true);
        case D3D10_SVC_MATRIX_ROWS:
        case D3D10_SVC_MATRIX_COLUMNS:
            return Make<MatrixView>(this, std::move(data), true);
        default:
            break;
    }
    // Members are made only for a single struct. An array of structs has none itself: GetElement
    // makes a view of the element type, and that call comes back here and builds the members.
    if (!data.type->element) {
        for (const auto& m : one.members) {
            VariableData member;
            member.name = m.name;
            member.type = m.type;
            member.buffer = data.buffer;
            // Offsets add up through nesting: a struct at 32 with a member at 16 puts that member
            // at 48, and a nested struct passes 48 on to its own members. Buffer, read-only state
            // and parent are inherited unchanged.
            member.offset = data.offset + m.offset;
            member.readOnly = data.readOnly;
            member.parent = data.parent;
            data.members.push_back(MakeVariable(std::move(member), VariableKind::Numeric));
        }
    }
    return Make<PlainView>(this, std::move(data), true);
}

ID3D10EffectConstantBuffer* EffectStore::MakeConstantBuffer(VariableData data) {
    return Make<ConstantBufferView>(this, std::move(data), true);
}

// A string annotation keeps its text in the view and has no buffer, so raw reads on it are
// refused. A numeric one gets a buffer of its own, which the ordinary getters read, while readOnly
// makes the setters fail.
ID3D10EffectVariable* EffectStore::MakeAnnotation(const Annotation& a) {
    VariableData data;
    data.name = a.name;
    data.flags = D3D10_EFFECT_VARIABLE_ANNOTATION;
    data.type = AnnotationType(a.typeName, a.elements);
    data.readOnly = true;
    if (a.value.kind == ConstantValue::Kind::String) {
        data.text = a.value.text;
        return MakeVariable(std::move(data), VariableKind::String);
    }
    // The buffer starts zeroed at the full size of the type, and the value is written from offset
    // 0, matching the default offset in `data`.
    std::vector<std::uint8_t> bytes(data.type->size, 0);
    std::string ignored;  // the builder checked the value against the type
    WriteInitialValue(*data.type, a.value, 0, bytes, ignored);
    data.buffer = MakeBuffer(std::move(bytes));
    return MakeVariable(std::move(data), VariableKind::Numeric);
}

std::vector<ID3D10EffectVariable*> EffectStore::MakeAnnotations(const std::vector<Annotation>& annotations) {
    std::vector<ID3D10EffectVariable*> out;
    for (const auto& a : annotations) out.push_back(MakeAnnotation(a));
    return out;
}

// The first match in list order wins when names repeat. A view whose GetDesc fails is skipped, so
// an invalid entry never matches, and a null name finds nothing.
ID3D10EffectVariable* FindByName(const std::vector<ID3D10EffectVariable*>& list, LPCSTR name) {
    if (!name) return InvalidVariable();
    for (auto* v : list) {
        D3D10_EFFECT_VARIABLE_DESC d;
        if (SUCCEEDED(v->GetDesc(&d)) && std::strcmp(d.Name, name) == 0) return v;
    }
    return InvalidVariable();
}

ID3D10EffectVariable* FindBySemantic(const std::vector<ID3D10EffectVariable*>& list, LPCSTR semantic) {
    if (!semantic) return InvalidVariable();
    for (auto* v : list) {
        D3D10_EFFECT_VARIABLE_DESC d;
        // GetDesc reports an empty semantic as null, so variables without one are passed over
        // before the comparison.
        if (SUCCEEDED(v->GetDesc(&d)) && d.Semantic && SameNoCase(d.Semantic, semantic)) return v;
    }
    return InvalidVariable();
}

// An index past the end, or any index into an empty list, gives the invalid variable.
ID3D10EffectVariable* FindByIndex(const std::vector<ID3D10EffectVariable*>& list, UINT index) {
    return index < list.size() ? list[index] : InvalidVariable();
}

}  // namespace platform::effect
