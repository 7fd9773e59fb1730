#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A notification's extra data by key (the platform's user-info dictionary).
// Values are of any type; readers take them with std::any_cast.
using NSUserInfo = std::map<std::string, std::any, std::less<>>;

struct NSNotification
{
    std::string name;
    // The sender, compared by identity; may be null.
    const void* object = nullptr;
    NSUserInfo userInfo;
};

// Named notifications delivered synchronously to their observers, on the thread
// that posts them, in the order the observers were added.
//
// An observer is any object, identified by its address; it registers a handler
// per notification name (empty name: every notification) and sender (null: any
// sender). An observer removed while a notification is being delivered (also
// by another observer's handler, for example from its destructor) is not called
// afterwards; one added during a delivery hears the next notification.
// Observers must be removed before they are destroyed.
class NSNotificationCenter
{
public:
    using Handler = std::function<void(const NSNotification&)>;

    static NSNotificationCenter& DefaultCenter();

    void AddObserver(const void* observer, Handler handler, std::string_view name, const void* object = nullptr);
    // Removes every registration of the observer.
    void RemoveObserver(const void* observer);
    // Removes the observer's registrations for that name (empty: every name) and
    // that sender (null: every sender).
    void RemoveObserver(const void* observer, std::string_view name, const void* object = nullptr);

    void PostNotification(const NSNotification& notification);
    void PostNotificationName(std::string_view name, const void* object, NSUserInfo userInfo = {});

    // Number of registrations of the observer (all of them when null).
    size_t ObserverCount(const void* observer = nullptr) const;

private:
    struct Registration;

    mutable std::mutex m_Mutex;
    std::vector<std::shared_ptr<Registration>> m_Registrations;
};
