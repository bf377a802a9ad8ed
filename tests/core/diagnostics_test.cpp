/*
 * Checks how refusals and notices are recorded and printed. Refuse formats a reason, records it
 * with its HRESULT and returns that code; Diagnose records a text with S_OK. TakeDiagnostics hands
 * over the entries in order and empties the channel, so tests that inspect it call it first to
 * drop what ran before.
 */
#include "platform/core/diagnostics.h"

#include <gtest/gtest.h>

#include "platform/dxgi.h"
#include "platform/testing.h"

namespace {

TEST(Diagnostics, ARefusalKeepsItsReasonAndCodeAndReturnsTheCode) {
    platform::TakeDiagnostics();
    HRESULT hr = platform::Refuse(E_INVALIDARG, "CreateTexture2D: MipLevels %u exceeds the %u levels", 12u, 10u);
    EXPECT_EQ(hr, E_INVALIDARG);
    platform::Diagnose("a notice");
    auto kept = platform::TakeDiagnostics();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].text, "CreateTexture2D: MipLevels 12 exceeds the 10 levels");
    EXPECT_EQ(kept[0].code, E_INVALIDARG);
    EXPECT_EQ(kept[1].text, "a notice");
    EXPECT_EQ(kept[1].code, S_OK);
    EXPECT_TRUE(platform::TakeDiagnostics().empty());
}

TEST(Diagnostics, ContextsPrefixTheReasonsRecordedWhileTheyLive) {
    platform::TakeDiagnostics();
    {
        // Contexts nest from the outermost inwards, and the end of the block removes both prefixes
        // before the next refusal.
        platform::DiagnosticContext load("D3DX10CreateShaderResourceViewFromFileA: a.dds");
        platform::DiagnosticContext inner("inner");
        platform::Refuse(E_INVALIDARG, "CreateTexture2D: Width 0");
    }
    platform::Refuse(E_FAIL, "outside");
    auto kept = platform::TakeDiagnostics();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].text, "D3DX10CreateShaderResourceViewFromFileA: a.dds: inner: CreateTexture2D: Width 0");
    EXPECT_EQ(kept[1].text, "outside");
}

TEST(Diagnostics, TheChannelStaysBoundedWhenRefusalsNeverStop) {
    platform::TakeDiagnostics();
    for (int i = 0; i < 10000; ++i) platform::Refuse(E_INVALIDARG, "refusal %d", i);
    auto kept = platform::TakeDiagnostics();
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), 1000u);
    // The newest entry must survive, so older ones have to make room.
    EXPECT_EQ(kept.back().text, "refusal 9999");
}

TEST(Diagnostics, CodesAndControlCharactersPrintReadably) {
    EXPECT_EQ(platform::HresultName(E_INVALIDARG), "E_INVALIDARG");
    EXPECT_EQ(platform::HresultName(DXGI_ERROR_NOT_FOUND), "DXGI_ERROR_NOT_FOUND");
    // A code without a known name prints as hexadecimal.
    EXPECT_EQ(platform::HresultName(HRESULT(0x80001234u)), "0x80001234");
    EXPECT_EQ(platform::EscapeControl("a\nb\x1b[31m\x7f"), "a\\nb\\x1B[31m\\x7F");
    // Bytes above 0x7F stay as they are, which keeps UTF-8 text readable.
    EXPECT_EQ(platform::EscapeControl("caf\xc3\xa9"), "caf\xc3\xa9");
}

}  // namespace
