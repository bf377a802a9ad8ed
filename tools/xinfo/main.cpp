// xinfo [--json] FILE.x...: what the X-file loader makes of each file. For each: its frames, the mesh
// the loader builds (vertex declaration, counts, subsets) and its materials; warnings for the templates
// and data objects skipped unread and for texture files the materials name but that do not exist beside
// the file; or where and why it did not load, as FILE(LINE,COLUMN): error: REASON for a text file.
// Exits with 0 when every file loaded, 1 otherwise, 2 on a wrong command line.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/diagnostics.h"
#include "platform/core/file_read.h"
#include "platform/d3d9.h"
#include "platform/d3d9/x_load.h"
#include "platform/d3d9/xfile/x_file.h"
#include "tools/common/command_line.h"

namespace {

// The text starts right after the opening of the raw string, since a line break there would be
// printed as a blank first line. The exit codes 0 and 1 it promises come from the status in main,
// so the two must change together.
const tools::ToolUsage kUsage{"xinfo", R"(Usage: xinfo [OPTIONS] FILE.x...

Loads each X file as the program does and prints its frames, the mesh the loader builds (vertex
declaration, counts, subsets) and its materials. Warns on standard error about the templates and data
objects it skipped and about texture files the materials name that do not exist beside the file.
A file that does not load is reported as FILE(LINE,COLUMN): error: REASON (FILE: error: REASON where
there is no line). Exits with 0 when every file loaded, 1 otherwise, 2 on a wrong command line.

  --json     one JSON document on standard output, warnings and errors included in it
  --help     print this text
  --version  print the version
)"};

// The names stand in the order of the D3DDECLTYPE values, so the value is the index: 2 gives
// FLOAT3, 17 gives UNUSED. Inserting or reordering an entry would mislabel the types after it. A
// value of 18 or more gives "?" instead of reading past the table.
const char* TypeName(BYTE type) {
    static const char* const names[] = {"FLOAT1",   "FLOAT2", "FLOAT3",  "FLOAT4",    "D3DCOLOR",  "UBYTE4",
                                        "SHORT2",   "SHORT4", "UBYTE4N", "SHORT2N",   "SHORT4N",   "USHORT2N",
                                        "USHORT4N", "UDEC3",  "DEC3N",   "FLOAT16_2", "FLOAT16_4", "UNUSED"};
    return type < sizeof names / sizeof *names ? names[type] : "?";
}

// Indexed by D3DDECLUSAGE value in the same way: 0 is POSITION, 5 is TEXCOORD, 13 is SAMPLE, and
// anything above gives "?". Both output forms use these names, so renaming one changes the JSON as
// well as the text.
const char* UsageName(BYTE usage) {
    static const char* const names[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",     "PSIZE",
                                        "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                        "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
    return usage < sizeof names / sizeof *names ? names[usage] : "?";
}

struct Message {
    std::string text;
    unsigned line = 0;  // 0: no line (a binary file, or the whole file)
    unsigned column = 0;
};

struct Material {
    D3DMATERIAL9 colours;
    // Empty when the loader gave no texture name for this material, which JSON shows as null.
    std::optional<std::string> texture;
    // Has a meaning only when texture holds a name; the printers look at it only then.
    bool textureFound = false;
};

// Everything said about one file, printed as text or JSON.
struct Report {
    std::string file;
    // Set only by Load once the mesh exists, so it stays false when either Describe or the loader
    // fails. The printers rely on it before showing any of the mesh fields.
    bool loaded = false;
    std::optional<Message> error;
    // Filled by both Describe and Load, in that order, and reported even for a file that then
    // fails to load.
    std::vector<Message> warnings;
    bool binary = false;
    std::vector<platform::d3d9::XFrame> frames;
    // Counts the meshes the parser found in the file, while the vertex, face and index fields
    // below describe the single mesh the loader makes of them.
    std::size_t meshes = 0;
    DWORD vertices = 0, faces = 0, bytesPerVertex = 0;
    bool wideIndices = false;
    std::vector<D3DVERTEXELEMENT9> declaration;
    std::vector<D3DXATTRIBUTERANGE> subsets;
    std::vector<Material> materials;
};

// The reader's "line L, column C: reason" (text files) becomes a message with its place.
Message Place(const std::string& reason) {
    // Groups 1 and 2 are the numbers and group 3 is the reason; the optional phrase about inflated
    // text is matched but not kept. [^] takes any character, line breaks included, where a dot
    // would stop at one and make a reason of several lines fail to match.
    static const std::regex placed("^line ([0-9]+), column ([0-9]+)(?: of the inflated text)?: ([^]*)$");
    std::smatch m;
    Message message{reason};
    if (std::regex_match(reason, m, placed) && m[1].length() < 9 && m[2].length() < 9) {
        message.line = static_cast<unsigned>(std::stoul(m[1]));
        message.column = static_cast<unsigned>(std::stoul(m[2]));
        message.text = m[3];
    }
    return message;
}

// The file's structure as the parser reads it: frames, what was skipped, or where it failed.
bool Describe(Report& report) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (platform::ReadWholeFile(report.file, platform::FileKind::XFile, bytes, why) != platform::FileReadStatus::Ok) {
        report.error = Message{why};
        return false;
    }
    try {
        // The source is opened here just for its binary flag; the parser gets the original bytes
        // and not this result. An XFileError from either call ends in the handler below.
        report.binary = platform::d3d9::OpenXSource(bytes.data(), bytes.size()).binary;
        platform::d3d9::XScene scene = platform::d3d9::ParseXFile(bytes.data(), bytes.size());
        report.frames = std::move(scene.frames);
        report.meshes = scene.meshes.size();
        if (!scene.skippedTemplates.empty()) {
            std::string names;
            for (const std::string& name : scene.skippedTemplates) names += (names.empty() ? "" : ", ") + name;
            // All skipped templates share one warning without a place, for example "2 template(s)
            // skipped, the loader knows its types: A, B". Skipped data objects get a warning each,
            // as they have a position.
            report.warnings.push_back({std::to_string(scene.skippedTemplates.size()) +
                                       " template(s) skipped, the loader knows its types: " + names});
        }
        for (const platform::d3d9::XSkippedObject& object : scene.skipped) {
            // The text is put together with the position in front, in the form Place takes apart
            // again, so a text file's warning gets its line and column. Where the position has
            // another form, it simply stays at the head of the message.
            Message warning = Place(object.where + ": data object '" + object.type + "'" +
                                    (object.name.empty() ? "" : " '" + object.name + "'") + " skipped unread");
            report.warnings.push_back(warning);
        }
    } catch (const platform::d3d9::XFileError& e) {
        report.error = Place(e.what());
        return false;
    }
    return true;
}

// The mesh as the program gets it, through the public entry point.
void Load(Report& report, IDirect3DDevice9* device) {
    ID3DXBuffer* materials = nullptr;
    DWORD materialCount = 0;
    ID3DXMesh* mesh = nullptr;
    HRESULT hr = D3DXLoadMeshFromXA(report.file.c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, &materials, nullptr,
                                    &materialCount, &mesh);
    if (FAILED(hr)) {
        // The HRESULT name is added at the end of the reason, because Place looks for the position
        // at the very start.
        report.error = Place(platform::d3d9::LastXFileError() + " (" + platform::HresultName(hr) + ")");
        return;
    }
    report.loaded = true;
    report.vertices = mesh->GetNumVertices();
    report.faces = mesh->GetNumFaces();
    report.bytesPerVertex = mesh->GetNumBytesPerVertex();
    report.wideIndices = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
    // MAX_FVF_DECL_SIZE leaves room for the longest declaration together with its end marker.
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    mesh->GetDeclaration(declaration);
    for (const D3DVERTEXELEMENT9& e : declaration) {
        // Stream 0xFF is the D3DDECL_END marker. The array entries after it were never written, so
        // the loop must stop here, and the marker itself is not stored.
        if (e.Stream == 0xFF) break;
        report.declaration.push_back(e);
    }
    DWORD rangeCount = 0;
    // With a null table the call only reports how many ranges there are; the second call fills the
    // vector sized by that count. A mesh without ranges leaves the vector empty.
    mesh->GetAttributeTable(nullptr, &rangeCount);
    report.subsets.resize(rangeCount);
    mesh->GetAttributeTable(report.subsets.data(), &rangeCount);
    report.subsets.resize(rangeCount);

    // The program reads texture files by the name stored; they are looked for beside the X file.
    const std::filesystem::path folder = std::filesystem::path(report.file).parent_path();
    const auto* records = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    for (DWORD i = 0; i < materialCount; ++i) {
        Material material{records[i].MatD3D, std::nullopt, false};
        if (records[i].pTextureFilename) {
            // Copies the characters into the report, as the name lies in the material buffer
            // released below.
            material.texture = records[i].pTextureFilename;
            std::error_code error;
            // The overload with an error code does not throw: a path that cannot be examined
            // counts as not found. If the stored name is an absolute path, the / operator drops
            // the folder and the name is checked as it stands.
            material.textureFound = std::filesystem::is_regular_file(folder / *material.texture, error);
            if (!material.textureFound)
                report.warnings.push_back({"material " + std::to_string(i) + " names texture '" + *material.texture +
                                           "', which does not exist beside the file"});
        }
        // The move comes last because the warning above still reads the texture name from this
        // material.
        report.materials.push_back(std::move(material));
    }
    mesh->Release();
    materials->Release();
}

// --- text -------------------------------------------------------------------------------------------

std::string Shown(const std::string& text) { return platform::EscapeControl(text); }

void PrintMessage(std::FILE* out, const std::string& file, const char* kind, const Message& m) {
    if (m.line)
        std::fprintf(out, "%s(%u,%u): %s: %s\n", Shown(file).c_str(), m.line, m.column, kind, Shown(m.text).c_str());
    else
        std::fprintf(out, "%s: %s: %s\n", Shown(file).c_str(), kind, Shown(m.text).c_str());
}

void PrintColor(const char* name, const D3DCOLORVALUE& c) {
    std::printf(" %s (%g, %g, %g, %g)", name, c.r, c.g, c.b, c.a);
}

void PrintText(const Report& r) {
    // Messages go to standard error and the description to standard output, so redirecting one
    // leaves the other readable. Warnings come before the test for loading, so a failed file still
    // shows them.
    for (const Message& w : r.warnings) PrintMessage(stderr, r.file, "warning", w);
    if (!r.loaded) {
        PrintMessage(stderr, r.file, "error", r.error.value_or(Message{"not loaded"}));
        std::printf("%s: not loaded\n", Shown(r.file).c_str());
        return;
    }
    std::printf(
        "%s: %s file, %zu mesh(es) in %zu frame(s); loaded as one mesh of %u vertices, %u faces, %u bytes "
        "per vertex, %s indices\n",
        Shown(r.file).c_str(), r.binary ? "binary" : "text", r.meshes, r.frames.size(), r.vertices, r.faces,
        r.bytesPerVertex, r.wideIndices ? "32-bit" : "16-bit");
    if (!r.frames.empty()) std::printf("  frames:\n");
    // The frames are a flat list whose depth gives the indent, two spaces a level: depth 3 adds 6
    // spaces to the basic four. The indent stops growing at depth 32, or 64 spaces, so deep
    // nesting in a file cannot make huge lines or overflow the int width.
    for (const platform::d3d9::XFrame& f : r.frames)
        std::printf("    %*s%s: %zu mesh(es)\n", int(2 * (f.depth < 32 ? f.depth : 32)), "",
                    f.name.empty() ? "(unnamed)" : Shown(f.name).c_str(), f.meshes);
    std::printf("  declaration:");
    // Each element reads as usage with its index, type and byte offset, such as "TEXCOORD0 FLOAT2
    // @24".
    for (const D3DVERTEXELEMENT9& e : r.declaration)
        std::printf(" %s%u %s @%u", UsageName(e.Usage), e.UsageIndex, TypeName(e.Type), e.Offset);
    std::printf("\n  subsets: %zu\n", r.subsets.size());
    // The attribute id of a range is the index of its material in the list printed next. Ranges
    // are given as start + count, so "faces 12 + 4" means faces 12 to 15.
    for (const D3DXATTRIBUTERANGE& s : r.subsets)
        std::printf("    material %u: faces %u + %u, vertices %u + %u\n", s.AttribId, s.FaceStart, s.FaceCount,
                    s.VertexStart, s.VertexCount);
    std::printf("  materials: %zu\n", r.materials.size());
    for (std::size_t i = 0; i < r.materials.size(); ++i) {
        const Material& m = r.materials[i];
        std::printf("    %zu:", i);
        PrintColor("diffuse", m.colours.Diffuse);
        PrintColor("ambient", m.colours.Ambient);
        PrintColor("specular", m.colours.Specular);
        PrintColor("emissive", m.colours.Emissive);
        std::printf(" power %g", m.colours.Power);
        if (m.texture)
            std::printf(" texture \"%s\"%s\n", Shown(*m.texture).c_str(), m.textureFound ? "" : " (missing)");
        else
            std::printf(" no texture\n");
    }
}

// --- JSON -------------------------------------------------------------------------------------------

// A JSON string: quotes, backslashes, control characters and bytes beyond ASCII escaped, so that any
// name read from a file gives valid output.
std::string Json(const std::string& text) {
    std::string out = "\"";
    // The bytes must be taken as unsigned: a negative char would pass the test below 0x20 and be
    // widened to eight hex digits in the escape.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string Number(double value) {
    char text[32];
    // Nine significant digits are enough to get the same float back: 0.1f is written as
    // 0.100000001. The text form uses the shorter %g, as it is meant for reading.
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string Color(const D3DCOLORVALUE& c) {
    return "[" + Number(c.r) + "," + Number(c.g) + "," + Number(c.b) + "," + Number(c.a) + "]";
}

// Line and column are left out together when there is no place, so a consumer has to treat both as
// optional.
std::string JsonMessage(const Message& m) {
    std::string out = "{\"message\":" + Json(m.text);
    if (m.line) out += ",\"line\":" + std::to_string(m.line) + ",\"column\":" + std::to_string(m.column);
    return out + "}";
}

// The keys file, loaded and warnings are present for each file, error only when one was recorded,
// and all the others only when the mesh loaded. Frames that Describe found are therefore not shown
// if Load fails afterwards.
std::string JsonReport(const Report& r) {
    std::string out = "{\"file\":" + Json(r.file) + ",\"loaded\":" + (r.loaded ? "true" : "false");
    if (r.error) out += ",\"error\":" + JsonMessage(*r.error);
    out += ",\"warnings\":[";
    for (std::size_t i = 0; i < r.warnings.size(); ++i) out += (i ? "," : "") + JsonMessage(r.warnings[i]);
    out += "]";
    if (r.loaded) {
        // The literal is wrapped in std::string, here and in the loops below, because two plain
        // character pointers cannot be joined with +.
        out += std::string(",\"format\":\"") + (r.binary ? "binary" : "text") + "\"";
        out += ",\"meshes\":" + std::to_string(r.meshes) + ",\"frames\":[";
        for (std::size_t i = 0; i < r.frames.size(); ++i)
            out += (i ? "," : "") + std::string("{\"name\":") + Json(r.frames[i].name) +
                   ",\"depth\":" + std::to_string(r.frames[i].depth) +
                   ",\"meshes\":" + std::to_string(r.frames[i].meshes) + "}";
        out += "],\"vertices\":" + std::to_string(r.vertices) + ",\"faces\":" + std::to_string(r.faces) +
               ",\"bytesPerVertex\":" + std::to_string(r.bytesPerVertex) +
               ",\"indexBits\":" + (r.wideIndices ? "32" : "16") + ",\"declaration\":[";
        for (std::size_t i = 0; i < r.declaration.size(); ++i) {
            const D3DVERTEXELEMENT9& e = r.declaration[i];
            out += (i ? "," : "") + std::string("{\"usage\":\"") + UsageName(e.Usage) +
                   "\",\"usageIndex\":" + std::to_string(e.UsageIndex) + ",\"type\":\"" + TypeName(e.Type) +
                   "\",\"offset\":" + std::to_string(e.Offset) + "}";
        }
        out += "],\"subsets\":[";
        for (std::size_t i = 0; i < r.subsets.size(); ++i) {
            const D3DXATTRIBUTERANGE& s = r.subsets[i];
            out += (i ? "," : "") + std::string("{\"material\":") + std::to_string(s.AttribId) +
                   ",\"faceStart\":" + std::to_string(s.FaceStart) + ",\"faceCount\":" + std::to_string(s.FaceCount) +
                   ",\"vertexStart\":" + std::to_string(s.VertexStart) +
                   ",\"vertexCount\":" + std::to_string(s.VertexCount) + "}";
        }
        out += "],\"materials\":[";
        for (std::size_t i = 0; i < r.materials.size(); ++i) {
            const Material& m = r.materials[i];
            out += (i ? "," : "") + std::string("{\"diffuse\":") + Color(m.colours.Diffuse) +
                   ",\"ambient\":" + Color(m.colours.Ambient) + ",\"specular\":" + Color(m.colours.Specular) +
                   ",\"emissive\":" + Color(m.colours.Emissive) + ",\"power\":" + Number(m.colours.Power) +
                   ",\"texture\":" + (m.texture ? Json(*m.texture) : "null");
            // The key textureFound appears only beside a texture name; with a null texture there
            // was nothing to look for.
            if (m.texture) out += std::string(",\"textureFound\":") + (m.textureFound ? "true" : "false");
            out += "}";
        }
        out += "]";
    }
    return out + "}";
}

}  // namespace

int main(int argc, char** argv) {
    tools::CommandLine line;
    // A status of 0 or more ends the run with that exit code; a negative one means that the
    // command line was read and the work goes on.
    if (int status = tools::ReadCommandLine(argc, argv, kUsage, {"--json"}, 1, SIZE_MAX, line); status >= 0)
        return status;
    const bool json = line.flags.count("--json") != 0;

    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) return 1;
    // The loader needs a device to create its mesh, but nothing is drawn. A windowed 1 by 1 back
    // buffer and the NULLREF device type, which does no rendering, are therefore enough.
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 1;
    pp.BackBufferHeight = 1;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_NULLREF, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &pp, &device))) {
        d3d->Release();
        return 1;
    }
    int status = 0;
    std::string document = "{\"files\":[";
    for (std::size_t i = 0; i < line.operands.size(); ++i) {
        // A new report for each file, so that no warnings or mesh data carry over from the one
        // before.
        Report report;
        report.file = line.operands[i];
        if (Describe(report)) Load(report, device);
        // One failure fixes the exit code at 1; later files are still handled and cannot set it
        // back to 0.
        if (!report.loaded) status = 1;
        if (json)
            document += (i ? "," : "") + JsonReport(report);
        else
            PrintText(report);
    }
    // In JSON mode the reports are collected and printed once at the end, since together they form
    // one document; text is printed file by file.
    if (json) std::printf("%s]}\n", document.c_str());
    // Released only after the loop, as the same device serves each Load.
    device->Release();
    d3d->Release();
    return status;
}
