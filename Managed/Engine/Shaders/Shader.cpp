/*
 * Registers the shader class with the managed runtime, exposing its two static lookups by name.
 */
#include "Managed/Engine/Shaders/Shader.h"

using namespace ri2var;

namespace RovedEngine
{
void Shader::Describe(ClassBuilder<Shader>& c)
{
    using Self = Shader;
    c.Name("RovedEngine", "Shader").Parent<Object>().Sealed().RI2VAR_METHOD(Find).RI2VAR_METHOD(PropertyToID);
}
} // namespace RovedEngine
