/*
 * Turns an operation's result code and the diagnostics it recorded into gtest assertion results.
 * Refused and Noted each take the whole list of diagnostics, judge the newest entry, and print the
 * full list through Listed when they fail.
 */
#include "tests/support/reasons.h"

#include "platform/core/diagnostics.h"
#include "platform/testing.h"

namespace testsupport {
namespace {

std::string Listed(const std::vector<platform::Diagnostic>& kept) {
    std::string text;
    for (const auto& d : kept) text += "\n  \"" + d.text + "\" (" + platform::HresultName(d.code) + ")";
    return kept.empty() ? " none" : text;
}

}  // namespace

void ForgetReasons() { platform::TakeDiagnostics(); }

testing::AssertionResult Refused(HRESULT hr, HRESULT code, std::string_view reason) {
    // Taken before any check, so that even a failing assertion leaves no reasons behind for the
    // next one.
    auto kept = platform::TakeDiagnostics();
    if (hr != code)
        return testing::AssertionFailure() << "returned " << platform::HresultName(hr) << ", expected "
                                           << platform::HresultName(code) << "; reasons:" << Listed(kept);
    // SUCCEEDED covers every non-negative code, so an expected S_FALSE takes this branch as S_OK
    // does.
    if (SUCCEEDED(code)) {
        if (!reason.empty())
            return testing::AssertionFailure() << "a success expects no reason, the table gives \"" << reason << "\"";
        if (!kept.empty()) return testing::AssertionFailure() << "succeeded but recorded reasons:" << Listed(kept);
        return testing::AssertionSuccess();
    }
    // An empty string is found in any text, so without this test a table row lacking its reason
    // would pass on the code alone.
    if (reason.empty()) return testing::AssertionFailure() << "a refusal needs an expected reason";
    if (kept.empty()) return testing::AssertionFailure() << "refused with no reason recorded";
    const auto& newest = kept.back();
    if (newest.text.find(reason) == std::string::npos || newest.code != code)
        return testing::AssertionFailure() << "expected a reason containing \"" << reason << "\" with "
                                           << platform::HresultName(code) << "; recorded:" << Listed(kept);
    return testing::AssertionSuccess();
}

testing::AssertionResult Noted(std::string_view reason) {
    auto kept = platform::TakeDiagnostics();
    // Here an empty reason is a real expectation, that nothing was recorded, and must be settled
    // before the substring search, which it would always satisfy.
    if (reason.empty())
        return kept.empty() ? testing::AssertionSuccess()
                            : testing::AssertionFailure() << "expected no reason; recorded:" << Listed(kept);
    if (kept.empty() || kept.back().text.find(reason) == std::string::npos)
        return testing::AssertionFailure()
               << "expected a reason containing \"" << reason << "\"; recorded:" << Listed(kept);
    return testing::AssertionSuccess();
}

}  // namespace testsupport
