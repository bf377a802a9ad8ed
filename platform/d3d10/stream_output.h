// Stream output through GL transform feedback. The targets SOSetTargets binds are captured into by
// one transform-feedback object per capture: a capture begins at the first draw that streams out
// after the targets were bound and ends when they change, pausing between draws, so that draws in
// between append. Each buffer remembers the capture that last wrote it, which DrawAuto replays.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/d3d10.h"
#include "platform/d3d10/common/stream_output_program.h"

namespace platform::d3d10 {

class Buffer;

// One transform-feedback capture: what it wrote where, counted on the GPU.
class Capture {
public:
    Capture(GLenum primitive, const StreamOutputProgram& program, GLuint programName);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Ready to capture again, for `program` (the transform-feedback object and query are kept).
    void Reuse(GLenum primitive, const StreamOutputProgram& program, GLuint programName);
    GLuint Feedback() const { return feedback_; }
    GLenum Primitive() const { return primitive_; }
    GLuint ProgramName() const { return programName_; }
    const StreamOutputProgram& Program() const { return program_; }
    bool Ended() const { return ended_; }
    void Begin();
    void Resume();
    void Pause();
    void End();
    // Vertices written into each target; reads the GPU's count (waits for it) the first time.
    std::uint64_t VerticesWritten();

private:
    GLuint feedback_ = 0;
    GLuint query_ = 0;
    GLenum primitive_;
    StreamOutputProgram program_;
    GLuint programName_;
    bool ended_ = false;
    bool counted_ = false;
    std::uint64_t vertices_ = 0;
};

// What stream output last wrote into a buffer.
struct StreamOutputRecord {
    std::shared_ptr<Capture> capture;  // null: never written
    UINT startBytes = 0;               // where the capture began in this buffer
    UINT stride = 0;                   // bytes per vertex in this buffer

    // Bytes of the buffer that hold streamed data (the filled size), clamped to `capacity`.
    UINT FilledBytes(UINT capacity) const;
};

// The device's stream-output stage: targets, offsets and the capture that is under way.
class StreamOutput {
public:
    // Binds `count` targets from slot 0 (the rest unbound). A buffer without the stream-output bind
    // flag is refused with a reason and left unbound.
    void SetTargets(UINT count, ID3D10Buffer* const* buffers, const UINT* offsets);
    void GetTargets(UINT count, ID3D10Buffer** buffers, UINT* offsets) const;
    bool IsTarget(const ID3D10Buffer* buffer) const;
    bool AnyTarget() const;
    // Before a draw with a program that streams out: begins or resumes the capture. False (with a
    // reason) when the draw cannot stream out; nothing is drawn then. AfterDraw pauses the capture.
    bool BeforeDraw(const StreamOutputProgram& program, GLuint programName, D3D10_PRIMITIVE_TOPOLOGY topology);
    void AfterDraw();
    // Ends the capture under way, if any (the targets change, or the device goes).
    void Finish();
    void Reset() { SetTargets(0, nullptr, nullptr); }

private:
    std::array<Ref<ID3D10Buffer>, kStreamOutputSlots> targets_;
    std::array<UINT, kStreamOutputSlots> offsets_{};  // as given; ~0u appends
    // Slots whose next capture continues after the last one (the program changed while bound).
    std::array<bool, kStreamOutputSlots> continued_{};
    std::shared_ptr<Capture> active_;
    bool capturing_ = false;  // the draw under way is captured
    // Captures are reused, so that streaming every frame makes no GL objects.
    std::vector<std::shared_ptr<Capture>> pool_;

    // A capture no buffer refers to any more, or a new one.
    std::shared_ptr<Capture> Acquire(GLenum primitive, const StreamOutputProgram& program, GLuint programName);
};

}  // namespace platform::d3d10
