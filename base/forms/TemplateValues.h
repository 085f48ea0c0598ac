// What the operation templates keep of a dataset's fields: the column of a template's value row for a field's kind,
// and the fields' change handlers taken off while a template's values go in as stored.
#pragma once

#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

// The column of a template row that holds a value of the field's kind; empty for a kind templates do not keep.
inline QString TemplateValueColumn(TFieldType Type)
{
    switch (Type) {
    case TFieldType::ftUnknown:
    case TFieldType::ftString:
    case TFieldType::ftWideString:
        return QStringLiteral("strFldValue");
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return QStringLiteral("intFldValue");
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        return QStringLiteral("decFldValue");
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return QStringLiteral("dtFldValue");
    default:
        return QString();
    }
}

// The change handlers of a dataset's fields taken off for the scope and put back at its end, whatever happens.
class TDetachedChangeHandlers {
public:
    explicit TDetachedChangeHandlers(TDataSet *DataSet)
    {
        for (int i = 0; i < DataSet->FieldCount(); ++i) {
            TField *f = DataSet->Fields()[i];
            m_kept.append({TWeak<TField>(f), f->OnChange});
            f->OnChange = TFieldNotifyEvent();
        }
    }
    ~TDetachedChangeHandlers()
    {
        for (auto &k : m_kept)
            if (TField *f = k.first.get()) f->OnChange = k.second;
    }
    TDetachedChangeHandlers(const TDetachedChangeHandlers &) = delete;
    TDetachedChangeHandlers &operator=(const TDetachedChangeHandlers &) = delete;

private:
    QList<QPair<TWeak<TField>, TFieldNotifyEvent>> m_kept;
};
