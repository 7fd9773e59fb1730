/*
 * Delivers named notifications to registered handlers, synchronously on the posting thread.
 * Registrations sit in one list under a mutex, in the order they were added. Posting copies the
 * matching ones out and calls them with the mutex released, so a removal must also reach the
 * copies: it erases the entry from the list and sets a flag that the delivery checks before each
 * call.
 */
#include "External/Foundation/NSNotificationCenter.h"

#include <atomic>

// Shared between the list and the snapshots of running deliveries. The flag is atomic because a
// delivery reads it without the mutex that removal holds while writing it.
struct NSNotificationCenter::Registration
{
    const void* observer;
    Handler handler;
    std::string name;
    const void* object;
    std::atomic<bool> removed{false};

    // An empty name or a null object in the registration matches anything. One made for "Saved"
    // with a null object hears "Saved" from every sender.
    bool Hears(const NSNotification& notification) const
    {
        return (name.empty() || name == notification.name) && (object == nullptr || object == notification.object);
    }
};

NSNotificationCenter& NSNotificationCenter::DefaultCenter()
{
    // Never destroyed: observers that are statics themselves remove their
    // registrations at exit, in whatever order the statics go.
    static NSNotificationCenter* center = new NSNotificationCenter;
    return *center;
}

void NSNotificationCenter::AddObserver(const void* observer, Handler handler, std::string_view name, const void* object)
{
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->handler = std::move(handler);
    registration->name = std::string(name);
    registration->object = object;
    // Locked only for the insertion; appending at the end is what keeps delivery in the order of
    // registration.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Registrations.push_back(std::move(registration));
}

void NSNotificationCenter::RemoveObserver(const void* observer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::erase_if(m_Registrations,
                  [observer](const std::shared_ptr<Registration>& registration)
                  {
                      if (registration->observer != observer)
                          return false;
                      // Reaches deliveries already under way, whose snapshots still hold this
                      // registration after it leaves the list.
                      registration->removed = true;
                      return true;
                  });
}

void NSNotificationCenter::RemoveObserver(const void* observer, std::string_view name, const void* object)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::erase_if(m_Registrations,
                  [&](const std::shared_ptr<Registration>& registration)
                  {
                      // Wildcards count on the side of the request only. Removing "Saved" leaves
                      // the observer's registration for all names in place, since its empty name
                      // differs from "Saved"; an empty name here removes both.
                      if (registration->observer != observer || (!name.empty() && registration->name != name) ||
                          (object != nullptr && registration->object != object))
                          return false;
                      registration->removed = true;
                      return true;
                  });
}

void NSNotificationCenter::PostNotification(const NSNotification& notification)
{
    // Handlers run without the lock so that they can post, add and remove;
    // the snapshot keeps each registration alive until its turn.
    std::vector<std::shared_ptr<Registration>> listeners;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const std::shared_ptr<Registration>& registration : m_Registrations)
            if (registration->Hears(notification))
                listeners.push_back(registration);
    }
    // The flag is read at each registration's turn, not once up front, so a handler can still
    // silence those after it.
    for (const std::shared_ptr<Registration>& registration : listeners)
        if (!registration->removed)
            registration->handler(notification);
}

void NSNotificationCenter::PostNotificationName(std::string_view name, const void* object, NSUserInfo userInfo)
{
    PostNotification(NSNotification{std::string(name), object, std::move(userInfo)});
}

size_t NSNotificationCenter::ObserverCount(const void* observer) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (observer == nullptr)
        return m_Registrations.size();
    size_t count = 0;
    for (const std::shared_ptr<Registration>& registration : m_Registrations)
        if (registration->observer == observer)
            ++count;
    return count;
}
