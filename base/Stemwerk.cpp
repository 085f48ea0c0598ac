// The base package: its parts are linked in whole from the folder libraries (see CMakeLists.txt).
#include "utils/StemwerkExport.h"

extern "C" STEMWERK_API const char *StemwerkPackageName() { return "Stemwerk"; }
