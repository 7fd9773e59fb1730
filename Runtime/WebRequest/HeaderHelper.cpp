#include "Runtime/WebRequest/HeaderHelper.h"

#include <cstring>

namespace
{
const char* const kWebRequestErrorMessages[] = {
    "Unknown Error",
    "Backend Initialization Error",
    "Unsupported Protocol",
    "Malformed URL",
    "Cannot resolve proxy",
    "Cannot resolve destination host",
    "Cannot connect to destination host",
    "Access denied",
    "Generic/unknown HTTP error",
    "Unable to write data",
    "Unable to read data",
    "Out of memory",
    "Request timeout",
    "Error during HTTP POST transmission",
    "Unable to complete SSL connection",
    "Request aborted",
    "Redirect limit exceeded",
    "Received no data in response",
    "Destination host does not support SSL",
    "Failed to transmit data",
    "Failed to receive data",
    "Destination host has an erroneous SSL certificate",
    "Unable to load SSL Cipher for verification",
    "SSL CA certificate error",
    "Unrecognized content-encoding",
    "Login failed",
    "SSL shutdown failed",
    "Redirect limit is invalid",
    "Encountered invalid redirect (missing Location header?)",
    "Cannot modify request at this time",
    "Header name contains invalid characters",
    "Header value contains invalid characters",
    "Cannot override system-specified headers",
    "Request already transmitted",
    "Invalid HTTP Method",
    "Not implemented",
    "No Internet Connection",
};

const char* const kForbiddenHeaderNames[] = {
    "Accept-Charset", "Accept-Encoding", "Access-Control-Request-Headers", "Access-Control-Request-Method",
    "Connection",     "Content-Length",  "Date",                           "DNT",
    "Expect",         "Host",            "Keep-Alive",                     "Origin",
    "Referer",        "TE",              "Trailer",                        "Transfer-Encoding",
    "Upgrade",        "User-Agent",      "Via",                            "X-Roved-Version",
};

const char kHeaderNameSeparators[] = "()<>@,;:\\\"/[]?={}";

unsigned char FoldASCII(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool IsSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace

const char* GetWebRequestErrorMessage(uint32_t code)
{
    if (code < 2 || code > 38)
        return nullptr;
    return kWebRequestErrorMessages[code - 2];
}

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i)
    {
        const unsigned char x = FoldASCII(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldASCII(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// ---- HeaderHelper ----

bool HeaderHelper::IsValidHeaderName(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte > 0x7E || std::strchr(kHeaderNameSeparators, c) != nullptr)
            return false;
    }
    return true;
}

bool HeaderHelper::IsValidHeaderValue(const std::string& value)
{
    bool quoted = false;
    const int commentDepth = 0; // comments are refused, so the depth never rises
    for (size_t i = 0; i < value.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte == '"')
        {
            quoted = !quoted;
            continue;
        }
        if (byte == '\\')
        {
            if (!quoted || i + 1 >= value.size())
                return false;
            ++i;
            continue;
        }
        if (byte == '\r')
        {
            // Only a folded line: CR LF followed by a blank or a tab.
            if (i + 2 >= value.size() || value[i + 1] != '\n' || !IsSpaceOrTab(value[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (!quoted && (byte == '(' || (byte == ')' && commentDepth == 0)))
            return false;
        if (byte < 0x20 || byte >= 0x7F)
            return false;
    }
    return !quoted && commentDepth == 0;
}

bool HeaderHelper::IsForbiddenHeaderName(const std::string& name)
{
    const CaseInsensitiveLess less;
    for (const char* forbidden : kForbiddenHeaderNames)
    {
        if (!less(name, forbidden) && !less(forbidden, name))
            return true;
    }
    return false;
}

uint32_t HeaderHelper::SetHeader(const std::string& name, const std::string& value)
{
    if (!IsValidHeaderName(name))
        return kWebErrorHeaderNameInvalid;
    if (!IsValidHeaderValue(value))
        return kWebErrorHeaderValueInvalid;
    if (IsForbiddenHeaderName(name))
        return kWebErrorHeaderNameForbidden;
    SetHeaderUnchecked(name, value);
    return kWebErrorOK;
}

void HeaderHelper::SetHeaderUnchecked(const std::string& name, const std::string& value)
{
    auto found = m_Headers.find(name);
    if (found != m_Headers.end())
        found->second = value;
    else
        m_Headers.emplace(name, value);
}

const std::string* HeaderHelper::GetHeader(const std::string& name) const
{
    auto found = m_Headers.find(name);
    return found != m_Headers.end() ? &found->second : nullptr;
}

void HeaderHelper::ParseHeaders(const std::string& text)
{
    size_t position = 0;
    const size_t size = text.size();
    while (position < size)
    {
        // The first colon; a line break before it drops the text before the break.
        size_t colon = position;
        while (colon < size && text[colon] != ':')
        {
            if (IsLineBreak(text[colon]))
                position = colon + 1;
            ++colon;
        }
        if (colon >= size)
            return;
        while (position < colon && IsLineBreak(text[position]))
            ++position;
        const std::string name = text.substr(position, colon - position);
        size_t lineEnd = colon + 1;
        while (lineEnd < size && !IsLineBreak(text[lineEnd]))
            ++lineEnd;
        size_t valueStart = colon + 1;
        while (valueStart < lineEnd && IsSpaceOrTab(text[valueStart]))
            ++valueStart;
        SetHeaderUnchecked(name, text.substr(valueStart, lineEnd - valueStart));
        position = lineEnd;
        while (position < size && IsLineBreak(text[position]))
            ++position;
    }
}

std::string HeaderHelper::GetHeaderString() const
{
    std::string text;
    for (const auto& [name, value] : m_Headers)
    {
        text += name;
        text += ": ";
        text += value;
        text += "\r\n";
    }
    return text;
}

// ---- StatusHelper ----

bool StatusHelper::IsRedirectStatusCode(int64_t code)
{
    const auto status = static_cast<uint64_t>(code);
    return status >= 300 && status <= 307 && status != 304 && status != 306;
}

bool StatusHelper::IsFinalStatus() const
{
    if (IsRedirectStatus())
        return false;
    return m_StatusCode != 100 && m_StatusCode != 101;
}

// ---- RedirectHelper ----

uint32_t RedirectHelper::SetRedirectLimit(int32_t limit)
{
    if (limit > kMaximumRedirectLimit || m_Followed > static_cast<uint32_t>(limit))
        return kWebErrorRedirectLimitInvalid;
    m_Limit = limit < 0 ? -1 : limit;
    return kWebErrorOK;
}

uint32_t RedirectHelper::OnRedirectStatus(int64_t status)
{
    if (!StatusHelper::IsRedirectStatusCode(status))
        return kWebErrorOK;
    ++m_Followed;
    if (m_Limit != -1 && m_Followed > static_cast<uint32_t>(m_Limit))
        return kWebErrorRedirectLimitExceeded;
    return kWebErrorOK;
}
