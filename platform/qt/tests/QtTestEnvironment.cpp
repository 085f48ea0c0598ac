// The renderer tests of this executable share one QApplication for the run (testkit/QtFixture.h).
#include "testkit/QtFixture.h"

static ::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
