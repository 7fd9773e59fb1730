#include "Runtime/Animation/AnimationAssetUsers.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <algorithm>

void AnimationAssetUsers::Link(const Object& user)
{
    if (!IsLinked(user))
        m_Users.push_back(user.GetInstanceID());
}

void AnimationAssetUsers::Unlink(const Object& user)
{
    m_Users.erase(std::remove(m_Users.begin(), m_Users.end(), user.GetInstanceID()), m_Users.end());
}

bool AnimationAssetUsers::IsLinked(const Object& user) const
{
    return std::find(m_Users.begin(), m_Users.end(), user.GetInstanceID()) != m_Users.end();
}

void AnimationAssetUsers::Notify(const MessageIdentifier& message) const
{
    // A copy: a user's handler unlinks it (and may link it again).
    const std::vector<int32_t> users = m_Users;
    MessageData none;
    for (int32_t id : users)
    {
        if (Object* user = GetInstanceIDMap().Find(id))
            SendMessageToObject(user, message, none);
    }
}
