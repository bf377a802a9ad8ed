// The object level of the X format: frames with their transforms, meshes with normals, texture
// coordinates, vertex colours and material lists, materials and texture names. Other objects
// (animation, skinning, anything unknown) are skipped whole.
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/d3d9/xfile/x_file.h"

namespace platform::d3d9 {
namespace {

// Frames and meshes nest by recursion; deeper files are refused rather than risking the stack.
constexpr int kMaxDepth = 64;
// "xof 0303txt 0032": the header before the body.
constexpr std::size_t kXHeaderSize = 16;

// Row-by-column product of two 4x4 matrices stored row by row. The sums go to a local array first
// because Frame() passes the same matrix as `out` and `a`; writing straight into `out` would
// change elements that later sums still read.
void Multiply(float out[16], const float a[16], const float b[16]) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    std::memcpy(out, r, sizeof r);
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Each channel is clamped, scaled to 255 and rounded by adding 0.5 before the cast drops the
// fraction: 0.5 gives 127.5 + 0.5 = 128, or 0x80. Clamping first keeps a value such as 1.5 from
// spilling into the channel above. Alpha lands in the top byte, then red, green and blue, as
// D3DCOLOR has them.
std::uint32_t PackColor(float r, float g, float b, float a) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(Clamp01(v) * 255.0f + 0.5f); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// Lets a GUID key the unordered containers below. The 16 bytes are copied out as two 64-bit
// halves, since a GUID need not be aligned for 64-bit reads.
struct GuidHash {
    std::size_t operator()(const GUID& g) const {
        std::uint64_t a, b;
        std::memcpy(&a, &g, 8);
        std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
        return std::hash<std::uint64_t>()(a * 31 + b);
    }
};

// Recursive descent over the reader. Next() has already consumed an object's header when its
// handler starts, and the handler must leave the reader just behind the object's own '}'. A parser
// serves one Run(), which moves the scene out.
class Parser {
public:
    explicit Parser(XReader& reader) : r_(reader) {}

    // Where each skipped object of the scene Run() returned stood, as offsets into the body.
    const std::vector<std::size_t>& SkippedOffsets() const { return skippedAt_; }

    XScene Run() {
        for (;;) {
            XElement e = r_.Next();
            switch (e.kind) {
                case XElement::Kind::End:
                    return std::move(scene_);
                case XElement::Kind::Close:
                    throw XFileError("'}' without an object");
                case XElement::Kind::Reference:
                    Resolve(e);
                    break;
                case XElement::Kind::Object:
                    FrameChild(e);
                    break;
            }
        }
    }

private:
    // Counts one nesting level for the lifetime of a handler's scope. The 64th level still passes
    // and the 65th throws; a frame, a mesh, its material list and a material in that list take one
    // level each.
    struct Depth {
        explicit Depth(int& d) : d_(d) {
            if (++d_ > kMaxDepth) throw XFileError("objects nest too deep");
        }
        ~Depth() { --d_; }
        int& d_;
    };

    // Children allowed at the top level and in a frame.
    void FrameChild(const XElement& e) {
        if (e.type == "Frame") {
            Frame(e);
        } else if (e.type == "Mesh") {
            Mesh(e);
        } else if (e.type == "Material") {
            Material(e);  // kept for the references that follow
        } else {
            Skip(e);
        }
    }

    void Skip(const XElement& e) {
        // Grows in step with scene_.skipped, so entry i of both lists is the same object;
        // ParseXFile() pairs them by index.
        skippedAt_.push_back(e.offset);
        scene_.skipped.push_back({e.type, e.name, {}});
        r_.SkipBody();
        Remember(e);
    }

    // Runs once an object's body has been read, so a reference resolves only to an object that
    // ended earlier in the file, not to a later one or to one still open. Skipped objects are
    // entered too, which keeps references to them valid.
    void Remember(const XElement& e) {
        if (!e.name.empty()) names_.insert(e.name);
        if (e.hasGuid) guids_.insert(e.guid);
    }

    void Resolve(const XElement& ref) {
        // A name takes precedence: the class id is looked up only when the reference has no name.
        // The target merely has to exist; nothing is copied from it.
        if (!ref.name.empty() ? names_.count(ref.name) != 0 : guids_.count(ref.guid) != 0) return;
        throw XFileError("reference to an unknown object '" + ref.name + "'");
    }

    // Reads child elements until the body's '}', handing objects to `onObject`.
    template <class OnObject>
    void Children(OnObject onObject) {
        for (;;) {
            XElement e = r_.Next();
            switch (e.kind) {
                case XElement::Kind::End:
                    throw XFileError("unterminated object");
                case XElement::Kind::Close:
                    return;
                case XElement::Kind::Reference:
                    Resolve(e);
                    break;
                case XElement::Kind::Object:
                    // The callback has to consume the object's body with its '}'. Otherwise that
                    // brace would be taken for the end of the enclosing body.
                    onObject(e);
                    break;
            }
        }
    }

    void Frame(const XElement& header) {
        // An index rather than a reference, because nested frames append to the same vector and
        // may move its storage.
        const std::size_t frame = scene_.frames.size();
        // Recorded before the guard raises depth_, so a top-level frame gets depth 0 and a frame
        // inside it 1.
        scene_.frames.push_back({header.name, static_cast<unsigned>(depth_), 0});
        Depth depth(depth_);
        std::size_t firstMesh = scene_.meshes.size();
        // The identity, which leaves the meshes unchanged when the frame has no matrix.
        float local[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Children([&](const XElement& e) {
            if (e.type == "FrameTransformMatrix") {
                // Only stored here and applied after all children are read, so the matrix may
                // stand before or after the meshes it moves. With several matrices the last one
                // counts.
                for (float& v : local) v = r_.ReadFloat();
                Children([&](const XElement& c) { Skip(c); });
                Remember(e);
            } else {
                FrameChild(e);
            }
        });
        // Includes the meshes of nested frames: one mesh of its own and a child frame with two
        // make 3.
        scene_.frames[frame].meshes = scene_.meshes.size() - firstMesh;
        // The meshes inside, nested frames included, already carry the transforms below this frame.
        for (std::size_t i = firstMesh; i < scene_.meshes.size(); ++i)
            Multiply(scene_.meshes[i].world, scene_.meshes[i].world, local);
        Remember(header);
    }

    void Mesh(const XElement& header) {
        Depth depth(depth_);
        XMesh mesh;
        std::uint32_t vertexCount = r_.ReadUint();
        // Checked before the resize, so an absurd count throws instead of allocating memory for
        // it.
        CheckCount(r_, vertexCount, 3, "vertex");
        mesh.positions.resize(std::size_t(vertexCount) * 3);
        for (float& v : mesh.positions) v = r_.ReadFloat();

        std::uint32_t faceCount = r_.ReadUint();
        // Four numbers are the least a face can take: its corner count and three indices.
        CheckCount(r_, faceCount, 4, "face");
        mesh.faceSizes.resize(faceCount);
        mesh.faceIndices.reserve(std::size_t(faceCount) * 3);
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            std::uint32_t corners = r_.ReadUint();
            if (corners < 3) throw XFileError("a face needs at least three corners");
            CheckCount(r_, corners, 1, "face corner");
            mesh.faceSizes[f] = corners;
            for (std::uint32_t c = 0; c < corners; ++c) {
                std::uint32_t index = r_.ReadUint();
                // Holds for all of faceIndices from here on, so a corner can index the positions
                // without another check.
                if (index >= vertexCount) throw XFileError("face index beyond the vertices");
                mesh.faceIndices.push_back(index);
            }
        }

        // The vertices and faces are complete by now, and the child lists are checked against
        // them. A repeated child of the same type replaces what the earlier one stored.
        Children([&](const XElement& e) {
            if (e.type == "MeshNormals") {
                Normals(mesh);
            } else if (e.type == "MeshTextureCoords") {
                TextureCoords(mesh);
            } else if (e.type == "MeshVertexColors") {
                VertexColors(mesh);
            } else if (e.type == "MeshMaterialList") {
                MaterialList(mesh);
            } else {
                Skip(e);
                return;
            }
            Remember(e);
        });
        // Added only when complete. Frame() finds its meshes as the range appended while its
        // children were read, so this is also what puts the mesh under the enclosing transforms.
        scene_.meshes.push_back(std::move(mesh));
        Remember(header);
    }

    void Normals(XMesh& mesh) {
        Depth depth(depth_);
        std::uint32_t normalCount = r_.ReadUint();
        CheckCount(r_, normalCount, 3, "normal");
        mesh.normals.resize(std::size_t(normalCount) * 3);
        for (float& v : mesh.normals) v = r_.ReadFloat();
        std::uint32_t faceCount = r_.ReadUint();
        if (faceCount != mesh.faceSizes.size()) throw XFileError("normal faces do not match the mesh faces");
        // Runs parallel to faceIndices: entry n is the normal of corner n. The face count and each
        // face's corner count must equal the mesh's, so `corner` cannot pass the end.
        mesh.faceNormalIndices.resize(mesh.faceIndices.size());
        std::size_t corner = 0;
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            if (r_.ReadUint() != mesh.faceSizes[f]) throw XFileError("normal face corners do not match the mesh");
            for (std::uint32_t c = 0; c < mesh.faceSizes[f]; ++c) {
                std::uint32_t index = r_.ReadUint();
                if (index >= normalCount) throw XFileError("normal index beyond the normals");
                mesh.faceNormalIndices[corner++] = index;
            }
        }
        Children([&](const XElement& e) { Skip(e); });
        mesh.hasNormals = true;
    }

    void TextureCoords(XMesh& mesh) {
        Depth depth(depth_);
        std::uint32_t count = r_.ReadUint();
        // The count must equal that of vertices already read, which bounds the resize below
        // without CheckCount().
        if (count != mesh.positions.size() / 3) throw XFileError("texture coordinates do not match the vertices");
        mesh.textureCoords.resize(std::size_t(count) * 2);
        for (float& v : mesh.textureCoords) v = r_.ReadFloat();
        Children([&](const XElement& e) { Skip(e); });
        mesh.hasTextureCoords = true;
    }

    void VertexColors(XMesh& mesh) {
        Depth depth(depth_);
        std::uint32_t count = r_.ReadUint();
        // Five numbers per entry: a vertex index and four colour channels.
        CheckCount(r_, count, 5, "vertex colour");
        std::size_t vertexCount = mesh.positions.size() / 3;
        // Vertices the list does not mention stay opaque white; for a vertex listed twice the
        // later colour wins.
        mesh.colors.assign(vertexCount, 0xFFFFFFFFu);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t index = r_.ReadUint();
            if (index >= vertexCount) throw XFileError("vertex colour index beyond the vertices");
            float c[4];
            for (float& v : c) v = r_.ReadFloat();
            mesh.colors[index] = PackColor(c[0], c[1], c[2], c[3]);
        }
        Children([&](const XElement& e) { Skip(e); });
        mesh.hasColors = true;
    }

    void MaterialList(XMesh& mesh) {
        Depth depth(depth_);
        std::uint32_t materialCount = r_.ReadUint();
        std::uint32_t indexCount = r_.ReadUint();
        std::size_t faceCount = mesh.faceSizes.size();
        if (indexCount > faceCount) throw XFileError("more material indices than faces");
        // With no indices at all, every face keeps material 0. With four faces and the indices 0
        // and 2, the faces end up with 0, 2, 2, 2.
        mesh.faceMaterials.assign(faceCount, 0);
        for (std::uint32_t i = 0; i < indexCount; ++i) {
            std::uint32_t m = r_.ReadUint();
            if (m >= materialCount) throw XFileError("material index beyond the materials");
            mesh.faceMaterials[i] = m;
        }
        // A shorter list (a single index, typically) leaves the remaining faces with its last index.
        for (std::size_t f = indexCount; f < faceCount && indexCount != 0; ++f)
            mesh.faceMaterials[f] = mesh.faceMaterials[indexCount - 1];

        // A second list in the same mesh replaces the first one's materials.
        mesh.materials.clear();
        for (;;) {
            XElement e = r_.Next();
            if (e.kind == XElement::Kind::Close) break;
            if (e.kind == XElement::Kind::End) throw XFileError("unterminated material list");
            if (e.kind == XElement::Kind::Reference) {
                // Lookup() rather than Resolve(), since the mesh needs the material's values and
                // not just proof that the name exists.
                mesh.materials.push_back(Lookup(e));
            } else if (e.type == "Material") {
                mesh.materials.push_back(Material(e));
            } else {
                Skip(e);
            }
            if (mesh.materials.size() > materialCount) throw XFileError("more materials than the list declares");
        }
        if (mesh.materials.size() != materialCount) throw XFileError("fewer materials than the list declares");
        // A list that declares no materials counts as no list.
        mesh.hasMaterialList = materialCount != 0;
    }

    // Returns a copy, so a later material of the same name does not alter meshes that already used
    // this one.
    XMaterial Lookup(const XElement& ref) {
        if (!ref.name.empty()) {
            auto it = namedMaterials_.find(ref.name);
            if (it != namedMaterials_.end()) return it->second;
        } else {
            auto it = guidMaterials_.find(ref.guid);
            if (it != guidMaterials_.end()) return it->second;
        }
        throw XFileError("reference to an unknown material '" + ref.name + "'");
    }

    // The values come in a fixed order: face colour, power, specular, emissive. They must be read
    // before the children, because the reader only moves forward.
    XMaterial Material(const XElement& header) {
        Depth depth(depth_);
        XMaterial m;
        for (float& v : m.faceColor) v = r_.ReadFloat();
        m.power = r_.ReadFloat();
        for (float& v : m.specular) v = r_.ReadFloat();
        for (float& v : m.emissive) v = r_.ReadFloat();
        Children([&](const XElement& e) {
            // Both spellings are accepted. The file name is the object's only data; Children()
            // then takes the rest of its body up to the brace.
            if (e.type == "TextureFilename" || e.type == "TextureFileName") {
                m.textureFileName = r_.ReadString();
                m.hasTexture = true;
                Children([&](const XElement& c) { Skip(c); });
                Remember(e);
            } else {
                Skip(e);
            }
        });
        // A repeated name or id overwrites the earlier material for the references that follow.
        if (!header.name.empty()) namedMaterials_[header.name] = m;
        if (header.hasGuid) guidMaterials_[header.guid] = m;
        Remember(header);
        return m;
    }

    XReader& r_;
    XScene scene_;
    std::vector<std::size_t> skippedAt_;  // body offsets, in the order of scene_.skipped
    int depth_ = 0;
    // Names of all finished objects of whatever type, used to check references. The maps below
    // hold materials alone, with their values.
    std::unordered_set<std::string> names_;
    std::unordered_set<GUID, GuidHash> guids_;
    std::unordered_map<std::string, XMaterial> namedMaterials_;
    std::unordered_map<GUID, XMaterial, GuidHash> guidMaterials_;
};

// Where `offset` bytes into the body stand, as a reader of the file finds it: line and column of a text
// file (the 16-byte header starts line 1), the byte of a binary one; in the inflated data when compressed.
std::string Locate(const XSource& source, std::size_t offset) {
    const bool compressed = !source.inflated.empty();
    // Enough for the longest text: two 20-digit numbers and the words around them come to 75
    // characters.
    char where[96];
    if (source.binary) {
        if (compressed)
            std::snprintf(where, sizeof where, "byte %zu of the inflated data", offset);
        else
            std::snprintf(where, sizeof where, "byte %zu", offset + kXHeaderSize);
        return where;
    }
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < offset && i < source.bodySize; ++i)
        if (source.body[i] == '\n') ++line, lineStart = i + 1;
    std::size_t column = offset - lineStart + 1;
    if (line == 1 && !compressed) column += kXHeaderSize;
    std::snprintf(where, sizeof where, "line %zu, column %zu%s", line, column,
                  compressed ? " of the inflated text" : "");
    return where;
}

}  // namespace

XScene ParseXFile(const std::uint8_t* data, std::size_t size) {
    // Declared before the reader, which points into its bytes, and so destroyed after it. Errors
    // thrown here pass on without a position, since no reader exists yet.
    XSource source = OpenXSource(data, size);
    std::unique_ptr<XReader> reader = source.binary
                                          ? MakeBinaryReader(source.body, source.bodySize, source.doubles)
                                          : MakeTextReader(reinterpret_cast<const char*>(source.body), source.bodySize);
    try {
        Parser parser(*reader);
        XScene scene = parser.Run();
        // Offsets become readable positions here because the parser does not have the source
        // bytes.
        for (std::size_t i = 0; i < scene.skipped.size(); ++i)
            scene.skipped[i].where = Locate(source, parser.SkippedOffsets()[i]);
        scene.skippedTemplates = std::move(reader->skippedTemplates);
        return scene;
    } catch (const XFileError& e) {
        // A file cut short fails where its bytes run out; saying so tells a truncation from a typo.
        const bool atEnd = reader->Offset() >= source.bodySize;
        // The reader lives outside the try block, so its offset still tells how far reading got
        // when the error was thrown.
        throw XFileError(Locate(source, reader->Offset()) + (atEnd ? " (the end of the file)" : "") + ": " + e.what());
    }
}

}  // namespace platform::d3d9
