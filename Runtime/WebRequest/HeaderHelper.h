#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

// Error codes of web requests: 0 none, 1 content already available (both end a
// request as done); 2 to 38 end it as failed, each with its message.
enum WebRequestError : uint32_t
{
    kWebErrorOK = 0,
    kWebErrorNoTransferNeeded = 1,
    kWebErrorUnknown = 2,
    kWebErrorMalformedURL = 5,
    kWebErrorCannotResolveProxy = 6,
    kWebErrorCannotResolveHost = 7,
    kWebErrorCannotConnect = 8,
    kWebErrorWriteError = 11,
    kWebErrorReadError = 12,
    kWebErrorTimeout = 14,
    kWebErrorSSLConnect = 16,
    kWebErrorAborted = 17,
    kWebErrorRedirectLimitExceeded = 18,
    kWebErrorSSLNotSupported = 20,
    kWebErrorSSLCertificate = 23,
    kWebErrorContentEncoding = 26,
    kWebErrorLoginFailed = 27,
    kWebErrorRedirectLimitInvalid = 29,
    kWebErrorInvalidRedirect = 30,
    kWebErrorCannotModifyRequest = 31,
    kWebErrorHeaderNameInvalid = 32,
    kWebErrorHeaderValueInvalid = 33,
    kWebErrorHeaderNameForbidden = 34,
    kWebErrorAlreadyTransmitted = 35,
    kWebErrorNoInternet = 38,
};

// The message of an error code from 2 to 38; null for any other code.
const char* GetWebRequestErrorMessage(uint32_t code);

// Header names ordered and matched without regard to ASCII case.
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};
using HeaderMap = std::map<std::string, std::string, CaseInsensitiveLess>;

// The header fields of a request or of one response.
class HeaderHelper
{
public:
    // 32 for a bad name, 33 for a bad value, 34 for a name callers may not set; 0 once stored.
    uint32_t SetHeader(const std::string& name, const std::string& value);
    // Inserts or replaces without checks; a replaced field keeps the name it was first stored under.
    void SetHeaderUnchecked(const std::string& name, const std::string& value);
    const std::string* GetHeader(const std::string& name) const;
    void RemoveHeader(const std::string& name) { m_Headers.erase(name); }
    // Adds the "Name: value" lines of a block of header text; malformed lines are skipped.
    void ParseHeaders(const std::string& text);
    // "Name: value\r\n" per field in table order.
    std::string GetHeaderString() const;
    const HeaderMap& GetHeaders() const { return m_Headers; }
    size_t GetCount() const { return m_Headers.size(); }

    static bool IsValidHeaderName(const std::string& name);
    static bool IsValidHeaderValue(const std::string& value);
    static bool IsForbiddenHeaderName(const std::string& name);

private:
    HeaderMap m_Headers;
};

// One response: its status code and header fields.
class StatusHelper
{
public:
    virtual ~StatusHelper() = default;

    virtual int64_t GetStatusCode() const { return m_StatusCode; }
    virtual uint32_t SetStatusCode(int64_t code)
    {
        m_StatusCode = code;
        return 0;
    }
    virtual bool IsErrorStatus() const { return m_StatusCode >= 400; }
    virtual bool IsFinalStatus() const;
    virtual bool IsRedirectStatus() const { return IsRedirectStatusCode(m_StatusCode); }

    // Compared unsigned: a negative code (no status) is final and no redirect.
    static bool IsRedirectStatusCode(int64_t code);

    HeaderHelper& GetHeaders() { return m_Headers; }
    const HeaderHelper& GetHeaders() const { return m_Headers; }
    std::string& GetURL() { return m_URL; }

private:
    int64_t m_StatusCode = 0;
    HeaderHelper m_Headers;
    std::string m_URL;
};

// The responses of one request, one record per response received (a list: the
// records keep their addresses while the request's job appends).
using ResponseHelper = std::list<StatusHelper>;

class RedirectHelper
{
public:
    static constexpr int32_t kDefaultRedirectLimit = 32;
    static constexpr int32_t kMaximumRedirectLimit = 128;

    // 29 above 128 or below the redirects already followed; a negative limit means none.
    uint32_t SetRedirectLimit(int32_t limit);
    int32_t GetRedirectLimit() const { return m_Limit; }
    // Counts a redirect status; 18 once the count passes the limit.
    uint32_t OnRedirectStatus(int64_t status);
    static bool IsGetRedirect(int64_t status) { return status == 302 || status == 303; }
    uint32_t GetRedirectsFollowed() const { return m_Followed; }

private:
    int32_t m_Limit = kDefaultRedirectLimit;
    uint32_t m_Followed = 0;
};
