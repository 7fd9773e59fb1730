/*
 * Stops, pauses, resumes and counts tweens, on one object, on an object with its subtree, or on
 * the subjects of the registry. The public overloads differ just in scope, filter and action,
 * which they pass to OnObject or OnRegistered. OnRegistered collects the subjects from the
 * registry and runs OnObject on them, and OnObject finds the Tweener components to filter and act
 * on. The counting methods read either the registry's argument tables or the object's components.
 */
#include "Game/Tween/TweenArgs.h"

#include <vector>

using namespace ri2var;
using System::String;
using System::Collections::Generic::List;

namespace Zurad
{
using namespace TweenArgs;

namespace TweenerControlDetail
{
using Filter = bool (*)(Tweener* tween, String* text);
using Action = void (*)(Tweener* tween);

bool Any(Tweener*, String*)
{
    return true;
}
bool KindPrefix(Tweener* tween, String* prefix)
{
    // Kind and mode are both passed on, so a prefix can be matched against the two together.
    return MatchesPrefix(tween->kind, tween->mode, prefix);
}
bool Label(Tweener* tween, String* label)
{
    // A tween without a label never matches, not even when the label asked for is null.
    return tween->label != nullptr && String::op_Equality(tween->label, label);
}
void Dispose(Tweener* tween)
{
    tween->DisposeTween();
}
void Pause(Tweener* tween)
{
    tween->PauseTween();
}
void Resume(Tweener* tween)
{
    tween->ResumeTween();
}

// Acts on the object's tweens that pass the filter, then (with children) on the
// whole subtree below, depth-first.
void OnObject(GameObject* target, Filter filter, String* text, Action action, bool withChildren)
{
    // Null or dead targets end the call quietly. This matters for OnRegistered, where acting on
    // one subject may destroy another that is still in the list.
    if (!RovedEngine::Object::op_Implicit(target))
        return;
    // The array is fetched before any action runs, so an action that removes a component doesn't
    // shift the loop.
    Array<Tweener*>* tweens = target->GetComponents<Tweener>();
    for (uintptr_t i = 0; i < tweens->Length(); ++i)
        if (filter(tweens->Data()[i], text))
            action(tweens->Data()[i]);
    if (!withChildren)
        return;
    RovedEngine::Transform* transform = target->get_transform();
    // The child count is read again on each pass, so the loop stays in range if an action changes
    // the children.
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        OnObject(transform->GetChild(i)->get_gameObject(), filter, text, action, true);
}

// The subjects of every registered tween, in registry order, gathered before any
// is acted on (acting changes the registry). Dead subjects are dropped first.
List<GameObject*>* Subjects()
{
    TweenRegistry* registry = Tweener::Registry();
    PurgeDeadSubjects(registry);
    auto* subjects = New<List<GameObject*>>();
    // An object with two registered tweens is listed twice. Tally relies on that, as the list
    // length then equals the number of tweens.
    for (int32_t i = 0; i < registry->get_Count(); ++i)
        subjects->Add(Cast<GameObject>(Get(registry->get_Item(i), Key<TweenKeys::kSubject>())));
    return subjects;
}

void OnRegistered(Filter filter, String* text, Action action)
{
    // For a subject listed twice, OnObject runs twice and meets its tweens again, so an action
    // must tolerate being repeated on the same tween. Children are left out; they are reached only
    // as subjects of their own.
    List<GameObject*>* subjects = Subjects();
    for (int32_t i = 0; i < subjects->get_Count(); ++i)
        OnObject(subjects->get_Item(i), filter, text, action, false);
}
} // namespace TweenerControlDetail

using namespace TweenerControlDetail;

// ---- Stop ----

void Tweener::Stop()
{
    // Disposal has to come before the clearing: with an empty registry Subjects would return
    // nothing and no tween would be disposed.
    OnRegistered(&Any, nullptr, &Dispose);
    Registry()->Clear();
}
void Tweener::Stop(GameObject* target)
{
    OnObject(target, &Any, nullptr, &Dispose, false);
}
void Tweener::Stop(GameObject* target, bool withChildren)
{
    // The filter text is null because Any ignores it.
    OnObject(target, &Any, nullptr, &Dispose, withChildren);
}
void Tweener::Stop(String* kindPrefix)
{
    OnRegistered(&KindPrefix, kindPrefix, &Dispose);
}
void Tweener::Stop(GameObject* target, String* kindPrefix)
{
    OnObject(target, &KindPrefix, kindPrefix, &Dispose, false);
}
void Tweener::Stop(GameObject* target, String* kindPrefix, bool withChildren)
{
    OnObject(target, &KindPrefix, kindPrefix, &Dispose, withChildren);
}
void Tweener::StopByLabel(String* label)
{
    OnRegistered(&Label, label, &Dispose);
}
void Tweener::StopByLabel(GameObject* target, String* label)
{
    OnObject(target, &Label, label, &Dispose, false);
}
void Tweener::StopByLabel(GameObject* target, String* label, bool withChildren)
{
    OnObject(target, &Label, label, &Dispose, withChildren);
}

// ---- Freeze and thaw ----

void Tweener::Freeze()
{
    // Unlike Stop, this leaves the registry's entries alone, because Thaw without a target finds
    // the paused tweens through them.
    OnRegistered(&Any, nullptr, &Pause);
}
void Tweener::Freeze(GameObject* target)
{
    OnObject(target, &Any, nullptr, &Pause, false);
}
void Tweener::Freeze(GameObject* target, bool withChildren)
{
    OnObject(target, &Any, nullptr, &Pause, withChildren);
}
void Tweener::Freeze(String* kindPrefix)
{
    OnRegistered(&KindPrefix, kindPrefix, &Pause);
}
void Tweener::Freeze(GameObject* target, String* kindPrefix)
{
    OnObject(target, &KindPrefix, kindPrefix, &Pause, false);
}
void Tweener::Freeze(GameObject* target, String* kindPrefix, bool withChildren)
{
    OnObject(target, &KindPrefix, kindPrefix, &Pause, withChildren);
}
void Tweener::Thaw()
{
    // Reaches a paused tween only while its object still has an entry in the registry.
    OnRegistered(&Any, nullptr, &Resume);
}
void Tweener::Thaw(GameObject* target)
{
    OnObject(target, &Any, nullptr, &Resume, false);
}
void Tweener::Thaw(GameObject* target, bool withChildren)
{
    OnObject(target, &Any, nullptr, &Resume, withChildren);
}
void Tweener::Thaw(String* kindPrefix)
{
    OnRegistered(&KindPrefix, kindPrefix, &Resume);
}
void Tweener::Thaw(GameObject* target, String* kindPrefix)
{
    OnObject(target, &KindPrefix, kindPrefix, &Resume, false);
}
void Tweener::Thaw(GameObject* target, String* kindPrefix, bool withChildren)
{
    OnObject(target, &KindPrefix, kindPrefix, &Resume, withChildren);
}

// ---- Counting ----

int32_t Tweener::Tally()
{
    return Subjects()->get_Count();
}

int32_t Tweener::Tally(String* kindPrefix)
{
    // Called for its side effect alone: it purges entries with dead subjects, so they aren't
    // counted below.
    Subjects();
    TweenRegistry* registry = Registry();
    int32_t count = 0;
    for (int32_t i = 0; i < registry->get_Count(); ++i)
    {
        ArgTable* table = registry->get_Item(i);
        // Kind and mode come from the registered argument table, whereas the per-object count
        // reads them from the component.
        if (MatchesPrefix(ReadText(table, Key<TweenKeys::kKind>()), ReadText(table, Key<TweenKeys::kMode>()), kindPrefix))
            ++count;
    }
    return count;
}

int32_t Tweener::Tally(GameObject* target)
{
    // Counts components, whether or not the registry knows them. The target isn't tested as in
    // OnObject, so the caller must pass a live object.
    return int32_t(target->GetComponents<Tweener>()->Length());
}

int32_t Tweener::Tally(GameObject* target, String* kindPrefix)
{
    Array<Tweener*>* tweens = target->GetComponents<Tweener>();
    int32_t count = 0;
    for (uintptr_t i = 0; i < tweens->Length(); ++i)
        count += KindPrefix(tweens->Data()[i], kindPrefix) ? 1 : 0;
    return count;
}
} // namespace Zurad
