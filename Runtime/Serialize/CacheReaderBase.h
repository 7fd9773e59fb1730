#pragma once

#include <cstdint>
#include <string>

// A source of fixed-size blocks for CacheStreamReader: a file read in blocks, or
// blocks already in memory. One block is locked at a time.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // Copies size bytes from the absolute position, past the block cache.
    virtual void DirectRead(void* buffer, uint64_t position, uint64_t size) = 0;
    // Makes the block available; its bytes are [begin, end).
    virtual void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    // A name for messages.
    virtual std::string GetPathName() const = 0;
    virtual uint64_t GetFileLength() const = 0;
    // Contiguous data, for the sources that have it; null (with an error) otherwise.
    virtual void* GetAddressOfMemory();
};

// Copies size bytes at an absolute position of the source, block by block through
// the cache; bytes beyond the source's length read as zeros.
void ReadCacheReaderAt(CacheReaderBase& reader, void* destination, uint64_t position, uint64_t size);

// A sink of fixed-size blocks for CacheStreamWriter.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // Announces the total number of bytes written.
    virtual bool InitWriting(uint64_t size) = 0;
    virtual bool CompleteWriting() = 0;
    virtual void LockCacheBlock(int32_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int32_t block) = 0;
    virtual uint64_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual uint64_t GetFileLength() const = 0;
    virtual void* GetAddressOfMemory();
};
