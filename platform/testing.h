// What tests (and the launcher's statistics) may ask of the platform layer: the live objects and
// injected faults. Production code never injects a fault.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/com.h"

namespace platform {

// Number of live platform objects, in all and by type name ("ID3D10Texture2D", ...).
int LiveObjectCount();
std::map<std::string, int> LiveObjectsByType();
int LiveObjectCount(const std::string& typeName);

// Makes a later call of the named creation function (for example "CreateTexture2D",
// "D3DX10CreateFontA") return `result` without creating anything; its output pointer is set to null.
// `skip` calls of that function succeed normally first. Each injection fires once.
void InjectFault(const std::string& function, HRESULT result, unsigned skip = 0);
void ClearFaults();
// Number of calls the named function has received since the last ClearFaults (counted for tests).
unsigned CallCount(const std::string& function);

}  // namespace platform

namespace platform {

// Message boxes shown while recording is on are captured (text and caption) and not shown or printed;
// each returns IDOK at once.
struct RecordedMessageBox {
    std::string text;
    std::string caption;
};
void RecordMessageBoxes(bool record);
std::vector<RecordedMessageBox> TakeRecordedMessageBoxes();

}  // namespace platform

namespace platform {

// The reasons the layer recorded for its refusals and failed loads (see platform/core/diagnostics.h),
// oldest first; `code` is S_OK for a reason that came with no code.
struct Diagnostic {
    std::string text;
    HRESULT code;
};
std::vector<Diagnostic> TakeDiagnostics();
// The newest recorded reason, or an empty string; it stays recorded.
std::string LastDiagnostic();

}  // namespace platform
