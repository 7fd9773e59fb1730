#pragma once

// The scripting bridge of 2D physics: the cache of the managed 2D classes the
// engine builds objects of, and the six internal calls.

#include "Runtime/BaseClasses/ScriptingTypes.h"

struct Physics2DScriptingClasses
{
    ScriptingClassPtr collision2D = nullptr;
    ScriptingClassPtr contactPoint2D = nullptr;
    ScriptingClassPtr raycastHit2D = nullptr;
};

const Physics2DScriptingClasses& GetPhysics2DScriptingClasses();
void RegisterPhysics2DInternalCalls();
