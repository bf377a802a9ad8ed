// The fixture of the wrapper tests: a DeviceTest whose device a GraphicsDevice also holds, as every
// wrapper class takes it. The GraphicsDevice carries no swap chain: the wrappers only ask it for the
// device. Header-only, so the support library itself needs none of the wrapper libraries.
#pragma once

#include "device/graphics_device.h"
#include "tests/support/device.h"

namespace testsupport {

class WrapperTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        graphics.device = device;
    }
    void TearDown() override {
        graphics.device = nullptr;
        DeviceTest::TearDown();
    }

    GraphicsDevice graphics{};
};

}  // namespace testsupport
