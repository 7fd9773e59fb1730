#pragma once

// Every byte the kit keeps comes through the memory hooks the host installed
// (Memory_Initialize), tagged with its memory type; without hooks, from malloc.

#include "External/SoundSystem/SoundSystem.h"

#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace SoundSystem::Kit
{
void* Allocate(size_t size, uint32_t type);
void* Reallocate(void* pointer, size_t size, uint32_t type);
void Free(void* pointer, uint32_t type);

template <typename T, typename... Args> T* New(uint32_t type, Args&&... args)
{
    void* memory = Allocate(sizeof(T), type);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}

template <typename T> void Delete(T* object, uint32_t type)
{
    if (object == nullptr)
        return;
    object->~T();
    Free(object, type);
}

// A standard allocator over the hooks, for the kit's containers.
template <typename T, uint32_t Type = kMemoryNormal> struct Allocator
{
    using value_type = T;
    template <typename U> struct rebind
    {
        using other = Allocator<U, Type>;
    };
    Allocator() = default;
    template <typename U> Allocator(const Allocator<U, Type>&) {}
    T* allocate(size_t count)
    {
        void* memory = Allocate(count * sizeof(T), Type);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) { Free(pointer, Type); }
    template <typename U> bool operator==(const Allocator<U, Type>&) const { return true; }
};

template <typename T, uint32_t Type = kMemoryNormal> using Vector = std::vector<T, Allocator<T, Type>>;
using String = std::basic_string<char, std::char_traits<char>, Allocator<char>>;

// A fixed block of floats for the mixer and the decoders (allocated once, never resized).
class FloatBlock
{
public:
    FloatBlock() = default;
    FloatBlock(const FloatBlock&) = delete;
    FloatBlock& operator=(const FloatBlock&) = delete;
    ~FloatBlock() { Reset(0); }

    // Zeroed; false when the memory is refused.
    bool Reset(size_t count, uint32_t type = kMemoryDSPBuffer);
    float* Data() { return m_Data; }
    const float* Data() const { return m_Data; }
    size_t Size() const { return m_Count; }

private:
    float* m_Data = nullptr;
    size_t m_Count = 0;
    uint32_t m_Type = kMemoryDSPBuffer;
};
} // namespace SoundSystem::Kit
