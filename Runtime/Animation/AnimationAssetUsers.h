#pragma once

#include <cstdint>
#include <vector>

class Object;
struct MessageIdentifier;

// The objects an animation asset (an avatar, a controller, a clip) tells when it
// changes or goes away: each linked user hears the asset's message. Users are held
// by instance ID, so one destroyed without unlinking is skipped.
class AnimationAssetUsers
{
public:
    // Links the user once.
    void Link(const Object& user);
    void Unlink(const Object& user);
    bool IsLinked(const Object& user) const;
    // Sends the message to every live user (a user may unlink itself on the way).
    void Notify(const MessageIdentifier& message) const;

private:
    std::vector<int32_t> m_Users;
};
