// Texts kept scrambled in the program: every character code shifted left by one bit, done by
// the compiler, so the plain text is never part of the program file. UnscrambleText
// (shell/splash.h) turns them back when they are shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/text.h"

namespace scrambled_text_detail {
// Not constexpr: reaching it during constant evaluation makes a text with an 8-bit character
// fail to compile, since the shift would lose its top bit.
inline void ScrambledTextMustBeSevenBit() {}
}  // namespace scrambled_text_detail

template <size_t N>
consteval std::array<uint8_t, N - 1> ScrambleText(const char (&text)[N]) {
  std::array<uint8_t, N - 1> scrambled{};
  for (size_t i = 0; i + 1 < N; ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    if (c >= 0x80) scrambled_text_detail::ScrambledTextMustBeSevenBit();
    scrambled[i] = static_cast<uint8_t>(c << 1);
  }
  return scrambled;
}

template <size_t N>
ShortString ScrambledString(const std::array<uint8_t, N>& scrambled) {
  return ShortString(reinterpret_cast<const char*>(scrambled.data()), N);
}
