#pragma once

#include "External/GIKit/EnlightenUpdate.h"

// The commands by which the engine changes a kit system or probe set on the
// worker's own thread. Each holds the member function to call on its target and
// the parameter to pass; SendWorkerCommand queues it for a worker with a thread of
// its own or runs it at once.
namespace Enlighten
{
template <class Parameter> class WorkerFunctionParameterCommand;

template <> class WorkerFunctionParameterCommand<CopyInputLightingBufferInfo> : public Command
{
public:
    using Function = void (MultithreadCpuWorker::*)(CopyInputLightingBufferInfo*);
    WorkerFunctionParameterCommand(Function function, const CopyInputLightingBufferInfo& parameter)
        : m_Function(function), m_Parameter(parameter)
    {
    }
    void Execute(MultithreadCpuWorker* worker) const override
    {
        CopyInputLightingBufferInfo parameter = m_Parameter;
        (worker->*m_Function)(&parameter);
    }

private:
    Function m_Function;
    CopyInputLightingBufferInfo m_Parameter;
};

template <class Target, class Parameter> class SetParameterCommand;

// Finds the target among the worker's systems or probe sets and calls the member
// function on it; an absent target is left alone.
template <class Target> Target* FindCommandTarget(MultithreadCpuWorker* worker, const Geo::GeoGuid& id)
{
    if constexpr (std::is_same_v<Target, BaseSystem>)
        return worker->FindSystem(id);
    else
        return worker->FindProbeSet(id);
}

template <class Target> class SetParameterCommand<Target, Geo::GeoGuid> : public Command
{
public:
    using Function = void (Target::*)(Geo::u64, Geo::u64);
    SetParameterCommand(const Geo::GeoGuid& target, const Geo::GeoGuid& parameter, Function function)
        : m_Target(target), m_Parameter(parameter), m_Function(function)
    {
    }
    void Execute(MultithreadCpuWorker* worker) const override
    {
        if (Target* target = FindCommandTarget<Target>(worker, m_Target))
            (target->*m_Function)(m_Parameter.A, m_Parameter.B);
    }

private:
    Geo::GeoGuid m_Target;
    Geo::GeoGuid m_Parameter;
    Function m_Function;
};

template <> class SetParameterCommand<BaseSystem, SystemAlbedoData> : public Command
{
public:
    using Function = void (BaseSystem::*)(const SystemAlbedoData*);
    SetParameterCommand(const Geo::GeoGuid& target, const SystemAlbedoData& parameter, Function function)
        : m_Target(target), m_Parameter(parameter), m_Function(function)
    {
    }
    void Execute(MultithreadCpuWorker* worker) const override
    {
        if (BaseSystem* target = worker->FindSystem(m_Target))
        {
            const SystemAlbedoData parameter = m_Parameter;
            (target->*m_Function)(&parameter);
        }
    }

private:
    Geo::GeoGuid m_Target;
    SystemAlbedoData m_Parameter;
    Function m_Function;
};

static_assert(sizeof(WorkerFunctionParameterCommand<CopyInputLightingBufferInfo>) == 48);
static_assert(sizeof(SetParameterCommand<BaseSystem, SystemAlbedoData>) == 88);
static_assert(sizeof(SetParameterCommand<BaseSystem, Geo::GeoGuid>) == 56);
static_assert(sizeof(SetParameterCommand<BaseProbeSet, Geo::GeoGuid>) == 56);

// Queues the command for a worker that runs on a thread of its own (it runs later,
// in queue order) or runs it now on the caller's thread. Never waits: a caller that
// needs the effect flushes the update manager afterwards.
template <class C> void SendWorkerCommand(MultithreadCpuWorker& worker, const C& command)
{
    worker.Send<C>(command);
}
} // namespace Enlighten
