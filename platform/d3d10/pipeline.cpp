// The device's bindings and the draws and clears that apply them.
#include <algorithm>
#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/d3d10/device.h"
#include "platform/d3d10/gl_tables.h"

namespace platform::d3d10 {

// ---- Input assembler ------------------------------------------------------------------------------

void Device::IASetInputLayout(ID3D10InputLayout* inputLayout) {
    // Binding the same layout again leaves the input state clean, so the next draw can skip
    // ApplyInput.
    if (inputLayout_.get() == inputLayout) return;
    inputLayout_ = Ref<ID3D10InputLayout>::Share(inputLayout);
    dirty_ |= kDirtyInput;
}

void Device::IASetVertexBuffers(UINT startSlot, UINT numBuffers, ID3D10Buffer* const* buffers, const UINT* strides,
                                const UINT* offsets) {
    // The range test subtracts instead of adding, so a huge NumBuffers cannot wrap around. With 16
    // slots and StartSlot 10, up to 6 buffers pass. The first test keeps the subtraction itself
    // from going below zero.
    if (startSlot >= D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT ||
        numBuffers > D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT - startSlot)
        return Diagnose("IASetVertexBuffers: StartSlot %u + NumBuffers %u exceeds the %u input slots; ignored",
                        startSlot, numBuffers, unsigned(D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT));
    if (numBuffers && (!buffers || !strides || !offsets))
        return Diagnose(
            "IASetVertexBuffers: ppVertexBuffers, pStrides and pOffsets are needed for NumBuffers %u; "
            "ignored",
            numBuffers);
    for (UINT i = 0; i < numBuffers; ++i) {
        UINT slot = startSlot + i;
        ID3D10Buffer* buffer = buffers[i];
        // Keeps the rule that SOSetTargets keeps from the other side: a buffer is not an input
        // stream and a stream-output target at once. The other slots of the call are still set.
        if (streamOutput_.IsTarget(buffer)) {
            Diagnose("IASetVertexBuffers: the buffer for slot %u is a stream-output target; the slot is left empty",
                     slot);
            buffer = nullptr;
        }
        if (vertexBuffers_[slot].get() != buffer) vertexBuffers_[slot] = Ref<ID3D10Buffer>::Share(buffer);
        // ApplyInput works from this record alone and compares it with what each vertex array last
        // received. An empty slot takes the default record, so the caller's stride and offset for
        // a null buffer are dropped.
        vertexStreams_[slot] = buffer
                                   ? VertexStream{Impl(buffer)->Serial(), Impl(buffer)->Name(), strides[i], offsets[i]}
                                   : VertexStream{};
    }
    dirty_ |= kDirtyInput;
}

// ---- Stream output --------------------------------------------------------------------------------

void Device::SOSetTargets(UINT numBuffers, ID3D10Buffer* const* targets, const UINT* offsets) {
    streamOutput_.SetTargets(numBuffers, targets, offsets);
    // A buffer is not read and written by one draw: a new target leaves the input slots, as on the platform.
    for (UINT slot = 0; slot < D3D10_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT; ++slot) {
        if (!streamOutput_.IsTarget(vertexBuffers_[slot].get())) continue;
        Diagnose("SOSetTargets: the buffer is unbound from input slot %u while it is a stream-output target", slot);
        // The reference and the stream record are cleared together: ApplyInput reads the record,
        // while DrawAuto and this loop read the reference.
        vertexBuffers_[slot].Reset();
        vertexStreams_[slot] = {};
        dirty_ |= kDirtyInput;
    }
}

void Device::SOGetTargets(UINT numBuffers, ID3D10Buffer** targets, UINT* offsets) {
    streamOutput_.GetTargets(numBuffers, targets, offsets);
}

void Device::IASetIndexBuffer(ID3D10Buffer* buffer, DXGI_FORMAT format, UINT offset) {
    // The format is checked only when there is a buffer, so a null buffer unbinds whatever format
    // comes with it. The lines below then reset format and offset too.
    if (buffer && format != DXGI_FORMAT_R16_UINT && format != DXGI_FORMAT_R32_UINT)
        return Diagnose("IASetIndexBuffer: Format %s is not R16_UINT or R32_UINT; ignored", FormatName(format).c_str());
    if (indexBuffer_.get() != buffer) indexBuffer_ = Ref<ID3D10Buffer>::Share(buffer);
    indexFormat_ = buffer ? format : DXGI_FORMAT_UNKNOWN;
    indexOffset_ = buffer ? offset : 0;
    dirty_ |= kDirtyInput;
}

void Device::IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY topology) {
    // UNDEFINED has no GL mode but is accepted as the unset state, which PrepareDraw refuses. No
    // dirty flag is needed, since each draw call passes the topology to GL itself.
    if (Topology(topology) != kInvalidEnum || topology == D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED)
        topology_ = topology;
    else
        Diagnose("IASetPrimitiveTopology: Topology %d is not a primitive topology; ignored", int(topology));
}

void Device::IAGetInputLayout(ID3D10InputLayout** inputLayout) {
    // The getters copy the held reference and detach the copy, so the caller receives a reference
    // of its own to release and the device keeps its binding.
    if (!inputLayout) return;
    *inputLayout = Ref<ID3D10InputLayout>(inputLayout_).Detach();
}

void Device::IAGetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY* topology) {
    if (topology) *topology = topology_;
}

// ---- Rasterizer -----------------------------------------------------------------------------------

void Device::RSSetViewports(UINT numViewports, const D3D10_VIEWPORT* viewports) {
    if (numViewports > viewports_.size())
        return Diagnose("RSSetViewports: NumViewports %u exceeds %zu; ignored", numViewports, viewports_.size());
    // A null array is fine when the count is 0: nothing is copied and the count becomes 0.
    if (numViewports && !viewports) return Diagnose("RSSetViewports: pViewports is null; ignored");
    std::copy_n(viewports, numViewports, viewports_.begin());
    viewportCount_ = numViewports;
    dirty_ |= kDirtyViewports;
}

void Device::RSSetScissorRects(UINT numRects, const D3D10_RECT* rects) {
    if (numRects > scissors_.size())
        return Diagnose("RSSetScissorRects: NumRects %u exceeds %zu; ignored", numRects, scissors_.size());
    if (numRects && !rects) return Diagnose("RSSetScissorRects: pRects is null; ignored");
    std::copy_n(rects, numRects, scissors_.begin());
    scissorCount_ = numRects;
    // The rectangles are kept as given; PrepareDraw turns them into GL's origin and size. Whether
    // the scissor test is on at all comes from the rasterizer state.
    dirty_ |= kDirtyScissors;
}

void Device::RSSetState(ID3D10RasterizerState* state) {
    if (rasterizerState_.get() == state) return;
    rasterizerState_ = Ref<ID3D10RasterizerState>::Share(state);
    dirty_ |= kDirtyRasterizer;
}

void Device::RSGetViewports(UINT* numViewports, D3D10_VIEWPORT* viewports) {
    if (!numViewports) return;
    // Without an array the call only reports how many viewports are bound, so a caller can size
    // its array first.
    if (!viewports) {
        *numViewports = viewportCount_;
        return;
    }
    // On input the count is the room in the caller's array, on output the number written: with 3
    // viewports bound and room for 2, two are copied and the count becomes 2.
    UINT n = std::min(*numViewports, viewportCount_);
    std::copy_n(viewports_.begin(), n, viewports);
    *numViewports = n;
}

void Device::RSGetState(ID3D10RasterizerState** state) {
    if (state) *state = Ref<ID3D10RasterizerState>(rasterizerState_).Detach();
}

// ---- Output merger --------------------------------------------------------------------------------

void Device::OMSetRenderTargets(UINT numViews, ID3D10RenderTargetView* const* views,
                                ID3D10DepthStencilView* depthStencilView) {
    if (numViews > D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT)
        return Diagnose("OMSetRenderTargets: NumViews %u exceeds %u; ignored", numViews,
                        unsigned(D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT));
    if (numViews && !views) return Diagnose("OMSetRenderTargets: ppRenderTargetViews is null; ignored");
    // The call replaces the whole set. With NumViews 2, slots 2 to 7 are released, so no view from
    // an earlier call stays referenced. Null entries below NumViews are kept as gaps.
    for (UINT i = 0; i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        ID3D10RenderTargetView* view = i < numViews ? views[i] : nullptr;
        if (renderTargets_[i].get() != view) renderTargets_[i] = Ref<ID3D10RenderTargetView>::Share(view);
    }
    renderTargetCount_ = numViews;
    if (depthStencil_.get() != depthStencilView) depthStencil_ = Ref<ID3D10DepthStencilView>::Share(depthStencilView);
    dirty_ |= kDirtyFramebuffer;
}

void Device::OMSetBlendState(ID3D10BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) {
    if (blendState_.get() != state) blendState_ = Ref<ID3D10BlendState>::Share(state);
    // A null factor means (1, 1, 1, 1), as on the platform.
    if (blendFactor)
        std::copy_n(blendFactor, 4, blendFactor_.begin());
    else
        blendFactor_ = {1, 1, 1, 1};
    // The dirty flag is raised even when the state object is the same, because the factor and the
    // mask are not part of it and may have changed alone.
    sampleMask_ = sampleMask;
    dirty_ |= kDirtyBlend;
}

void Device::OMSetDepthStencilState(ID3D10DepthStencilState* state, UINT stencilRef) {
    if (depthStencilState_.get() != state) depthStencilState_ = Ref<ID3D10DepthStencilState>::Share(state);
    // The reference value lives on the device, not in the state object; ApplyDepthStencil joins
    // the two.
    stencilRef_ = stencilRef;
    dirty_ |= kDirtyDepthStencil;
}

void Device::OMGetRenderTargets(UINT numViews, ID3D10RenderTargetView** views,
                                ID3D10DepthStencilView** depthStencilView) {
    // Entries past the device's slot limit are left as the caller had them. The loop runs over the
    // requested slots, not over the bound count.
    if (views)
        for (UINT i = 0; i < numViews && i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i)
            views[i] = Ref<ID3D10RenderTargetView>(renderTargets_[i]).Detach();
    if (depthStencilView) *depthStencilView = Ref<ID3D10DepthStencilView>(depthStencil_).Detach();
}

void Device::OMGetBlendState(ID3D10BlendState** state, FLOAT blendFactor[4], UINT* sampleMask) {
    if (state) *state = Ref<ID3D10BlendState>(blendState_).Detach();
    if (blendFactor) std::copy_n(blendFactor_.begin(), 4, blendFactor);
    if (sampleMask) *sampleMask = sampleMask_;
}

void Device::OMGetDepthStencilState(ID3D10DepthStencilState** state, UINT* stencilRef) {
    if (state) *state = Ref<ID3D10DepthStencilState>(depthStencilState_).Detach();
    if (stencilRef) *stencilRef = stencilRef_;
}

void Device::ClearState() {
    // Null state objects stand for the defaults, which the Apply methods substitute at the next
    // draw. Old viewport and scissor entries stay in their arrays but are out of reach while the
    // counts are 0.
    for (auto& target : renderTargets_) target.Reset();
    renderTargetCount_ = 0;
    depthStencil_.Reset();
    viewportCount_ = 0;
    scissorCount_ = 0;
    blendState_.Reset();
    blendFactor_ = {1, 1, 1, 1};
    sampleMask_ = D3D10_DEFAULT_SAMPLE_MASK;
    depthStencilState_.Reset();
    stencilRef_ = 0;
    rasterizerState_.Reset();
    inputLayout_.Reset();
    for (auto& buffer : vertexBuffers_) buffer.Reset();
    vertexStreams_ = {};
    indexBuffer_.Reset();
    indexFormat_ = DXGI_FORMAT_UNKNOWN;
    indexOffset_ = 0;
    topology_ = D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED;
    streamOutput_.Reset();
    // With program 0, PrepareDraw refuses every draw until SetProgram is called again.
    program_ = 0;
    programInputs_ = InputSignatureTable::kNone;
    programStreamOutput_ = 0;
    dirty_ = kDirtyAll;
}

// ---- Framebuffers ---------------------------------------------------------------------------------

const Device::CachedFramebuffer& Device::Framebuffer(RenderTargetView* const* colors, UINT count,
                                                     DepthStencilView* depth) {
    // Null slots leave the key at its default, so {A} and {A, null} share one framebuffer. That is
    // sound because a draw buffer past the given count is GL_NONE anyway.
    FramebufferKey key;
    // This must be known for all colours and the depth view before the first attachment is made: a
    // 2D depth view also forces an array colour view down to one slice.
    bool anyFlat = false;
    auto note = [&](const ViewTexture& v) { anyFlat = anyFlat || v.target == GL_TEXTURE_2D; };
    for (UINT i = 0; i < count; ++i)
        if (colors[i]) {
            key.colors[i] = colors[i]->Serial();
            note(colors[i]->GL());
        }
    if (depth) {
        key.depth = depth->Serial();
        note(depth->GL());
    }
    for (const auto& cached : framebuffers_)
        if (cached.key == key) return cached;

    GLuint fbo = 0;
    bool flattened = false;
    glCreateFramebuffers(1, &fbo);
    // GL needs every attachment layered or none: beside single-slice views, an array view binds its
    // first slice.
    auto attach = [&](GLenum attachment, const ViewTexture& v) {
        if (v.target != GL_TEXTURE_2D && anyFlat) {
            glNamedFramebufferTextureLayer(fbo, attachment, v.name, 0, 0);
            // Such a framebuffer reaches only the first slice of the array view. The clears read
            // this flag and go through the view's own framebuffer instead, so that all its slices
            // are cleared.
            flattened = true;
        } else
            glNamedFramebufferTexture(fbo, attachment, v.name, 0);
    };
    GLenum drawBuffers[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT];
    for (UINT i = 0; i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) {
        // Output numbers must match slot numbers, so a gap is kept as GL_NONE: {A, null, B} gives
        // attachment 0, none, attachment 2.
        drawBuffers[i] = GL_NONE;
        if (i < count && colors[i]) {
            attach(GL_COLOR_ATTACHMENT0 + i, colors[i]->GL());
            drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
        }
    }
    // Stream output may draw with nothing bound: a framebuffer without attachments needs a size.
    if (count == 0 && !depth) {
        glNamedFramebufferParameteri(fbo, GL_FRAMEBUFFER_DEFAULT_WIDTH, 1);
        glNamedFramebufferParameteri(fbo, GL_FRAMEBUFFER_DEFAULT_HEIGHT, 1);
    }
    // With no colour slots one entry is still passed, and it is GL_NONE. It replaces the default
    // draw buffer of a new framebuffer, colour attachment 0, which has no image here.
    glNamedFramebufferDrawBuffers(fbo, count ? GLsizei(count) : 1, drawBuffers);
    glNamedFramebufferReadBuffer(fbo, count && colors[0] ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    if (depth) {
        // The storage format decides the attachment point: a format with stencil is attached for
        // depth and stencil together, so stencil tests and stencil clears reach it.
        const FormatInfo& f = depth->Texture()->Storage();
        attach(f.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth->GL());
    }
    framebuffers_.push_back({key, fbo, flattened});
    return framebuffers_.back();
}

void Device::EnsureBoundFramebuffer() {
    // Draws and clears both call this. It lowers its own flag, so a clear followed by a draw looks
    // the framebuffer up once. It only chooses the framebuffer; the callers bind it.
    if (!(dirty_ & kDirtyFramebuffer)) return;
    RenderTargetView* colors[D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT];
    for (UINT i = 0; i < D3D10_SIMULTANEOUS_RENDER_TARGET_COUNT; ++i) colors[i] = Impl(renderTargets_[i].get());
    const CachedFramebuffer& bound = Framebuffer(colors, renderTargetCount_, Impl(depthStencil_.get()));
    // The two fields are copied out, so nothing holds on to the reference into framebuffers_ when
    // a later lookup adds an entry.
    boundFramebuffer_ = bound.fbo;
    boundFlattened_ = bound.flattened;
    dirty_ &= ~kDirtyFramebuffer;
}

// ---- Clears ---------------------------------------------------------------------------------------

void Device::ClearRenderTargetView(ID3D10RenderTargetView* view, const FLOAT color[4]) {
    if (!view) return Diagnose("ClearRenderTargetView: pRenderTargetView is null; ignored");
    if (!color) return Diagnose("ClearRenderTargetView: ColorRGBA is null; ignored");
    if (drawsNothing_) return;
    RenderTargetView* target = Impl(view);
    // A bound view is cleared through the bound framebuffer: switching framebuffers costs a flush on
    // some renderers. Any other view (or one bound by its first slice only) through its own.
    GLuint fbo = 0;
    // The index of the cleared colour within the framebuffer used: a view bound at slot 2 is
    // cleared as draw buffer 2, while in its own framebuffer it is draw buffer 0.
    GLint drawBuffer = 0;
    for (UINT i = 0; i < renderTargetCount_ && !fbo; ++i)
        if (renderTargets_[i].get() == view) {
            EnsureBoundFramebuffer();
            // A flattened framebuffer leaves `fbo` at 0, which sends the clear down the other path
            // below. GL does not hand out 0 as a framebuffer name, so 0 can mean "not found".
            if (!boundFlattened_) fbo = boundFramebuffer_, drawBuffer = GLint(i);
        }
    if (fbo) {
        gl_.BindDrawFramebuffer(fbo);
    } else {
        RenderTargetView* colors[1] = {target};
        fbo = Framebuffer(colors, 1, nullptr).fbo;
    }
    // Clears ignore the pipeline's masks and scissor, as Direct3D's do.
    gl_.ColorMask(GLuint(drawBuffer), 0xF);
    gl_.ScissorTest(false);
    // GL's colour mask and scissor test no longer match the bound state objects, so both groups
    // are marked for the next draw to apply again.
    dirty_ |= kDirtyBlend | kDirtyRasterizer;
    const FormatInfo& format = *target->GL().format;
    if (format.uploadFormat == GL_RGBA_INTEGER || format.uploadFormat == GL_RG_INTEGER ||
        format.uploadFormat == GL_RED_INTEGER) {
        // GL's clear call must match the component type: unsigned integer, signed integer, or
        // float and normalized. The wrong one leaves the contents undefined.
        bool isUnsigned = format.uploadType == GL_UNSIGNED_BYTE || format.uploadType == GL_UNSIGNED_SHORT ||
                          format.uploadType == GL_UNSIGNED_INT || format.uploadType == GL_UNSIGNED_INT_2_10_10_10_REV;
        if (isUnsigned) {
            GLuint values[4];
            // Negative values become 0 first, since converting a negative float to an unsigned
            // integer is undefined in C++. Fractions are cut off: 3.7 clears to 3.
            for (int i = 0; i < 4; ++i) values[i] = GLuint(std::max(0.0f, color[i]));
            glClearNamedFramebufferuiv(fbo, GL_COLOR, drawBuffer, values);
        } else {
            GLint values[4];
            for (int i = 0; i < 4; ++i) values[i] = GLint(color[i]);
            glClearNamedFramebufferiv(fbo, GL_COLOR, drawBuffer, values);
        }
        return;
    }
    glClearNamedFramebufferfv(fbo, GL_COLOR, drawBuffer, color);
}

void Device::ClearDepthStencilView(ID3D10DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) {
    if (!view) return Diagnose("ClearDepthStencilView: pDepthStencilView is null; ignored");
    if (drawsNothing_) return;
    DepthStencilView* target = Impl(view);
    GLuint fbo = 0;
    // The same choice as for colour views: the bound framebuffer if it holds the view with all its
    // slices, otherwise one with this depth view alone.
    if (depthStencil_.get() == view) {
        EnsureBoundFramebuffer();
        if (!boundFlattened_) fbo = boundFramebuffer_;
    }
    if (fbo)
        gl_.BindDrawFramebuffer(fbo);
    else
        fbo = Framebuffer(nullptr, 0, target).fbo;
    const bool hasStencil = target->Texture()->Storage().stencil;
    const bool clearDepth = clearFlags & D3D10_CLEAR_DEPTH;
    // A stencil request on a format without stencil is dropped, so DEPTH | STENCIL then clears
    // depth alone.
    const bool clearStencil = (clearFlags & D3D10_CLEAR_STENCIL) && hasStencil;
    gl_.ScissorTest(false);
    // The scissor test and the write masks are changed here behind the bound states, so the next
    // draw must apply both groups again.
    dirty_ |= kDirtyRasterizer | kDirtyDepthStencil;
    const GLint stencilValue = stencil;
    // GL's depth and stencil clears obey the write masks. A depth state with writes off, left by
    // the last draw, would otherwise turn the clear into nothing.
    if (clearDepth) gl_.DepthMask(true);
    if (clearStencil) {
        gl_.StencilWriteMask(GL_FRONT, 0xFF);
        gl_.StencilWriteMask(GL_BACK, 0xFF);
    }
    if (clearDepth && clearStencil)
        glClearNamedFramebufferfi(fbo, GL_DEPTH_STENCIL, 0, depth, stencilValue);
    else if (clearDepth)
        glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &depth);
    else if (clearStencil)
        glClearNamedFramebufferiv(fbo, GL_STENCIL, 0, &stencilValue);
}

// ---- Draws ----------------------------------------------------------------------------------------

void Device::ApplyBlend() {
    const BlendGL& b = blendState_ ? Impl(blendState_.get())->GL() : defaultBlend_;
    // Every target the cache tracks is written, bound or not, so a colour mask that a clear opened
    // on any of them is put back.
    for (unsigned i = 0; i < gl::StateCache::kTargets; ++i) {
        gl_.BlendEnable(i, b.targets[i].enable);
        gl_.ColorMask(i, b.targets[i].writeMask);
    }
    gl_.Blend(b.functions);
    gl_.BlendColor(blendFactor_);
    gl_.SampleMask(sampleMask_);
    gl_.AlphaToCoverage(b.alphaToCoverage);
}

void Device::ApplyRasterizer() {
    // Clears switch the scissor test off and raise the rasterizer flag, so this also brings back
    // the scissor setting of an unchanged state object.
    const RasterizerGL& r = rasterizerState_ ? Impl(rasterizerState_.get())->GL() : defaultRasterizer_;
    gl_.PolygonMode(r.polygonMode);
    gl_.Cull(r.cull, r.cullFace);
    gl_.FrontFace(r.frontFace);
    gl_.Offset(r.offset);
    gl_.DepthClamp(r.depthClamp);
    gl_.ScissorTest(r.scissor);
}

void Device::ApplyDepthStencil() {
    const DepthStencilGL& d = depthStencilState_ ? Impl(depthStencilState_.get())->GL() : defaultDepthStencil_;
    gl_.DepthTest(d.depthTest);
    gl_.DepthMask(d.depthWrite);
    gl_.DepthFunc(d.depthFunc);
    gl_.StencilTest(d.stencilTest);
    // The faces are copied because the reference value is set on the device and shared by both,
    // while the state object may be bound again with another one.
    StencilFace front = d.front, back = d.back;
    // Only the low 8 bits count, the width of a stencil value: 0x101 becomes 1. GL itself would
    // clamp the value to 255 instead.
    front.ref = back.ref = GLint(stencilRef_ & 0xFF);
    gl_.Stencil(GL_FRONT, front);
    gl_.Stencil(GL_BACK, back);
    gl_.StencilWriteMask(GL_FRONT, d.stencilWriteMask);
    gl_.StencilWriteMask(GL_BACK, d.stencilWriteMask);
}

bool Device::ApplyInput() {
    // Without a layout the empty vertex array is used, which suits shaders that read no
    // attributes. A null result means the layout cannot feed the program's inputs, and the draw is
    // dropped.
    VertexArray* found = inputLayout_ ? Impl(inputLayout_.get())->ArrayFor(programInputs_, signatures_) : &emptyArray_;
    if (!found) return false;
    VertexArray& array = *found;
    gl_.BindVertexArray(array.vao);
    // Visits only the slots this array reads, lowest first. For mask 0b1010, ctz gives slot 1,
    // clearing the lowest bit leaves 0b1000, then slot 3, then 0 ends the loop. ctz is undefined
    // for 0, which the loop condition keeps out.
    for (unsigned slots = array.slotMask; slots; slots &= slots - 1) {
        unsigned slot = unsigned(__builtin_ctz(slots));
        const VertexStream& wanted = vertexStreams_[slot];
        // The streams are remembered per vertex array, because GL stores these bindings in the
        // array object. Going back to a layout whose buffers did not change costs no GL call here.
        if (array.streams[slot] == wanted) continue;
        glVertexArrayVertexBuffer(array.vao, slot, wanted.buffer, wanted.offset, GLsizei(wanted.stride));
        array.streams[slot] = wanted;
    }
    unsigned indexSerial = indexBuffer_ ? Impl(indexBuffer_.get())->Serial() : 0;
    // The index buffer binding is part of the vertex array too, so each array tracks its own.
    // Serial 0 stands for no index buffer.
    if (array.indexSerial != indexSerial) {
        glVertexArrayElementBuffer(array.vao, indexBuffer_ ? Impl(indexBuffer_.get())->Name() : 0);
        array.indexSerial = indexSerial;
    }
    return true;
}

// Checks the preconditions, then brings GL in line with the groups marked dirty. A draw may be
// issued only after true, and EndDraw must follow it. The checks come first, so a refused draw
// changes no GL state.
bool Device::PrepareDraw() {
    // These are the draws of every kind (Draw, DrawIndexed, ...), which share their preconditions.
    if (!program_) return Diagnose("Draw: no shader program is bound (no pass applied); nothing is drawn"), false;
    if (topology_ == D3D10_PRIMITIVE_TOPOLOGY_UNDEFINED)
        return Diagnose("Draw: the primitive topology is UNDEFINED; nothing is drawn"), false;
    const StreamOutputProgram* streamOutput = CurrentStreamOutput();
    // Depth-only passes are allowed, and so is drawing with nothing bound when the program streams
    // out.
    if (renderTargetCount_ == 0 && !depthStencil_ && !streamOutput)
        return Diagnose("Draw: no render target or depth stencil view is bound; nothing is drawn"), false;
    // Another device of this context may have drawn since: its state stands in GL, not this one's.
    if (lastDeviceToDraw != this) {
        // Marking everything dirty makes all groups below be applied again, including the
        // framebuffer choice that follows.
        dirty_ = kDirtyAll;
        lastDeviceToDraw = this;
    }
    EnsureBoundFramebuffer();
    gl_.BindDrawFramebuffer(boundFramebuffer_);
    if (dirty_ & kDirtyViewports)
        for (UINT i = 0; i < viewportCount_; ++i) {
            const D3D10_VIEWPORT& v = viewports_[i];
            // Under the upper-left clip convention GL's window y counts rows from the top, as Direct3D's.
            gl_.Viewport(i, ViewportRect{float(v.TopLeftX), float(v.TopLeftY), float(v.Width), float(v.Height),
                                         v.MinDepth, v.MaxDepth});
        }
    if (dirty_ & kDirtyScissors)
        for (UINT i = 0; i < scissorCount_; ++i) {
            const D3D10_RECT& r = scissors_[i];
            // Direct3D gives edges, GL wants a size: left 10 and right 110 give width 100.
            // Inverted edges become 0, an empty rectangle, since GL rejects negative sizes.
            gl_.Scissor(i, ScissorRect{r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top)});
        }
    if (dirty_ & kDirtyBlend) ApplyBlend();
    if (dirty_ & kDirtyRasterizer) ApplyRasterizer();
    if (dirty_ & kDirtyDepthStencil) ApplyDepthStencil();
    // A failure returns with the flags still raised, so the next draw tries the input again, for
    // example after another layout is set.
    if ((dirty_ & kDirtyInput) && !ApplyInput()) return false;
    // The program comes before the stream-output step because GL's transform feedback works with
    // the program in use when it begins.
    gl_.UseProgram(program_);
    if (streamOutput) {
        if (!streamOutput_.BeforeDraw(*streamOutput, program_, topology_)) return false;
        gl_.RasterizerDiscard(!streamOutput->rasterize);
    }
    // Direct3D cuts a strip at the highest index value (0xFFFF or 0xFFFFFFFF). Lists are drawn
    // with restart off, so there the value is an ordinary index.
    gl_.PrimitiveRestart(
        topology_ == D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP || topology_ == D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP ||
        topology_ == D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ || topology_ == D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ);
    // Lowered only here, after every group has been applied; the early returns above keep the
    // flags for a later draw.
    dirty_ = 0;
    return !drawsNothing_;
}

void Device::EndDraw() {
    // Ordinary draws end here. For the others, the capture is closed right after the GL draw, so
    // later draws do not write into it.
    if (!CurrentStreamOutput()) return;
    streamOutput_.AfterDraw();
    gl_.RasterizerDiscard(false);  // clears and blits are discarded too while it is on
}

void Device::Draw(UINT vertexCount, UINT startVertex) {
    // An empty draw returns before PrepareDraw, so it reports nothing and leaves the dirty flags
    // as they are.
    if (vertexCount == 0 || !PrepareDraw()) return;
    glDrawArrays(Topology(topology_), GLint(startVertex), GLsizei(vertexCount));
    EndDraw();
}

void Device::DrawAuto() {
    Buffer* source = vertexBuffers_[0] ? Impl(vertexBuffers_[0].get()) : nullptr;
    if (!source) {
        Refuse(E_INVALIDARG, "DrawAuto: there is no vertex buffer at input slot 0");
        return;
    }
    const StreamOutputRecord& written = source->StreamOutputState();
    // The vertex count comes from what stream output wrote, so the buffer needs a capture that
    // exists and has ended.
    if (!written.capture || !written.capture->Ended()) {
        Refuse(E_INVALIDARG, "DrawAuto: stream output never wrote the vertex buffer at input slot 0");
        return;
    }
    const VertexStream& stream = vertexStreams_[0];
    if (!PrepareDraw()) return;
    // The GPU's own count serves when the buffer holds one capture from its start, read as written.
    if (written.startBytes == 0 && stream.offset == 0 && stream.stride == written.stride) {
        glDrawTransformFeedback(Topology(topology_), written.capture->Feedback());
    } else {
        const UINT filled = written.FilledBytes(source->Desc().ByteWidth);
        // With 480 bytes filled, offset 96 and stride 32, (480 - 96) / 32 gives 12 vertices, and a
        // partial vertex at the end is dropped. Stride 0 or an offset at or past the filled part
        // gives 0, which avoids dividing by zero and unsigned wrap.
        const UINT count = stream.stride && filled > stream.offset ? (filled - stream.offset) / stream.stride : 0;
        // Starts at vertex 0 because the stream offset is already in the vertex buffer binding.
        // With a count of 0, EndDraw still has to run to match PrepareDraw.
        if (count) glDrawArrays(Topology(topology_), 0, GLsizei(count));
    }
    EndDraw();
}

void Device::DrawInstanced(UINT vertexCountPerInstance, UINT instanceCount, UINT startVertex, UINT startInstance) {
    if (vertexCountPerInstance == 0 || instanceCount == 0 || !PrepareDraw()) return;
    // The start instance moves the fetch of per-instance attributes; GL's gl_InstanceID still
    // counts from 0.
    glDrawArraysInstancedBaseInstance(Topology(topology_), GLint(startVertex), GLsizei(vertexCountPerInstance),
                                      GLsizei(instanceCount), startInstance);
    EndDraw();
}

void Device::DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) {
    // One instance from instance 0 takes the plain indexed GL call there. Messages about a missing
    // index buffer therefore name DrawIndexedInstanced.
    DrawIndexedInstanced(indexCount, 1, startIndex, baseVertex, 0);
}

void Device::DrawIndexedInstanced(UINT indexCountPerInstance, UINT instanceCount, UINT startIndex, INT baseVertex,
                                  UINT startInstance) {
    if (indexCountPerInstance == 0 || instanceCount == 0) return;
    // Checked here and not in PrepareDraw, since the other kinds of draw need no index buffer.
    if (!indexBuffer_) return Diagnose("DrawIndexedInstanced: no index buffer is bound; nothing is drawn");
    if (!PrepareDraw()) return;
    const bool wide = indexFormat_ == DXGI_FORMAT_R32_UINT;
    // With an index buffer bound, GL reads this pointer as a byte offset. Offset 64 and start
    // index 10 give 64 + 10 * 2 = 84 for 16-bit indices and 104 for 32-bit ones.
    const auto* first =
        reinterpret_cast<const void*>(std::uintptr_t(indexOffset_) + std::uintptr_t(startIndex) * (wide ? 4u : 2u));
    const GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    if (instanceCount == 1 && startInstance == 0)
        glDrawElementsBaseVertex(Topology(topology_), GLsizei(indexCountPerInstance), type, first, baseVertex);
    else
        glDrawElementsInstancedBaseVertexBaseInstance(Topology(topology_), GLsizei(indexCountPerInstance), type, first,
                                                      GLsizei(instanceCount), baseVertex, startInstance);
    EndDraw();
}

// ---- Copies ---------------------------------------------------------------------------------------

void Device::CopyResource(ID3D10Resource* destination, ID3D10Resource* source) {
    if (!destination || !source) return Diagnose("CopyResource: pDstResource or pSrcResource is null; ignored");
    if (destination == source) return Diagnose("CopyResource: source and destination are one resource; ignored");
    // Taken only when both are buffers. A buffer paired with a texture falls through to the
    // texture casts, where the check for two 2D textures refuses it.
    if (Buffer* to = AsBuffer(destination), *from = AsBuffer(source); to && from) {
        if (to->Desc().ByteWidth != from->Desc().ByteWidth)
            return Diagnose("CopyResource: ByteWidth %u of the destination is not the source's %u; ignored",
                            to->Desc().ByteWidth, from->Desc().ByteWidth);
        if (to->Desc().Usage == D3D10_USAGE_IMMUTABLE)
            return Diagnose("CopyResource: the destination is IMMUTABLE; ignored");
        glCopyNamedBufferSubData(from->Name(), to->Name(), 0, 0, from->Desc().ByteWidth);
        return;
    }
    Texture2D *to = AsTexture2D(destination), *from = AsTexture2D(source);
    if (!to || !from) return Diagnose("CopyResource: the resources are not both buffers or both 2D textures; ignored");
    const auto &a = to->Desc(), &b = from->Desc();
    // The platform copies only between resources of the same size, mip count and format family.
    if (a.Width != b.Width || a.Height != b.Height || a.MipLevels != b.MipLevels || a.ArraySize != b.ArraySize)
        return Diagnose(
            "CopyResource: destination %u x %u, %u mips, %u slices differs from source %u x %u, %u mips, "
            "%u slices; ignored",
            a.Width, a.Height, a.MipLevels, a.ArraySize, b.Width, b.Height, b.MipLevels, b.ArraySize);
    if (a.Usage == D3D10_USAGE_IMMUTABLE) return Diagnose("CopyResource: the destination is IMMUTABLE; ignored");
    if (FindTextureFormat(a.Format)->family != FindTextureFormat(b.Format)->family)
        return Diagnose("CopyResource: Format %s of the destination is not of the family of the source's %s; ignored",
                        FormatName(a.Format).c_str(), FormatName(b.Format).c_str());
    // One GL call copies one mip level with all its array slices, passed as the depth of the
    // region. Sizes come from the source, which the checks above made equal to the destination's.
    for (UINT mip = 0; mip < a.MipLevels; ++mip)
        glCopyImageSubData(from->Name(), from->Target(), GLint(mip), 0, 0, 0, to->Name(), to->Target(), GLint(mip), 0,
                           0, 0, GLsizei(from->MipWidth(mip)), GLsizei(from->MipHeight(mip)), GLsizei(a.ArraySize));
}

void Device::GenerateMips(ID3D10ShaderResourceView* view) {
    if (!view) return Diagnose("GenerateMips: pShaderResourceView is null; ignored");
    ShaderResourceView* srv = Impl(view);
    if (!(srv->Texture()->Desc().MiscFlags & D3D10_RESOURCE_MISC_GENERATE_MIPS))
        return Diagnose("GenerateMips: the texture was not created with MiscFlags GENERATE_MIPS; ignored");
    // The mips are built through the view's own GL texture, so the levels and slices written are
    // those the view covers, starting from its first level.
    glGenerateTextureMipmap(srv->GL().name);
}

}  // namespace platform::d3d10
