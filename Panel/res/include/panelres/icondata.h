// The companion programs' icons as PNG data, by program ("panel",
// "update"), resource id and size in pixels.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

struct CEmbeddedPng {
  const char* program;
  int id;
  int size;
  const unsigned char* data;
  size_t bytes;
};

std::span<const CEmbeddedPng> EmbeddedPngs();

// The image of that size, else the largest one below it, else the
// smallest; null when the id has none.
const CEmbeddedPng* FindEmbeddedPng(std::string_view program, int id, int size);
