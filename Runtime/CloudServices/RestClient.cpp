#include "Runtime/CloudServices/RestClient.h"

#include "Runtime/CloudServices/SessionContainer.h"

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Files/PathUtility.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/WebRequest/WWW.h"

#include <cstdlib>

namespace RovedEngine::CloudWebService
{
namespace
{
// The download's header text after a status line of its last response: the
// platform download keeps the status apart from the header fields.
std::string ResponseHead(WWW& request)
{
    std::string head;
    if (request.GetType() == WWW::kPlainDownload)
    {
        const int64_t status = static_cast<iPhoneWWW&>(request).GetStatusCode();
        if (status > 0)
            head = "HTTP/1.1 " + std::to_string(status) + "\n";
    }
    return head + request.GetResponseHeaders();
}
} // namespace

// ---- Downloaders ----

size_t RestDownloader::OnData(const void*, size_t size)
{
    return size;
}

void RestDownloader::Finish(bool error)
{
    m_Done = true;
    m_Error = error;
    if (m_Listener != nullptr)
        m_Listener->OnDownloadDone(*this);
}

void RestDownloader::OnSuccess()
{
    Finish(false);
}

void RestDownloader::OnFailure()
{
    Finish(true);
}

bool RestFileDownloader::SetFilePath(const std::string& path)
{
    Close();
    m_BytesWritten = 0;
    m_WriteFailed = false;
    m_Path = path;
    m_Ready = CreateDirectoryRecursive(RemoveLastPathComponent(path)) && EnsureFile(path);
    return m_Ready;
}

size_t RestFileDownloader::OnData(const void* data, size_t size)
{
    if (!m_Ready || m_WriteFailed)
    {
        m_WriteFailed = true;
        return 0;
    }
    if (!m_Opened)
    {
        SetPathAttributes(m_Path.c_str(), kExcludeFromBackupFlags, kExcludeFromBackupFlags);
        m_Opened = m_File.OpenPath(m_Path.c_str(), kFileWriteMode);
        if (!m_Opened)
        {
            m_WriteFailed = true;
            return 0;
        }
    }
    uint64_t written = 0;
    if (!m_File.Write(size, data, &written) || written != size)
        m_WriteFailed = true;
    m_BytesWritten += written;
    return size_t(written);
}

void RestFileDownloader::Close()
{
    if (m_Opened)
        m_File.Close();
    m_Opened = false;
}

// A body the file could not take is dropped, and the download still ends as its
// status says: its owner reads the status and the bytes written.
void RestFileDownloader::OnSuccess()
{
    Close();
    Finish(false);
}

void RestFileDownloader::OnFailure()
{
    Close();
    Finish(true);
}

// ---- Client ----

const std::string* IRestClient::GetRequestHeader(const std::string& name) const
{
    auto found = m_RequestHeaders.find(name);
    return found != m_RequestHeaders.end() ? &found->second : nullptr;
}

const std::string* IRestClient::GetResponseHeader(const std::string& name)
{
    const WWWRestHeaderMap& headers = GetResponseHeaders();
    auto found = headers.find(name);
    if (found == headers.end())
        found = headers.find(ToUpper(name));
    return found != headers.end() ? &found->second : nullptr;
}

WWWRestClient::~WWWRestClient()
{
    if (m_Request != nullptr)
        m_Request->Release();
}

void WWWRestClient::Reset()
{
    m_Status = 0;
    m_Result = 0;
    m_ResponseHeaders.clear();
    if (m_Request != nullptr)
    {
        m_Request->Release();
        m_Request = nullptr;
    }
    if (m_Downloader != nullptr)
        m_Downloader->Reset();
}

bool WWWRestClient::StartRequest()
{
    Reset();
    WWWHeaderMap headers(m_RequestHeaders.begin(), m_RequestHeaders.end());
    m_Request = WWW::Create(m_URL.c_str(), m_BodySize != 0 ? m_Body : nullptr, int32_t(m_BodySize), headers);
    return m_Request != nullptr;
}

bool WWWRestClient::IsDone()
{
    return m_Request != nullptr && m_Request->IsDone();
}

uint32_t WWWRestClient::ParseResponse(const std::string& headerText, const std::string& errorText,
                                      WWWRestHeaderMap& headers)
{
    uint32_t status = 0;
    bool headerSeen = false;
    size_t start = 0;
    while (start <= headerText.size())
    {
        size_t end = headerText.find('\n', start);
        if (end == std::string::npos)
            end = headerText.size();
        std::string line = headerText.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!headerSeen && line.compare(0, 4, "HTTP") == 0)
        {
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                status = uint32_t(strtoul(line.c_str() + space + 1, nullptr, 10));
            continue;
        }
        const size_t separator = line.find(": ");
        if (line.size() < 2 || separator == std::string::npos)
            continue;
        headerSeen = true;
        headers[ToUpper(line.substr(0, separator))] = line.substr(separator + 2);
    }
    // An error text that starts with a status gives it; one that does not (a
    // transport's own words) keeps the status of the head, 0 without one.
    if (!errorText.empty())
    {
        const uint32_t fromError = uint32_t(strtoul(errorText.c_str(), nullptr, 10));
        if (fromError != 0 || status == 0)
            status = fromError;
    }
    else if (status == 0)
    {
        status = 200;
    }
    return status;
}

void WWWRestClient::Evaluate()
{
    if (m_Result != 0 || m_Request == nullptr || !m_Request->IsDone())
        return;
    m_ResponseHeaders.clear();
    m_Status = ParseResponse(ResponseHead(*m_Request), m_Request->GetError(), m_ResponseHeaders);
    m_Result = m_Status >= 200 && m_Status <= 204 ? 1 : 2;
}

uint32_t WWWRestClient::GetStatusCode()
{
    Evaluate();
    return m_Status;
}

const WWWRestHeaderMap& WWWRestClient::GetResponseHeaders()
{
    Evaluate();
    return m_ResponseHeaders;
}

void WWWRestClient::Poll()
{
    if (m_Downloader == nullptr || m_Request == nullptr)
        return;
    // An error can show before the download is done (a 4xx or 5xx head comes in
    // as an error first); waiting for the end keeps its status, so a refused batch
    // is told from one worth retrying.
    if (!m_Request->IsDone())
        return;
    Evaluate();
    WWW* request = m_Request;
    m_Request = nullptr;
    if (m_Result == 1)
    {
        m_Downloader->OnData(request->GetData(), request->GetSize());
        request->Release();
        m_Downloader->OnSuccess();
    }
    else
    {
        request->Release();
        m_Downloader->OnFailure();
    }
}
} // namespace RovedEngine::CloudWebService
