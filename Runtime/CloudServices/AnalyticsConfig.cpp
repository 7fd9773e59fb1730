/*
 * Builds the analytics configuration from the hosts and built-in defaults, overlays values from a
 * JSON document, and converts the persistent values to and from JSON text. Parsing is tolerant:
 * only empty or invalid text is refused, while missing members leave the current values in place.
 */
#include "Runtime/CloudServices/AnalyticsConfig.h"

#include "Runtime/CloudServices/JsonValue.h"

namespace
{
// The document may list a long schedule; only its head is used.
constexpr uint32_t kMaxRetrySteps = 20;
} // namespace

AnalyticsHosts& GetAnalyticsHosts()
{
    static AnalyticsHosts hosts;
    return hosts;
}

// ---------------------------------------------------------------------------
// Configuration

AnalyticsConfig::AnalyticsConfig()
{
    // The hosts are copied into the URLs here, so changing them later does not affect a
    // configuration already constructed.
    const AnalyticsHosts& hosts = GetAnalyticsHosts();
    // An empty host must leave the URL empty, not a bare path.
    if (!hosts.eventsHost.empty())
        eventsUrl = hosts.eventsHost + "/v1/events";
    configUrl = hosts.configHost;
}

bool AnalyticsConfig::Parse(const std::string& text)
{
    if (text.empty())
        return false;
    JsonDocumentHolder holder;
    // The :: is needed: inside the class, plain Parse would find the member function instead.
    if (!::Parse(holder, text.c_str()))
        return false;
    const JsonValueRef root(holder);
    JsonValueRef connect(holder);
    if (!GetObjectMember(root, "connect", connect))
        return true;
    ReadBool(connect, "enabled", connectEnabled);
    ReadString(connect, "events_end_point", eventsUrl);
    ReadInt(connect, "protocol_version", protocolVersion);
    JsonValueRef session(holder);
    if (GetObjectMember(connect, "session", session))
        ReadSession(session);
    return true;
}

void AnalyticsConfig::ReadSession(const JsonValueRef& session)
{
    JsonValueRef retries(session.GetHolder());
    if (GetArrayMember(session, "dispatch_retry_in_sec", retries))
    {
        // Steps are gathered aside so that an empty or wholly unreadable list keeps the built-in
        // schedule. The limit counts entries looked at, not accepted: with 25 entries, the last
        // five are ignored even if earlier ones were skipped.
        std::vector<int32_t> steps;
        for (uint32_t index = 0; index < kMaxRetrySteps && index < ArraySize(retries); ++index)
        {
            int32_t step = 0;
            if (ReadArrayInt(retries, index, step))
                steps.push_back(step);
        }
        if (!steps.empty())
            dispatchRetryInSec = std::move(steps);
    }
    JsonValueRef grouping(session.GetHolder());
    if (!GetObjectMember(session, "grouping", grouping))
        return;
    ReadInt(grouping, "max_num_in_group", maxNumInGroup);
    ReadInt(grouping, "max_timeout_in_sec", maxTimeoutInSec);
    ReadInt(grouping, "max_num_in_queue", maxNumInQueue);
    ReadInt(grouping, "max_continuous_request", maxContinuousRequest);
    ReadInt(grouping, "max_continuous_request_timeout_in_sec", maxContinuousRequestTimeoutInSec);
    ReadInt(grouping, "archived_session_expiry_time_in_sec", archivedSessionExpiryTimeInSec);
}

// ---------------------------------------------------------------------------
// Persistent values

void BasePersistentValues::Read(const JsonValueRef& object)
{
    ReadString(object, "config_etag", configEtag);
    ReadUInt(object, "app_info_hash", appInfoHash);
    ReadBool(object, "app_installed", appInstalled);
}

void BasePersistentValues::Write(JsonValueRef& object) const
{
    AddString(object, "config_etag", configEtag);
    AddUInt(object, "app_info_hash", appInfoHash);
    AddBool(object, "app_installed", appInstalled);
}

std::string BasePersistentValues::ToText() const
{
    JsonDocumentHolder holder;
    // The root must be a JSON object before Write can add members to it.
    holder.GetDocument().SetObject();
    JsonValueRef root(holder);
    // Write is virtual, so text made from a PersistentValues also holds its custom event members;
    // FromText relies on Read in the same way.
    Write(root);
    std::string text;
    ToString(root, text);
    return text;
}

bool BasePersistentValues::FromText(const std::string& text)
{
    if (text.empty())
        return false;
    JsonDocumentHolder holder;
    if (!::Parse(holder, text.c_str()))
        return false;
    Read(JsonValueRef(holder));
    return true;
}

void PersistentValues::Read(const JsonValueRef& object)
{
    BasePersistentValues::Read(object);
    ReadUInt64(object, "custom_event_time", customEventTime);
    ReadInt(object, "custom_event_count", customEventCount);
}

void PersistentValues::Write(JsonValueRef& object) const
{
    // The base members share one flat object with those below, so key names must differ between
    // the classes and match the ones in Read.
    BasePersistentValues::Write(object);
    AddUInt64(object, "custom_event_time", customEventTime);
    AddInt(object, "custom_event_count", customEventCount);
}
