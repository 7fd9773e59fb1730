#pragma once

#include <cstdint>
#include <string>
#include <vector>

class JsonValueRef;

// Where analytics events and the remote configuration come from. Both are empty by
// default: without an events host the built-in events URL is empty and nothing is
// sent; without a configuration host no configuration is downloaded.
struct AnalyticsHosts
{
    std::string eventsHost; // "https://events.example.com", no trailing slash
    std::string configHost; // "https://config.example.com", no trailing slash
};
AnalyticsHosts& GetAnalyticsHosts();

// The analytics client's configuration: built-in defaults, overwritten field by
// field from the configuration document the service returns for the project.
struct AnalyticsConfig
{
    AnalyticsConfig();

    // False for an empty or invalid text (nothing changes). Otherwise applies the
    // "connect" object: a missing key or a value of another kind keeps the field.
    bool Parse(const std::string& text);

    bool connectEnabled = true;
    std::string eventsUrl;
    std::string configUrl;
    int32_t protocolVersion = -1;
    int32_t maxNumInGroup = 30;
    int32_t maxTimeoutInSec = 300;
    int32_t maxNumInQueue = 300;
    int32_t maxContinuousRequest = 20;
    int32_t maxContinuousRequestTimeoutInSec = 60;
    int32_t archivedSessionExpiryTimeInSec = 30 * 24 * 60 * 60;
    std::vector<int32_t> dispatchRetryInSec{1, 2, 30, 60, 120, 300};

private:
    void ReadSession(const JsonValueRef& session);
};

// Values the analytics client keeps between runs, stored as one JSON object text.
class BasePersistentValues
{
public:
    virtual ~BasePersistentValues() = default;
    // Reads each known member; an absent or mistyped one keeps the current value.
    virtual void Read(const JsonValueRef& object);
    // Adds the members (each only when absent).
    virtual void Write(JsonValueRef& object) const;

    // Compact JSON text of Write; FromText is false (and changes nothing) for an
    // empty or invalid text.
    std::string ToText() const;
    bool FromText(const std::string& text);

    std::string configEtag;
    uint32_t appInfoHash = 0;
    bool appInstalled = false;
};

class PersistentValues final : public BasePersistentValues
{
public:
    void Read(const JsonValueRef& object) override;
    void Write(JsonValueRef& object) const override;

    uint64_t customEventTime = 0;
    int32_t customEventCount = 0;
};

// Where the values live without a persistent data folder.
inline constexpr const char* kAnalyticsValuesPreference = "roved.analytics_values";
