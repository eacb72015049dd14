// Scalar types and the character type of the drawing platform's interface.
#pragma once

#include <cstdint>

namespace Adesk {
using Int8 = std::int8_t;
using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Int64 = std::int64_t;
using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using UInt64 = std::uint64_t;
using IntPtr = std::intptr_t;
using UIntPtr = std::uintptr_t;
using LongPtr = std::intptr_t;
using ULongPtr = std::uintptr_t;
using IntDbId = std::int64_t;
using GsMarker = std::intptr_t;
using Boolean = bool;
using Byte = std::uint8_t;
constexpr bool kFalse = false;
constexpr bool kTrue = true;
}  // namespace Adesk

// Texts at the interface are wide (UTF-32 on this platform).
using ACHAR = wchar_t;
