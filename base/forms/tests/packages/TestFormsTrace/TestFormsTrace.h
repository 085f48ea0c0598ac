// What the test packages did, in order: "init <unit>", "fin <unit>", "<class>.<handler>"; also written to the
// standard error when the environment variable TESTFORMS_TRACE_STDERR is set.
#pragma once

#include <QtCore/QStringList>

__attribute__((visibility("default"))) void TestFormsTrace(const QString &Line);
// The lines so far; the record starts empty again.
__attribute__((visibility("default"))) QStringList TestFormsTraceTake();
