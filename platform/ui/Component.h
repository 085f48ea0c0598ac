// TComponent moved to the run-time library (platform/rtl/Classes.h); this header keeps old includes working.
#pragma once

#include "Classes.h"
