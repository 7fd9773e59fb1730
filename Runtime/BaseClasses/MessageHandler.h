#pragma once

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ScriptingWrapperServices.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <map>
#include <string>

class ClassRegistry;
class Object;

// The data sent with a message. The type tells what value holds: 0 nothing; the
// value kinds below; any other code is the ClassID of the engine object whose
// pointer is in value.
struct MessageData
{
    enum Type : int32_t
    {
        kNone = 0,
        kInt = 100000,
        kBool = 100001,
        kFloat = 100002,
        kScriptingObject = 100003, // the managed object is in scriptingObject
    };

    int32_t type = kNone;
    int64_t value = 0;
    ScriptingObjectPtr scriptingObject = nullptr;

    static MessageData None() { return MessageData{}; }
    static MessageData Int(int32_t v) { return MessageData{kInt, v, nullptr}; }
    static MessageData Bool(bool v) { return MessageData{kBool, v ? 1 : 0, nullptr}; }
    static MessageData ObjectOfClass(Object* object, int32_t classID)
    {
        return MessageData{classID, int64_t(reinterpret_cast<intptr_t>(object)), nullptr};
    }
    Object* GetObject() const { return reinterpret_cast<Object*>(intptr_t(value)); }
};

// A class's handler of a message, and the check a default handler answers.
using MessageHandlerFunction = void (*)(Object* receiver, int32_t messageIndex, MessageData& data);
using CanHandleMessageFunction = bool (*)(Object* receiver, int32_t messageIndex, MessageData& data);

// Which class handles which message: a bit per (class, message) pair and, per
// class, its handlers by message index. Classes register their handlers during
// start-up; Build then lets classes inherit their bases' handlers and fills the
// bits. Read-only (and lock-free) once built; sends run on the main thread.
class MessageDispatchTable
{
public:
    struct ClassHandlers
    {
        dynamic_array<MessageHandlerFunction> handlers{kMemNewDelete};
        dynamic_array<int32_t> parameterClassIDs{kMemNewDelete}; // 0: any
        MessageHandlerFunction defaultHandler = nullptr;
        CanHandleMessageFunction canHandle = nullptr;
    };

    explicit MessageDispatchTable(const ClassRegistry& classes);
    MessageDispatchTable(const MessageDispatchTable&) = delete;
    MessageDispatchTable& operator=(const MessageDispatchTable&) = delete;

    // The message records in index order (set by AssignMessageIndices).
    void SetMessages(const dynamic_array<MessageIdentifier>& records);
    int32_t GetMessageCount() const { return int32_t(m_Messages.size()); }
    const MessageIdentifier& GetMessage(int32_t index) const { return m_Messages[index]; }
    // The index of a message name, -1 when unknown.
    int32_t FindMessageIndex(const char* name) const;

    void AddClassMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                                int32_t parameterClassID);
    void SetClassDefaultMessageHandler(int32_t classID, MessageHandlerFunction handler,
                                       CanHandleMessageFunction canHandle);
    // Folds the registered handlers into the table (inheriting base handlers) and
    // fills the supported bits.
    void Build();

    int32_t GetClassCount() const { return m_ClassCount; }
    bool IsSupported(int32_t classID, int32_t messageIndex) const
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageIndex) >= m_Messages.size())
            return false;
        const uint32_t bit = uint32_t(messageIndex) * uint32_t(m_ClassCount) + uint32_t(classID);
        return (m_SupportedBits[bit / 32] & (1u << (bit % 32))) != 0;
    }
    const ClassHandlers& GetClassHandlers(int32_t classID) const { return m_Classes[classID]; }
    // Switches one (class, message) bit of the built table; a class without a
    // handler for the message stays unsupported. Main thread only.
    void SetSupported(int32_t classID, int32_t messageIndex, bool supported);

    // Calls the class's own handler for the index, else its default handler.
    void Dispatch(const ClassHandlers& handlers, Object* receiver, int32_t messageIndex, MessageData& data) const;
    bool HandlesMessage(const ClassHandlers& handlers, int32_t messageIndex) const;
    bool WillHandle(const ClassHandlers& handlers, Object* receiver, int32_t messageIndex) const;

    // Delivers to one object, when its class handles the message.
    void SendToObject(Object* receiver, const MessageIdentifier& message, MessageData& data) const;

    // The delivery loop of a game object's send over its component list, given as
    // count() and entry(i) → {ClassID, component}: by position, the count read
    // again after every delivery (components added by a handler are reached; a
    // handler that removes its own component shifts the rest under the running
    // position).
    template <typename Count, typename Entry>
    void SendToComponents(Count&& count, Entry&& entry, const MessageIdentifier& message, MessageData& data) const
    {
        const int32_t index = message.messageID;
        for (size_t i = 0; i < size_t(count()); ++i)
        {
            const auto [classID, component] = entry(i);
            if (IsSupported(classID, index))
                Dispatch(m_Classes[classID], component, index, data);
        }
    }

    // Whether any component of the list would act on the message.
    template <typename Count, typename Entry>
    bool WillAnyComponentHandle(Count&& count, Entry&& entry, const MessageIdentifier& message) const
    {
        const int32_t index = message.messageID;
        for (size_t i = 0; i < size_t(count()); ++i)
        {
            const auto [classID, component] = entry(i);
            if (IsSupported(classID, index) && WillHandle(m_Classes[classID], component, index))
                return true;
        }
        return false;
    }

private:
    void GrowPendingClasses(int32_t classID);

    const ClassRegistry& m_ClassRegistry;
    dynamic_array<MessageIdentifier> m_Messages{kMemPermanent};
    std::map<std::string, int32_t> m_MessageIndices;
    dynamic_array<ClassHandlers> m_Classes{kMemNewDelete};
    dynamic_array<ClassHandlers> m_PendingClasses{kMemNewDelete};
    dynamic_array<uint32_t> m_SupportedBits{kMemPermanent};
    int32_t m_ClassCount = 0;
    int32_t m_LargestComponentClassID = -1;
};

// The engine's dispatch table: created (and the message indices assigned) during
// engine initialisation without graphics, after the class registrations and before
// the class initialise functions; built during engine initialisation with graphics;
// destroyed by the game-object class cleanup.
void CreateMessageDispatchTable();
MessageDispatchTable& GetMessageDispatchTable();
void AddClassMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int32_t parameterClassID);
void SetClassDefaultMessageHandler(int32_t classID, MessageHandlerFunction handler, CanHandleMessageFunction canHandle);
void BuildMessageDispatchTable();
void DestroyMessageDispatchTable();
void SendMessageToObject(Object* receiver, const MessageIdentifier& message, MessageData& data);
// Switches delivery of the message to the class on or off (see SetSupported).
void SetClassMessageSupported(int32_t classID, const MessageIdentifier& message, bool supported);
