/*
 * Draws batches of textured quads through the Direct3D 10 device, with a program, storage buffer
 * and sampler made directly in OpenGL. Between Begin and End, sprites are either copied into a
 * buffer that Flush or End draws, or drawn at once from the caller's memory. Both ways lead to
 * Draw, which settles the order as a list of indices, and on to DrawOrdered, which transforms the
 * corners on the CPU, uploads them in chunks of the batch's capacity and issues one draw per run
 * of equal textures. The view and projection matrices are read at that moment, so they apply to
 * sprites buffered before they were set.
 */
#include "platform/d3dx10/sprite/sprite_batch.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/diagnostics.h"
#include "platform/d3d10/layer_access.h"
#include "platform/gl/state_cache.h"

namespace platform::sprite {
namespace {

// Sprites are pulled from a storage buffer by vertex number, so the device draws them with no input
// layout: six vertices per sprite, corners 0 (0,0), 1 (1,0), 2 (1,1), 3 (0,1) of the unit quad.
constexpr const char* kVertexShader = R"(#version 450
struct Sprite { vec4 corner[4]; vec4 texRect; vec4 color; };
layout(std430, binding = STORAGE_BINDING) readonly buffer Sprites { Sprite sprites[]; };
layout(location = 0) out vec2 texCoord;
layout(location = 1) out vec4 color;
const int kCorner[6] = int[6](0, 1, 2, 0, 2, 3);
void main() {
    Sprite s = sprites[gl_VertexID / 6];
    int c = kCorner[gl_VertexID % 6];
    vec2 quad = vec2((c == 1 || c == 2) ? 1.0 : 0.0, c >= 2 ? 1.0 : 0.0);
    gl_Position = s.corner[c];
    // The quad's top edge (y = 1) shows the top of the texture rectangle.
    texCoord = s.texRect.xy + vec2(quad.x, 1.0 - quad.y) * s.texRect.zw;
    color = s.color;
}
)";

// Multiplies the texel by the sprite's colour, alpha included. TEXTURE_UNIT, like STORAGE_BINDING
// above, is a placeholder the constructor replaces with a number before compiling.
constexpr const char* kFragmentShader = R"(#version 450
layout(binding = TEXTURE_UNIT) uniform sampler2D spriteTexture;
layout(location = 0) in vec2 texCoord;
layout(location = 1) in vec4 color;
layout(location = 0) out vec4 target;
void main() { target = texture(spriteTexture, texCoord) * color; }
)";

// Sprites per upload when the creator asks for a capacity of 0.
constexpr UINT kDefaultCapacity = 1024;

// Replaces the first occurrence only, so a placeholder may appear just once in a shader. The name
// must be present: otherwise find gives npos and replace throws std::out_of_range.
std::string Replace(std::string text, const std::string& name, GLuint value) {
    auto at = text.find(name);
    text.replace(at, name.size(), std::to_string(value));
    return text;
}

// Returns a shader the caller must delete. On failure it deletes the shader itself and throws with
// the compiler's log, cut to fit 1024 bytes.
GLuint CompileStage(GLenum stage, const std::string& source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed so that the text is terminated even if the driver writes no log.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("sprite shader: ") + log);
    }
    return shader;
}

GLuint LinkProgram(const std::string& vertex, const std::string& fragment) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex);
    GLuint fs = 0;
    // The vertex shader already exists here, so it is deleted before a failure of the fragment
    // shader goes on to the caller.
    try {
        fs = CompileStage(GL_FRAGMENT_SHADER, fragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Both stay attached, so OpenGL only marks them for deletion and frees them with the program.
    // Doing this before the link check covers the failing path too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        throw std::runtime_error("sprite program does not link");
    }
    return program;
}

// Turns a failed device call into an exception, which D3DX10CreateSprite reports as E_FAIL with
// this text.
void Check(HRESULT hr, const char* what) {
    if (FAILED(hr)) throw std::runtime_error(what);
}

// The bindings a draw changes, taken from the device before and given back after, so that the caller's
// next draw sees its own state.
class SavedBindings {
public:
    // The getters for blend, depth-stencil, rasterizer and input layout each add a reference to
    // what they return; the destructor gives those back.
    explicit SavedBindings(ID3D10Device* device) : device_(device) {
        device->OMGetBlendState(&blend_, blendFactor_, &sampleMask_);
        device->OMGetDepthStencilState(&depthStencil_, &stencilRef_);
        device->RSGetState(&rasterizer_);
        device->IAGetInputLayout(&inputLayout_);
        device->IAGetPrimitiveTopology(&topology_);
        program_ = d3d10::CurrentProgramBinding(device);
    }
    ~SavedBindings() {
        device_->OMSetBlendState(blend_, blendFactor_, sampleMask_);
        device_->OMSetDepthStencilState(depthStencil_, stencilRef_);
        device_->RSSetState(rasterizer_);
        device_->IASetInputLayout(inputLayout_);
        device_->IASetPrimitiveTopology(topology_);
        d3d10::SetProgram(device_, program_);
        // Released only after everything is bound again, so that a state object cannot vanish
        // between being saved and being restored. Any of them may be null when the device had its
        // default set.
        for (IUnknown* held : {static_cast<IUnknown*>(blend_), static_cast<IUnknown*>(depthStencil_),
                               static_cast<IUnknown*>(rasterizer_), static_cast<IUnknown*>(inputLayout_)}) {
            if (held) held->Release();
        }
    }
    SavedBindings(const SavedBindings&) = delete;
    SavedBindings& operator=(const SavedBindings&) = delete;

private:
    // Not counted: the object lives only for the length of DrawOrdered, while the batch itself
    // holds the device.
    ID3D10Device* device_;
    ID3D10BlendState* blend_ = nullptr;
    FLOAT blendFactor_[4] = {};
    UINT sampleMask_ = 0;
    ID3D10DepthStencilState* depthStencil_ = nullptr;
    UINT stencilRef_ = 0;
    ID3D10RasterizerState* rasterizer_ = nullptr;
    ID3D10InputLayout* inputLayout_ = nullptr;
    D3D10_PRIMITIVE_TOPOLOGY topology_ = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
    d3d10::ProgramBinding program_;
};

// Steps by bytes, so a caller can keep a D3DX10_SPRITE at the head of a larger structure of its
// own: with stride 128, sprite 3 starts at byte 384. The widening to size_t keeps the product from
// wrapping at 32 bits where pointers are wider.
const D3DX10_SPRITE& At(const D3DX10_SPRITE* sprites, UINT stride, UINT index) {
    return *reinterpret_cast<const D3DX10_SPRITE*>(reinterpret_cast<const BYTE*>(sprites) +
                                                   std::size_t(stride) * index);
}

}  // namespace

SpriteBatch::SpriteBatch(ID3D10Device* device, UINT capacity)
    : Object("ID3DX10Sprite"),
      device_(Ref<ID3D10Device>::Share(device)),
      capacity_(capacity == 0 ? kDefaultCapacity : capacity) {
    // With both matrices at identity, a sprite's world matrix maps the unit quad straight to clip
    // space until the caller sets others.
    D3DXMatrixIdentity(&view_);
    D3DXMatrixIdentity(&projection_);

    // The last texture unit and storage binding: the effect framework numbers its own from 0.
    const GLint units = gl::State().Caps().maxTextureUnits, bindings = gl::State().Caps().maxStorageBufferBindings;
    if (units < 1 || bindings < 1) throw std::runtime_error("no texture unit or storage binding for sprites");
    textureUnit_ = GLuint(units - 1);
    storageBinding_ = GLuint(bindings - 1);

    program_ = LinkProgram(Replace(kVertexShader, "STORAGE_BINDING", storageBinding_),
                           Replace(kFragmentShader, "TEXTURE_UNIT", textureUnit_));
    glCreateBuffers(1, &storage_);
    // The storage is immutable in size, and the dynamic bit is what allows glNamedBufferSubData to
    // rewrite it for each chunk.
    glNamedBufferStorage(storage_, GLsizeiptr(sizeof(GpuSprite)) * capacity_, nullptr, GL_DYNAMIC_STORAGE_BIT);
    glCreateSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // A sprite without a texture shows its colour: it samples one white texel.
    const UINT white = 0xFFFFFFFFu;
    // One texel, one mip level, one array slice. Sampling white leaves only the colour modulation
    // in the fragment shader's product.
    D3D10_TEXTURE2D_DESC td = {
        1, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D10_USAGE_DEFAULT, D3D10_BIND_SHADER_RESOURCE, 0, 0};
    D3D10_SUBRESOURCE_DATA initial = {&white, 4, 4};
    ID3D10Texture2D* texture = nullptr;
    Check(device->CreateTexture2D(&td, &initial, &texture), "sprite texture");
    whiteTexture_ = Ref<ID3D10Texture2D>::Adopt(texture);
    ID3D10ShaderResourceView* view = nullptr;
    Check(device->CreateShaderResourceView(texture, nullptr, &view), "sprite texture view");
    white_ = Ref<ID3D10ShaderResourceView>::Adopt(view);

    // Alpha blending over what the target holds; no depth test and no culling, so that quads mirrored
    // by their world matrix still show.
    D3D10_BLEND_DESC bd = {};
    // Only target 0 blends, matching the single output of the fragment shader.
    bd.BlendEnable[0] = TRUE;
    bd.SrcBlend = D3D10_BLEND_SRC_ALPHA;
    bd.DestBlend = D3D10_BLEND_INV_SRC_ALPHA;
    bd.BlendOp = D3D10_BLEND_OP_ADD;
    // Alpha is added at full weight, unlike colour, so coverage builds up in the target: alpha 0.5
    // over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, where a source-alpha factor would give 0.5.
    bd.SrcBlendAlpha = D3D10_BLEND_ONE;
    bd.DestBlendAlpha = D3D10_BLEND_INV_SRC_ALPHA;
    bd.BlendOpAlpha = D3D10_BLEND_OP_ADD;
    for (auto& mask : bd.RenderTargetWriteMask) mask = D3D10_COLOR_WRITE_ENABLE_ALL;
    ID3D10BlendState* blend = nullptr;
    Check(device->CreateBlendState(&bd, &blend), "sprite blend state");
    blend_ = Ref<ID3D10BlendState>::Adopt(blend);

    D3D10_DEPTH_STENCIL_DESC dsd = {};
    dsd.DepthEnable = FALSE;
    dsd.DepthWriteMask = D3D10_DEPTH_WRITE_MASK_ZERO;
    dsd.DepthFunc = D3D10_COMPARISON_LESS;
    dsd.StencilReadMask = dsd.StencilWriteMask = 0xFF;
    dsd.FrontFace =
        dsd.BackFace = {D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_STENCIL_OP_KEEP, D3D10_COMPARISON_ALWAYS};
    ID3D10DepthStencilState* depthStencil = nullptr;
    Check(device->CreateDepthStencilState(&dsd, &depthStencil), "sprite depth state");
    depthStencil_ = Ref<ID3D10DepthStencilState>::Adopt(depthStencil);

    D3D10_RASTERIZER_DESC rd = {};
    rd.FillMode = D3D10_FILL_SOLID;
    rd.CullMode = D3D10_CULL_NONE;
    // Depth clipping works apart from the depth test: a sprite whose transformed z falls outside
    // the clip range is still cut away.
    rd.DepthClipEnable = TRUE;
    ID3D10RasterizerState* rasterizer = nullptr;
    Check(device->CreateRasterizerState(&rd, &rasterizer), "sprite rasterizer state");
    rasterizer_ = Ref<ID3D10RasterizerState>::Adopt(rasterizer);

    // The first two are only reserved and may grow past the capacity, as a batch has no limit of
    // its own. staged_ is sized in full because DrawOrdered writes it by index, never beyond one
    // chunk.
    buffered_.reserve(capacity_);
    order_.reserve(capacity_);
    staged_.resize(capacity_);
}

// A batch may still be open here; its sprites are not drawn, but the texture references they hold
// are released.
SpriteBatch::~SpriteBatch() {
    ReleaseBufferedTextures();
    gl::State().DeleteProgram(program_);
    gl::State().DeleteBuffer(storage_);
    gl::State().DeleteSampler(sampler_);
}

// The flags hold for the buffered sprites of the whole batch. They may change only while nothing
// is buffered, because ReleaseBufferedTextures reads them to know whether references were taken.
HRESULT SpriteBatch::Begin(UINT flags) {
    if (inBatch_) return Refuse(E_FAIL, "ID3DX10Sprite::Begin: a batch is open already (End was not called)");
    inBatch_ = true;
    batchFlags_ = flags;
    return S_OK;
}

// Copies the sprites, so the caller's array is free again on return. The textures are kept alive
// only with the ADDREF_TEXTURES flag; without it the caller must hold them until Flush or End.
HRESULT SpriteBatch::DrawSpritesBuffered(const D3DX10_SPRITE* sprites, UINT count) {
    if (!inBatch_) return Refuse(E_FAIL, "ID3DX10Sprite::DrawSpritesBuffered: no batch is open (Begin was not called)");
    if (!sprites && count)
        return Refuse(E_INVALIDARG, "ID3DX10Sprite::DrawSpritesBuffered: pSprites is null for %u sprites", count);
    for (UINT i = 0; i < count; ++i) {
        buffered_.push_back(sprites[i]);
        if ((batchFlags_ & D3DX10_SPRITE_ADDREF_TEXTURES) && sprites[i].pTexture) sprites[i].pTexture->AddRef();
    }
    return S_OK;
}

// Draws what is buffered and leaves the batch open for more. The references go only after the
// draw, which still needs the textures.
HRESULT SpriteBatch::Flush() {
    if (!inBatch_) return Refuse(E_FAIL, "ID3DX10Sprite::Flush: no batch is open (Begin was not called)");
    if (!buffered_.empty()) Draw(buffered_.data(), UINT(buffered_.size()), sizeof(D3DX10_SPRITE), batchFlags_);
    ReleaseBufferedTextures();
    return S_OK;
}

// Draws without touching the buffer: sprites buffered earlier in the batch come out later, over
// these. Sorting follows the flags of this call, not those given to Begin.
HRESULT SpriteBatch::DrawSpritesImmediate(const D3DX10_SPRITE* sprites, UINT count, UINT stride, UINT flags) {
    constexpr const char* call = "ID3DX10Sprite::DrawSpritesImmediate";
    if (!inBatch_) return Refuse(E_FAIL, "%s: no batch is open (Begin was not called)", call);
    if (!sprites && count) return Refuse(E_INVALIDARG, "%s: pSprites is null for %u sprites", call, count);
    // Zero means tightly packed. Any other stride must cover a full sprite, or neighbouring
    // elements would overlap.
    if (stride == 0) stride = sizeof(D3DX10_SPRITE);
    if (stride < sizeof(D3DX10_SPRITE))
        return Refuse(E_INVALIDARG, "%s: cbSprite %u is less than the %zu bytes of a D3DX10_SPRITE", call, stride,
                      sizeof(D3DX10_SPRITE));
    if (count) Draw(sprites, count, stride, flags);
    return S_OK;
}

HRESULT SpriteBatch::End() {
    if (!inBatch_) return Refuse(E_FAIL, "ID3DX10Sprite::End: no batch is open (Begin was not called)");
    // Flush refuses when no batch is open, so the batch is closed only afterwards.
    HRESULT hr = Flush();
    inBatch_ = false;
    return hr;
}

HRESULT SpriteBatch::GetViewTransform(D3DXMATRIX* view) {
    if (!view) return Refuse(E_INVALIDARG, "ID3DX10Sprite::GetViewTransform: pViewTransform is null");
    *view = view_;
    return S_OK;
}

// Takes a copy, in or out of a batch. To draw buffered sprites with the old view, call Flush
// before setting a new one.
HRESULT SpriteBatch::SetViewTransform(const D3DXMATRIX* view) {
    if (!view) return Refuse(E_INVALIDARG, "ID3DX10Sprite::SetViewTransform: pViewTransform is null");
    view_ = *view;
    return S_OK;
}

HRESULT SpriteBatch::GetProjectionTransform(D3DXMATRIX* projection) {
    if (!projection) return Refuse(E_INVALIDARG, "ID3DX10Sprite::GetProjectionTransform: pProjectionTransform is null");
    *projection = projection_;
    return S_OK;
}

HRESULT SpriteBatch::SetProjectionTransform(const D3DXMATRIX* projection) {
    if (!projection) return Refuse(E_INVALIDARG, "ID3DX10Sprite::SetProjectionTransform: pProjectionTransform is null");
    projection_ = *projection;
    return S_OK;
}

// The added reference belongs to the caller, who must release it.
HRESULT SpriteBatch::GetDevice(ID3D10Device** device) {
    if (!device) return Refuse(E_INVALIDARG, "ID3DX10Sprite::GetDevice: ppDevice is null");
    *device = device_.get();
    device_->AddRef();
    return S_OK;
}

// Undoes the AddRef of DrawSpritesBuffered, one Release per buffered copy, under the same flag.
// Clearing at once keeps a second call from releasing again.
void SpriteBatch::ReleaseBufferedTextures() {
    if (batchFlags_ & D3DX10_SPRITE_ADDREF_TEXTURES) {
        for (auto& sprite : buffered_) {
            if (sprite.pTexture) sprite.pTexture->Release();
        }
    }
    buffered_.clear();
}

// Sorts indices rather than sprites, so the caller's array is neither moved nor written. Without a
// sort flag the order stays as given.
void SpriteBatch::Draw(const D3DX10_SPRITE* sprites, UINT count, UINT stride, UINT flags) {
    order_.resize(count);
    for (UINT i = 0; i < count; ++i) order_[i] = i;
    const bool byTexture = flags & D3DX10_SPRITE_SORT_TEXTURE;
    // Back to front wins if both depth flags are set.
    const int depthOrder = (flags & D3DX10_SPRITE_SORT_DEPTH_BACK_TO_FRONT)   ? -1
                           : (flags & D3DX10_SPRITE_SORT_DEPTH_FRONT_TO_BACK) ? 1
                                                                              : 0;
    if (byTexture || depthOrder) {
        // The index breaks ties, so equal sprites keep the order they were given in.
        std::sort(order_.begin(), order_.end(), [&](UINT a, UINT b) {
            const auto& sa = At(sprites, stride, a);
            const auto& sb = At(sprites, stride, b);
            // Depth is the z translation of the world matrix; the view matrix plays no part. It
            // outranks the texture, which then only groups sprites of equal depth. Back to front,
            // depths 0.2, 0.8 and 0.5 give the order 1, 2, 0.
            if (depthOrder && sa.matWorld._43 != sb.matWorld._43) {
                return depthOrder > 0 ? sa.matWorld._43 < sb.matWorld._43 : sa.matWorld._43 > sb.matWorld._43;
            }
            // The address order has no meaning of its own; it only brings equal textures together,
            // so that DrawOrdered finds longer runs.
            if (byTexture && sa.pTexture != sb.pTexture) return sa.pTexture < sb.pTexture;
            return a < b;
        });
    }
    DrawOrdered(sprites, stride);
}

// Draws the sprites in the sequence Draw left in order_, which must hold valid indices into this
// same array.
void SpriteBatch::DrawOrdered(const D3DX10_SPRITE* sprites, UINT stride) {
    ID3D10Device* device = device_.get();
    // Must come before the first state change, as it records what is bound now and restores it on
    // leaving the function.
    SavedBindings saved(device);
    device->OMSetBlendState(blend_.get(), nullptr, D3D10_DEFAULT_SAMPLE_MASK);
    device->OMSetDepthStencilState(depthStencil_.get(), 0);
    device->RSSetState(rasterizer_.get());
    // No input layout: the vertex shader fetches its data by vertex number from the storage
    // buffer.
    device->IASetInputLayout(nullptr);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    d3d10::SetProgram(device, program_);
    gl::StateCache& gl = gl::State();
    gl.BindStorageBuffer(storageBinding_, storage_);
    gl.BindSampler(textureUnit_, sampler_);

    D3DXMATRIX viewProjection;
    // Row vectors are used, so the order is world, then view, then projection.
    D3DXMatrixMultiply(&viewProjection, &view_, &projection_);

    const UINT total = UINT(order_.size());
    // Each chunk reuses the whole storage buffer. With capacity 1024, 2500 sprites go in chunks of
    // 1024, 1024 and 452.
    for (UINT chunkStart = 0; chunkStart < total; chunkStart += capacity_) {
        UINT chunk = std::min(capacity_, total - chunkStart);
        for (UINT i = 0; i < chunk; ++i) {
            const D3DX10_SPRITE& sprite = At(sprites, stride, order_[chunkStart + i]);
            D3DXMATRIX m;
            D3DXMatrixMultiply(&m, &sprite.matWorld, &viewProjection);
            // The record must match the shader's Sprite struct, six vec4 or 96 bytes without
            // padding; changing one means changing the other.
            GpuSprite& out = staged_[i];
            for (int c = 0; c < 4; ++c) {
                // The corner numbering must agree with the shader, which derives the texture
                // coordinates from the same numbers.
                float qx = (c == 1 || c == 2) ? 1.0f : 0.0f;
                float qy = c >= 2 ? 1.0f : 0.0f;
                // This is the row vector (qx, qy, 0, 1) times m, with the zero z row left out. The
                // quad runs from 0 to 1, so the world matrix places its lower left corner, not its
                // centre.
                for (int k = 0; k < 4; ++k) out.corners[c][k] = qx * m.m[0][k] + qy * m.m[1][k] + m.m[3][k];
            }
            out.texRect[0] = sprite.TexCoord.x;
            out.texRect[1] = sprite.TexCoord.y;
            out.texRect[2] = sprite.TexSize.x;
            out.texRect[3] = sprite.TexSize.y;
            out.color[0] = sprite.ColorModulate.r;
            out.color[1] = sprite.ColorModulate.g;
            out.color[2] = sprite.ColorModulate.b;
            out.color[3] = sprite.ColorModulate.a;
        }
        // Overwrites from the start each time. OpenGL keeps commands in order, so draws already
        // issued for the previous chunk still see their own data.
        glNamedBufferSubData(storage_, 0, GLsizeiptr(sizeof(GpuSprite)) * chunk, staged_.data());

        // One draw per run of sprites that share a texture.
        for (UINT runStart = 0; runStart < chunk;) {
            ID3D10ShaderResourceView* view = At(sprites, stride, order_[chunkStart + runStart]).pTexture;
            UINT runEnd = runStart + 1;
            while (runEnd < chunk && At(sprites, stride, order_[chunkStart + runEnd]).pTexture == view) ++runEnd;
            // Sprites without a texture form a run of their own, with null as the common value,
            // and take the white texel.
            d3d10::GLTexture texture = d3d10::GLTextureOf(view ? view : white_.get());
            // Only two-dimensional textures can be shown; other views are skipped.
            if (texture.target == GL_TEXTURE_2D) {
                gl.BindTexture(textureUnit_, texture.name);
                // The start vertex carries the run's place in the chunk, since gl_VertexID counts
                // from it and the shader divides by 6. Textures A, A, B give 12 vertices from 0,
                // then 6 from 12.
                device->Draw(6 * (runEnd - runStart), 6 * runStart);
            }
            runStart = runEnd;
        }
    }
    // Leaves the unit empty, so the last sprite's texture does not stay bound after the call.
    gl.BindTexture(textureUnit_, 0);
}

}  // namespace platform::sprite

// The buffer size is a number of sprites, not bytes, and bounds one upload rather than a batch; 0
// selects the default capacity.
HRESULT D3DX10CreateSprite(ID3D10Device* device, UINT deviceBufferSize, ID3DX10Sprite** sprite) {
    using platform::Refuse;
    constexpr const char* call = "D3DX10CreateSprite";
    if (sprite) *sprite = nullptr;
    if (!device) return Refuse(E_INVALIDARG, "%s: pDevice is null", call);
    if (deviceBufferSize > platform::sprite::kMaxSpriteCapacity)
        return Refuse(E_INVALIDARG, "%s: cDeviceBufferSize %u exceeds %u sprites", call, deviceBufferSize,
                      unsigned(platform::sprite::kMaxSpriteCapacity));
    if (auto hr = platform::TakeFault("D3DX10CreateSprite")) return *hr;
    // As with D3DX10CreateMesh, a null output pointer only has the arguments checked.
    if (!sprite) return S_FALSE;
    // No exception may leave through this interface. The handler for bad_alloc has to stand first,
    // because it derives from std::exception and would otherwise be reported as E_FAIL.
    try {
        platform::DiagnosticContext context(call);  // the device's refusals while the sprite is made
        *sprite = new platform::sprite::SpriteBatch(device, deviceBufferSize);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return Refuse(E_OUTOFMEMORY, "%s: out of memory", call);
    } catch (const std::exception& e) {
        return Refuse(E_FAIL, "%s: %s", call, e.what());
    }
}
