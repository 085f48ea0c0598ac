// Filter expressions of client datasets (internal to platform/data).
//
// Grammar: expr := and {OR and}; and := not {AND not}; not := NOT not | '(' expr ')' | cmp;
// cmp := operand [op operand | IS [NOT] NULL]; op := = <> != < > <= >=;
// operand := field name ([bracketed] for names with blanks) | 'text' ('' inside for a quote) | number | NULL |
// TRUE | FALSE. A constant compared with a field is converted to the field's type once, when the expression is
// bound; a comparison with a Null field value is false except for the NULL forms (= NULL, IS NULL, <> NULL,
// IS NOT NULL). A bare Boolean field is true when the field is True.
#pragma once

#include "platform/data/DataExport.h"
#include "platform/data/RecordStore.h"

#include <functional>
#include <memory>

class CORVAN_DATA_API TFilterExpr {
public:
    // Parses and binds text; colOf gives a field's column or -1. Raises EDatabaseError naming the position or
    // the field when the text does not parse or a constant does not convert.
    static std::unique_ptr<TFilterExpr> Parse(const QString &text, const TRecordStore &store,
                                              const std::function<int(const QString &)> &colOf);
    ~TFilterExpr();
    bool Eval(const TRecordStore &store, uint32_t slot) const;

    struct Node;

private:
    TFilterExpr() = default;
    std::unique_ptr<Node> m_root;
};
