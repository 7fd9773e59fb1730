#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogDispatch.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/RegisterPhysics2DClasses.h"
#include "Tools/Fuzz/StoredObjects.h"
#include "Tools/SerializedFile/ToolStartup.h"

#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// libFuzzer target over the 2D physics data the player reads: the 2D settings and
// the box and polygon colliders in serialized files (every read kind the file calls
// for), checked as loading checks them, and collider paths given as raw points,
// decomposed into Box2D polygons. The first byte chooses.

namespace
{
bool SwallowConsole(int, const char*, va_list)
{
    return false;
}

void Decompose(const PolygonCollider2D& collider)
{
    dynamic_array<b2Shape*> shapes(kMemTempAlloc);
    (void)PolygonCollider2D::DecomposePaths(collider, shapes, Matrix4x4f());
}

void ReadObjects(const uint8_t* data, size_t size)
{
    ReadStoredObjects(data, size, {ClassID::Physics2DSettings, ClassID::BoxCollider2D, ClassID::PolygonCollider2D},
                      true,
                      [](int32_t classID, Object& object)
                      {
                          if (classID == ClassID::PolygonCollider2D)
                              Decompose(static_cast<PolygonCollider2D&>(object));
                          if (classID != ClassID::Physics2DSettings)
                              return;
                          const auto& settings = static_cast<Physics2DSettings&>(object);
                          for (int32_t a = 0; a < Physics2DSettings::kLayerCount; ++a)
                              (void)settings.GetIgnoreLayerCollision(a, (a * 7) % Physics2DSettings::kLayerCount);
                      });
}

// Paths as bytes: a point count byte, then that many x, y float pairs, repeated.
void ReadPaths(const uint8_t* data, size_t size)
{
    auto* collider = static_cast<PolygonCollider2D*>(
        Object::CreateByClassID(ClassID::PolygonCollider2D, 0, kMemBaseObject, kCreateObjectDefault));
    collider->ResetToDefaults();
    Polygon2D polygon;
    size_t at = 0;
    while (at < size && polygon.GetPathCount() < 16)
    {
        const size_t count = std::min<size_t>(data[at++], (size - at) / 8);
        Polygon2D::Path path(count);
        if (count > 0) // an empty path's storage may be null
            std::memcpy(path.data(), data + at, count * 8);
        at += count * 8;
        polygon.SetPathCount(polygon.GetPathCount() + 1);
        polygon.SetPath(int32_t(polygon.GetPathCount() - 1), path);
    }
    polygon.RepairNonFinitePoints();
    collider->GetPathDataForWrite() = polygon;
    Decompose(*collider);
    DeleteObject(collider);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartSerializedFileTool("Physics2DDataFuzzer", true);
    if (Object::GetRTTIByClassID(ClassID::Physics2DSettings) == nullptr)
    {
        RegisterRuntimePhysics2DClasses();
        RunClassRegistrations();
    }
    SetConsoleOutputHook(&SwallowConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        ReadObjects(data + 1, size - 1);
    else
        ReadPaths(data + 1, size - 1);
    return 0;
}
