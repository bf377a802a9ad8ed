// How every wrapper gives an interface back: only when one is held, leaving null behind, so that a
// second Release does nothing.
#pragma once

template <class Interface>
void ReleaseInterface(Interface*& held) {
    if (held) {
        held->Release();
        held = nullptr;
    }
}
