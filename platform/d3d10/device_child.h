// The base of every object a device creates: it keeps its device alive and answers GetDevice.
#pragma once

#include <string_view>

#include "platform/core/object.h"
#include "platform/d3d10.h"

namespace platform::d3d10 {

class Device;

// A serial number that is never reused, so caches keyed on objects never mistake a new object for a
// dead one at the same address.
unsigned NextSerial();

template <class Interface>
class DeviceChild : public Object<Interface> {
public:
    DeviceChild(std::string_view typeName, Device* device, ID3D10Device* deviceInterface)
        : Object<Interface>(typeName), device_(device), deviceRef_(Ref<ID3D10Device>::Share(deviceInterface)) {}

    void GetDevice(ID3D10Device** out) override {
        if (!out) return;
        deviceRef_->AddRef();
        *out = deviceRef_.get();
    }
    Device* Owner() const { return device_; }
    unsigned Serial() const { return serial_; }

private:
    Device* device_;
    Ref<ID3D10Device> deviceRef_;
    unsigned serial_ = NextSerial();
};

}  // namespace platform::d3d10
