// Readable QString values in the failure messages of the review tests.
#pragma once

#include <QtCore/QString>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
