// The error log's hook in tests: collects the lines the log hands on to the main window while a TLogSpy lives.
// Needs the base package's error log (Stemwerk).
#pragma once

#include "base/utils/ErrLogUtils.h"

#include <QtCore/QStringList>

class TLogSpy {
public:
    TLogSpy()
    {
        SetWriteToLogHook([this](const QString &s) { lines << s; });
    }
    ~TLogSpy() { SetWriteToLogHook({}); }
    TLogSpy(const TLogSpy &) = delete;
    TLogSpy &operator=(const TLogSpy &) = delete;
    QStringList lines;
};
