/*
 * Describes the playable classes to the managed runtime; the two derived classes add only
 * constructors and inherit the handle and version from Playable.
 */
#include "Managed/Engine/Playable.h"

using namespace ri2var;

namespace RovedEngine::Experimental::Director
{
void Playable::Describe(ClassBuilder<Playable>& c)
{
    using Self = Playable;
    // The constructor sets neither field, so the handle means nothing until SetHandle, registered
    // as private, has stored both.
    c.Name("RovedEngine.Experimental.Director", "Playable")
        .Constructor<&Self::Ctor>()
        .RI2VAR_FIELD(m_Handle, kFieldPrivate)
        .RI2VAR_FIELD(m_Version, kFieldPrivate)
        .RI2VAR_METHOD(SetHandle, kMethodPrivate);
}

void ScriptPlayable::Describe(ClassBuilder<ScriptPlayable>& c)
{
    using Self = ScriptPlayable;
    c.Name("RovedEngine.Experimental.Director", "ScriptPlayable").Parent<Playable>().Constructor<&Self::Ctor>();
}

void GenericMixerPlayable::Describe(ClassBuilder<GenericMixerPlayable>& c)
{
    using Self = GenericMixerPlayable;
    // Sealed, unlike ScriptPlayable, so managed classes cannot derive from it.
    c.Name("RovedEngine.Experimental.Director", "GenericMixerPlayable")
        .Parent<Playable>()
        .Sealed()
        .Constructor<&Self::Ctor>();
}
} // namespace RovedEngine::Experimental::Director
