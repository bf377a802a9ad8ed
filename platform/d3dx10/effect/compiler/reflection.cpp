/*
 * Turns compiled SPIR-V into layout and signature tables by querying SPIRV-Cross. ReflectBlocks
 * builds a compiler from the words and walks each uniform buffer's type, descending into nested
 * structs, to give a tree of TypeLayouts that no longer needs the module. ReflectInterface takes a
 * compiler the caller has already built, describes each stage variable, renumbers split arrays
 * through their names, and sorts last. ComponentOffset and ScalarCount then work on the finished
 * tree alone.
 */
#include "platform/d3dx10/effect/compiler/reflection.h"

#include <spirv_cross/spirv_cross.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <tuple>

namespace platform::effect {
namespace {

using spirv_cross::SPIRType;

// Basetypes other than int, uint and bool, double and half among them, are reported as float.
D3D10_SHADER_VARIABLE_TYPE ScalarType(const SPIRType& t) {
    switch (t.basetype) {
        case SPIRType::Int:
            return D3D10_SVT_INT;
        case SPIRType::UInt:
            return D3D10_SVT_UINT;
        case SPIRType::Boolean:
            return D3D10_SVT_BOOL;
        default:
            return D3D10_SVT_FLOAT;
    }
}

const char* ScalarName(D3D10_SHADER_VARIABLE_TYPE t) {
    switch (t) {
        case D3D10_SVT_INT:
            return "int";
        case D3D10_SVT_UINT:
            return "uint";
        case D3D10_SVT_BOOL:
            return "bool";
        default:
            return "float";
    }
}

// Members and Member call each other, one level per nested struct, and stop because a SPIR-V
// struct cannot contain itself. Only a reference to the compiler is kept, so the compiler must
// outlive the reader.
class BlockReader {
public:
    explicit BlockReader(const spirv_cross::Compiler& c) : c_(c) {}

    std::vector<MemberLayout> Members(std::uint32_t structTypeId) {
        const SPIRType& s = c_.get_type(structTypeId);
        std::vector<MemberLayout> out;
        for (std::uint32_t i = 0; i < s.member_types.size(); ++i) {
            MemberLayout m;
            m.name = c_.get_member_name(structTypeId, i);
            m.offset = c_.type_struct_member_offset(s, i);
            m.type = Member(s, structTypeId, i);
            out.push_back(std::move(m));
        }
        return out;
    }

private:
    std::shared_ptr<const TypeLayout> Member(const SPIRType& parent, std::uint32_t parentId, std::uint32_t index) {
        const SPIRType& t = c_.get_type(parent.member_types[index]);
        auto element = std::make_shared<TypeLayout>();
        if (t.basetype == SPIRType::Struct) {
            element->typeClass = D3D10_SVC_STRUCT;
            element->type = D3D10_SVT_VOID;
            element->name = c_.get_name(t.self);
            // An unnamed struct still gets a printable type name.
            if (element->name.empty()) element->name = "struct";
            element->members = Members(t.self);
            element->elementSize = static_cast<std::uint32_t>(c_.get_declared_struct_size(c_.get_type(t.self)));
        } else {
            element->type = ScalarType(t);
            std::string base = ScalarName(element->type);
            if (t.columns > 1) {
                // The compiler's matrix is the transpose of the HLSL one: its columns are HLSL rows.
                element->rows = t.columns;
                element->columns = t.vecsize;
                element->matrixStride = c_.type_struct_member_matrix_stride(parent, index);
                bool spirvRowMajor = c_.has_member_decoration(parentId, index, spv::DecorationRowMajor);
                // Registers that hold HLSL columns: the HLSL column_major packing.
                element->typeClass = spirvRowMajor ? D3D10_SVC_MATRIX_COLUMNS : D3D10_SVC_MATRIX_ROWS;
                // A register holds one HLSL column or one HLSL row, and the last one counts only
                // the bytes it uses. With a stride of 16, a 4x3 matrix spans (3 - 1) * 16 + 4 * 4
                // = 64 - 16 = 48 bytes when registers hold columns, and (4 - 1) * 16 + 3 * 4 = 60
                // when they hold rows.
                std::uint32_t registers = spirvRowMajor ? element->columns : element->rows;
                std::uint32_t perRegister = spirvRowMajor ? element->rows : element->columns;
                element->elementSize = (registers - 1) * element->matrixStride + perRegister * 4;
                element->name = base + std::to_string(element->rows) + "x" + std::to_string(element->columns);
            } else if (t.vecsize > 1) {
                element->typeClass = D3D10_SVC_VECTOR;
                element->columns = t.vecsize;
                element->elementSize = 4 * t.vecsize;
                element->name = base + std::to_string(t.vecsize);
            } else {
                element->typeClass = D3D10_SVC_SCALAR;
                element->elementSize = 4;
                element->name = base;
            }
        }
        element->size = element->elementSize;
        if (t.array.empty()) return element;
        // The array's layout starts as a copy of its element's, so class, rows, columns and
        // members can be read from either. Only the array's has a stride and a non-zero element
        // count.
        auto array = std::make_shared<TypeLayout>(*element);
        std::uint32_t count = 1;
        // A dimension of length 0, as an unsized array has, counts as one element, which keeps the
        // count - 1 below from wrapping.
        for (auto n : t.array) count *= std::max<std::uint32_t>(n, 1);
        array->elements = count;
        array->arrayStride = c_.type_struct_member_array_stride(parent, index);
        // The last element adds its own bytes, not a full stride: float a[3] with a stride of 16
        // spans 2 * 16 + 4 = 36 bytes.
        array->size = (count - 1) * array->arrayStride + element->elementSize;
        array->element = element;
        return array;
    }

    const spirv_cross::Compiler& c_;
};

// The compiler splits an array of a struct member into one variable per element, each named
// "base[i]" and each carrying the array's semantic; element i of `float4 t[3] : TEXCOORD1` is
// TEXCOORD(1 + i). Elements are told apart by the indices in their names.
void NumberFlattenedElements(const spirv_cross::Compiler& c, std::vector<InterfaceVariable>& variables) {
    struct Element {
        InterfaceVariable* variable;
        std::vector<std::uint32_t> indices;
    };
    // The key holds the semantic as well as the base name, so arrays that share a name but carry
    // different semantics are numbered apart. The entries point into the caller's vector, which
    // must not grow or be reordered while they are in use.
    std::map<std::tuple<std::string, std::uint32_t, std::string>, std::vector<Element>> groups;
    for (auto& v : variables) {
        if (v.builtin) continue;
        const std::string name = c.get_name(v.id);
        std::size_t open = name.find('[');
        // An unnamed variable leaves at the first test, so back() is never called on an empty
        // string.
        if (open == std::string::npos || name.back() != ']') continue;
        Element e{&v, {}};
        for (std::size_t at = open; at < name.size() && name[at] == '[';) {
            std::size_t close = name.find(']', at);
            if (close == std::string::npos) break;
            // Every bracket pair adds one index: "t[1][2]" gives {1, 2}.
            e.indices.push_back(static_cast<std::uint32_t>(std::strtoul(name.c_str() + at + 1, nullptr, 10)));
            at = close + 1;
        }
        groups[{v.semanticName, v.semanticIndex, name.substr(0, open)}].push_back(std::move(e));
    }
    for (auto& [key, elements] : groups) {
        // Indices compare as numbers, outermost first, so [2] comes before [10], which sorting by
        // name would reverse.
        std::sort(elements.begin(), elements.end(),
                  [](const Element& a, const Element& b) { return a.indices < b.indices; });
        std::uint32_t next = std::get<1>(key);
        for (auto& e : elements) {
            e.variable->semanticIndex = next;
            // An element advances the index by all the locations it takes: with two slots each,
            // three elements that start at TEXCOORD1 become 1, 3 and 5.
            next += e.variable->slots;
        }
    }
}

}  // namespace

// With a matrix stride of 16, row 2, column 1 lies at 16 + 8 = 24 when registers hold columns and
// at 32 + 4 = 36 when they hold rows. Scalars and vectors ignore the row. Outside arrays the
// stride is 0, so the index has no effect.
std::uint32_t TypeLayout::ComponentOffset(std::uint32_t index, std::uint32_t row, std::uint32_t column) const {
    std::uint32_t base = index * arrayStride;
    if (typeClass == D3D10_SVC_MATRIX_COLUMNS) return base + column * matrixStride + row * 4;
    if (typeClass == D3D10_SVC_MATRIX_ROWS) return base + row * matrixStride + column * 4;
    return base + column * 4;
}

std::uint32_t TypeLayout::ScalarCount() const {
    if (typeClass != D3D10_SVC_STRUCT) return rows * columns;
    std::uint32_t n = 0;
    // Elements is 0 for a member that is not an array, hence the minimum of 1. A struct of float3
    // a and float b[2] counts 3 + 1 * 2 = 5.
    for (const auto& m : members) n += m.type->ScalarCount() * std::max<std::uint32_t>(m.type->elements, 1);
    return n;
}

std::vector<BlockLayout> ReflectBlocks(const std::vector<std::uint32_t>& spirv) {
    spirv_cross::Compiler c(spirv);
    BlockReader reader(c);
    std::vector<BlockLayout> blocks;
    for (const auto& ubo : c.get_shader_resources().uniform_buffers) {
        BlockLayout b;
        b.name = c.get_name(ubo.id);
        // A block declared without an instance name has its name on the type, not on the variable.
        if (b.name.empty()) b.name = c.get_name(ubo.base_type_id);
        if (b.name == "$Global") b.name = "$Globals";
        // The size ends where the last member ends, without padding: a float4 followed by a float
        // gives 20.
        b.size = static_cast<std::uint32_t>(c.get_declared_struct_size(c.get_type(ubo.base_type_id)));
        b.members = reader.Members(ubo.base_type_id);
        blocks.push_back(std::move(b));
    }
    return blocks;
}

void SplitSemantic(const std::string& semantic, std::string& name, std::uint32_t& index) {
    std::size_t digits = semantic.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1]))) --digits;
    name = semantic.substr(0, digits);
    // At most six digits are kept, so stoul cannot go out of range. No digits means index 0,
    // tested first because stoul throws on an empty string.
    std::string number = semantic.substr(digits).substr(0, 6);
    index = number.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(number));
    // HLSL semantics ignore case, so upper case lets later stages compare them directly.
    for (auto& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
}

StageInterface ReflectInterface(const spirv_cross::Compiler& c) {
    StageInterface out;
    auto resources = c.get_shader_resources();
    const bool geometry = c.get_execution_model() == spv::ExecutionModelGeometry;
    auto describe = [&](const spirv_cross::Resource& r, bool builtin, bool input) {
        InterfaceVariable v;
        v.id = r.id;
        v.builtin = builtin;
        // A variable without the decoration yields an empty semantic name and index 0.
        SplitSemantic(c.get_decoration_string(r.id, spv::DecorationUserSemantic), v.semanticName, v.semanticIndex);
        v.location = c.get_decoration(r.id, spv::DecorationLocation);
        const SPIRType& t = c.get_type(r.type_id);
        v.components = t.vecsize;
        // The compiler's matrix columns are the HLSL rows, one location each.
        v.columns = std::max<std::uint32_t>(t.columns, 1);
        std::uint64_t slots = v.columns;
        std::size_t dimensions = t.array.size();
        // SPIRV-Cross lists the innermost dimension first, so dropping the last entry removes the
        // vertex count. A triangle input with two float4 per vertex has {2, 3} and takes 2 slots.
        if (geometry && input && dimensions > 0) --dimensions;  // the outermost counts vertices, not slots
        v.array = dimensions > 0;
        for (std::size_t d = 0; d < dimensions; ++d) slots *= std::max<std::uint32_t>(t.array[d], 1);
        // The product is formed in 64 bits and capped at 65536 before it is narrowed.
        v.slots = static_cast<std::uint32_t>(std::min<std::uint64_t>(slots, 1u << 16));
        v.componentType = t.basetype == SPIRType::Int    ? d3d10::SignatureComponent::Int
                          : t.basetype == SPIRType::UInt ? d3d10::SignatureComponent::Uint
                                                         : d3d10::SignatureComponent::Float;
        return v;
    };
    for (const auto& r : resources.stage_inputs) out.inputs.push_back(describe(r, false, true));
    for (const auto& r : resources.stage_outputs) out.outputs.push_back(describe(r, false, false));
    for (const auto& b : resources.builtin_inputs) out.inputs.push_back(describe(b.resource, true, true));
    for (const auto& b : resources.builtin_outputs) out.outputs.push_back(describe(b.resource, true, false));
    // Numbering runs once both lists are complete, since it holds pointers into them, and before
    // sorting moves the variables.
    NumberFlattenedElements(c, out.inputs);
    NumberFlattenedElements(c, out.outputs);
    auto byLocation = [](const InterfaceVariable& a, const InterfaceVariable& b) {
        // Builtins go after all other variables; the order of two that compare equal is
        // unspecified, as std::sort is not stable.
        return a.builtin != b.builtin ? !a.builtin : a.location < b.location;
    };
    std::sort(out.inputs.begin(), out.inputs.end(), byLocation);
    std::sort(out.outputs.begin(), out.outputs.end(), byLocation);
    return out;
}

}  // namespace platform::effect
