// Message boxes headless: printed as "caption: text", or captured while recording.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "platform/win32/window_system.h"

namespace {

TEST(MessageBox, RecordingCapturesTextAndCaptionInOrder) {
    platform::win32::SetHeadless(true);
    // Recording has to be on before the first box, or that box would go to standard error and be
    // missing from the record.
    platform::RecordMessageBoxes(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Effect Error", "Error", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Shader.fx(3,1): error: x", "Error", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "recorded boxes are not printed";
    // Switching the recording off keeps what was captured; only taking the record empties it.
    platform::RecordMessageBoxes(false);
    auto boxes = platform::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Effect Error");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[1].text, "Shader.fx(3,1): error: x");
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty()) << "taking empties the record";
}

TEST(MessageBox, HeadlessBoxesGoToStandardError) {
    platform::win32::SetHeadless(true);
    testing::internal::CaptureStderr();
    // With recording off the box is printed as caption, colon, text and a line end. It is answered
    // with IDOK at once, as no user is there to press a button.
    EXPECT_EQ(MessageBoxA(nullptr, "Effect Error", "Error", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Effect Error\n");
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty());
}

}  // namespace
