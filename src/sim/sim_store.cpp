/*
 * Finds files and partial uploads by number with linear searches, and removes partial uploads.
 */
#include <algorithm>

#include "sim/sim_parts.h"

// Null when no file matches; the pointer goes into the vector, so adding or erasing files can
// invalidate it.
SimFile* FindStoreFile(SimStore& store, uint32_t number) {
  for (SimFile& file : store.files) {
    if (file.number == number) return &file;
  }
  return nullptr;
}

SimPartialUpload* FindPartialUpload(SimStore& store, uint32_t number) {
  for (SimPartialUpload& partial : store.partialUploads) {
    if (partial.number == number) return &partial;
  }
  return nullptr;
}

void RemovePartialUpload(SimStore& store, uint32_t number) {
  auto& partials = store.partialUploads;
  partials.erase(std::remove_if(partials.begin(), partials.end(),
                                [number](const SimPartialUpload& p) { return p.number == number; }),
                 partials.end());
}
