#include "Runtime/BaseClasses/MainThreadRetiredBlocks.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

MainThreadRetiredBlocks::~MainThreadRetiredBlocks()
{
    for (void* block : m_Kept)
        FreeWithLabel(block, m_Label);
}

void MainThreadRetiredBlocks::Retire(void* block)
{
    if (CurrentThreadIsMainThread())
        FreeWithLabel(block, m_Label);
    else
        m_Kept.push_back(block);
}

void MainThreadRetiredBlocks::ReleaseOnMainThread()
{
    if (m_Kept.empty() || !CurrentThreadIsMainThread())
        return;
    for (void* block : m_Kept)
        FreeWithLabel(block, m_Label);
    m_Kept.clear();
}
