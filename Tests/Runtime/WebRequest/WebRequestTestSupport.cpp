#include "Tests/Runtime/WebRequest/WebRequestTestSupport.h"

#include <thread>

void WebRequestTest::SetUpTestSuite()
{
    InitializeWebRequestModule();
    CreateWebRequestJobQueue();
}

void WebRequestTest::TearDown()
{
    m_Server.Stop();
    SetURLLoadingSettings(NSURLLoadingSettings());
}

WebRequestPtr WebRequestTest::Begin(const std::string& url, const std::function<void(RovedWebRequest&)>& setup)
{
    WebRequestPtr request(RovedWebRequest::Create());
    if (request == nullptr)
        return request;
    request->SetURL(url);
    DownloadHandlerBuffer* buffer = new DownloadHandlerBuffer();
    request->SetDownloadHandler(buffer);
    buffer->Release();
    if (setup)
        setup(*request);
    EXPECT_EQ(request->Begin(), 0u);
    return request;
}

WebRequestPtr WebRequestTest::Fetch(const std::string& url, const std::function<void(RovedWebRequest&)>& setup)
{
    WebRequestPtr request = Begin(url, setup);
    if (request != nullptr)
        request->WaitForJob();
    return request;
}

std::string WebRequestTest::BodyOf(const RovedWebRequest& request)
{
    const DownloadHandler* handler = request.GetDownloadHandler();
    if (handler == nullptr || handler->GetDataSize() == 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(handler->GetData()), size_t(handler->GetDataSize()));
}

void WebRequestTest::SetTimeout(double seconds)
{
    NSURLLoadingSettings settings = GetURLLoadingSettings();
    settings.timeoutSeconds = seconds;
    SetURLLoadingSettings(settings);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool WaitFor(const std::function<bool()>& condition, double seconds)
{
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    while (!condition())
    {
        if (SecondsSince(start) > seconds)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
