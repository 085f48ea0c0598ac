/*
 * Holds the three global records that the session code shares program-wide.
 */
#include "base/connection/LocalData.h"

TLocalData LocalData;
TIniOptions IniOptions;
TAutoLoginData AutoLoginData;
