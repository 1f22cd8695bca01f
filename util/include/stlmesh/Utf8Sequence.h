#pragma once

#include <cstddef>
#include <string>

namespace stlmesh {

// The length of the valid UTF-8 sequence that starts at text[i]: 1 to 4
// bytes in shortest form, no surrogate, at most U+10FFFF; 0 where the bytes
// there are not UTF-8 (a stray continuation byte, a truncated sequence).
size_t utf8SequenceLength(const std::string& text, size_t i);

}  // namespace stlmesh
