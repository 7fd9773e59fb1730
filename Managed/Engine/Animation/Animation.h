/*
 * Passes a script's calls on to the engine through InternalCall constants, each tied to a managed
 * signature. The shorter CrossFade forms fill in their missing arguments and end in the one form
 * that makes the engine call. Enumeration is built on GetStateCount and GetStateAtIndex alone,
 * with the position kept in the enumerator and not in the component.
 */
#pragma once

// RovedEngine.Animation: the legacy animation component. Scripts cross-fade its
// states by name and reach the states by index.

#include "Managed/Engine/Animation/AnimationState.h"
#include "Managed/Engine/BaseClasses/Behaviour.h"

namespace RovedEngine
{
// Declared ahead because the call signatures below take an Animation pointer before the struct is
// defined.
struct Animation;
namespace AnimationCalls
{
using ri2var::InternalCall;
// The text names the managed types, PlayMode included, while the C++ signature passes the mode as
// a plain int32_t. The two have to be changed together.
inline constexpr InternalCall<"RovedEngine.Animation::CrossFade(System.String,System.Single,RovedEngine.PlayMode)",
                              void(Animation*, System::String*, float, int32_t)>
    CrossFade;
inline constexpr InternalCall<"RovedEngine.Animation::GetStateCount()", int32_t(Animation*)> GetStateCount;
inline constexpr InternalCall<"RovedEngine.Animation::GetStateAtIndex(System.Int32)",
                              AnimationState*(Animation*, int32_t)>
    GetStateAtIndex;
} // namespace AnimationCalls

// Which states a cross-fade stops: those of the same layer, or all.
enum class PlayMode : int32_t
{
    // The numbers reach the engine as they are, so they cannot be renumbered here alone.
    StopSameLayer = 0,
    StopAll = 4,
};
void Describe(ri2var::ClassBuilder<PlayMode>& c);

struct Animation : Behaviour
{
    void Ctor() { Behaviour::Ctor(); }

    void CrossFade(System::String* animation, float fadeLength, PlayMode mode)
    {
        AnimationCalls::CrossFade(this, animation, fadeLength, int32_t(mode));
    }
    void CrossFade(System::String* animation, float fadeLength) { CrossFade(animation, fadeLength, PlayMode::StopSameLayer); }
    // Fades over 0.3 when the caller gives no length.
    void CrossFade(System::String* animation) { CrossFade(animation, 0.3f, PlayMode::StopSameLayer); }
    int32_t GetStateCount() { return AnimationCalls::GetStateCount(this); }
    AnimationState* GetStateAtIndex(int32_t index) { return AnimationCalls::GetStateAtIndex(this, index); }

    // Walks the states in index order; the count is read again at every step.
    struct StateEnumerator : System::Object
    {
        Animation* m_Outer;
        // -1 means before the first state; MoveNext has to run once before get_Current.
        int32_t m_CurrentIndex;

        void Ctor(Animation* outer)
        {
            m_Outer = outer;
            m_CurrentIndex = -1;
        }
        // The index is not checked here: before the first MoveNext the engine is asked for state
        // -1, and after the end for one past the last.
        System::Object* get_Current()
        {
            return reinterpret_cast<System::Object*>(m_Outer->GetStateAtIndex(m_CurrentIndex));
        }
        bool MoveNext()
        {
            const int32_t count = m_Outer->GetStateCount();
            // Steps first, then compares. With two states the calls give index 0 true, 1 true, 2
            // false; with none, the first call is already false.
            return ++m_CurrentIndex < count;
        }
        void Reset() { m_CurrentIndex = -1; }

        static void Describe(ri2var::ClassBuilder<StateEnumerator>& c);
    };
    // Each call makes a new enumerator, so nested walks over one component do not disturb each
    // other.
    System::Collections::IEnumerator* GetEnumerator()
    {
        return reinterpret_cast<System::Collections::IEnumerator*>(ri2var::New<StateEnumerator>(this));
    }

    static void Describe(ri2var::ClassBuilder<Animation>& c);
};
} // namespace RovedEngine
