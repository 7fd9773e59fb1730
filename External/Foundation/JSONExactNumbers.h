#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <rapidjson/reader.h>

// A reader handler that builds a document (any of the library's document types)
// from events read with kParseNumbersAsStringsFlag, turning each number's text
// into an integer when it is written as one and fits 64 bits, else the nearest
// double (strtod rounds correctly; the library's own full-precision conversion has
// undefined corners, zeros with an exponent among them, and its normal one is not
// exact), so what a writer prints for a number reads back the same. With
// unsigned64 an integer above the signed range that fits 64 bits unsigned stays an
// integer too. A number too large for a double and a lone low surrogate escape stop
// the read; TooBig and LoneSurrogate tell which.
template <class Document> class JSONExactNumbers
{
public:
    explicit JSONExactNumbers(Document& document, bool unsigned64 = false)
        : document_(document), unsigned64_(unsigned64)
    {
    }

    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        const char* const end = text + length;
        if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end)
        {
            int64_t integer = 0;
            if (const auto [stop, failure] = std::from_chars(text, end, integer); failure == std::errc() && stop == end)
                return document_.Int64(integer);
            uint64_t natural = 0;
            if (const auto [stop, failure] = std::from_chars(text, end, natural);
                unsigned64_ && failure == std::errc() && stop == end)
                return document_.Uint64(natural);
        }
        // Too small a number becomes a (signed) zero, too large a one is refused.
        const double real = std::strtod(std::string(text, length).c_str(), nullptr);
        if (std::isinf(real))
        {
            tooBig_ = true;
            return false;
        }
        return document_.Double(real);
    }

    bool TooBig() const { return tooBig_; }
    bool LoneSurrogate() const { return loneSurrogate_; }

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned i) { return document_.Uint(i); }
    bool Int64(int64_t i) { return document_.Int64(i); }
    bool Uint64(uint64_t i) { return document_.Uint64(i); }
    bool Double(double d) { return document_.Double(d); }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return Unpaired(text, length) ? false : document_.String(text, length, copy);
    }
    bool StartObject() { return document_.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy)
    {
        return Unpaired(text, length) ? false : document_.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType members) { return document_.EndObject(members); }
    bool StartArray() { return document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return document_.EndArray(elements); }

private:
    // The reader refuses a high surrogate escape without its low half, but turns a
    // lone low one (\uDC00 to \uDFFF) into the three bytes of a surrogate, which is
    // no UTF-8: written out, such a string would not read again (validated input
    // cannot hold these bytes otherwise).
    bool Unpaired(const char* text, rapidjson::SizeType length)
    {
        for (rapidjson::SizeType i = 0; i + 1 < length; ++i)
            if (uint8_t(text[i]) == 0xED && (uint8_t(text[i + 1]) & 0xE0) == 0xA0)
                return loneSurrogate_ = true;
        return false;
    }

    Document& document_;
    const bool unsigned64_;
    bool tooBig_ = false;
    bool loneSurrogate_ = false;
};
