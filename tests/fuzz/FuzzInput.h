// What the fuzz targets share: their input read front to back, and message
// parameters drawn from the values that matter most at the edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "../EdgeParameters.h"

// A fuzzer's input read front to back; once exhausted it reads as zeros,
// so every input, however short, is a valid sequence.
class TFuzzInput {
 public:
  TFuzzInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

  bool Empty() const { return FOffset >= FSize; }

  template <class T>
  T Read() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    const std::size_t n = sizeof(T) < FSize - FOffset ? sizeof(T) : FSize - FOffset;
    if (n > 0) std::memcpy(&value, FData + FOffset, n);
    FOffset += n;
    return value;
  }

  std::uint8_t Byte() { return Read<std::uint8_t>(); }
  bool Bit() { return (Byte() & 1) != 0; }

  template <class T, std::size_t N>
  const T& Pick(const T (&values)[N]) {
    return values[Byte() % N];
  }

 private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FOffset = 0;
};

// A message parameter: one byte picks one of the edge values, or says that a
// raw 16-, 32- or 64-bit pattern follows.
inline std::uintptr_t ReadParameter(TFuzzInput& in) {
  constexpr unsigned kEdges = std::size(kEdgeParameters);
  const unsigned pick = in.Byte() % (kEdges + 4);
  if (pick < kEdges) return kEdgeParameters[pick];
  switch (pick - kEdges) {
    case 0:
    case 1: return in.Read<std::uint16_t>();
    case 2: return in.Read<std::uint32_t>();
    default: return std::uintptr_t(in.Read<std::uint64_t>());
  }
}
