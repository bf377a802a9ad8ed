// Images decoded ahead of their loads, on worker threads. The X-file loader names the images that its
// materials use as soon as it has read them; the texture loads that follow take the decoded image
// instead of decoding one file after another. Only small PNG files are taken ahead, and only while the
// decoded images held stay under a budget; everything else decodes at its load as before.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx10/texture/image/image.h"

namespace platform::d3dx10 {

// Starts decoding the files (names as the loads will give them) that are not already on their way.
void PrefetchImages(const std::vector<std::string>& files);

// The decoded image of `file` when a prefetch of it succeeded and the file is still the one that was
// read (same device, inode, size and modification time); waits for a prefetch still running. The image
// is handed over once: a second load of the file decodes it again.
bool TakePrefetchedImage(const std::string& file, DecodedImage& image);

// Prefetches that nobody took are dropped (tests; the process end does the same).
void DropPrefetchedImages();

}  // namespace platform::d3dx10
