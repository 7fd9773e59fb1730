/*
 * Parses response heads line by line and refuses ambiguous body lengths. AddLine restarts the
 * state at a status line, sends fields to AddField and closes the head at a blank line. AddField
 * checks Content-Length through ParseContentLength before storing the field. Fail records a
 * problem, after which AddLine refuses further lines, a new status line included.
 */
#include "External/Foundation/HTTPResponseHead.h"

#include <limits>

namespace
{
bool IsOptionalWhitespace(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsOptionalWhitespace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsOptionalWhitespace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds ASCII letters by hand, so the process's locale has no influence.
bool IsContentLengthName(std::string_view name)
{
    static constexpr std::string_view kName = "content-length";
    if (name.size() != kName.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] - 'A' + 'a') : name[i];
        if (c != kName[i])
            return false;
    }
    return true;
}

int64_t ParseDigits(std::string_view digits)
{
    if (digits.empty())
        return -1;
    int64_t value = 0;
    for (char c : digits)
    {
        if (c < '0' || c > '9')
            return -1;
        const int64_t digit = c - '0';
        // Tests before multiplying, since signed overflow is undefined. After 922337203685477580 a
        // 7 still fits (the maximum ends in 5807), while an 8 lowers the bound to
        // 922337203685477579 and is refused.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return -1;
        value = value * 10 + digit;
    }
    return value;
}
} // namespace

// "42, 42" gives 42 and "42, 43" gives -1. "42," also gives -1, because the empty item after the
// comma has no digits.
int64_t HTTPResponseHead::ParseContentLength(std::string_view value)
{
    int64_t result = -1;
    for (;;)
    {
        const size_t comma = value.find(',');
        const int64_t item = ParseDigits(Trimmed(value.substr(0, comma)));
        if (item < 0 || (result >= 0 && item != result))
            return -1;
        result = item;
        if (comma == std::string_view::npos)
            return result;
        value.remove_prefix(comma + 1);
    }
}

// The constant false lets callers record the problem and return in one statement.
bool HTTPResponseHead::Fail(std::string problem)
{
    m_Problem = std::move(problem);
    return false;
}

bool HTTPResponseHead::AddLine(std::string_view line)
{
    if (!m_Problem.empty())
        return false;
    if (line.rfind("HTTP/", 0) == 0)
    {
        // A new head: an interim 1xx or the real response.
        const size_t space = line.find(' ');
        // "HTTP/1.1 404 Not Found" yields "404". A line without a space yields an empty code,
        // which is stored as status 0.
        const std::string_view code = space == std::string_view::npos ? std::string_view() : line.substr(space + 1, 3);
        const int64_t status = ParseDigits(code);
        m_StatusCode = status < 0 ? 0 : status;
        // Cleared so that an interim head's length and fields neither leak into the final response
        // nor clash with its own.
        m_ContentLength = -1;
        m_Headers.clear();
        m_InHead = true;
        m_Complete = false;
        return true;
    }
    if (!m_InHead)
        return true; // trailers after the body, or lines before any status line
    if (line.empty())
    {
        // After a 1xx, or a status stored as 0, the head stays open for the next status line.
        if (m_StatusCode >= 200)
        {
            m_InHead = false;
            m_Complete = true;
        }
        return true;
    }
    return AddField(line);
}

bool HTTPResponseHead::AddField(std::string_view line)
{
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return Fail("a header line is malformed");
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (IsContentLengthName(name))
    {
        const int64_t length = ParseContentLength(value);
        // Quotes at most 40 characters, which bounds the message for a long value.
        if (length < 0)
            return Fail("the Content-Length \"" + std::string(value.substr(0, 40)) + "\" is not a length");
        // Repeated equal lengths pass, and each field is still kept in m_Headers.
        if (m_ContentLength >= 0 && length != m_ContentLength)
            return Fail("the Content-Length fields disagree (" + std::to_string(m_ContentLength) + " and " +
                        std::to_string(length) + ")");
        m_ContentLength = length;
    }
    m_Headers.emplace_back(std::string(name), std::string(value));
    return true;
}
