#pragma once
// The 5 by 7 dot font of the dot-matrix display: one glyph per character code 0 to 255, seven rows
// from the top, the five low bits of each row the dots (bit 4 the leftmost column). Codes 33 to
// 126 are printable ASCII, 127 a checkerboard, 192 to 255 the Latin-1 letters, 138 and 154 S and
// s with caron; the low codes hold a few symbols and the rest is blank.
#include <array>
#include <cstdint>

using TDotGlyph = std::array<std::uint8_t, 7>;

// The glyph of Code; a blank one for codes outside the table.
const TDotGlyph &DotMatrixGlyph(char32_t Code);
