/*
 * Numbers free-callable event slots atomically, so concurrent binds get different identities.
 */
#include "platform/rtl/Events.h"

#include <atomic>

uint64_t corvan_detail::NextCallableSerial()
{
    // Starts at 1 because bound-member and nil slots keep serial 0.
    static std::atomic<uint64_t> next{1};
    return next++;
}
