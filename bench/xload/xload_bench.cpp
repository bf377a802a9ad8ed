// Loads a generated X file of a sphere (61,009 vertices, 120,000 triangles, normals with their own
// face indices, texture coordinates, two materials) in its text and binary forms, through
// D3DXLoadMeshFromXA and through the general importer, and prints throughput and the ratios.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <assimp/Importer.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/support/console_reporter.h"
#include "platform/d3d9.h"
#include "x_encoder.h"

namespace {

// 247 * 247 gives the 61,009 vertices. The 246 * 246 quads would give 121,032 triangles, so
// SphereText stops at 120,000 and leaves the last 516 quads, next to the pole at r = kRings,
// without faces.
constexpr int kRings = 246, kSegments = 246;  // (kRings + 1) * (kSegments + 1) vertices

// Builds the whole file in memory. One pass over the grid fills positions, normals and texture
// coordinates in the same order, so one vertex number serves all three; a second pass writes the
// faces and a material index for each.
std::string SphereText() {
    std::string s = "xof 0303txt 0032\nMesh Sphere {\n";
    char line[128];
    const int vertices = (kRings + 1) * (kSegments + 1);
    s += std::to_string(vertices) + ";\n";
    std::string normals, uvs;
    for (int r = 0; r <= kRings; ++r)
        for (int g = 0; g <= kSegments; ++g) {
            // g runs up to kSegments itself, so the last column lies on the first (phi 2 * pi
            // against 0) but carries u = 1 instead of 0. That is why a row has kSegments + 1
            // vertices.
            double theta = M_PI * r / kRings, phi = 2 * M_PI * g / kSegments;
            double x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
            // Array entries are parted by a comma and the array is closed by a semicolon, so the
            // final vertex of the grid needs a different ending in all three lists.
            bool last = r == kRings && g == kSegments;
            std::snprintf(line, sizeof line, "%.6f;%.6f;%.6f;%s\n", x * 10, y * 10, z * 10, last ? ";" : ",");
            s += line;
            // A point on the unit sphere is its own normal; only the position is scaled, to radius
            // 10.
            std::snprintf(line, sizeof line, "%.6f;%.6f;%.6f;%s\n", x, y, z, last ? ";" : ",");
            normals += line;
            std::snprintf(line, sizeof line, "%.6f;%.6f;%s\n", double(g) / kSegments, double(r) / kRings,
                          last ? ";" : ",");
            uvs += line;
        }
    std::string faces, materials;
    int faceCount = 0;
    for (int r = 0; r < kRings; ++r)
        for (int g = 0; g < kSegments; ++g) {
            // The quad's corners: a and b on this ring, c and d below them on the next. For r = 1,
            // g = 2 they are 249, 250, 496 and 497, which gives the triangles 249,250,497 and
            // 249,497,496.
            int a = r * (kSegments + 1) + g, b = a + 1, c = a + kSegments + 1, d = c + 1;
            for (int t = 0; t < 2; ++t) {
                // Once the cap is reached the loops run out without adding anything, so faces,
                // materials and faceCount stay in step.
                if (faceCount == 120000) continue;
                int i0 = a, i1 = t == 0 ? b : d, i2 = t == 0 ? d : c;
                std::snprintf(line, sizeof line, "3;%d,%d,%d;", i0, i1, i2);
                faces += line;
                // The closing semicolon belongs to the last face written. With the present grid
                // the cap decides which one that is; the second test serves a grid that ends
                // before the cap.
                faces += faceCount + 1 == 120000 || (r == kRings - 1 && g == kSegments - 1 && t == 1) ? ";\n" : ",\n";
                // Rings 0 to 122 take material 0, which is 60,516 triangles; the remaining 59,484
                // take material 1.
                materials += std::to_string(r < kRings / 2 ? 0 : 1) + ",\n";
                ++faceCount;
            }
        }
    // Overwrites the final comma and newline with the list's terminator. At least one face must
    // have been written, or size() - 2 would wrap round.
    materials.replace(materials.size() - 2, 2, ";;\n");
    s += std::to_string(faceCount) + ";\n" + faces;
    // The normals reuse the face text of the positions, so both index lists are identical, though
    // a loader still has to read the second one.
    s += "MeshNormals {\n" + std::to_string(vertices) + ";\n" + normals + std::to_string(faceCount) + ";\n" + faces +
         "}\n";
    s += "MeshTextureCoords {\n" + std::to_string(vertices) + ";\n" + uvs + "}\n";
    s += "MeshMaterialList {\n2;\n" + std::to_string(faceCount) + ";\n" + materials;
    s += "Material { 1.0;0.5;0.2;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; TextureFilename { \"sphere.png\"; } }\n";
    // The three closing braces end the material, the material list and the mesh, in that order.
    s += "Material { 0.2;0.5;1.0;1.0;; 10.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; }\n}\n}\n";
    return s;
}

// Paths of the two generated files and their sizes in bytes, which the throughput figures are
// computed from.
struct Files {
    std::string text, binary;
    std::size_t textBytes = 0, binaryBytes = 0;
};

// The first call generates and writes both files; later calls return the same object. The
// benchmarks call it ahead of their timed loops, so generation is not measured.
const Files& GeneratedFiles() {
    static Files files = [] {
        Files f;
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_xload";
        std::filesystem::create_directories(dir);
        f.text = (dir / "sphere_text.x").string();
        f.binary = (dir / "sphere_binary.x").string();
        std::string text = SphereText();
        // Converted from the very text that is written out, so both forms describe the same
        // sphere.
        std::vector<std::uint8_t> binary = xencode::TextToBinary(text);
        // The stream is a temporary, closed at the end of the statement, so the data has left its
        // buffer before a loader opens the path.
        std::ofstream(f.text, std::ios::binary).write(text.data(), std::streamsize(text.size()));
        std::ofstream(f.binary, std::ios::binary)
            .write(reinterpret_cast<const char*>(binary.data()), std::streamsize(binary.size()));
        f.textBytes = text.size();
        f.binaryBytes = binary.size();
        return f;
    }();
    return files;
}

void OurLoader(benchmark::State& state, bool binary) {
    const Files& files = GeneratedFiles();
    const std::string& path = binary ? files.binary : files.text;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // The device exists only because the loader needs one to create a mesh. A NULLREF device draws
    // nothing, so a back buffer of one pixel is enough, and it is made once, outside the timing.
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = pp.BackBufferCount = 1;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_NULLREF, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    for (auto _ : state) {
        ID3DXBuffer* materials = nullptr;
        ID3DXMesh* mesh = nullptr;
        DWORD count = 0;
        if (FAILED(D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_SYSTEMMEM, device, nullptr, &materials, nullptr, &count,
                                      &mesh))) {
            state.SkipWithError("the loader refused the file");
            break;
        }
        benchmark::DoNotOptimize(mesh->GetNumFaces());
        // Both objects are released inside the loop, so the time of an iteration includes freeing
        // them and memory does not grow with the iteration count.
        mesh->Release();
        materials->Release();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(binary ? files.binaryBytes : files.textBytes));
    device->Release();
    d3d->Release();
}

// The importer with the steps that make what our loader makes: triangles, shared vertices.
void GeneralImporter(benchmark::State& state, bool binary) {
    const Files& files = GeneratedFiles();
    const std::string& path = binary ? files.binary : files.text;
    for (auto _ : state) {
        // The scene belongs to the importer and dies with it at the end of the iteration. The
        // teardown is therefore timed, as the releases are in OurLoader.
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices);
        if (!scene || scene->mNumMeshes == 0) {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        benchmark::DoNotOptimize(scene->mMeshes[0]->mNumFaces);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(binary ? files.binaryBytes : files.textBytes));
}

// The function and the capture name form the benchmark's name, here "OurLoader/text". main looks
// the results up by these names, so a renamed entry would drop out of the ratios.
BENCHMARK_CAPTURE(OurLoader, text, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GeneralImporter, text, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OurLoader, binary, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GeneralImporter, binary, true)->Unit(benchmark::kMillisecond);

// Collects the time per iteration of each benchmark for the ratios.
class RatioReporter : public benchsupport::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Aggregates such as a mean and runs that ended in an error are passed over. When a name
        // is repeated, the last run's time stays.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                perIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    // Keyed by full benchmark name. The times are in milliseconds because that is the unit each
    // benchmark is registered with.
    std::map<std::string, double> perIteration;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Returns the files the benchmarks used, or generates them now if a command-line filter let
    // none run.
    const Files& files = GeneratedFiles();
    for (const char* form : {"text", "binary"}) {
        auto ours = reporter.perIteration.find(std::string("OurLoader/") + form);
        auto theirs = reporter.perIteration.find(std::string("GeneralImporter/") + form);
        // A ratio needs both loaders; a form is left out when one of them was filtered away or
        // failed.
        if (ours == reporter.perIteration.end() || theirs == reporter.perIteration.end()) continue;
        double bytes = double(std::string(form) == "text" ? files.textBytes : files.binaryBytes);
        // Milliseconds / 1e3 are seconds, and bytes per second / 1e6 are MB/s. For 10,000,000
        // bytes, 50 ms against 200 ms prints 200.0 and 50.0 MB/s and a factor of 4.00.
        std::printf("%-6s %8.1f MB/s ours, %8.1f MB/s general importer: ours is %.2f times as fast\n", form,
                    bytes / (ours->second / 1e3) / 1e6, bytes / (theirs->second / 1e3) / 1e6,
                    theirs->second / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}
