#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The head of an HTTP response as its lines arrive: the status line, the header
// fields and the blank line that ends it. Interim 1xx heads are read and
// replaced by the next one. The first line that cannot be trusted stops the
// head for good, with the reason in Problem(): a field without a name, a
// Content-Length that is no number or does not fit, and Content-Length fields
// that disagree (a body framed two ways is read differently by each party).
class HTTPResponseHead
{
public:
    // One line without its line end. False once the head has a problem.
    bool AddLine(std::string_view line);

    // The blank line after a final (non-1xx) status has been read.
    bool IsComplete() const { return m_Complete; }
    // Empty while the head is sound.
    const std::string& Problem() const { return m_Problem; }
    int64_t GetStatusCode() const { return m_StatusCode; }
    // -1 when no Content-Length was given.
    int64_t GetContentLength() const { return m_ContentLength; }
    const std::vector<std::pair<std::string, std::string>>& GetHeaders() const { return m_Headers; }

    // A Content-Length value: digits only (a list of equal values counts as one),
    // at most the largest signed 64-bit number; -1 when it is not that.
    static int64_t ParseContentLength(std::string_view value);

private:
    bool Fail(std::string problem);
    bool AddField(std::string_view line);

    int64_t m_StatusCode = 0;
    int64_t m_ContentLength = -1;
    bool m_InHead = false;
    bool m_Complete = false;
    std::string m_Problem;
    std::vector<std::pair<std::string, std::string>> m_Headers;
};
