// Filter rows as the server's data requests take them: a list of rows [Field, Operator, Value, Join], where Join
// links a row to the next ("AND" or "OR") and is empty on the last row.
//
//     RequestForm(411, {so_Card}, FilterRows().Where("c.Id", "=", id));
//     FilterRows().Where("Kind", "=", 1).Or("Kind", "=", 2).And("Closed", "=", 0)
//
// The value goes into its row as it is (a Variant, never spliced into a text), so no value can change the shape
// of the filter.
#pragma once

#include "platform/rtl/Variant.h"
#include "base/StemwerkExport.h"

#include <QtCore/QList>
#include <QtCore/QString>

class STEMWERK_API FilterRows {
public:
    // The first row, or a row joined to the previous one by AND.
    FilterRows &Where(const QString &Field, const QString &Operator, const Variant &Value);
    FilterRows &And(const QString &Field, const QString &Operator, const Variant &Value);
    // A row joined to the previous one by OR.
    FilterRows &Or(const QString &Field, const QString &Operator, const Variant &Value);
    // The rows; Null when there are none.
    Variant Rows() const;
    operator Variant() const { return Rows(); }

private:
    struct TRow {
        QString Field, Operator;
        Variant Value;
        QString Join;
    };
    FilterRows &add(const QString &Join, const QString &Field, const QString &Operator, const Variant &Value);
    QList<TRow> FRows;
};
