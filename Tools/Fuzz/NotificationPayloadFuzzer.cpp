#include "External/Foundation/NSJSONSerialization.h"
#include "External/ManagedRuntime/ClassLibrary.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/iPhone/Notifications.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// libFuzzer target over a push payload as it arrives: the JSON text is read,
// written back and read again (the two reads must agree), parsed into the
// record the managed RemoteNotification reads, and its user information turned
// into managed dictionaries; a local notification stores and reads the same
// dictionary. Conversions refuse what they cannot take with a managed
// exception, never a crash.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char* const kArguments[] = {"NotificationPayloadFuzzer"};
    return StartScriptingRuntime("Managed", "Managed", 1, kArguments) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    PropertyValue value;
    std::string error;
    if (!JSONObjectWithData(text, value, error))
        return 0;

    PropertyValue again;
    if (!JSONObjectWithData(JSONDataWithObject(value), again, error) || !(again == value))
        std::abort();

    if (!value.IsDictionary())
        return 0;
    RemoteNotificationRecord record = ParseRemoteNotificationPayload(value.DictionaryValue());
    record.GetAlertBody();
    record.GetSoundName();
    LocalNotificationWrapper* local = LocalNotificationWrapper::Create();
    try
    {
        ScriptingObjectPtr managed = record.GetUserInfo();
        local->SetUserInfo(managed);
        local->GetUserInfo();
    }
    catch (const ri2var::Ri2VarExceptionWrapper&)
    {
        // Refused types: the managed caller sees the exception.
    }
    LocalNotificationWrapper::Destroy(local);
    return 0;
}
