// The machine's graphics adapters as DXGI enumerates them, and the display modes of an adapter's first
// output. Each function gives back every temporary interface before it returns.
#pragma once

#include "platform/dxgi.h"

// Number of adapters DXGI enumerates (0 when the factory cannot be made).
UINT GetAdapterCount();
// The adapter at `index` with one reference for the caller, or null when there is none.
IDXGIAdapter* GetAdapter(UINT index);
// The modes of the adapter's first output in DXGI_FORMAT_R8G8B8A8_UNORM, interlaced ones included; the
// caller frees the array with delete[]. Null with a count of 0 when the adapter has no output.
DXGI_MODE_DESC* GetDisplayModes(IDXGIAdapter* adapter, UINT* count);
