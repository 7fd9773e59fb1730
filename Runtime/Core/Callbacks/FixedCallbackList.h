#pragma once

#include <cstdint>

// Logs the refusal of a registration into a full list.
void ReportCallbackRegistrationFailure();

// A fixed-capacity list of plain callbacks: the unit of every engine-wide event.
// Entries registered with user data receive it as their first argument.
// Constant-initialised, so lists in static storage are usable before any
// static constructor runs; registering and invoking never allocate.
template <typename... Args>
class FixedCallbackList
{
public:
    using Callback = void (*)(Args...);
    using CallbackWithUserData = void (*)(void* userData, Args...);
    static constexpr uint32_t kMaxCallback = 64;

    constexpr FixedCallbackList() = default;

    // Exactly one of function and functionWithUserData is given. Refused (and
    // logged) when the list is full; returns whether the entry was added.
    bool Register(Callback function, CallbackWithUserData functionWithUserData = nullptr, void* userData = nullptr)
    {
        if (m_Count == kMaxCallback)
        {
            ReportCallbackRegistrationFailure();
            return false;
        }
        m_Entries[m_Count++] = CallbackEntry{function, functionWithUserData, userData};
        return true;
    }

    bool Register(CallbackWithUserData functionWithUserData, void* userData)
    {
        return Register(nullptr, functionWithUserData, userData);
    }

    // Removes the first entry with this function; later entries move down.
    void Unregister(Callback function) { RemoveFirst([&](const CallbackEntry& e) { return e.function == function; }); }
    void Unregister(CallbackWithUserData function)
    {
        RemoveFirst([&](const CallbackEntry& e) { return e.function == nullptr && e.functionWithUserData == function; });
    }
    // The entry of this function registered with this user data: several objects
    // may share one function, and each must remove only its own entry.
    void Unregister(CallbackWithUserData function, void* userData)
    {
        RemoveFirst([&](const CallbackEntry& e) {
            return e.function == nullptr && e.functionWithUserData == function && e.userData == userData;
        });
    }

    // Calls every entry in registration order. The count is re-read after each
    // call, so an entry registered during the walk is called in the same walk.
    void Invoke(Args... args)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            const CallbackEntry entry = m_Entries[i];
            if (entry.function != nullptr)
                entry.function(args...);
            else
                entry.functionWithUserData(entry.userData, args...);
        }
    }

    uint32_t GetCount() const { return m_Count; }

private:
    struct CallbackEntry
    {
        Callback function = nullptr;
        CallbackWithUserData functionWithUserData = nullptr;
        void* userData = nullptr;
    };

    template <typename Match>
    void RemoveFirst(Match match)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (!match(m_Entries[i]))
                continue;
            for (uint32_t j = i + 1; j < m_Count; ++j)
                m_Entries[j - 1] = m_Entries[j];
            --m_Count;
            m_Entries[m_Count] = CallbackEntry{};
            return;
        }
    }

    CallbackEntry m_Entries[kMaxCallback] = {};
    uint32_t m_Count = 0;
};
