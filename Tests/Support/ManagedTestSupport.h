#pragma once

#include "External/ManagedRuntime/Runtime.h"

#include <functional>
#include <string>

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
