// Overlay text. (No font exists yet.)
#include "app/app.h"

void CreateOverlayFont() {}

void DrawOverlayText() {}
