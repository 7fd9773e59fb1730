#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// One argument of a platform format: a text (an object's description for "%@",
// UTF-8 text for "%s") or an integer ("%d").
class NSFormatArgument
{
public:
    NSFormatArgument(std::string_view text) : m_Value(text) {}
    NSFormatArgument(const std::string& text) : m_Value(std::string_view(text)) {}
    NSFormatArgument(const char* text) : m_Value(std::string_view(text != nullptr ? text : "(null)")) {}
    NSFormatArgument(int32_t number) : m_Value(int64_t(number)) {}
    NSFormatArgument(int64_t number) : m_Value(number) {}
    NSFormatArgument(bool flag) : m_Value(int64_t(flag ? 1 : 0)) {}

    // The argument as the conversion writes it: a text as it is, a number in
    // decimal (the other kind is written in its own form, never misread).
    std::string Text() const;

private:
    std::variant<std::string_view, int64_t> m_Value;
};

// The platform's string format ("stringWithFormat:") over the conversions the
// shell's messages use: "%@", "%s", "%d" and "%%". Arguments are taken in order;
// a conversion without an argument writes nothing, and any other "%" sequence is
// copied as it stands.
std::string NSStringWithFormat(std::string_view format, std::initializer_list<NSFormatArgument> arguments);
