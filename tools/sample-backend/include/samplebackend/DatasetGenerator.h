#pragma once

#include "samplebackend/ArchivePhoto.h"

#include <vector>

namespace samplebackend {

// Builds the sample archive: `count` photos around a few cities (and a few scattered over
// the world), with years mostly between 1826 and 2000, every direction text, and titles
// from word lists. The same count always gives the same photos, in ascending `cid` order.
std::vector<ArchivePhoto> generatePhotos(int count);

} // namespace samplebackend
