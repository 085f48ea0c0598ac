// How GoogleTest shows the project's values in failure messages: texts as quoted UTF-8, lists of texts
// bracketed, variants with their kind (see VariantText). Include it in every test file that compares these
// values, so that the failure message shows them as text.
#pragma once

#include "platform/rtl/Variant.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <ostream>

QString VariantText(const Variant &v);

// Beside QString, so that GoogleTest finds them by argument-dependent lookup.
QT_BEGIN_NAMESPACE

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i) *os << " | ";
        *os << l.at(i).toStdString();
    }
    *os << ']';
}

QT_END_NAMESPACE

inline void PrintTo(const Variant &v, std::ostream *os)
{
    *os << VariantText(v).toStdString();
}
