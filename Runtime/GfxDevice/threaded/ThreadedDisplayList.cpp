/*
 * Keeps a private copy of a recorded command stream and a counted reference to each list it calls,
 * so destroying an outer list lets go of its inner ones.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include "Runtime/Core/Allocator/Memory.h"

#include <cstring>

ThreadedDisplayList* ThreadedDisplayList::Create(const void* bytes, size_t size)
{
    return NewWithLabel<ThreadedDisplayList>(kMemGfxDevice, bytes, size);
}

ThreadedDisplayList::ThreadedDisplayList(const void* bytes, size_t size) : m_Bytes(size)
{
    if (size != 0)
        std::memcpy(m_Bytes.data(), bytes, size);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* inner : m_InnerLists)
        inner->Release();
}

void ThreadedDisplayList::Release()
{
    ThreadSharedObject::Release(kMemGfxDevice);
}

void ThreadedDisplayList::KeepInnerList(ThreadedDisplayList* inner)
{
    // Pairs with the Release in the destructor; a list kept twice is retained twice and released
    // twice.
    inner->Retain();
    m_InnerLists.push_back(inner);
}

void ThreadedDisplayList::SetShaderState(const bool active[6])
{
    m_HasShaderState = true;
    std::memcpy(m_ActivePrograms, active, sizeof(m_ActivePrograms));
}
