#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"

#include <vector>

// Blocks of the instance-ID map that a writer replaced or emptied while the main
// thread, the only reader that takes no lock, may still be reading them. Writers
// hold the registry lock, so a block retired on the main thread is freed at once
// (the main thread is not reading while it writes); one retired on another thread
// is kept until the main thread's next change of the map.
class MainThreadRetiredBlocks
{
public:
    explicit MainThreadRetiredBlocks(MemoryLabel label) : m_Label(label) {}
    ~MainThreadRetiredBlocks();
    MainThreadRetiredBlocks(const MainThreadRetiredBlocks&) = delete;
    MainThreadRetiredBlocks& operator=(const MainThreadRetiredBlocks&) = delete;

    void Retire(void* block);
    // Called by every writer before it changes the map: on the main thread, frees
    // the blocks kept so far.
    void ReleaseOnMainThread();

private:
    MemoryLabel m_Label;
    std::vector<void*> m_Kept;
};
