// Every wrapper class starts empty however it is constructed (over garbage storage, on the heap, as a
// member), and a Release after a failed creation, twice, is safe and leaves it empty.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "device/blend_state.h"
#include "device/graphics_device.h"
#include "device/rasterizer_state.h"
#include "effects/effect.h"
#include "geometry/instanced_mesh.h"
#include "geometry/mesh.h"
#include "geometry/texture.h"
#include "geometry/vertex_buffer.h"
#include "platform/testing.h"
#include "sprites/sprite.h"
#include "targets/multi_render_target.h"
#include "targets/render_target.h"
#include "targets/render_target_array.h"
#include "tests/support/device.h"
#include "text/font.h"

namespace {

const std::string kData = std::string(SOURCE_DIR) + "/data/";

// The templates below pick one of these overloads by the wrapper's type. A new wrapper needs its
// own, declared above the templates, because the call in them looks for the name from where they
// are defined.
bool Empty(const GraphicsDevice& o) {
    return !o.device && !o.swapChain && !o.renderTargetView && !o.depthStencilView && !o.fullscreen && !o.width &&
           !o.height;
}
bool Empty(const BlendState& o) { return !o.state; }
bool Empty(const RasterizerState& o) { return !o.state; }
bool Empty(const Effect& o) { return !o.effect; }
bool Empty(const Mesh& o) {
    return !o.mesh && !o.inputLayout && !o.materials && !o.materialCount && !o.stride && !o.vertexBuffer &&
           !o.indexBuffer;
}
bool Empty(const InstancedMesh& o) {
    return !o.mesh && !o.inputLayout && !o.materials && !o.materialCount && !o.stride && !o.instanceStride &&
           !o.instanceBuffer && !o.vertexBuffer && !o.indexBuffer;
}
bool Empty(const Texture& o) { return !o.shaderResourceView; }
bool Empty(const VertexBuffer& o) { return !o.buffer && !o.inputLayout && !o.stride && !o.offset && !o.vertexCount; }
bool Empty(const RenderTarget& o) {
    return !o.renderTargetView && !o.shaderResourceView && !o.depthStencilView && !o.width && !o.height;
}
bool Empty(const RenderTargetArray& o) {
    return !o.renderTargetView && !o.shaderResourceView && !o.depthStencilView && !o.width && !o.height && !o.arraySize;
}
// All slots are checked and not just the first o.count, since a stray pointer in a slot beyond the
// count would otherwise go unseen.
bool Empty(const MultiRenderTarget& o) {
    for (UINT i = 0; i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
        if (o.renderTargetViews[i] || o.shaderResourceViews[i]) return false;
    return !o.depthStencilView && !o.width && !o.height && !o.count;
}
bool Empty(const Font& o) { return !o.font; }
bool Empty(const Sprite& o) { return !o.sprite; }
// After Release a wrapper holds no interface and no memory; the sizes it was asked for may stay, as the
// classes keep them from the start of a creation.
bool Released(const GraphicsDevice& o) {
    // The sizes and the fullscreen flag are left out here, so this is weaker than Empty: a device
    // that failed half-way may still hold 64 and 48.
    return !o.device && !o.swapChain && !o.renderTargetView && !o.depthStencilView;
}
// A wrapper whose only state is one interface has no sizes to keep, so released and empty mean the
// same for it.
bool Released(const BlendState& o) { return Empty(o); }
bool Released(const RasterizerState& o) { return Empty(o); }
bool Released(const Effect& o) { return Empty(o); }
// The material count and the stride may stay, but the materials pointer must be null again, or a
// second Release would free the array twice.
bool Released(const Mesh& o) { return !o.mesh && !o.inputLayout && !o.materials && !o.vertexBuffer && !o.indexBuffer; }
bool Released(const InstancedMesh& o) {
    return !o.mesh && !o.inputLayout && !o.materials && !o.instanceBuffer && !o.vertexBuffer && !o.indexBuffer;
}
bool Released(const Texture& o) { return Empty(o); }
bool Released(const VertexBuffer& o) { return !o.buffer && !o.inputLayout; }
bool Released(const RenderTarget& o) { return !o.renderTargetView && !o.shaderResourceView && !o.depthStencilView; }
bool Released(const RenderTargetArray& o) {
    return !o.renderTargetView && !o.shaderResourceView && !o.depthStencilView;
}
bool Released(const MultiRenderTarget& o) {
    for (UINT i = 0; i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
        if (o.renderTargetViews[i] || o.shaderResourceViews[i]) return false;
    return !o.depthStencilView;
}
bool Released(const Font& o) { return Empty(o); }
bool Released(const Sprite& o) { return Empty(o); }

// The power and one channel of each colour stand for the rest. A float left at the garbage fill is
// about -4.3e8, so a field that was never set cannot pass for zero.
bool Empty(const Material& o) { return !o.texture && o.power == 0 && o.diffuse.r == 0 && o.ambient.a == 0; }

// A debugger's fill for memory nobody has written.
constexpr unsigned char kGarbage = 0xCD;

// Puts T behind another member, so that it is constructed as part of a larger object and not at
// the start of the storage.
template <class T>
struct Holder {
    int before;
    T member;
};

// Constructs T the three ways over garbage and checks each starts empty.
template <class T>
void ExpectStartsEmpty(const char* name) {
    // Raw bytes have no alignment of their own, and constructing an object in them needs that of
    // its type. Holder<T> is at least as large and as strictly aligned as T, so one buffer serves
    // both.
    alignas(Holder<T>) unsigned char storage[sizeof(Holder<T>)];
    std::memset(storage, kGarbage, sizeof storage);
    // There are no parentheses after T on purpose. With them, a class without a constructor of its
    // own would have its storage zeroed first, which would hide a member that lacks an initial
    // value.
    T* placed = new (storage) T;
    EXPECT_TRUE(Empty(*placed)) << name << " over garbage storage";
    placed->~T();
    // The first object left its zeros behind, so the storage is filled again before the second one
    // is built in it.
    std::memset(storage, kGarbage, sizeof storage);
    auto* holder = new (storage) Holder<T>;
    EXPECT_TRUE(Empty(holder->member)) << name << " as a member";
    holder->~Holder<T>();
    T* heap = new T;
    EXPECT_TRUE(Empty(*heap)) << name << " on the heap";
    delete heap;
}

// Gives each test a working device and checks afterwards that the number of live platform objects
// of each type is back where it was. A leak in any failed creation thus shows up even when the
// wrapper itself looks empty.
class ConstructionTest : public testing::Test {
protected:
    void SetUp() override {
        // A fault left over from another test would make the device creation below fail.
        platform::ClearFaults();
        platform::RecordMessageBoxes(true);
        ASSERT_TRUE(graphicsDevice.Create(window.handle, 64, 48, false));
        // Counted after the device exists, so that the device's own objects belong to the
        // baseline.
        before_ = platform::LiveObjectsByType();
    }
    void TearDown() override {
        platform::ClearFaults();
        // The comparison has to come before the device is released, because the baseline includes
        // its objects. Being a map by type name, it also shows which kind of object was left.
        EXPECT_EQ(platform::LiveObjectsByType(), before_) << "a failed creation left platform objects alive";
        graphicsDevice.Release();
        platform::RecordMessageBoxes(false);
        // The result is dropped; the call is there to empty the record, which would otherwise
        // carry over into the next test.
        platform::TakeRecordedMessageBoxes();
    }

    // Constructs T over garbage, makes its creation fail at the injected fault (or by itself when
    // `fault` is empty), releases it twice and checks it is empty again.
    template <class T>
    void ExpectFailedCreationReleases(const char* name, const char* fault, unsigned skip,
                                      const std::function<bool(T&, GraphicsDevice&)>& create) {
        alignas(T) unsigned char storage[sizeof(T)];
        std::memset(storage, kGarbage, sizeof storage);
        T* object = new (storage) T;
        // The skip value is the number of calls that succeed before the fault strikes: 0 refuses
        // the first call, 1 lets one through and refuses the second.
        if (*fault) platform::InjectFault(fault, E_OUTOFMEMORY, skip);
        EXPECT_FALSE(create(*object, graphicsDevice)) << name << " created in spite of " << fault;
        if (*fault) {
            // A creation can also fail for another reason, such as a missing data file. A call
            // count above skip shows that the refused call was made: with skip 1 there must have
            // been at least two calls.
            EXPECT_GT(platform::CallCount(fault), skip) << name << ": the fault was never reached";
        }
        // The call count is read before this, and the releases below then run with no fault armed.
        platform::ClearFaults();
        object->Release();
        // The second call is the real test: a Release that frees an interface without setting its
        // pointer to null would free it again here.
        object->Release();
        EXPECT_TRUE(Released(*object)) << name << " after a failed creation and two releases";
        // The object lives in a local buffer, so its destructor is called by hand and nothing is
        // deleted. It runs on a wrapper already released twice.
        object->~T();
    }

    // Declared before the device because members are destroyed in reverse order: the device goes
    // first, while its window still exists.
    testsupport::TestWindow window{64, 48};
    GraphicsDevice graphicsDevice{};

private:
    std::map<std::string, int> before_;
};

TEST_F(ConstructionTest, EveryWrapperStartsEmptyHoweverItIsConstructed) {
    ExpectStartsEmpty<GraphicsDevice>("GraphicsDevice");
    ExpectStartsEmpty<BlendState>("BlendState");
    ExpectStartsEmpty<RasterizerState>("RasterizerState");
    ExpectStartsEmpty<Effect>("Effect");
    ExpectStartsEmpty<Mesh>("Mesh");
    ExpectStartsEmpty<InstancedMesh>("InstancedMesh");
    ExpectStartsEmpty<Texture>("Texture");
    ExpectStartsEmpty<VertexBuffer>("VertexBuffer");
    // Material appears only in this test, so it has an Empty overload but no Released one.
    ExpectStartsEmpty<Material>("Material");
    ExpectStartsEmpty<RenderTarget>("RenderTarget");
    ExpectStartsEmpty<RenderTargetArray>("RenderTargetArray");
    ExpectStartsEmpty<MultiRenderTarget>("MultiRenderTarget");
    ExpectStartsEmpty<Font>("Font");
    ExpectStartsEmpty<Sprite>("Sprite");
}

TEST_F(ConstructionTest, ReleaseAfterAFailedCreationIsSafeTwice) {
    // Six vertices of three floats match the count of 6 and the stride of 12 bytes passed to
    // VertexBuffer below.
    const float quad[6 * 3] = {};
    const D3D10_INPUT_ELEMENT_DESC instance[] = {
        {"TEXCOORD", 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 0, D3D10_INPUT_PER_INSTANCE_DATA, 1}};
    // Eight floats make two instances of 16 bytes, which matches the stride and count passed to
    // InstancedMesh and the one four-float element described above.
    const float instances[4 * 2] = {};
    // The object under test is itself a device here, so the fixture's device, passed as the second
    // argument, is ignored. Both use the same window.
    ExpectFailedCreationReleases<GraphicsDevice>(
        "GraphicsDevice", "CreateDepthStencilView", 0,
        [&](GraphicsDevice& o, GraphicsDevice&) { return o.Create(window.handle, 64, 48, false); });
    ExpectFailedCreationReleases<BlendState>("BlendState", "CreateBlendState", 0, [](BlendState& o, GraphicsDevice& g) {
        return o.Create(g, BlendState::GetDefaultDescription());
    });
    ExpectFailedCreationReleases<RasterizerState>(
        "RasterizerState", "CreateRasterizerState", 0,
        [](RasterizerState& o, GraphicsDevice& g) { return o.Create(g, RasterizerState::GetDefaultDescription()); });
    // No fault is injected for this one: the file does not exist, so the creation fails by itself.
    ExpectFailedCreationReleases<Effect>("Effect", "", 0, [](Effect& o, GraphicsDevice& g) {
        return o.Create(g, (kData + "no-such-effect.fx").c_str());
    });
    ExpectFailedCreationReleases<Mesh>("Mesh", "D3DXLoadMeshFromXA", 0, [](Mesh& o, GraphicsDevice& g) {
        return o.Load((kData + "room.x").c_str(), D3D10_PASS_DESC{}, g);
    });
    ExpectFailedCreationReleases<InstancedMesh>(
        "InstancedMesh", "D3DXLoadMeshFromXA", 0, [&](InstancedMesh& o, GraphicsDevice& g) {
            return o.Load((kData + "teapot.x").c_str(), D3D10_PASS_DESC{}, g, instance, 1, instances, 16, 2);
        });
    ExpectFailedCreationReleases<Texture>(
        "Texture", "D3DX10CreateShaderResourceViewFromFileA", 0,
        [](Texture& o, GraphicsDevice& g) { return o.Create(g, (kData + "wood.png").c_str()); });
    ExpectFailedCreationReleases<VertexBuffer>(
        "VertexBuffer", "CreateBuffer", 0,
        [&](VertexBuffer& o, GraphicsDevice& g) { return o.Create(g, 6, 12, quad); });
    // The targets fail half-way: the colour texture exists when its shader-resource view is refused.
    ExpectFailedCreationReleases<RenderTarget>(
        "RenderTarget", "CreateShaderResourceView", 0,
        [](RenderTarget& o, GraphicsDevice& g) { return o.Create(g, 16, 16, DXGI_FORMAT_R8G8B8A8_UNORM, true); });
    ExpectFailedCreationReleases<RenderTargetArray>(
        "RenderTargetArray", "CreateDepthStencilView", 0, [](RenderTargetArray& o, GraphicsDevice& g) {
            return o.Create(g, 16, 16, 6, DXGI_FORMAT_R8G8B8A8_UNORM, true, true);
        });
    // The first render target view is created and the second of the three is refused, so the
    // arrays are only partly filled when Release runs. It has to cope with null slots next to used
    // ones.
    ExpectFailedCreationReleases<MultiRenderTarget>("MultiRenderTarget", "CreateRenderTargetView", 1,
                                                    [](MultiRenderTarget& o, GraphicsDevice& g) {
                                                        return o.Create(g, 16, 16, 3, DXGI_FORMAT_R8G8B8A8_UNORM, true);
                                                    });
    ExpectFailedCreationReleases<Font>("Font", "D3DX10CreateFontA", 0,
                                       [](Font& o, GraphicsDevice& g) { return o.CreateDefault(g); });
    ExpectFailedCreationReleases<Sprite>("Sprite", "D3DX10CreateSprite", 0,
                                         [](Sprite& o, GraphicsDevice& g) { return o.Create(g); });
}

}  // namespace
