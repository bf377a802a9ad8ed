// Checks on the reasons the layer records for its refusals, so that a table row pins the rule that
// refused it and not only the code.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "platform/com.h"

namespace testsupport {

// Forgets the reasons recorded so far; call it before the operation a check looks at.
void ForgetReasons();

// `hr` is what the operation returned. Passes when it is `code` and, since ForgetReasons: for a failure,
// the newest reason contains `reason` and carries `code`; for a success, no reason was recorded (then
// `reason` must be empty). Forgets the reasons it looked at.
testing::AssertionResult Refused(HRESULT hr, HRESULT code, std::string_view reason);

// For calls that return nothing: the newest reason since ForgetReasons contains `reason` (an empty
// `reason` passes only when none was recorded). Forgets the reasons it looked at.
testing::AssertionResult Noted(std::string_view reason);

}  // namespace testsupport
