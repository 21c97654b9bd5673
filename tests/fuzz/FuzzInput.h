// What the fuzz targets share: their input read front to back, and message
// parameters drawn from the values that matter most at the edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

// A message parameter: one byte picks 0, +-1, a 16-bit edge, the high word
// alone or the top bit, or says that a raw 16-, 32- or 64-bit pattern follows.
inline std::uintptr_t ReadParameter(TFuzzInput& in) {
  switch (in.Byte() % 12) {
    case 0: return 0;
    case 1: return 1;
    case 2: return std::uintptr_t(-1);
    case 3: return 0x7FFF;
    case 4: return 0x8000;
    case 5: return 0xFFFF;
    case 6: return 0xFFFF0000u;
    case 7: return 0x80000000u;
    case 8:
    case 9: return in.Read<std::uint16_t>();
    case 10: return in.Read<std::uint32_t>();
    default: return std::uintptr_t(in.Read<std::uint64_t>());
  }
}
