#pragma once

#include "Runtime/Files/FileAccessor.h"

#include <cstdint>
#include <map>
#include <string>

class WWW;

namespace RovedEngine::CloudWebService
{
using WWWRestHeaderMap = std::map<std::string, std::string>;
class RestDownloader;

class IRestDownloaderListener
{
public:
    virtual void OnDownloadDone(RestDownloader& downloader) = 0;
    virtual ~IRestDownloaderListener() = default;
};

// Receives the outcome of one request: done, with or without an error.
class RestDownloader
{
public:
    explicit RestDownloader(IRestDownloaderListener* listener = nullptr) : m_Listener(listener) {}
    virtual ~RestDownloader() = default;
    // The bytes of a successful response; returns how many were kept.
    virtual size_t OnData(const void* data, size_t size);
    virtual void OnSuccess();
    virtual void OnFailure();
    bool IsDone() const { return m_Done; }
    bool HasError() const { return m_Error; }
    virtual void Reset() { m_Done = m_Error = false; }
    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

protected:
    void Finish(bool error);

private:
    bool m_Done = false;
    bool m_Error = false;
    IRestDownloaderListener* m_Listener;
};

// Streams a successful body into a file. A file that cannot be opened or written
// turns the success into a failure, so the owner keeps what it had before.
class RestFileDownloader : public RestDownloader
{
public:
    using RestDownloader::RestDownloader;
    ~RestFileDownloader() override { Close(); }
    // Creates the parent folders and the file (without truncating it); whether both worked.
    bool SetFilePath(const std::string& path);
    size_t OnData(const void* data, size_t size) override;
    void OnSuccess() override;
    void OnFailure() override;
    uint64_t GetBytesWritten() const { return m_BytesWritten; }

private:
    void Close();

    bool m_Ready = false;
    bool m_Opened = false;
    bool m_WriteFailed = false;
    std::string m_Path;
    FileAccessor m_File;
    uint64_t m_BytesWritten = 0;
};

class IRestClient
{
public:
    virtual ~IRestClient() = default;
    virtual void SetURL(const std::string& url) { m_URL = url; }
    // Not copied: the caller keeps the bytes alive while requests start from them.
    virtual void SetBody(const void* data, size_t size)
    {
        m_Body = data;
        m_BodySize = size;
    }
    virtual void Reset() = 0;
    virtual bool Get() = 0;
    virtual bool Post() = 0;
    virtual bool IsDone() = 0;
    virtual bool NeedsPolling() const { return false; }
    virtual void Poll() {}
    virtual uint32_t GetStatusCode() = 0;
    virtual void SetDownloader(RestDownloader* downloader) { m_Downloader = downloader; }
    virtual void SetRequestHeader(const std::string& name, const std::string& value) { m_RequestHeaders[name] = value; }
    void ReplaceRequestHeaders(const WWWRestHeaderMap& headers) { m_RequestHeaders = headers; }
    const std::string* GetRequestHeader(const std::string& name) const;
    // The value for the name as given or in upper case; null when absent.
    const std::string* GetResponseHeader(const std::string& name);
    const WWWRestHeaderMap& GetRequestHeaders() const { return m_RequestHeaders; }
    virtual const WWWRestHeaderMap& GetResponseHeaders() = 0;
    const std::string& GetURL() const { return m_URL; }

protected:
    std::string m_URL;
    const void* m_Body = nullptr;
    size_t m_BodySize = 0;
    RestDownloader* m_Downloader = nullptr;
    WWWRestHeaderMap m_RequestHeaders;
};

// A request over the engine's download object: a GET without a body, a POST
// with one. Launched and polled on the main thread.
class WWWRestClient final : public IRestClient
{
public:
    WWWRestClient() = default;
    // Releases only the request: the downloader is its owner's and may already be
    // gone (a member declared after the client, a dispatcher ended first).
    ~WWWRestClient() override;
    WWWRestClient(const WWWRestClient&) = delete;
    WWWRestClient& operator=(const WWWRestClient&) = delete;

    void Reset() override;
    bool Get() override { return StartRequest(); }
    bool Post() override { return StartRequest(); }
    bool IsDone() override;
    bool NeedsPolling() const override { return m_Request != nullptr; }
    // Delivers the result to the downloader once, when the download is done.
    void Poll() override;
    uint32_t GetStatusCode() override;
    const WWWRestHeaderMap& GetResponseHeaders() override;

    // The status and upper-cased headers of a response head (and its error text);
    // a status line for 100 followed by one for 200 gives 200.
    static uint32_t ParseResponse(const std::string& headerText, const std::string& errorText,
                                  WWWRestHeaderMap& headers);

private:
    bool StartRequest();
    void Evaluate();

    WWW* m_Request = nullptr;
    uint32_t m_Status = 0;
    // 0 not yet evaluated, 1 success (200-204), 2 failure.
    uint32_t m_Result = 0;
    WWWRestHeaderMap m_ResponseHeaders;
};

// A file download with a request of its own, polled by its owner (no listener):
// the service handler's downloads of its files. The owner records the response's
// entity tag and whether it differs from the one asked with.
class WebFileDownloader final : public RestFileDownloader
{
public:
    WebFileDownloader() { m_Client.SetDownloader(this); }
    WWWRestClient& GetClient() { return m_Client; }
    // Names the download after the path as well.
    bool SetFilePath(const std::string& path)
    {
        m_Name = path;
        return RestFileDownloader::SetFilePath(path);
    }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetEtag() const { return m_Etag; }
    bool IsChanged() const { return m_Changed; }
    void SetEtag(const std::string& etag, bool changed)
    {
        m_Etag = etag;
        m_Changed = changed;
    }

private:
    WWWRestClient m_Client;
    std::string m_Etag;
    bool m_Changed = false;
    std::string m_Name;
};
} // namespace RovedEngine::CloudWebService
