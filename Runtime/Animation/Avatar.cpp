/*
 * Holds the avatar's constant by pointer and tells the Animators using it when that pointer is
 * replaced.
 */
#include "Runtime/Animation/Avatar.h"

#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

ROVED_IMPLEMENT_OBJECT_CLASS(Avatar, "Avatar", false)


Avatar::Avatar(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

Avatar::~Avatar() = default;

void Avatar::SetAvatarConstant(const vuzezuz::AvatarConstant* constant)
{
    m_Constant = constant;
    // Sent after the pointer is stored, so users that rebuild in response read the new constant.
    m_Users.Notify(kOnDidModifyAvatar);
}

bool Avatar::IsHuman() const
{
    return m_Constant != nullptr && vuzezuz::AvatarIsHuman(*m_Constant);
}
