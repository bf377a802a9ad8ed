/*
 * Records the vertices a draw streams out into the bound buffers, and works out how much of each
 * buffer is filled. BeforeDraw begins or resumes a Capture and AfterDraw pauses it, so successive
 * draws with the same program and primitive append to one another. Changing the targets, program
 * or primitive ends the capture, and only then can its vertex count be read. Each written buffer
 * shares ownership of its capture through its StreamOutputRecord, and Acquire uses that reference
 * count to tell when a pooled capture can be used again.
 */
#include "platform/d3d10/stream_output.h"

#include <algorithm>

#include "platform/core/diagnostics.h"
#include "platform/d3d10/resources.h"
#include "platform/gl/state_cache.h"

namespace platform::d3d10 {
namespace {

// The primitives transform feedback records for a draw without a geometry shader; false for a
// topology a vertex shader cannot stream out (adjacency needs a geometry shader).
bool CapturedPrimitive(D3D10_PRIMITIVE_TOPOLOGY topology, GLenum& primitive) {
    switch (topology) {
        case D3D10_PRIMITIVE_TOPOLOGY_POINTLIST:
            primitive = GL_POINTS;
            return true;
        case D3D10_PRIMITIVE_TOPOLOGY_LINELIST:
        // Feedback records strips as separate primitives: a line strip of 4 vertices is captured
        // as 3 lines, or 6 vertices.
        case D3D10_PRIMITIVE_TOPOLOGY_LINESTRIP:
            primitive = GL_LINES;
            return true;
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST:
        case D3D10_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP:
            primitive = GL_TRIANGLES;
            return true;
        default:
            return false;
    }
}

GLenum GlPrimitive(StreamPrimitive primitive) {
    switch (primitive) {
        case StreamPrimitive::Lines:
            return GL_LINES;
        case StreamPrimitive::Triangles:
            return GL_TRIANGLES;
        default:
            return GL_POINTS;
    }
}

std::uint64_t VerticesPer(GLenum primitive) { return primitive == GL_TRIANGLES ? 3 : primitive == GL_LINES ? 2 : 1; }

}  // namespace

Capture::Capture(GLenum primitive, const StreamOutputProgram& program, GLuint programName)
    : primitive_(primitive), program_(program), programName_(programName) {
    glCreateTransformFeedbacks(1, &feedback_);
    glCreateQueries(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, 1, &query_);
}

// Must not be called on a capture still under way, whose buffer bindings GL does not let change.
// Acquire ensures this by picking only captures nobody else holds.
void Capture::Reuse(GLenum primitive, const StreamOutputProgram& program, GLuint programName) {
    primitive_ = primitive;
    program_ = program;
    programName_ = programName;
    ended_ = counted_ = false;
    vertices_ = 0;
    // Detaches the previous buffers, since the next capture attaches only the slots that have a
    // target and would otherwise keep stale ones in the rest.
    for (GLuint slot = 0; slot < kStreamOutputSlots; ++slot) glTransformFeedbackBufferBase(feedback_, slot, 0);
}

Capture::~Capture() {
    glDeleteQueries(1, &query_);
    gl::State().DeleteTransformFeedback(feedback_);
}

// The query stays open from here to End, across all pauses, so its result is the total over every
// draw of the capture.
void Capture::Begin() {
    gl::State().BindTransformFeedback(feedback_);
    glBeginQueryIndexed(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, 0, query_);
    glBeginTransformFeedback(primitive_);
}

void Capture::Resume() {
    gl::State().BindTransformFeedback(feedback_);
    glResumeTransformFeedback();
}

void Capture::Pause() { glPauseTransformFeedback(); }

// Does nothing the second time. GL ends whichever feedback object is bound, so this one is bound
// first, and the default object is put back afterwards.
void Capture::End() {
    if (ended_) return;
    gl::State().BindTransformFeedback(feedback_);
    glEndTransformFeedback();
    glEndQueryIndexed(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, 0);
    gl::State().BindTransformFeedback(0);
    ended_ = true;
}

std::uint64_t Capture::VerticesWritten() {
    // Before End the query has no result to read, so 0 is returned without being cached.
    if (!ended_) return 0;
    if (!counted_) {
        GLuint64 primitives = 0;
        glGetQueryObjectui64v(query_, GL_QUERY_RESULT, &primitives);
        // The GPU counts primitives, not vertices: 3 captured triangles give 9 vertices.
        vertices_ = primitives * VerticesPer(primitive_);
        counted_ = true;
    }
    return vertices_;
}

UINT StreamOutputRecord::FilledBytes(UINT capacity) const {
    if (!capture) return 0;
    // Computed in 64 bits so that it cannot wrap before clamping. A start of 16 with 9 vertices of
    // 12 bytes gives 124, or 100 if the capacity is 100.
    const std::uint64_t bytes = startBytes + capture->VerticesWritten() * stride;
    return UINT(std::min<std::uint64_t>(bytes, capacity));
}

void StreamOutput::SetTargets(UINT count, ID3D10Buffer* const* buffers, const UINT* offsets) {
    // Too large a count is refused before anything changes, so the old targets stay bound and
    // their capture goes on.
    if (count > kStreamOutputSlots) {
        Refuse(E_INVALIDARG, "SOSetTargets: NumBuffers %u exceeds the %u stream-output slots", count,
               kStreamOutputSlots);
        return;
    }
    // The capture under way writes to the old targets, so it ends before they are replaced, even
    // if the same buffers are bound again.
    Finish();
    for (UINT slot = 0; slot < kStreamOutputSlots; ++slot) {
        ID3D10Buffer* buffer = slot < count && buffers ? buffers[slot] : nullptr;
        UINT offset = slot < count && offsets ? offsets[slot] : 0;
        if (buffer && !(Impl(buffer)->Desc().BindFlags & D3D10_BIND_STREAM_OUTPUT)) {
            Refuse(E_INVALIDARG,
                   "SOSetTargets: the buffer at slot %u was not created with D3D10_BIND_STREAM_OUTPUT; the slot "
                   "stays unbound",
                   slot);
            buffer = nullptr;
        }
        // ~0u means append and is exempted explicitly, as it is not a multiple of 4 itself.
        if (buffer && offset != ~0u && offset % 4 != 0) {
            Refuse(E_INVALIDARG, "SOSetTargets: offset %u at slot %u is not a multiple of 4; the slot stays unbound",
                   offset, slot);
            buffer = nullptr;
        }
        targets_[slot] = Ref<ID3D10Buffer>::Share(buffer);
        offsets_[slot] = buffer ? offset : 0;
        // A fresh binding starts from its own offset, not from where an earlier capture stopped.
        continued_[slot] = false;
    }
}

void StreamOutput::GetTargets(UINT count, ID3D10Buffer** buffers, UINT* offsets) const {
    for (UINT slot = 0; slot < count && slot < kStreamOutputSlots; ++slot) {
        // Detaching a copy of the Ref gives the caller a reference of its own to release, while
        // the slot keeps its own.
        if (buffers) buffers[slot] = Ref<ID3D10Buffer>(targets_[slot]).Detach();
        if (offsets) offsets[slot] = offsets_[slot];
    }
}

bool StreamOutput::IsTarget(const ID3D10Buffer* buffer) const {
    if (!buffer) return false;
    for (const auto& t : targets_)
        if (t.get() == buffer) return true;
    return false;
}

bool StreamOutput::AnyTarget() const {
    for (const auto& t : targets_)
        if (t) return true;
    return false;
}

// True means the draw may go ahead, not that it is captured: several paths below return true with
// capturing_ still false.
bool StreamOutput::BeforeDraw(const StreamOutputProgram& program, GLuint programName,
                              D3D10_PRIMITIVE_TOPOLOGY topology) {
    GLenum primitive = GlPrimitive(program.primitive);
    // With a geometry shader the program's primitive stands; without one, the topology decides and
    // overwrites it.
    if (!program.geometryShader && !CapturedPrimitive(topology, primitive)) {
        Diagnose(
            "Draw: a vertex shader streams out only point, line and triangle lists and strips; nothing is "
            "drawn with topology %d",
            int(topology));
        return false;
    }
    if (!AnyTarget()) return true;  // the streamed vertices go nowhere
    if (active_ && (active_->ProgramName() != programName || active_->Primitive() != primitive ||
                    !(active_->Program() == program))) {
        // A capture keeps one program and primitive: end it, and let the next one append after it.
        for (UINT slot = 0; slot < kStreamOutputSlots; ++slot)
            if (targets_[slot] && Impl(targets_[slot].get())->StreamOutputState().capture == active_)
                continued_[slot] = true;
        Finish();
    }
    if (active_) {
        active_->Resume();
        capturing_ = true;
        return true;
    }
    for (UINT slot = 0; slot < kStreamOutputSlots; ++slot) {
        if (program.strides[slot] && !targets_[slot]) {
            Diagnose("Draw: the pass streams out into slot %u, which has no target; nothing is captured", slot);
            return true;
        }
    }
    std::array<UINT, kStreamOutputSlots> starts{};
    for (UINT slot = 0; slot < kStreamOutputSlots; ++slot) {
        if (!targets_[slot]) continue;
        Buffer* buffer = Impl(targets_[slot].get());
        const UINT capacity = buffer->Desc().ByteWidth;
        // Appending reads the fill level left by the last capture, which may wait for the GPU. An
        // explicit offset beyond the buffer is clamped to its size and then reported as full.
        UINT start = offsets_[slot] == ~0u || continued_[slot] ? buffer->StreamOutputState().FilledBytes(capacity)
                                                               : std::min(offsets_[slot], capacity);
        // GL needs the start of a feedback range to be a multiple of 4, so 126 becomes 124.
        starts[slot] = start / 4 * 4;
        if (starts[slot] >= capacity) {
            Diagnose("Draw: the stream-output target at slot %u is full; nothing is captured", slot);
            return true;
        }
    }
    // Comes after all the checks, so an early return leaves the buffers' records untouched.
    auto capture = Acquire(primitive, program, programName);
    for (UINT slot = 0; slot < kStreamOutputSlots; ++slot) {
        if (!targets_[slot]) continue;
        Buffer* buffer = Impl(targets_[slot].get());
        glTransformFeedbackBufferRange(capture->Feedback(), slot, buffer->Name(), GLintptr(starts[slot]),
                                       GLsizeiptr(buffer->Desc().ByteWidth - starts[slot]));
        // Replacing the record drops the buffer's hold on its earlier capture, which may free that
        // one for reuse. A slot the program does not write keeps its old record.
        if (program.strides[slot]) buffer->StreamOutputState() = {capture, starts[slot], program.strides[slot]};
    }
    active_ = std::move(capture);
    active_->Begin();
    capturing_ = true;
    return true;
}

std::shared_ptr<Capture> StreamOutput::Acquire(GLenum primitive, const StreamOutputProgram& program,
                                               GLuint programName) {
    constexpr std::size_t kPooled = 16;
    for (auto& pooled : pool_) {
        // A count of 1 means only the pool holds it; active_ or a buffer's record would raise it.
        if (pooled.use_count() != 1) continue;  // a buffer still draws from it
        pooled->Reuse(primitive, program, programName);
        return pooled;
    }
    auto capture = std::make_shared<Capture>(primitive, program, programName);
    // Once 16 are pooled, further captures live only as long as their holders.
    if (pool_.size() < kPooled) pool_.push_back(capture);
    return capture;
}

void StreamOutput::AfterDraw() {
    // GL forbids changing the program while feedback is active and not paused, so the capture is
    // paused between draws.
    if (capturing_) active_->Pause();
    capturing_ = false;
}

// The buffers' records keep the ended capture alive, so its count can still be read later.
void StreamOutput::Finish() {
    if (!active_) return;
    active_->End();
    active_.reset();
}

}  // namespace platform::d3d10
