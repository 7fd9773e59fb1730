/*
 * Expands a small set of percent conversions, taking the arguments from left to right and writing
 * each by its own type, not by the conversion's letter.
 */
#include "External/Foundation/NSStringFormat.h"

std::string NSFormatArgument::Text() const
{
    if (const std::string_view* text = std::get_if<std::string_view>(&m_Value))
        return std::string(*text);
    return std::to_string(std::get<int64_t>(m_Value));
}

std::string NSStringWithFormat(std::string_view format, std::initializer_list<NSFormatArgument> arguments)
{
    std::string result;
    result.reserve(format.size());
    const NSFormatArgument* next = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i)
    {
        const char c = format[i];
        // The zero stands for the end of the text, so a lone "%" there is copied as it is. "%d of
        // %@%%" with 3 and "x" gives "3 of x%".
        const char conversion = i + 1 < format.size() ? format[i + 1] : '\0';
        if (c != '%' || (conversion != '@' && conversion != 's' && conversion != 'd' && conversion != '%'))
        {
            result += c;
            continue;
        }
        ++i;
        if (conversion == '%')
            result += '%';
        else if (next != arguments.end())
            result += (next++)->Text();
    }
    return result;
}
