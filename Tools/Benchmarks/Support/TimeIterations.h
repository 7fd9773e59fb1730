#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Runs the body once per benchmark iteration and returns the wall-clock seconds
// one iteration took, for summaries that compare figures of separate benchmarks.
template <typename Body> double TimeIterations(benchmark::State& state, Body body)
{
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / double(state.iterations());
}
