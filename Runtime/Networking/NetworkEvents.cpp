/*
 * Packs a network event's int argument, or the lack of one, into message data and broadcasts it to
 * the active game objects.
 */
#include "Runtime/Networking/NetworkEvents.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"

void BroadcastNetworkEvent(const MessageIdentifier& message, int32_t argument)
{
    MessageData data = MessageData::Int(argument);
    BroadcastMessageToActiveGameObjects(message, data);
}

void BroadcastNetworkEvent(const MessageIdentifier& message)
{
    MessageData data = MessageData::None();
    BroadcastMessageToActiveGameObjects(message, data);
}
