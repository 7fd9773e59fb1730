#pragma once

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>
#include <string>
#include <vector>

// The value a native message carries to the script method.
struct NativeMessageValue
{
    enum Kind : int32_t
    {
        kNone = 1,
        kInteger = 2,
        kFloat = 3,
        kText = 4,
        kArray = 5,
    };

    int32_t kind = kNone;
    int32_t integer = 0;
    float real = 0.0f;
    std::string text;
    // Elements of an array value; new elements start as kNone.
    std::vector<NativeMessageValue> array;
};

// One queued call of a script method by name on a game object named by its path.
struct NativeMessage
{
    std::string objectName;
    std::string methodName;
    NativeMessageValue value;
};

// Messages from native code (plug-ins, the platform) to scripts: posted from any
// thread, delivered once per frame on the main thread.
class NativeMessageQueue
{
public:
    void Post(NativeMessage message);
    // Delivers every queued message in posting order, also those that receivers
    // post meanwhile, and empties the queue. Main thread only.
    void Deliver();
    size_t GetQueuedCount();
    // Takes the queued messages without delivering them (tests of native senders).
    std::vector<NativeMessage> TakeQueued();

    // Messages that receivers post during one delivery pass are delivered in that
    // pass up to this many; later ones wait for the next frame, so that receivers
    // answering each other cannot hold the frame forever.
    static constexpr size_t kMaxMessagesPostedDuringDelivery = 1024;

private:
    Mutex m_Mutex;
    std::vector<NativeMessage> m_Messages;
};

// The queue, created on first use and never destroyed.
NativeMessageQueue& GetNativeMessageQueue();

// The entry point for native code: the method of the scripts of the named game
// object gets the text. Null texts count as empty. Any thread.
void PostNativeMessage(const char* objectName, const char* methodName, const char* message);
// The player loop's delivery.
void DeliverQueuedMessages(NativeMessageQueue& queue);

// The managed form of a value: a boxed int or float, a string, an object array of
// converted elements; null for anything else and past 10 levels of nesting.
ScriptingObjectPtr ConvertMessageValue(const NativeMessageValue& value);
