// Writes the binary and compressed forms of an X file from its text form, for fixtures and
// benchmarks: the text is re-tokenised (numbers gathered into integer and float lists) and the body
// deflated in 32 KiB blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xencode {

// `text` is a whole text X file (header included). Throws std::runtime_error on text it cannot read.
std::vector<std::uint8_t> TextToBinary(const std::string& text);
// Compresses a text or binary X file: "txt " becomes "tzip", "bin " becomes "bzip".
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& file);

}  // namespace xencode
