/*
 * Turns a light into the update record of its kind and hands that to the update manager.
 * IssueLightUpdate chooses the kind from the light's type, has the matching Make function fill a
 * local record, and passes it to Issue, which wraps it in a command that is either queued for the
 * worker thread or applied at once. Nothing is kept here between calls, so each update carries the
 * full state of the light.
 */
#include "Runtime/GI/Enlighten/LightUpdateCommands.h"

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kTwoPi = 6.28318530718f;

// Colour × intensity × bounce, gamma-to-linear whatever the colour space; alpha plain.
void LightColour(const Light& light, float colour[4])
{
    const SharedLightData& data = light.GetLightData();
    // Intensity and bounce scale the colour before the conversion, so the curve applies to the
    // product and not to the colour alone.
    const float s = data.m_Intensity * light.GetBounceIntensity();
    colour[0] = GammaToLinearSpace(data.m_Color.r * s);
    colour[1] = GammaToLinearSpace(data.m_Color.g * s);
    colour[2] = GammaToLinearSpace(data.m_Color.b * s);
    colour[3] = data.m_Color.a * s;
}

void Position(const Light& light, float position[4])
{
    // The position comes from the light's shader parameters while Direction reads the transform,
    // so both must be current when a record is made.
    const Vector4f& p = light.GetLightData().m_ShaderParams.position;
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
    position[3] = 1.0f;
}

// The forward axis (local +z) of the light's rotation.
void Direction(const Light& light, float direction[4])
{
    GameObject* gameObject = light.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    const Quaternionf q = transform != nullptr ? transform->GetRotation() : Quaternionf{};
    // This is the third column of the rotation matrix and expects a unit quaternion. A quarter
    // turn about y, q = (0, 0.7071, 0, 0.7071), gives (1, 0, 0).
    direction[0] = 2.0f * (q.x * q.z + q.w * q.y);
    direction[1] = 2.0f * (q.y * q.z - q.w * q.x);
    direction[2] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    direction[3] = 0.0f;
}
} // namespace

namespace
{
const Enlighten::FalloffTable* RuntimeFalloffTable()
{
    EnlightenRuntimeManager* runtime = GetEnlightenRuntimeManager();
    return runtime != nullptr ? runtime->GetLightFalloffTable() : nullptr;
}
} // namespace

bool MakePointLightRecord(const Light& light, Enlighten::PointLight& record)
{
    record = Enlighten::PointLight{};
    Position(light, record.position);
    LightColour(light, record.colour);
    record.range = light.GetLightData().m_Range;
    record.falloff = RuntimeFalloffTable();
    return true;
}

bool MakeSpotlightRecord(const Light& light, Enlighten::Spotlight& record)
{
    record = Enlighten::Spotlight{};
    const float spotAngle = light.GetLightData().m_SpotAngle;
    Position(light, record.position);
    Direction(light, record.direction);
    LightColour(light, record.colour);
    record.range = light.GetLightData().m_Range;
    record.outerAngle = spotAngle / 360.0f * kTwoPi;
    // The tangent of the half angle is scaled, not the angle, so the inner cone's radius is
    // 0.71875 of the outer one's at every distance. A spot angle of 60 degrees gives an outer
    // angle of 1.047 and an inner one of about 0.787 radians (45.07 degrees).
    record.innerAngle = 2.0f * std::atan(std::tan(spotAngle * 0.5f / 360.0f * kTwoPi) * 0.71875f);
    record.falloff = RuntimeFalloffTable();
    return true;
}

bool MakeDirectionalLightRecord(const Light& light, Enlighten::DirectionalLight& record)
{
    record = Enlighten::DirectionalLight{};
    Direction(light, record.direction);
    LightColour(light, record.colour);
    return true;
}

namespace
{
// The command holds its own copy of the record, and ToRecord points into that copy. The worker
// therefore gets a copy of the command and calls ToRecord on it in Execute; a pointer taken here
// would refer to a local that is gone by then.
template <class Record>
void Issue(const Record& record, const Hash128& id, bool directional, Enlighten::MultithreadCpuUpdateManager& manager)
{
    const Enlighten::UpdateLightCommandGeneric<Record> command(record, id, directional);
    if (manager.HasWorkerThread())
        Enlighten::SendWorkerCommandCopy(manager, command);
    else
        manager.UpdateLight(command.ToRecord());
}
} // namespace

bool IssueLightUpdate(const Hash128& id, const Light& light, Enlighten::MultithreadCpuUpdateManager* manager)
{
    // Tested before a record is built: on false nothing was sent, and the manager keeps whatever
    // state it had for this id.
    if (manager == nullptr || light.GetBounceIntensity() == 0.0f)
        return false;
    switch (light.GetLightData().m_Type)
    {
    case kLightSpot:
    {
        Enlighten::Spotlight record;
        MakeSpotlightRecord(light, record);
        Issue(record, id, false, *manager);
        return true;
    }
    case kLightDirectional:
    {
        Enlighten::DirectionalLight record;
        MakeDirectionalLightRecord(light, record);
        Issue(record, id, true, *manager);
        return true;
    }
    case kLightPoint:
    {
        Enlighten::PointLight record;
        MakePointLightRecord(light, record);
        Issue(record, id, false, *manager);
        return true;
    }
    default:
        return false;
    }
}
