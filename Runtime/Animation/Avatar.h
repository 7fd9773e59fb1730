#pragma once

#include "Runtime/Animation/AnimationAssetUsers.h"
#include "Runtime/BaseClasses/NamedObject.h"

namespace vuzezuz
{
struct AvatarConstant;
}

// The avatar asset an Animator animates through: a skeleton and an optional human
// description, as one built constant. No stored form of the constant exists in
// this system, so nothing builds one from a file: code that makes avatars (tools,
// tests) builds the constant and hands it over; the asset does not own it. An
// Animator without an Avatar, or with one that has no constant, uses a default one.
class Avatar : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(Avatar, NamedObject, ClassID::Avatar)
public:
    Avatar(MemoryLabel label, ObjectCreationMode mode);
    ~Avatar() override;

    // Null when not built.
    const vuzezuz::AvatarConstant* GetAvatarConstant() const { return m_Constant; }
    // The Animators using the avatar drop their bindings and build them again.
    void SetAvatarConstant(const vuzezuz::AvatarConstant* constant);
    // The constant has a human whose skeleton has nodes.
    bool IsHuman() const;
    // The Animators animating through the avatar.
    AnimationAssetUsers& GetUsers() { return m_Users; }

private:
    const vuzezuz::AvatarConstant* m_Constant = nullptr;
    AnimationAssetUsers m_Users;
};
