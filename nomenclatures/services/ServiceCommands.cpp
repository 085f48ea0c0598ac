/*
 * Turns the current record of a service dataset into filter rows and opens the discount form
 * (2540) and the norm-hour form (3620) with them. Both openers read the record through Text, so a
 * closed or empty dataset gives empty codes rather than an error. The filter selects the records,
 * and the default values carry the same service into the opened form.
 */
#include "nomenclatures/services/ServiceCommands.h"

#include "base/connection/LocalData.h"
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace ServiceCommands {

Variant Row(const QString &Field, const QString &Operator, const Variant &Value, const QString &Join)
{
    return Variant(TVariantArray{Variant(Field), Variant(Operator), Value, Variant(Join)});
}

QString Text(TDataSet *Service, const char *Field)
{
    if (!Service || !Service->Active() || Service->IsEmpty()) return QString();
    TField *f = Service->FindField(QString::fromLatin1(Field));
    return f ? f->AsString() : QString();
}

// The brackets travel inside the field and join texts, so the order of the rows matters. Service
// СУ000003 of group СПИР reads: (Code = СУ000003 AND Type = 6) OR (Code = СПИР AND Type = 7) OR
// Type = 8.
Variant DiscountFilter(TDataSet *Service)
{
    const QString id = Text(Service, "Id");
    return Variant(TVariantArray{
        Row(QStringLiteral("(Code"), QStringLiteral("="), Variant(id), QStringLiteral(" AND")),
        Row(QStringLiteral("Type"), QStringLiteral("="), Variant(6), QStringLiteral(") OR")),
        Row(QStringLiteral("(Code"), QStringLiteral("="), Variant(Text(Service, "ServiceGroup_Id")),
            QStringLiteral(" AND")),
        Row(QStringLiteral("Type"), QStringLiteral("="), Variant(7), QStringLiteral(") OR")),
        Row(QStringLiteral("Type"), QStringLiteral("="), Variant(8), QString()),
    });
}

Variant NormHourFilter(TDataSet *Service)
{
    return Variant(TVariantArray{
        Row(QStringLiteral("R_ServiceNormHour.Comp_Id"), QStringLiteral("="),
            Variant(QLatin1Char('\'') + LocalData.CompanyID + QLatin1Char('\'')), QStringLiteral("AND")),
        Row(QStringLiteral("R_ServiceNormHour.Service_Id"), QStringLiteral("="), Variant(Text(Service, "Id")),
            QString()),
    });
}

void OpenDiscounts(TfBase *Screen, TDataSet *Service)
{
    const QString id = Text(Service, "Id");
    // These defaults match the filter's first bracket, not the group's or type 8.
    TDefaultValues defaults{{QStringLiteral("Code"), Variant(id)}, {QStringLiteral("Type"), Variant(6)}};
    TShowOption options;
    options.Include(so_Normal);
    RequestForm(2540, options, DiscountFilter(Service), Variant::Null(), Variant::Null(), nullptr, defaults, Screen,
                Screen);
}

void OpenNormHours(TfBase *Screen, TDataSet *Service)
{
    // An exception derived from std::exception ends here as a TELException text; OpenDiscounts
    // lets it pass to its caller.
    try {
        TDefaultValues defaults{{QStringLiteral("Service_Id"), Variant(Text(Service, "Id"))},
                                {QStringLiteral("N_Service_Description"), Variant(Text(Service, "Description"))}};
        TShowOption options;
        options.Include(so_Normal);
        RequestForm(3620, options, NormHourFilter(Service), Variant::Null(), Variant::Null(), nullptr, defaults, Screen,
                    Screen);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "");
    }
}

}   // namespace ServiceCommands
