#pragma once

#include "External/ManagedRuntime/Runtime.h"

#include <cstddef>
#include <functional>
#include <string>

// A base for fixtures that keep managed objects in their members: the fixture
// itself is made where the collector looks, so a collection in the middle of a
// test never frees what the fixture still holds (the process's own heap is not
// scanned).
struct ManagedObjectsInMembers
{
    static void* operator new(std::size_t size) { return ri2var::AllocateUncollectable(size); }
    static void operator delete(void* memory) { ri2var::FreeScanned(memory); }
};

// Runs the function on a new thread attached to the managed runtime and waits for
// it: references it leaves behind are on no stack the test still uses, so the
// conservative collector cannot mistake a stale stack word for one.
void RunOnAttachedThread(const std::function<void()>& function);

// Collects (letting the finalizers run) until the predicate holds, for at most a
// few seconds; returns whether it held.
bool CollectUntil(const std::function<bool()>& predicate);

// "Full.ClassName: message" of the managed exception the function raises, or
// "no exception".
std::string ManagedExceptionOf(const std::function<void()>& function);
