#pragma once

// The framework's static helpers: enumeration parsing that swallows failures,
// binary colour records, platform tests, date text, and game-object helpers
// (components found or made, children found by name or added under a parent;
// every null test is the engine object test, under which a destroyed object
// counts as null).

#include "Game/ADV/File/BinaryUtil.h"
#include "Game/ADV/File/StringGrid.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Sprites/Sprite.h"
#include "Managed/Engine/Textures/Texture2D.h"
#include "Managed/Engine/Transform/Transform.h"
#include "Managed/UI/EventSystems/EventTrigger.h"

namespace Zurad
{
struct ToolKit : System::Object
{
    // The enumeration parse of the cell conversion alone; any failure gives false and T{}.
    template <typename T> static bool TryParseEnum(String* text, T& value)
    {
        value = T{};
        try
        {
            return System::EnumTryParse(text, false, value);
        }
        catch (const ri2var::Ri2VarExceptionWrapper&)
        {
            value = T{};
            return false;
        }
    }

    static void WriteColor(BinaryWriter* writer, RovedEngine::Color color) { BinaryUtil::WriteColor(writer, color); }
    static RovedEngine::Color ReadColor(BinaryReader* reader) { return BinaryUtil::ReadColor(reader); }
    static void WriteLocalTransform(RovedEngine::Transform* transform, BinaryWriter* writer)
    {
        BinaryUtil::WriteLocalTransform(writer, transform);
    }
    static void ReadLocalTransform(RovedEngine::Transform* transform, BinaryReader* reader)
    {
        BinaryUtil::ReadLocalTransform(reader, transform);
    }
    // The macOS, Windows and Linux players (platform values 1, 2 and 13).
    static bool IsDesktopPlatform();
    static bool IsDesktopPlatformOrEditor();
    // The date's general text form in the framework's fixed (invariant) culture:
    // MM/dd/yyyy HH:mm:ss.
    static String* DateToString(System::DateTime date);

    // ---- Game objects ----

    static bool Exists(RovedEngine::Object* object) { return RovedEngine::Object::op_Implicit(object); }

    // Parent set (keeping the world position), then the given local scale and
    // position and the identity rotation, so the local values win; the child
    // object (not its own children) takes the parent object's layer.
    static RovedEngine::GameObject* AddChild(RovedEngine::Transform* parent, RovedEngine::GameObject* child,
                                             RovedEngine::Vector3 localPosition, RovedEngine::Vector3 localScale)
    {
        RovedEngine::Transform* transform = child->get_transform();
        transform->SetParent(parent);
        transform->set_localScale(localScale);
        transform->set_localPosition(localPosition);
        transform->set_localRotation(RovedEngine::Quaternion{0, 0, 0, 1});
        if (Exists(parent))
            child->set_layer(parent->get_gameObject()->get_layer());
        return child;
    }

    // A copy of the prefab as the parent's child at local position zero, scale one
    // and no rotation, on the parent's layer with all its children.
    static RovedEngine::GameObject* InstantiateChild(RovedEngine::GameObject* parent, RovedEngine::GameObject* prefab);
    // Every descendant's game object takes the layer; the transform's own does not.
    static void ChangeLayerAllChildren(RovedEngine::Transform* transform, int32_t layer);

    // A depth-first search of the descendants: a child before its own children,
    // and those before the child's next sibling. The transform itself is not tested.
    static RovedEngine::Transform* FindChildAll(RovedEngine::Transform* transform, String* name)
    {
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
        {
            RovedEngine::Transform* child = transform->GetChild(i);
            if (TextEquals(child->get_name(), name))
                return child;
            if (RovedEngine::Transform* found = FindChildAll(child, name))
                return found;
        }
        return nullptr;
    }

    static RovedEngine::GameObject* AddChild(RovedEngine::Transform* parent, RovedEngine::GameObject* child)
    {
        return AddChild(parent, child, RovedEngine::Vector3{0, 0, 0}, RovedEngine::Vector3{1, 1, 1});
    }
    // A copy of the prefab as a child of the parent (local position zero, scale one,
    // identity rotation); without a parent the copy stays unparented.
    static RovedEngine::GameObject* AddChildPrefab(RovedEngine::Transform* parent, RovedEngine::GameObject* prefab,
                                                   RovedEngine::Vector3 localPosition, RovedEngine::Vector3 localScale);
    static RovedEngine::GameObject* AddChildPrefab(RovedEngine::Transform* parent, RovedEngine::GameObject* prefab)
    {
        return AddChildPrefab(parent, prefab, RovedEngine::Vector3{0, 0, 0}, RovedEngine::Vector3{1, 1, 1});
    }
    // Every child deactivated, all detached at once, then destroyed: they stop in
    // this frame and a layout pass of the same frame no longer sees them, although
    // the engine destroys objects only at the frame's end.
    static void DestroyChildren(RovedEngine::Transform* transform);
    // A new texture of the rectangle's size without mipmaps, filled from the
    // screen's pixels and applied (RGB24 unless a format is given); a rectangle
    // the screen refuses leaves the texture as made.
    static RovedEngine::Texture2D* CaptureScreenRect(RovedEngine::TextureFormat format, RovedEngine::Rect rect);
    static RovedEngine::Texture2D* CaptureScreenRect(RovedEngine::Rect rect)
    {
        return CaptureScreenRect(RovedEngine::TextureFormat::RGB24, rect);
    }
    // The whole screen.
    static RovedEngine::Texture2D* CaptureScreen();
    // The texture sampled bilinearly at the new size into a new texture (its
    // format, with mipmaps when it has them, unless given); null for no texture.
    // Both sizes must be at least 2: a smaller one is refused with an error.
    static RovedEngine::Texture2D* CreateResizedTexture(RovedEngine::Texture2D* texture, int32_t width, int32_t height,
                                                        RovedEngine::TextureFormat format, bool mipmap);
    static RovedEngine::Texture2D* CreateResizedTexture(RovedEngine::Texture2D* texture, int32_t width, int32_t height,
                                                        RovedEngine::TextureFormat format)
    {
        return CreateResizedTexture(texture, width, height, format, false);
    }
    static RovedEngine::Texture2D* CreateResizedTexture(RovedEngine::Texture2D* texture, int32_t width, int32_t height)
    {
        if (texture == nullptr)
            return nullptr;
        return CreateResizedTexture(texture, width, height, texture->get_format(), texture->get_mipmapCount() > 1);
    }
    // A sprite of the whole texture around the pivot (the centre unless given).
    // No texture gives the engine's white one, after an error; a texture with
    // mipmaps gets a warning, as sprites are drawn from its first level.
    static RovedEngine::Sprite* CreateSprite(RovedEngine::Texture2D* texture, float pixelsPerUnit,
                                             RovedEngine::Vector2 pivot);
    static RovedEngine::Sprite* CreateSprite(RovedEngine::Texture2D* texture, float pixelsPerUnit)
    {
        return CreateSprite(texture, pixelsPerUnit, RovedEngine::Vector2{0.5f, 0.5f});
    }
    // A new entry of the trigger for the type, whose event calls the callback
    // with the event data.
    static void AddEventTriggerEntry(RovedEngine::UI::EventTrigger* trigger,
                                     RovedEngine::EventCallbackN<RovedEngine::UI::BaseEventData*>* callback,
                                     RovedEngine::UI::EventTriggerType type);

    template <typename T>
    static T* AddChildGameObjectComponent(RovedEngine::Transform* parent, String* name,
                                          RovedEngine::Vector3 localPosition = {0, 0, 0},
                                          RovedEngine::Vector3 localScale = {1, 1, 1})
    {
        auto* child = ri2var::New<RovedEngine::GameObject>(name);
        AddChild(parent, child, localPosition, localScale);
        return child->AddComponent<T>();
    }

    template <typename T> static T* GetComponentCreateIfMissing(ri2var::Ref<RovedEngine::GameObject> gameObject)
    {
        T* component = gameObject->GetComponent<T>();
        return Exists(component) ? component : gameObject->AddComponent<T>();
    }

    // A child named after the component's full type name when no child has one. A
    // missing parent (a component whose object has gone) raises NullReferenceException.
    template <typename T> static T* GetComponentInChildrenCreateIfMissing(ri2var::Ref<RovedEngine::Transform> parent)
    {
        return ri2var::As<T>(GetComponentInChildrenCreateIfMissing(parent, RovedEngine::TypeOf<T>()));
    }
    static RovedEngine::Component* GetComponentInChildrenCreateIfMissing(ri2var::Ref<RovedEngine::Transform> parent,
                                                                         System::Type* type)
    {
        RovedEngine::Component* component = parent->get_gameObject()->GetComponentInChildren(type);
        if (Exists(component))
            return component;
        return AddChildGameObject(parent, type->get_FullName())->AddComponent(type);
    }

    // The first ancestor's component of type T; the transform itself is not examined.
    template <typename T> static T* GetComponentInAncestors(RovedEngine::Transform* transform)
    {
        for (RovedEngine::Transform* parent = transform->get_parent(); Exists(parent); parent = parent->get_parent())
        {
            T* component = parent->get_gameObject()->GetComponent<T>();
            if (Exists(component))
                return component;
        }
        return nullptr;
    }

    // Nothing for a dead object or an empty name; otherwise the object is activated
    // when asked, then gets the message without requiring a receiver.
    static void SendMessage(RovedEngine::GameObject* gameObject, String* methodName, bool activate)
    {
        SendMessageWithArgument(nullptr, gameObject, methodName, activate);
    }
    static void SendMessage(RovedEngine::GameObject* gameObject, String* methodName)
    {
        SendMessage(gameObject, methodName, false);
    }
    static void SendMessageWithArgument(System::Object* argument, RovedEngine::GameObject* gameObject,
                                        String* methodName, bool activate = false)
    {
        if (!Exists(gameObject) || String::IsNullOrEmpty(methodName))
            return;
        if (activate)
            gameObject->SetActive(true);
        gameObject->SendMessage(methodName, argument, RovedEngine::SendMessageOptions::DontRequireReceiver);
    }
    static void DestroyGameObject(RovedEngine::Component* component)
    {
        if (Exists(component))
            RovedEngine::Object::Destroy(component->get_gameObject());
    }
    static void Destroy(RovedEngine::Object* object)
    {
        if (Exists(object))
            RovedEngine::Object::Destroy(object);
    }
    static RovedEngine::GameObject* AddChildGameObject(RovedEngine::Transform* parent, String* name,
                                                       RovedEngine::Vector3 localPosition = {0, 0, 0},
                                                       RovedEngine::Vector3 localScale = {1, 1, 1})
    {
        return AddChild(parent, ri2var::New<RovedEngine::GameObject>(name), localPosition, localScale);
    }

    // The object's first component that is a T (T may be an interface); null for a
    // dead or inactive object.
    template <typename T> static T* GetComponentAsType(RovedEngine::GameObject* gameObject)
    {
        if (!Exists(gameObject) || !gameObject->get_activeInHierarchy())
            return nullptr;
        for (RovedEngine::Component* component :
             *gameObject->GetComponents(RovedEngine::TypeOf<RovedEngine::Component>()))
            if (T* typed = ri2var::As<T>(component))
                return typed;
        return nullptr;
    }
    // All of them in component order; empty for a dead or inactive object.
    template <typename T> static ri2var::Array<T*>* GetComponentsAsType(RovedEngine::GameObject* gameObject)
    {
        auto* found = ri2var::New<System::Collections::Generic::List<T*>>();
        if (Exists(gameObject) && gameObject->get_activeInHierarchy())
        {
            for (RovedEngine::Component* component :
                 *gameObject->GetComponents(RovedEngine::TypeOf<RovedEngine::Component>()))
                if (T* typed = ri2var::As<T>(component))
                    found->Add(typed);
        }
        return found->ToArray();
    }

    // The first collection's items, then each item of the array not yet present.
    template <typename T>
    static ri2var::Array<T>* MergeDistinct(System::Collections::Generic::List<T>* first, ri2var::Array<T>* array)
    {
        auto* merged = ri2var::New<System::Collections::Generic::List<T>>();
        for (T item : *first)
            merged->Add(item);
        for (T item : *array)
            if (!merged->Contains(item))
                merged->Add(item);
        return merged->ToArray();
    }

    static void Describe(ri2var::ClassBuilder<ToolKit>& c);
};

// Game time read scaled or unscaled, as the caller's setting says.
struct TimeUtil : System::Object
{
    static float GetTime(bool unscaled);
    static float GetDeltaTime(bool unscaled);
    static void Describe(ri2var::ClassBuilder<TimeUtil>& c);
};
} // namespace Zurad
