// The Qt core application of a test run: tests of sockets, timers and posted events need one. Made once, on
// first use, and kept for the run (a test with widgets uses the QApplication of QtFixture.h instead).
#pragma once

class QCoreApplication;

QCoreApplication *EnsureCoreApplication();
