// Scene set-up, release and rendering. (Only the device exists so far.)
#include "app/app.h"
#include "device/graphics_device.h"

bool CreateScene() { return true; }

void RenderCubeMap() {}

void RenderScene() {}

void ReleaseAll() { graphicsDevice->Release(); }
