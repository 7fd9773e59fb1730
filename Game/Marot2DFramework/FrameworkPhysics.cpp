/*
 * Builds a character's pendulums from JSON and steps them against a common clock. FromJson makes
 * one pendulum per item, gives it its setup, then its sources and targets, and UpdateParam later
 * passes each of them the model and the elapsed time. Missing keys raise out of FromJson, so a
 * caller gets either a complete object or none.
 */
#include "Game/Marot2DFramework/FrameworkPhysics.h"

#include "Game/Marot2DCore/Marot2DVocabulary.h"
#include "Game/Marot2DFramework/JsonAccess.h"

using namespace ri2var;

namespace Marot2D
{
namespace
{
// The kind a type word names; an unknown word is logged and reads as kind 0.
template <size_t N> int32_t KindOf(String* type, const std::array<const char*, N>& words)
{
    // The position of a word in the table is its kind number, so reordering a table changes what
    // existing files mean.
    for (size_t i = 0; i < N; ++i)
    {
        if (String::op_Equality(type, Str(words[i])))
            return int32_t(i);
    }
    Marot2DLog::Print(Vocabulary::kPhysicsUnknownType, type, 0);
    return 0;
}

// One source or target entry as read from JSON; both lists use the same four keys and differ only
// in their table of type words.
struct LinkFields
{
    int32_t kind;
    String* id;
    float scale;
    float weight;
};

template <size_t N> LinkFields ReadLink(Marot2DJsonValue* link, const std::array<const char*, N>& words)
{
    // Braced initialisers run left to right, so the type is looked up first. All four keys must be
    // present, but a scale or weight that is not a number reads as 0.
    return LinkFields{KindOf(JsonText(JsonRequired(link, Vocabulary::kTypeJsonKey)), words),
                      JsonText(JsonRequired(link, Vocabulary::kIdJsonKey)),
                      JsonFloat(JsonRequired(link, Vocabulary::kScaleJsonKey)),
                      JsonFloat(JsonRequired(link, Vocabulary::kWeightJsonKey))};
}
} // namespace

void FrameworkPhysics::Ctor()
{
    _items = New<List<Marot2DPendulumPhysics*>>();
    // Time zero for every pendulum in this object; with FromJson it falls during loading.
    _startTime = Marot2DClock::GetTimeMSec();
}

void FrameworkPhysics::UpdateParam(Marot2DModelBase* model)
{
    // Total time since construction, not the time since the last frame: made at 10000 and called
    // at 10250, each item receives 250. Reading the clock once gives all items the same moment.
    const int64_t elapsed = Marot2DClock::GetTimeMSec() - _startTime;
    for (Marot2DPendulumPhysics* item : *_items)
        item->Update(model, elapsed);
}

FrameworkPhysics* FrameworkPhysics::FromJson(String* text)
{
    Marot2DJsonValue* root = JsonParseRoot(text);
    auto* physics = New<FrameworkPhysics>();
    for (Marot2DJsonValue* itemValue : *JsonList(JsonRequired(root, Vocabulary::kPhysicsItemsJsonKey)))
    {
        auto* item = New<Marot2DPendulumPhysics>();
        Marot2DJsonValue* setup = JsonRequired(itemValue, Vocabulary::kSetupJsonKey);
        item->Setup(JsonFloat(JsonRequired(setup, Vocabulary::kLengthJsonKey)),
                    JsonFloat(JsonRequired(setup, Vocabulary::kResistanceJsonKey)),
                    JsonFloat(JsonRequired(setup, Vocabulary::kMassJsonKey)));
        for (Marot2DJsonValue* source : *JsonList(JsonRequired(itemValue, Vocabulary::kSourcesJsonKey)))
        {
            const LinkFields link = ReadLink(source, Vocabulary::kPhysicsSourceTypes);
            item->AddSource(link.kind, link.id, link.scale, link.weight);
        }
        for (Marot2DJsonValue* target : *JsonList(JsonRequired(itemValue, Vocabulary::kTargetsJsonKey)))
        {
            const LinkFields link = ReadLink(target, Vocabulary::kPhysicsTargetTypes);
            item->AddTarget(link.kind, link.id, link.scale, link.weight);
        }
        // Added only once setup, sources and targets are complete. List order follows the file and
        // is the order in which UpdateParam steps the items.
        physics->AddItem(item);
    }
    return physics;
}

void FrameworkPhysics::Describe(ClassBuilder<FrameworkPhysics>& c)
{
    using Self = FrameworkPhysics;
    c.Name("Marot2D", "FrameworkPhysics")
        .RI2VAR_FIELD(_items, kFieldPrivate)
        .RI2VAR_FIELD(_startTime, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(AddItem)
        .RI2VAR_METHOD(UpdateParam)
        .RI2VAR_METHOD(FromJson);
}
} // namespace Marot2D
