// The event slots moved to the run-time library (platform/rtl/Events.h); this header keeps old includes working.
#pragma once

#include "../rtl/Events.h"
