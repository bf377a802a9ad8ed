/*
 * Turns a Mesh into the complete text of an X file, held in one string that the helpers append to,
 * so the order of the calls is the order of the file. WriteXFile checks the mesh, works out a face
 * order grouped by material, then writes the header, the templates and a single Mesh block with
 * its nested lists. The same face order serves the faces, the normals' faces and the material
 * indices, which must agree line by line. A mesh or a line that does not fit throws
 * std::length_error, and no partial text is returned.
 */
#include "tools/assets/x_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numeric>
#include <stdexcept>

namespace assets {

namespace {

// Declares the layout of the blocks written below, so the members, their order and their counts
// there have to follow these declarations. A template with [...] is open to child blocks: that is
// what lets a Material hold a TextureFilename and a Mesh hold its normals, coordinates and
// materials.
constexpr const char* kTemplates = R"(template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}

template Coords2d {
 <F6F23F44-7686-11cf-8F52-0040333594A3>
 FLOAT u;
 FLOAT v;
}

template ColorRGBA {
 <35FF44E0-6C7C-11cf-8F52-0040333594A3>
 FLOAT red;
 FLOAT green;
 FLOAT blue;
 FLOAT alpha;
}

template ColorRGB {
 <D3E16E81-7835-11cf-8F52-0040333594A3>
 FLOAT red;
 FLOAT green;
 FLOAT blue;
}

template MeshFace {
 <3D82AB5F-62DA-11cf-AB39-0020AF71E433>
 DWORD nFaceVertexIndices;
 array DWORD faceVertexIndices[nFaceVertexIndices];
}

template TextureFilename {
 <A42790E1-7810-11cf-8F52-0040333594A3>
 STRING filename;
}

template Material {
 <3D82AB4D-62DA-11cf-AB39-0020AF71E433>
 ColorRGBA faceColor;
 FLOAT power;
 ColorRGB specularColor;
 ColorRGB emissiveColor;
 [...]
}

template MeshNormals {
 <F6F23F43-7686-11cf-8F52-0040333594A3>
 DWORD nNormals;
 array Vector normals[nNormals];
 DWORD nFaceNormals;
 array MeshFace faceNormals[nFaceNormals];
}

template MeshTextureCoords {
 <F6F23F40-7686-11cf-8F52-0040333594A3>
 DWORD nTextureCoords;
 array Coords2d textureCoords[nTextureCoords];
}

template MeshMaterialList {
 <F6F23F42-7686-11cf-8F52-0040333594A3>
 DWORD nMaterials;
 DWORD nFaceIndexes;
 array DWORD faceIndexes[nFaceIndexes];
 [Material <3D82AB4D-62DA-11cf-AB39-0020AF71E433>]
}

template Mesh {
 <3D82AB44-62DA-11cf-AB39-0020AF71E433>
 DWORD nVertices;
 array Vector vertices[nVertices];
 DWORD nFaces;
 array MeshFace faces[nFaces];
 [...]
}

)";

// Six decimals, and never "-0.000000", so regenerating gives the same bytes.
double Clean(double value) { return std::fabs(value) < 5e-7 ? 0.0 : value; }

// The attribute has the compiler check the arguments against the format string; GCC takes it on a
// declaration but not at this place on a definition, hence the two.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, so 256 or more means it was cut. Throwing
    // keeps a truncated line out of the file. The limit of 255 characters holds for each call,
    // including the names passed in.
    if (length < 0 || length >= int(sizeof line)) throw std::length_error("X file line too long");
    out.append(line, size_t(length));
}

// Array entries are parted by commas and the last is closed by a semicolon. For three entries,
// indices 0 and 1 give "," and index 2 gives ";".
const char* Separator(size_t index, size_t count) { return index + 1 < count ? "," : ";"; }

void WriteVectors(std::string& out, const std::vector<Vec3>& vectors) {
    Append(out, " %zu;\n", vectors.size());
    // The semicolon after z closes the vector's last member, and the separator follows it, so
    // inner lines end in ";," and the final one in ";;".
    for (size_t i = 0; i < vectors.size(); ++i)
        Append(out, " %.6f;%.6f;%.6f;%s\n", Clean(vectors[i].x), Clean(vectors[i].y), Clean(vectors[i].z),
               Separator(i, vectors.size()));
}

void WriteFaces(std::string& out, const std::vector<std::array<uint32_t, 3>>& faces) {
    Append(out, " %zu;\n", faces.size());
    // The leading 3 is the face's own index count. A last face with corners 0, 1 and 2 reads
    // "3;0,1,2;;".
    for (size_t i = 0; i < faces.size(); ++i)
        Append(out, " 3;%u,%u,%u;%s\n", faces[i][0], faces[i][1], faces[i][2], Separator(i, faces.size()));
}

void WriteMaterial(std::string& out, const Material& m) {
    Append(out, "  Material %s {\n", m.name.c_str());
    // A colour is a nested structure: one semicolon closes its last member, the second the colour
    // itself. The plain number for power takes just one.
    Append(out, "   %.6f;%.6f;%.6f;%.6f;;\n", m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]);
    Append(out, "   %.6f;\n", m.power);
    Append(out, "   %.6f;%.6f;%.6f;;\n", m.specular[0], m.specular[1], m.specular[2]);
    Append(out, "   %.6f;%.6f;%.6f;;\n", m.emissive[0], m.emissive[1], m.emissive[2]);
    // A material without a texture gets no block at all, rather than one with an empty name.
    if (!m.texture.empty()) Append(out, "   TextureFilename {\n    \"%s\";\n   }\n", m.texture.c_str());
    out += "  }\n";
}

}  // namespace

std::string WriteXFile(const Mesh& mesh) {
    // 65535 vertices still pass, with 65534 as the highest index; 65536 throw.
    if (mesh.vertices.size() > 0xFFFF) throw std::length_error(mesh.name + " needs more than 16-bit indices");
    if (mesh.faces.empty()) throw std::length_error(mesh.name + " has no faces");

    std::vector<size_t> order(mesh.faces.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorts indices instead of faces, so that the materials can follow the same order later. Faces
    // of one material keep their relative order: materials 1, 0, 1, 0 give the order 1, 3, 0, 2.
    // faceMaterials must hold an entry for each face, which is not checked here.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return mesh.faceMaterials[a] < mesh.faceMaterials[b]; });
    std::vector<std::array<uint32_t, 3>> faces;
    for (size_t i : order) faces.push_back(mesh.faces[i]);

    std::vector<Vec3> positions, normals;
    for (const Vertex& v : mesh.vertices) {
        positions.push_back(v.position);
        normals.push_back(v.normal);
    }

    std::string out = "xof 0303txt 0032\n\n";
    out += kTemplates;
    Append(out, "Mesh %s {\n", mesh.name.c_str());
    WriteVectors(out, positions);
    WriteFaces(out, faces);

    out += "\n MeshNormals {\n";
    WriteVectors(out, normals);
    // Normals are stored one per vertex, in vertex order, so the position indices serve for them
    // unchanged.
    WriteFaces(out, faces);
    out += " }\n";

    out += "\n MeshTextureCoords {\n";
    Append(out, " %zu;\n", mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
        Append(out, " %.6f;%.6f;%s\n", Clean(mesh.vertices[i].u), Clean(mesh.vertices[i].v),
               Separator(i, mesh.vertices.size()));
    out += " }\n";

    out += "\n MeshMaterialList {\n";
    Append(out, "  %zu;\n", mesh.materials.size());
    Append(out, "  %zu;\n", faces.size());
    // Goes through order again, so that entry i belongs to the i-th face written above.
    for (size_t i = 0; i < order.size(); ++i)
        Append(out, "  %u%s\n", mesh.faceMaterials[order[i]], Separator(i, order.size()));
    // The indices just written count these blocks from 0, so the materials must keep the mesh's
    // order.
    for (const Material& m : mesh.materials) WriteMaterial(out, m);
    out += " }\n}\n";
    return out;
}

}  // namespace assets
