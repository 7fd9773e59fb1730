#pragma once

// Sample.Die: the die the sample scene drops onto its floor. It counts the fixed
// steps since it started and logs the one in which it first lands on something.

#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Physics/Physics.h"

namespace Sample
{
struct Die : RovedEngine::MonoBehaviour
{
    int32_t m_FixedSteps;
    bool m_Landed;

    void FixedUpdate();
    void OnCollisionEnter(RovedEngine::Collision* collision);

    static void Describe(ri2var::ClassBuilder<Die>& c);
};

constexpr const char kDieClassName[] = "Die";
} // namespace Sample
