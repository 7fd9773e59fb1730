#pragma once

// Writing a scene of objects, components and script behaviours into a file of the
// sample bundle (the scene level0, or the manager assets for the prefabs the
// resource folders hold), with local IDs from a first one on.

#include "External/ManagedRuntime/Declare.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <algorithm>
#include <vector>

class SampleSceneWriter
{
public:
    SampleSceneWriter(FixtureFileBuilder& level, const std::vector<MonoScript*>& scripts, int64_t firstID)
        : m_Level(level), m_Scripts(scripts), m_NextID(firstID)
    {
    }

    // With rect, the object's transform is a rect transform (a UI element's). With
    // an ID, the object takes it (a resource's root, listed by its ID); its
    // transform takes the next of the run.
    GameObject& AddObject(const char* name, Transform* parent = nullptr, bool rect = false, int64_t id = 0)
    {
        auto* gameObject = m_Level.Add<GameObject>(id != 0 ? id : m_NextID++);
        gameObject->SetName(name);
        Transform* transform = rect ? m_Level.Add<UI::RectTransform>(m_NextID++) : m_Level.Add<Transform>(m_NextID++);
        gameObject->AttachComponentNoAwake(transform);
        if (parent != nullptr)
        {
            transform->SetParentInternal(parent);
            parent->GetChildrenInternal().push_back(transform);
        }
        m_Objects.push_back(gameObject);
        return *gameObject;
    }

    template <class T> T* AddComponent(GameObject& gameObject)
    {
        auto* component = m_Level.Add<T>(m_NextID++);
        gameObject.AttachComponentNoAwake(component);
        return component;
    }

    // The behaviour of the script of class T on the object, its managed instance
    // made so that its stored fields can be set; null when the script is missing.
    template <class T> T* AddBehaviour(GameObject& gameObject, const char* className)
    {
        MonoScript* script = FindScript(className);
        if (script == nullptr)
            return nullptr;
        auto* behaviour = m_Level.Add<MonoBehaviour>(m_NextID++);
        behaviour->SetScript(PPtr<MonoScript>(script));
        gameObject.AttachComponentNoAwake(behaviour);
        behaviour->RebuildScriptInstance(ri2var::ClassOf<T>(), nullptr, nullptr);
        m_LastBehaviour = behaviour;
        return reinterpret_cast<T*>(behaviour->GetInstance());
    }
    // The behaviour AddBehaviour made last (its engine side).
    MonoBehaviour& LastBehaviour() { return *m_LastBehaviour; }

    // A script asset (no game object) of class T, made so that its fields can be set.
    template <class T> T* AddScriptAsset(const char* className, const char* name)
    {
        MonoScript* script = FindScript(className);
        if (script == nullptr)
            return nullptr;
        auto* asset = m_Level.Add<MonoBehaviour>(m_NextID++);
        asset->SetName(name);
        asset->SetScript(PPtr<MonoScript>(script));
        asset->RebuildScriptInstance(ri2var::ClassOf<T>(), nullptr, nullptr);
        return reinterpret_cast<T*>(asset->GetInstance());
    }

    // An asset's identifier, from the same run as the objects'.
    int64_t TakeID() { return m_NextID++; }
    FixtureFileBuilder& Level() { return m_Level; }

    // The object stays inactive when the others are activated.
    void LeaveInactive(GameObject& gameObject) { m_Inactive.push_back(&gameObject); }

    void ActivateAll()
    {
        for (GameObject* gameObject : m_Objects)
            if (std::find(m_Inactive.begin(), m_Inactive.end(), gameObject) == m_Inactive.end())
                gameObject->Activate();
    }

private:
    MonoScript* FindScript(const char* className)
    {
        for (MonoScript* script : m_Scripts)
            if (script->GetScriptClassName() == className)
                return script;
        return nullptr;
    }

    FixtureFileBuilder& m_Level;
    const std::vector<MonoScript*>& m_Scripts;
    std::vector<GameObject*> m_Objects;
    std::vector<GameObject*> m_Inactive;
    int64_t m_NextID;
    MonoBehaviour* m_LastBehaviour = nullptr;
};
