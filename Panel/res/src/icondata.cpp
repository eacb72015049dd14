#include "panelres/icondata.h"

const CEmbeddedPng* FindEmbeddedPng(std::string_view program, int id, int size) {
  const CEmbeddedPng* below = nullptr;
  const CEmbeddedPng* smallest = nullptr;
  for (const CEmbeddedPng& png : EmbeddedPngs()) {
    if (png.program != program || png.id != id) continue;
    if (png.size == size) return &png;
    if (png.size < size && (!below || png.size > below->size)) below = &png;
    if (!smallest || png.size < smallest->size) smallest = &png;
  }
  return below ? below : smallest;
}
