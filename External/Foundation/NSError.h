#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A platform error: its domain and code, the sentence that describes it and
// the reason behind it (empty when none is known).
struct NSError
{
    std::string domain;
    int64_t code = 0;
    std::string localizedDescription;
    std::string localizedFailureReason;
};
using NSErrorRef = std::shared_ptr<const NSError>;

inline NSErrorRef MakeNSError(std::string domain, int64_t code, std::string description, std::string reason = {})
{
    return std::make_shared<const NSError>(NSError{std::move(domain), code, std::move(description), std::move(reason)});
}
