// The base package: its parts are linked in whole from the folder libraries (see CMakeLists.txt).
extern "C" const char *StemwerkPackageName() { return "Stemwerk"; }
