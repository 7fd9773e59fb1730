#pragma once

// The byte-level escaping behind RovedEngine.WebCodec: percent escaping for URLs
// (blank as plus) and the Q escaping of encoded header words (blank as
// underscore). Plain functions over bytes, so the managed class and anything
// that checks the codec share one implementation.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace RovedEngine::WebCodecBytes
{
inline constexpr uint8_t kUrlEscapeByte = 37;  // '%'
inline constexpr uint8_t kUrlSpaceByte = 43;   // '+'
inline constexpr uint8_t kQEscapeByte = 61;    // '='
inline constexpr uint8_t kQSpaceByte = 95;     // '_'
// The characters a URL component must escape (RFC 3986's reserved and the two
// escape bytes themselves, so that decoding restores the text).
inline constexpr std::string_view kUrlReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
// The characters an encoded word must escape besides blanks and controls.
inline constexpr std::string_view kQReserved = "?=_";
inline constexpr std::string_view kUpperHexDigits = "0123456789ABCDEF";
inline constexpr std::string_view kLowerHexDigits = "0123456789abcdef";

bool ContainsByte(std::string_view set, uint8_t value);
// A blank becomes the space byte; controls, bytes above 126 and reserved bytes
// become the escape byte and two hexadecimal digits; the rest stays.
std::vector<uint8_t> EscapeBytes(const uint8_t* input, size_t size, uint8_t escape, uint8_t space,
                                 std::string_view reserved, bool upper);
// The space byte becomes a blank; the escape byte with two more bytes after it
// becomes the byte they name; everything else stays.
std::vector<uint8_t> UnescapeBytes(const uint8_t* input, size_t size, uint8_t escape, uint8_t space);
// Two digits (0-9, A-F, a-f; bytes 0-15 count as their own value) to a byte; any
// other digit gives 63 ('?').
uint8_t HexPairToByte(const uint8_t* pair);
bool IsPrintableAscii(const uint8_t* bytes, size_t size);
} // namespace RovedEngine::WebCodecBytes
