#pragma once

#include "Runtime/Utilities/Containers/ListNode.h"

// Something that draws an asset it does not own (a one-off renderer drawing a
// mesh, a canvas batch handed to a camera), linked into the asset's list of its
// users. The asset tells each user when its data changed and when it goes away,
// so a user never has to look the asset up again to learn whether it still lives.
class AssetUser
{
public:
    // The asset is being destroyed; the user is already out of its list.
    virtual void OnAssetDeleted() = 0;
    // The asset's bounds, indices or sub-meshes changed.
    virtual void OnAssetChanged() = 0;

protected:
    ~AssetUser() = default;
};

using AssetUserList = ListNode<AssetUser>;

// Takes every user out of the list head, telling each that the asset is gone.
inline void NotifyAssetUsersDeleted(AssetUserList& head)
{
    while (head.IsInList() && !head.IsEmptyHead())
    {
        AssetUserList* node = head.next;
        node->RemoveFromList();
        node->owner->OnAssetDeleted();
    }
}

inline void NotifyAssetUsersChanged(AssetUserList& head)
{
    if (!head.IsInList())
        return;
    for (AssetUserList* node = head.next; node != &head;)
    {
        AssetUserList* next = node->next;
        node->owner->OnAssetChanged();
        node = next;
    }
}
