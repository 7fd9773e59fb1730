/*
 * Keeps the registered vehicles in one shared state and stamps each vehicle's index into the query
 * filter words of its shapes. Registration hands out the index, which also selects the vehicle's
 * wheel results. A change to a vehicle's shapes is only marked; the next UpdateVehicles stamps the
 * marked vehicles and empties the marks. Indices stay valid until the state is released, since
 * vehicles are only ever added in between.
 */
#include "Runtime/Physics/PhysicsVehicles.h"

#include "Runtime/Physics/Collider.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <algorithm>

using namespace PhysicsKit;

namespace
{
constexpr size_t kInitialDirtyBits = 256;
constexpr size_t kShapeBatch = 8;

// vehicles and wheelResults run in parallel, both indexed by vehicle. dirtyVehicles lists the
// marked indices in order, and dirtyBits keeps an index from being listed twice.
struct VehicleState
{
    dynamic_array<Vehicle*> vehicles{kMemPhysics};
    dynamic_array<dynamic_array<WheelQueryResult>> wheelResults{kMemPhysics};
    dynamic_array<int32_t> dirtyVehicles{kMemPhysics};
    dynamic_array<bool> dirtyBits{kMemPhysics};
};

VehicleState gVehicles;

// The upper half of query word 2 holds the vehicle's index + 1 (0: no vehicle).
void MarkQueryWord(Shape& shape, int32_t vehicleIndex)
{
    FilterData data = shape.getQueryFilterData();
    // For vehicle 2, a word of 0x0005ABCD becomes 0x0003ABCD: the lower half is kept and the old
    // index replaced.
    data.word2 = (data.word2 & 0xFFFFu) | (uint32_t(vehicleIndex + 1) << 16);
    shape.setQueryFilterData(data);
}

void MarkVehicleShapes(const Vehicle& vehicle, int32_t vehicleIndex)
{
    if (vehicle.actor != nullptr)
    {
        Shape* shapes[kShapeBatch];
        const uint32_t total = vehicle.actor->getNbShapes();
        // Reads the shapes eight at a time; 20 shapes arrive as 8, 8 and 4.
        for (uint32_t start = 0; start < total; start += kShapeBatch)
        {
            const uint32_t count = vehicle.actor->getShapes(shapes, kShapeBatch, start);
            for (uint32_t i = 0; i < count; ++i)
                MarkQueryWord(*shapes[i], vehicleIndex);
        }
    }
    // The wheels are stamped from the vehicle's own list, so they are reached even when the actor
    // is null. A shape on both lists simply gets the same word twice.
    for (uint32_t w = 0; w < vehicle.wheelCount; ++w)
    {
        if (vehicle.wheelShapes[w] != nullptr)
            MarkQueryWord(*vehicle.wheelShapes[w], vehicleIndex);
    }
}
} // namespace

void PrepareVehicleState()
{
    ReleaseVehicleState();
    gVehicles.dirtyBits.resize(kInitialDirtyBits, false);
}

void ReleaseVehicleState()
{
    gVehicles.vehicles.clear();
    gVehicles.wheelResults.clear();
    gVehicles.dirtyVehicles.clear();
    std::fill(gVehicles.dirtyBits.begin(), gVehicles.dirtyBits.end(), false);
}

int32_t RegisterVehicle(Vehicle& vehicle)
{
    // Only the address is kept, so the vehicle must outlive its registration. Its wheelCount must
    // already be set, because the result row is sized from it here.
    gVehicles.vehicles.push_back(&vehicle);
    dynamic_array<WheelQueryResult>& results = gVehicles.wheelResults.emplace_back(kMemPhysics);
    results.resize(vehicle.wheelCount, WheelQueryResult{});
    return int32_t(gVehicles.vehicles.size() - 1);
}

int32_t GetVehicleCount()
{
    return int32_t(gVehicles.vehicles.size());
}

WheelQueryResult* GetWheelQueryResults(int32_t vehicleIndex)
{
    if (vehicleIndex < 0 || vehicleIndex >= GetVehicleCount())
        return nullptr;
    return gVehicles.wheelResults[size_t(vehicleIndex)].data();
}

void MarkVehicleDirty(int32_t vehicleIndex)
{
    if (vehicleIndex < 0)
        return;
    // Grows at least twofold: with 256 bits, index 300 gives 512 and index 600 gives 601.
    if (size_t(vehicleIndex) >= gVehicles.dirtyBits.size())
        gVehicles.dirtyBits.resize(std::max(size_t(vehicleIndex) + 1, gVehicles.dirtyBits.size() * 2),
                                               false);
    if (gVehicles.dirtyBits[size_t(vehicleIndex)])
        return;
    gVehicles.dirtyBits[size_t(vehicleIndex)] = true;
    gVehicles.dirtyVehicles.push_back(vehicleIndex);
}

bool IsAnyVehicleDirty()
{
    return !gVehicles.dirtyVehicles.empty();
}

void ForgetColliderInWheelHits(const Collider& collider)
{
    const Shape* shape = collider.GetShape();
    if (shape == nullptr)
        return;
    for (dynamic_array<WheelQueryResult>& results : gVehicles.wheelResults)
    {
        for (WheelQueryResult& result : results)
        {
            if (result.tireContactShape != shape)
                continue;
            result.tireContactShape = nullptr;
            result.tireContactActor = nullptr;
            result.isInAir = true;
        }
    }
}

void UpdateVehicles(float)
{
    for (int32_t index : gVehicles.dirtyVehicles)
    {
        if (!gVehicles.dirtyBits[size_t(index)])
            continue;
        gVehicles.dirtyBits[size_t(index)] = false;
        // An index can be marked without a vehicle being registered under it; such a mark is
        // dropped.
        if (index < GetVehicleCount())
            MarkVehicleShapes(*gVehicles.vehicles[size_t(index)], index);
    }
    gVehicles.dirtyVehicles.clear();
    std::fill(gVehicles.dirtyBits.begin(), gVehicles.dirtyBits.end(), false);
    // The kit has no suspension or tyre model: with the filter words set there is
    // nothing more a step can do for a vehicle.
}
