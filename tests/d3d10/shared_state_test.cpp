// The device shares its context with every other user of GL in the layer (effects, text, sprites, the
// swap chain, resource uploads and read-backs). After each of them, the device's own draw must come out
// as if it had been alone: nothing they bound may stand in for what the device binds, and whatever
// device state they borrowed must be back.
#include <epoxy/gl.h>

#include <functional>
#include <string>

#include "platform/d3d10.h"
#include "platform/d3dx10core.h"
#include "platform/d3dx10effect.h"
#include "platform/dxgi.h"
#include "platform/gl/state_cache.h"
#include "tests/d3d10/drawing.h"

namespace {

using d3d10test::FlatPipeline;
using d3d10test::Rectangle;
using testsupport::Com;
using testsupport::DeviceTest;

// The texel at (1, 1) of the texture on unit 0, scaled by a uniform colour: nothing about it depends on a
// sampler, so only the unit's binding and the device's own state decide the pixel.
const char* kFetchFragment = R"(#version 450
layout(location = 0) uniform vec4 color;
layout(binding = 0) uniform sampler2D source;
layout(location = 0) out vec4 result;
void main() { result = texelFetch(source, ivec2(1, 1), 0) * color; })";

// The states differ from the device's defaults: additive blending, wireframe with front culling,
// and no depth test. Any of them left in place after Apply would be able to change the checked
// draw.
const char* kOtherEffect = R"(
Texture2D picture;
float4 tint = float4(0.2f, 0.4f, 0.6f, 1.0f);
SamplerState wrapPoint { Filter = MIN_MAG_MIP_POINT; AddressU = WRAP; AddressV = WRAP; };
BlendState additive { BlendEnable[0] = TRUE; SrcBlend = ONE; DestBlend = ONE; };
RasterizerState wire { FillMode = WIREFRAME; CullMode = FRONT; };
DepthStencilState noDepth { DepthEnable = FALSE; };
float4 VS(float2 p : POSITION) : SV_Position { return float4(p, 0.5f, 1.0f); }
float4 PS(float4 p : SV_Position) : SV_Target { return picture.Sample(wrapPoint, p.xy) * tint; }
technique10 T { pass P {
    SetVertexShader(CompileShader(vs_4_0, VS())); SetGeometryShader(NULL); SetPixelShader(CompileShader(ps_4_0, PS()));
    SetBlendState(additive, float4(0, 0, 0, 0), 0xFFFFFFFF); SetRasterizerState(wire); SetDepthStencilState(noDepth, 0);
} }
)";

// Makes a 4x4 texture of one colour and returns its view. The colour is in memory order with red
// in the lowest byte. Padding widens the distance between rows without changing the picture, which
// exercises uploads whose rows are not tightly packed.
Com<ID3D10ShaderResourceView> MakePicture(ID3D10Device* device, std::uint32_t rgba, UINT pitchPadding = 0) {
    D3D10_TEXTURE2D_DESC desc{
        4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_IMMUTABLE, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    const UINT pitch = 16 + pitchPadding;
    // The padding keeps the 0x55 filler. With 12 extra bytes the pitch is 28, so row 1 starts at
    // byte 28, and an upload that assumed 16 would take filler for texels.
    std::vector<std::uint8_t> texels(std::size_t(pitch) * 4, 0x55);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x) std::memcpy(&texels[y * pitch + x * 4], &rgba, 4);
    D3D10_SUBRESOURCE_DATA init{texels.data(), pitch, 0};
    ID3D10Texture2D* texture = nullptr;
    EXPECT_EQ(device->CreateTexture2D(&desc, &init, &texture), S_OK);
    ID3D10ShaderResourceView* view = nullptr;
    EXPECT_EQ(device->CreateShaderResourceView(texture, nullptr, &view), S_OK);
    // The view holds on to its texture, so the creator's reference can go and the returned view
    // becomes the single thing to release.
    texture->Release();
    return Com<ID3D10ShaderResourceView>::Adopt(view);
}

// A blend state that adds source and target, for another device to leave behind in GL.
ID3D10BlendState* Additive(ID3D10Device* device) {
    D3D10_BLEND_DESC bd{};
    bd.BlendEnable[0] = TRUE;
    // With ONE for both factors the result is source plus target. Over a target cleared to red,
    // the red would stay visible, which is what the tests look for.
    bd.SrcBlend = bd.DestBlend = bd.SrcBlendAlpha = bd.DestBlendAlpha = D3D10_BLEND_ONE;
    bd.BlendOp = bd.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    bd.RenderTargetWriteMask[0] = D3D10_COLOR_WRITE_ENABLE_ALL;
    ID3D10BlendState* additive = nullptr;
    EXPECT_EQ(device->CreateBlendState(&bd, &additive), S_OK);
    // The caller owns this reference and has to release it.
    return additive;
}

// Adds nothing to DeviceTest, which supplies the device and the target helpers. It gives these
// tests a suite name of their own.
class SharedGLState : public DeviceTest {};

// Runs the other users one after another on the same long-lived objects. After each one the same
// draw is repeated and a pixel is checked, so a user also starts from whatever the earlier ones
// left behind.
TEST_F(SharedGLState, TheDevicesDrawIsRightAfterEveryOtherUserOfGL) {
    auto target = MakeTarget(16, 16);
    // Other users of this device draw here, so the checked target receives nothing but the clear
    // and the draw under test.
    auto elsewhere = MakeTarget(16, 16);
    const std::uint32_t green = 0xFF00C800u;  // (0, 200, 0, 255) in memory order
    auto picture = MakePicture(device, green);

    ID3D10Effect* effect = nullptr;
    ID3D10Blob* errors = nullptr;
    ASSERT_EQ(D3DX10CreateEffectFromMemory(kOtherEffect, std::strlen(kOtherEffect), "other.fx", nullptr, nullptr,
                                           "fx_4_0", D3D10_SHADER_ENABLE_STRICTNESS, 0, device, nullptr, nullptr,
                                           &effect, &errors, nullptr),
              S_OK)
        << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    auto effectRef = Com<ID3D10Effect>::Adopt(effect);
    // Opaque blue, so if this texture were still on unit 0 the checked pixel would show blue
    // instead of green.
    auto otherPicture = MakePicture(device, 0xFFFF0000u);
    ID3DX10Font* font = nullptr;
    ASSERT_EQ(D3DX10CreateFontA(device, 20, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial", &font),
              S_OK);
    auto fontRef = Com<ID3DX10Font>::Adopt(font);
    ID3DX10Sprite* sprite = nullptr;
    ASSERT_EQ(D3DX10CreateSprite(device, 0, &sprite), S_OK);
    auto spriteRef = Com<ID3DX10Sprite>::Adopt(sprite);

    testsupport::TestWindow window(32, 24);
    DXGI_SWAP_CHAIN_DESC sd = testsupport::WindowedChainDesc(window.handle, 32, 24);
    IDXGISwapChain* chain = nullptr;
    ID3D10Device* other = nullptr;
    // This makes a second device as well as a swap chain. Both devices work through the same GL
    // context, which is what lets one disturb the other.
    ASSERT_EQ(D3D10CreateDeviceAndSwapChain(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &sd,
                                            &chain, &other),
              S_OK);
    auto chainRef = Com<IDXGISwapChain>::Adopt(chain);
    auto otherRef = Com<ID3D10Device>::Adopt(other);

    FlatPipeline pipeline(device, kFetchFragment);
    // Leaves another render target bound on the device and a grey clear behind it, so the checked
    // draw has to get its own target back.
    auto drawElsewhere = [&] {
        Bind(elsewhere);
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        device->ClearRenderTargetView(elsewhere.view.get(), grey);
    };
    struct User {
        const char* name;
        std::function<void()> run;
    };
    // The lambdas capture by reference, so they work on the objects above, and the last one even
    // replaces picture. An ASSERT inside a lambda leaves that lambda but not the test, and the
    // loop goes on.
    const User users[] = {
        {"effect Apply and draw",
         [&] {
             drawElsewhere();
             // Effect variables are handed to the device by Apply, so the texture has to be set
             // before it.
             effect->GetVariableByName("picture")->AsShaderResource()->SetResource(otherPicture.get());
             effect->GetTechniqueByIndex(0)->GetPassByIndex(0)->Apply(0);
             auto buffer = d3d10test::MakeVertexBuffer(device, Rectangle(-1, -1, 1, 1));
             ID3D10Buffer* buffers[] = {buffer.get()};
             // The vertices are two floats each, so the stride is 8 bytes, and the rectangle is
             // drawn as two triangles, six vertices in all.
             UINT stride = 8, offset = 0;
             device->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
             device->Draw(6, 0);
             // A device user sets what its own draws need again: states and the program.
             device->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
             // Null selects the default state. Apply sets states on the device itself, so undoing
             // them is the caller's job and not a matter of leftover GL state.
             device->RSSetState(nullptr);
             device->OMSetDepthStencilState(nullptr, 0);
         }},
        {"text",
         [&] {
             drawElsewhere();
             // The length of -1 in the call below means the string is null-terminated, and the
             // null first argument means that no sprite batches the text.
             RECT rect{0, 0, 16, 16};
             font->DrawTextA(nullptr, "Hg", -1, &rect, DT_NOCLIP, D3DXCOLOR(1, 1, 0, 1));
         }},
        {"sprite",
         [&] {
             drawElsewhere();
             D3DX10_SPRITE s{};
             D3DXMatrixIdentity(&s.matWorld);
             // A size of 1 by 1 in texture coordinates covers the whole picture.
             s.TexSize = {1, 1};
             s.ColorModulate = D3DXCOLOR(1, 1, 1, 1);
             s.pTexture = otherPicture.get();
             sprite->Begin(0);
             sprite->DrawSpritesImmediate(&s, 1, 0, 0);
             sprite->End();
         }},
        {"another device drawing with its own states, then Present",
         [&] {
             ID3D10Texture2D* back = nullptr;
             ASSERT_EQ(chain->GetBuffer(0, IID_ID3D10Texture2D, reinterpret_cast<void**>(&back)), S_OK);
             ID3D10RenderTargetView* view = nullptr;
             ASSERT_EQ(other->CreateRenderTargetView(back, nullptr, &view), S_OK);
             // The view keeps the back buffer alive, so the reference from GetBuffer is not needed
             // any longer.
             back->Release();
             other->OMSetRenderTargets(1, &view, nullptr);
             // 32x24 does not match the 16x16 target, so this viewport is another piece of state
             // that the first device must replace.
             D3D10_VIEWPORT vp{0, 0, 32, 24, 0, 1};
             other->RSSetViewports(1, &vp);
             ID3D10BlendState* additive = Additive(other);
             other->OMSetBlendState(additive, nullptr, 0xFFFFFFFF);
             {
                 // The inner scope destroys this pipeline before the present, while the other
                 // device's blend state and target are still bound.
                 FlatPipeline theirs(other);
                 theirs.Color(0.1f, 0.1f, 0.1f, 1.0f);
                 theirs.Draw(Rectangle(-1, -1, 1, 1));
             }
             EXPECT_EQ(chain->Present(0, 0), S_OK);
             // Unbinding first means the two releases below are not outlived by references that
             // the other device's bindings hold.
             other->ClearState();
             additive->Release();
             view->Release();
         }},
        {"Map and Unmap of a staging texture",
         [&] {
             D3D10_TEXTURE2D_DESC desc{4,
                                       4,
                                       1,
                                       1,
                                       DXGI_FORMAT_R8G8B8A8_UNORM,
                                       {1, 0},
                                       D3D10_USAGE_STAGING,
                                       0,
                                       D3D10_CPU_ACCESS_READ | D3D10_CPU_ACCESS_WRITE,
                                       0};
             ID3D10Texture2D* staging = nullptr;
             ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &staging), S_OK);
             D3D10_MAPPED_TEXTURE2D mapped{};
             ASSERT_EQ(staging->Map(0, D3D10_MAP_READ_WRITE, 0, &mapped), S_OK);
             // One row of four texels at four bytes each, so this writes the first row and stays
             // inside the mapping whatever the row pitch is.
             std::memset(mapped.pData, 0x7F, 16);
             staging->Unmap(0);
             staging->Release();
         }},
        {"an upload with padded rows", [&] { MakePicture(device, 0xFF0000FFu, 12); }},
        {"a read-back", [&] { testsupport::Read(elsewhere.texture.get()); }},
        {"the draw's own texture view released and made again",
         [&] {
             // GL may hand out the name of a deleted texture again. If the binding cache still
             // remembered the old name for unit 0, it could skip the bind that the new texture
             // needs.
             picture.Reset();
             auto decoy = MakePicture(device, 0xFFFFFFFFu);
             platform::d3d10::BindShaderResource(device, 0, decoy.get());
             // From here the decoy's view is held by nothing but the device's binding, which the
             // checked draw then replaces with the new picture.
             decoy.Reset();
             picture = MakePicture(device, green);
         }},
    };
    for (const User& user : users) {
        SCOPED_TRACE(user.name);
        user.run();
        Bind(target);
        // Red is absent from the expected colour, so a draw that is missing, culled or added to
        // the clear shows up as 255 in the red channel.
        const float red[4] = {1, 0, 0, 1};
        device->ClearRenderTargetView(target.view.get(), red);
        pipeline.Use();
        platform::d3d10::BindShaderResource(device, 0, picture.get());
        // The fetched texel (0, 200, 0, 255) is multiplied by this colour, which leaves the green
        // at 200 and turns alpha into 127.5, stored as 128.
        pipeline.Color(1.0f, 1.0f, 1.0f, 0.5f);
        pipeline.Draw(Rectangle(-1, -1, 1, 1));
        testsupport::Image image = testsupport::Read(target.texture.get());
        const std::uint8_t* p = image.At(8, 8);
        EXPECT_EQ(int(p[0]), 0);
        EXPECT_EQ(int(p[1]), 200);
        EXPECT_EQ(int(p[2]), 0);
        EXPECT_EQ(int(p[3]), 128) << "alpha written as it is: no blending left behind";
    }
    // The device's bindings are dropped so that they do not keep the test's views and buffers
    // alive after the wrappers release them.
    device->ClearState();
}

// Two devices share the one context: when the first draws again without setting anything, its own
// states must stand, not the ones the second left in GL.
TEST_F(SharedGLState, ADeviceDrawingAfterAnotherSetsItsStateAgain) {
    auto target = MakeTarget(8, 8);
    Bind(target);
    FlatPipeline ours(device);
    ours.Color(0.0f, 0.5f, 0.0f, 0.5f);
    const float red[4] = {1, 0, 0, 1};
    device->ClearRenderTargetView(target.view.get(), red);
    auto quad = d3d10test::MakeVertexBuffer(device, Rectangle(-1, -1, 1, 1));
    ID3D10Buffer* buffers[] = {quad.get()};
    UINT stride = 8, offset = 0;
    // These bindings and the target are set once. The second draw at the end relies on them still
    // being in force.
    device->IASetVertexBuffers(0, 1, buffers, &stride, &offset);
    device->Draw(6, 0);

    ID3D10Device* other = nullptr;
    ASSERT_EQ(D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &other), S_OK);
    {
        D3D10_TEXTURE2D_DESC desc{
            8, 8, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_RENDER_TARGET, 0, 0};
        ID3D10Texture2D* texture = nullptr;
        ASSERT_EQ(other->CreateTexture2D(&desc, nullptr, &texture), S_OK);
        ID3D10RenderTargetView* view = nullptr;
        ASSERT_EQ(other->CreateRenderTargetView(texture, nullptr, &view), S_OK);
        other->OMSetRenderTargets(1, &view, nullptr);
        // A smaller viewport than the first device's 8x8 area, so the two devices differ here as
        // well as in target and blending.
        D3D10_VIEWPORT vp{0, 0, 4, 4, 0, 1};
        other->RSSetViewports(1, &vp);
        ID3D10BlendState* additive = Additive(other);
        other->OMSetBlendState(additive, nullptr, 0xFFFFFFFF);
        FlatPipeline theirs(other);
        theirs.Draw(Rectangle(-1, -1, 1, 1));
        ours.Use();  // the program is set again; every other state of ours is as it was
        other->ClearState();
        additive->Release();
        view->Release();
        texture->Release();
    }
    // Nothing but the program has been set on this device since its first draw, so the target,
    // vertex buffer, viewport and blending must come from what the device itself remembers.
    device->Draw(6, 0);
    testsupport::Image image = testsupport::Read(target.texture.get());
    const std::uint8_t* p = image.At(6, 6);
    EXPECT_EQ(int(p[0]), 0) << "not blended with the red clear";
    // The first draw already left 128 here. Had the other device's additive blending applied to
    // the second, green and alpha would be 128 + 128, clamped to 255.
    EXPECT_EQ(int(p[1]), 128);
    EXPECT_EQ(int(p[3]), 128);
    other->Release();
}

TEST_F(SharedGLState, TheCacheSkipsWhatIsBoundAlreadyAndCountsBoth) {
    platform::gl::StateCache& gl = platform::gl::State();
    auto picture = MakePicture(device, 0xFFFFFFFFu);
    // The GL name is a plain number that holds no reference, so it remains usable as a value after
    // the view is gone.
    const GLuint name = platform::d3d10::GLTextureOf(picture.get()).name;
    const auto before = gl.Counts();
    // The first bind has to reach GL because this new texture is not on unit 3 yet. The two
    // repeats match the cache and are skipped, which gives one issued and two skipped.
    gl.BindTexture(3, name);
    gl.BindTexture(3, name);
    gl.BindTexture(3, name);
    // The counters run on for the whole process, so the test compares differences between
    // snapshots and not absolute values.
    const auto after = gl.Counts();
    EXPECT_EQ(after.issued - before.issued, 1u);
    EXPECT_EQ(after.skipped - before.skipped, 2u);
    GLint bound = 0;
    // Asks GL directly, so that the cache's own record is not the evidence for what is bound.
    glGetIntegeri_v(GL_TEXTURE_BINDING_2D, 3, &bound);
    EXPECT_EQ(GLuint(bound), name);
    // Once the texture is gone the binding is unknown again, so the next bind is issued.
    gl.BindTexture(3, 0);
    gl.BindTexture(3, name);
    // The texture is released while it is bound to unit 3, the case in which the cached binding
    // can no longer be relied on.
    picture.Reset();
    // Taken after the release, so that any calls made while deleting the texture are not counted
    // with the bind below.
    const auto released = gl.Counts();
    gl.BindTexture(3, 0);
    EXPECT_EQ(gl.Counts().issued - released.issued, 1u);
}

}  // namespace
