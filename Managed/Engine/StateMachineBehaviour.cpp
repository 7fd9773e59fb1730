/*
 * Registers the animator state script base with its parent and constructor; it describes no
 * message methods.
 */
#include "Managed/Engine/StateMachineBehaviour.h"

using namespace ri2var;

namespace RovedEngine
{
void StateMachineBehaviour::Describe(ClassBuilder<StateMachineBehaviour>& c)
{
    c.Name("RovedEngine", "StateMachineBehaviour")
        .Parent<ScriptableObject>()
        .Constructor<&StateMachineBehaviour::Ctor>();
}
} // namespace RovedEngine
