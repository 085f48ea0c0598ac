/*
 * Fills an empty Id just before a save: it reads the series from the setup row of the company
 * logged in and asks the server for its next number. A code typed by hand ends the work before the
 * server is asked.
 */
#include "crm/contacts/CRMSetup.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/FilterRows.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

TCRMNumbering NumberFromCRMSetup(TDataSet *DataSet, const QString &SeriesField)
{
    TField *id = DataSet->FieldByName(QStringLiteral("Id"));
    if (!id->AsString().trimmed().isEmpty()) return TCRMNumbering::Kept;
    TrdmCorvanClient *server = DM->GetServerMethods();
    Variant series;
    const int found = server->RequestValue(
        0, QStringLiteral("C_CRMSetup"), SeriesField,
        FilterRows().Where(QStringLiteral("C_CRMSetup.Id"), QStringLiteral("="), Variant(LocalData.CompanyID)), series,
        false);
    // A company without a setup row and a row with the series left blank get the same answer.
    if (found != 1 || VarToStr(series).trimmed().isEmpty()) return TCRMNumbering::NoSeries;
    QString no;
    if (server->GetNextSerieNo(VarToStr(series), LocalData.BGId, no) < 0 || no.trimmed().isEmpty())
        return TCRMNumbering::Failed;
    if (DataSet->State() != dsEdit && DataSet->State() != dsInsert) DataSet->Edit();
    id->SetAsString(no);
    return TCRMNumbering::Numbered;
}
