/*
 * Registers the two GI classes with the managed runtime, both sealed and with one static method
 * apiece, whose inline body makes the engine call.
 */
#include "Managed/Engine/GI/GlobalIllumination.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
void DynamicGI::Describe(ClassBuilder<DynamicGI>& c)
{
    using Self = DynamicGI;
    c.Name("RovedEngine", "DynamicGI").Sealed().RI2VAR_METHOD(get_outputUploadCount);
}

void LightProbes::Describe(ClassBuilder<LightProbes>& c)
{
    using Self = LightProbes;
    c.Name("RovedEngine", "LightProbes").Sealed().RI2VAR_METHOD(GetInterpolatedAmbient);
}
} // namespace RovedEngine
