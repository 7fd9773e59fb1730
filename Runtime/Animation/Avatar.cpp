#include "Runtime/Animation/Avatar.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

ROVED_IMPLEMENT_OBJECT_CLASS(Avatar, "Avatar", false)

namespace
{
// Every Animator animating through the avatar hears "OnDidModifyAvatar".
void NotifyAvatarUsers(Avatar& avatar)
{
    dynamic_array<Object*> animators(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID::Animator, animators, false);
    MessageData none;
    for (Object* object : animators)
    {
        if (static_cast<Animator*>(object)->GetAvatar() == &avatar)
            SendMessageToObject(object, kOnDidModifyAvatar, none);
    }
}
} // namespace

Avatar::Avatar(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Avatar::~Avatar() = default;

void Avatar::SetAvatarConstant(const vuzezuz::AvatarConstant* constant)
{
    m_Constant = constant;
    NotifyAvatarUsers(*this);
}

bool Avatar::IsHuman() const
{
    return m_Constant != nullptr && vuzezuz::AvatarIsHuman(*m_Constant);
}
