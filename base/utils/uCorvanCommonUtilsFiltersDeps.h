// What the filter routines need from the rest of the system: the error log, the plain message box, the
// relative-interval evaluation and today's date. Each is one replaceable function so tests can watch and
// script them. The defaults: the error log through TELException, ShowMessage of the UI service,
// GenerateIntervalData and the run-time clock's Date().
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <functional>

struct STEMWERK_API TFilterListsDeps {
    // Writes one entry to the error log under the procedure name.
    std::function<void(const QString &procName, const QString &message)> LogError;
    // Shows a plain message box with the text.
    std::function<void(const QString &text)> ShowMessage;
    // Evaluates a relative interval ("-7D", "1M", "Г2"): 0 with DateText = "yyyymmdd", or -1.
    std::function<int(const QString &interval, QString &dateText)> IntervalDate;
    // Today's date.
    std::function<QDate()> Today;
};

// The services in use; tests replace members and restore them afterwards.
STEMWERK_API TFilterListsDeps &FilterListsDeps();
