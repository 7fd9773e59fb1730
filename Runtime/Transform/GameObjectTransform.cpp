// What the object model asks of a game object's transform: the transform itself
// and, for activation, the game objects above and below it in the tree.

#include "Runtime/Transform/GameObjectTransform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

Transform* GameObject::GetTransform() const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.classID == ClassID::Transform || pair.classID == ClassID::RectTransform)
            return static_cast<Transform*>(pair.component);
    }
    return nullptr;
}

namespace
{
class TransformTree : public ITransformTree
{
public:
    GameObject* GetParent(GameObject& gameObject) override
    {
        Transform* transform = gameObject.GetTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    size_t GetChildCount(GameObject& gameObject) override
    {
        Transform* transform = gameObject.GetTransform();
        return transform != nullptr ? transform->GetChildrenCount() : 0;
    }
    GameObject* GetChild(GameObject& gameObject, size_t index) override
    {
        return gameObject.GetTransform()->GetChild(index).GetGameObjectPtr();
    }
};
} // namespace

void InstallTransformTree()
{
    static TransformTree tree;
    SetTransformTree(&tree);
}
