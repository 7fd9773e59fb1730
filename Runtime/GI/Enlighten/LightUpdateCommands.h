#pragma once

#include "External/GIKit/EnlightenUpdate.h"
#include "Runtime/Utilities/Hash/Hash128.h"

#include <cstring>

class Light;

// Tells the kit's update manager a realtime light's new state: the light becomes
// one of the kit's three light records, carried by the command of its kind.
namespace Enlighten
{
template <class Record> class UpdateLightCommandGeneric : public Command
{
public:
    UpdateLightCommandGeneric(const Record& record, const Hash128& id, bool directional)
        : m_Record(record), m_Id(id), m_FlagA(directional ? 1 : 0)
    {
    }
    void Execute(MultithreadCpuWorker* worker) const override { worker->UpdateLight(ToRecord()); }
    LightUpdateRecord ToRecord() const
    {
        LightUpdateRecord record;
        std::memcpy(static_cast<void*>(&record.id), &m_Id, 16);
        record.light = &m_Record;
        record.valueA = m_ValueA;
        record.valueB = m_ValueB;
        record.flagA = m_FlagA;
        record.flagB = m_FlagB;
        return record;
    }
    const Record& GetLightRecord() const { return m_Record; }

private:
    uint64_t m_Header = sizeof(UpdateLightCommandGeneric);
    Record m_Record;
    Hash128 m_Id;
    uint8_t m_FlagA;
    uint8_t m_FlagB = 1;
    int32_t m_ValueA = 0;
    int32_t m_ValueB = 1;
};

template <class C> void SendWorkerCommandCopy(MultithreadCpuWorker& worker, const C& command)
{
    worker.SendCopy(command);
}

static_assert(sizeof(UpdateLightCommandGeneric<PointLight>) == 112);
static_assert(sizeof(UpdateLightCommandGeneric<DirectionalLight>) == 112);
static_assert(sizeof(UpdateLightCommandGeneric<Spotlight>) == 144);
} // namespace Enlighten

// The kit records of a light; false for an area light. Point and spot records
// carry the runtime manager's falloff table (none without a runtime: the worker's).
bool MakePointLightRecord(const Light& light, Enlighten::PointLight& record);
bool MakeSpotlightRecord(const Light& light, Enlighten::Spotlight& record);
bool MakeDirectionalLightRecord(const Light& light, Enlighten::DirectionalLight& record);

// Issues (queues or applies) the light's update; false without an update manager,
// with bounce intensity 0 or for an area light.
bool IssueLightUpdate(const Hash128& id, const Light& light, Enlighten::MultithreadCpuUpdateManager* manager);
