#include "Runtime/CloudServices/CrashReporter.h"

#include "Runtime/CloudServices/CloudDeviceFacts.h"
#include "Runtime/CloudServices/HardwareStats.h"
#include "Runtime/CloudServices/JSONTransferWriter.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Threads/ThreadUtility.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/Hash/SpookyHash.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"
#include "Runtime/WebRequest/RovedWebRequest.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"


namespace
{
uint64_t FirstHashWord(const std::string& text, size_t limit)
{
    uint64_t hash1 = 0, hash2 = 0;
    SpookyHash128(text.data(), std::min(text.size(), limit), &hash1, &hash2);
    return hash1;
}

// Removes every entry of the function: nothing of a destroyed reporter may stay behind.
template <class List, class Function> void UnregisterAll(List& list, Function function)
{
    uint32_t before;
    do
    {
        before = list.GetCount();
        list.Unregister(function);
    } while (list.GetCount() < before);
}

// A report on its way to the main thread, where web requests are made.
class CrashReportPost final : public MainThreadMessage
{
public:
    CrashReportPost(std::string url, std::string body) : m_URL(std::move(url)), m_Body(std::move(body)) {}
    void Execute() override
    {
        RovedWebRequest* request = RovedWebRequest::Create();
        if (request == nullptr)
            return;
        UploadHandlerRaw* upload = new UploadHandlerRaw(m_Body.data(), m_Body.size());
        upload->SetContentType("application/json");
        if (request->GetState() == RovedWebRequest::kStateCreated)
        {
            request->SetURL(m_URL);
            request->SetMethod(kWebMethodPost);
        }
        request->SetRequestHeader("Content-Type", "application/json");
        request->SetUploadHandler(upload);
        upload->Release();
        request->Begin();
        // The request finishes by itself; nothing waits for its result.
        request->Release();
    }

private:
    std::string m_URL;
    std::string m_Body;
};
} // namespace

CrashReportFacts GatherCrashReportFacts()
{
    CrashReportFacts facts;
    if (PlayerSettings* settings = GetPlayerSettings())
        facts.version = settings->m_BundleVersion.c_str();
    const CloudDeviceFacts device = GetCloudDeviceFacts();
    facts.os = device.os;
    facts.cpu = device.cpu;
    facts.gfx = GetGraphicsCapabilities().rendererName.c_str();
    return facts;
}

CrashReporter::CrashReporter(const std::string& eventURL, const std::string& projectId, CrashReportFacts facts)
    : m_URL(eventURL + "/" + projectId), m_ProjectId(projectId), m_Facts(std::move(facts))
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforePlayerQuit.Register(FlushListener, this);
    callbacks.beforeCleanupAllObjects.Register(FlushListener, this);
    RegisterLogListener(LogListener, this);
    callbacks.cleanupAfterFirstDeletePass.Register(RelistenListener, this);
}

CrashReporter::~CrashReporter()
{
    Disable();
}

bool CrashReporter::IsEnabled() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Enabled;
}

void CrashReporter::Disable()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!m_Enabled)
        return;
    m_Enabled = false;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    UnregisterAll(callbacks.beforePlayerQuit, FlushListener);
    UnregisterAll(callbacks.beforeCleanupAllObjects, FlushListener);
    UnregisterAll(callbacks.logMessageReceived, LogListener);
    UnregisterAll(callbacks.cleanupAfterFirstDeletePass, RelistenListener);
    Flush();
}

void CrashReporter::LogListener(void* self, const std::string& message, const std::string& stackTrace, LogType type,
                                bool)
{
    static_cast<CrashReporter*>(self)->OnLogMessage(message, stackTrace, type);
}

void CrashReporter::FlushListener(void* self)
{
    static_cast<CrashReporter*>(self)->Flush();
}

void CrashReporter::RelistenListener(void* self)
{
    RegisterLogListener(LogListener, self);
}

CrashReportKey CrashReporter::MakeKey(const std::string& message, const std::string& stackTrace)
{
    return {FirstHashWord(message, kMaxMessageBytes), FirstHashWord(stackTrace, kKeyStackTraceBytes)};
}

void CrashReporter::OnLogMessage(const std::string& message, const std::string& stackTrace, LogType type)
{
    if (type != kLogTypeException)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (!m_Enabled)
        return;
    const CrashReportKey key = MakeKey(message, stackTrace);
    auto found = m_Reports.find(key);
    if (found == m_Reports.end())
    {
        CrashReport report;
        report.projectId = m_ProjectId;
        report.message = message.substr(0, message.size() > kMaxMessageBytes ? kMaxMessageBytes : message.size());
        report.stackTrace = stackTrace.substr(0, kMaxStackTraceBytes);
        report.version = m_Facts.version;
        report.os = m_Facts.os;
        report.cpu = m_Facts.cpu;
        report.gfx = m_Facts.gfx;
        report.counter = 1;
        Post(report);
        report.counter = 0;
        m_Reports.emplace(key, std::move(report));
        if (m_Reports.size() > kMaxDistinct)
            Disable();
        return;
    }
    ++found->second.counter;
    if (found->second.counter > kMaxRepeats || m_Reports.size() > kMaxDistinct)
        Disable();
}

size_t CrashReporter::Flush()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    size_t posted = 0;
    for (auto& [key, report] : m_Reports)
    {
        if (report.counter == 0)
            continue;
        Post(report);
        report.counter = 0;
        ++posted;
    }
    m_Reports.clear();
    return posted;
}

std::string CrashReporter::WriteReport(const CrashReport& report)
{
    CrashReport copy = report;
    JSONTransferWriter writer;
    writer.TransferRoot(copy);
    std::string text;
    writer.OutputToString(text, 0);
    return text;
}

void CrashReporter::Post(CrashReport report) const
{
    // On the main thread the request starts at once: the flush at quit runs after the last
    // drain of the message queue, and a queued report would never leave.
    if (CurrentThreadIsMainThread())
    {
        CrashReportPost(m_URL, WriteReport(report)).Execute();
        return;
    }
    QueueMainThreadMessage<CrashReportPost>(m_URL, WriteReport(report));
}
