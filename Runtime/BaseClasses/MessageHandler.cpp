#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <algorithm>

MessageDispatchTable::MessageDispatchTable(const ClassRegistry& classes) : m_ClassRegistry(classes) {}

void MessageDispatchTable::SetMessages(const dynamic_array<MessageIdentifier>& records)
{
    m_Messages = records;
    m_MessageIndices.clear();
    for (size_t i = 0; i < m_Messages.size(); ++i)
        m_MessageIndices.emplace(m_Messages[i].messageName, int32_t(i));
}

int32_t MessageDispatchTable::FindMessageIndex(const char* name) const
{
    auto found = m_MessageIndices.find(name);
    return found != m_MessageIndices.end() ? found->second : -1;
}

void MessageDispatchTable::GrowPendingClasses(int32_t classID)
{
    if (m_LargestComponentClassID == -1)
    {
        m_ClassRegistry.ForEachClass(
            [this](const RTTI& record)
            {
                if (m_ClassRegistry.IsDerivedFrom(record.classID, ClassID::Component))
                    m_LargestComponentClassID = std::max(m_LargestComponentClassID, record.classID);
            });
    }
    const size_t wanted = size_t(std::max(classID, m_LargestComponentClassID)) + 1;
    if (m_PendingClasses.size() < wanted)
        m_PendingClasses.resize(wanted);
}

void MessageDispatchTable::AddClassMessageHandler(int32_t classID, const MessageIdentifier& message,
                                                  MessageHandlerFunction handler, int32_t parameterClassID)
{
    const int32_t index = message.messageID;
    ROVED_CHECK_VOID(classID >= 0 && index >= 0, "The message %s cannot be handled: it has no index",
                     message.messageName);
    GrowPendingClasses(classID);
    ClassHandlers& handlers = m_PendingClasses[classID];
    if (handlers.handlers.size() < size_t(index) + 1)
    {
        handlers.handlers.resize(size_t(index) + 1, nullptr);
        handlers.parameterClassIDs.resize(size_t(index) + 1, 0);
    }
    handlers.handlers[index] = handler;
    handlers.parameterClassIDs[index] = parameterClassID;
}

void MessageDispatchTable::SetClassDefaultMessageHandler(int32_t classID, MessageHandlerFunction handler,
                                                         CanHandleMessageFunction canHandle)
{
    ROVED_ASSERT(classID >= 0);
    GrowPendingClasses(classID);
    m_PendingClasses[classID].defaultHandler = handler;
    m_PendingClasses[classID].canHandle = canHandle;
}

void MessageDispatchTable::Build()
{
    m_ClassCount = m_ClassRegistry.GetLargestClassID() + 1;
    if (m_PendingClasses.size() < size_t(m_ClassCount))
        m_PendingClasses.resize(size_t(m_ClassCount));

    // Inheritance: a class takes, for messages it has no handler for, the handler of
    // its nearest base that has one; likewise the default handler.
    m_ClassRegistry.ForEachClass(
        [this](const RTTI& record)
        {
            ClassHandlers& own = m_PendingClasses[record.classID];
            for (const RTTI* base = record.base; base != nullptr && base->classID != ClassID::Object; base = base->base)
            {
                if (size_t(base->classID) >= m_PendingClasses.size())
                    continue;
                const ClassHandlers& inherited = m_PendingClasses[base->classID];
                if (own.handlers.size() < inherited.handlers.size())
                {
                    own.handlers.resize(inherited.handlers.size(), nullptr);
                    own.parameterClassIDs.resize(inherited.handlers.size(), 0);
                }
                for (size_t index = 0; index < inherited.handlers.size(); ++index)
                {
                    if (own.handlers[index] == nullptr && inherited.handlers[index] != nullptr)
                    {
                        own.handlers[index] = inherited.handlers[index];
                        own.parameterClassIDs[index] = inherited.parameterClassIDs[index];
                    }
                }
                if (own.defaultHandler == nullptr && inherited.defaultHandler != nullptr)
                {
                    own.defaultHandler = inherited.defaultHandler;
                    own.canHandle = inherited.canHandle;
                }
            }
        });

    m_Classes = m_PendingClasses;
    const size_t bitCount = size_t(m_ClassCount) * m_Messages.size();
    m_SupportedBits.clear();
    m_SupportedBits.resize((bitCount + 31) / 32, 0u);

    for (int32_t classID = 0; classID < m_ClassCount; ++classID)
    {
        const ClassHandlers& handlers = m_Classes[classID];
        for (int32_t index = 0; index < GetMessageCount(); ++index)
        {
            bool handles = HandlesMessage(handlers, index);
            const bool ownHandler = size_t(index) < handlers.handlers.size() && handlers.handlers[index] != nullptr;
            if (handles && ownHandler)
            {
                const int32_t expected = m_Messages[index].parameterClassID;
                const int32_t given = handlers.parameterClassIDs[index];
                if (given != 0 && given != expected)
                {
                    ErrorString(Format("The message: %s in the class with classID: %d uses a parameter type that is "
                                       "different from the message's parameter type: %d != %d.",
                                       m_Messages[index].messageName, classID, given, expected));
                    handles = false;
                }
            }
            if (handles)
            {
                const uint32_t bit = uint32_t(index) * uint32_t(m_ClassCount) + uint32_t(classID);
                m_SupportedBits[bit / 32] |= 1u << (bit % 32);
            }
        }
    }
    m_PendingClasses.clear();
}

void MessageDispatchTable::Dispatch(const ClassHandlers& handlers, Object* receiver, int32_t messageIndex,
                                    MessageData& data) const
{
    MessageHandlerFunction handler = nullptr;
    if (size_t(messageIndex) < handlers.handlers.size())
        handler = handlers.handlers[messageIndex];
    if (handler == nullptr)
        handler = handlers.defaultHandler;
    if (handler != nullptr)
        handler(receiver, messageIndex, data);
}

bool MessageDispatchTable::HandlesMessage(const ClassHandlers& handlers, int32_t messageIndex) const
{
    if (size_t(messageIndex) < handlers.handlers.size() && handlers.handlers[messageIndex] != nullptr)
        return true;
    return handlers.defaultHandler != nullptr && (m_Messages[messageIndex].options & MessageIdentifier::kSendToScripts);
}

bool MessageDispatchTable::WillHandle(const ClassHandlers& handlers, Object* receiver, int32_t messageIndex) const
{
    if (size_t(messageIndex) < handlers.handlers.size() && handlers.handlers[messageIndex] != nullptr)
        return true;
    if (handlers.defaultHandler == nullptr ||
        (m_Messages[messageIndex].options & MessageIdentifier::kSendToScripts) == 0)
        return false;
    if (handlers.canHandle == nullptr)
        return false;
    MessageData empty;
    return handlers.canHandle(receiver, messageIndex, empty);
}

void MessageDispatchTable::SendToObject(Object* receiver, const MessageIdentifier& message, MessageData& data) const
{
    if (receiver == nullptr)
        return;
    const int32_t classID = receiver->GetClassIDFromFlags();
    if (IsSupported(classID, message.messageID))
        Dispatch(m_Classes[classID], receiver, message.messageID, data);
}

// ---- The engine's table ----

namespace
{
MessageDispatchTable* gDispatchTable;
} // namespace

void CreateMessageDispatchTable()
{
    DestroyMessageDispatchTable();
    gDispatchTable = NewWithLabel<MessageDispatchTable>(kMemNewDelete, GetClassRegistry());
    AssignMessageIndices(*gDispatchTable);
}

MessageDispatchTable& GetMessageDispatchTable()
{
    if (gDispatchTable == nullptr)
        CreateMessageDispatchTable();
    return *gDispatchTable;
}

void AddClassMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int32_t parameterClassID)
{
    GetMessageDispatchTable().AddClassMessageHandler(classID, message, handler, parameterClassID);
}

void SetClassDefaultMessageHandler(int32_t classID, MessageHandlerFunction handler, CanHandleMessageFunction canHandle)
{
    GetMessageDispatchTable().SetClassDefaultMessageHandler(classID, handler, canHandle);
}

void BuildMessageDispatchTable()
{
    GetMessageDispatchTable().Build();
}

void DestroyMessageDispatchTable()
{
    DeleteWithLabel(gDispatchTable, kMemNewDelete);
    gDispatchTable = nullptr;
}

void SendMessageToObject(Object* receiver, const MessageIdentifier& message, MessageData& data)
{
    if (gDispatchTable != nullptr)
        gDispatchTable->SendToObject(receiver, message, data);
}

void MessageDispatchTable::SetSupported(int32_t classID, int32_t messageIndex, bool supported)
{
    if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageIndex) >= m_Messages.size())
        return;
    if (supported && !HandlesMessage(m_Classes[classID], messageIndex))
        return;
    const uint32_t bit = uint32_t(messageIndex) * uint32_t(m_ClassCount) + uint32_t(classID);
    if (supported)
        m_SupportedBits[bit / 32] |= 1u << (bit % 32);
    else
        m_SupportedBits[bit / 32] &= ~(1u << (bit % 32));
}

void SetClassMessageSupported(int32_t classID, const MessageIdentifier& message, bool supported)
{
    GetMessageDispatchTable().SetSupported(classID, message.messageID, supported);
}
