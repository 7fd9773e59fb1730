#pragma once

// Base of classes whose instances have an identity of their own (engine objects,
// allocators, file-system handlers): they are never copied or assigned.
class NonCopyable
{
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};
