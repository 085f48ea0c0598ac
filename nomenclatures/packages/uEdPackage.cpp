/*
 * Fills in the keys of rows inserted on the package card: a new package takes the session's
 * company, and a new line takes its package's code and a line number.
 */
#include "nomenclatures/packages/uEdPackage.h"

#include "base/connection/LocalData.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

CORVAN_SCREEN(TfEdPackage, R"~(
on cdsMaster.AfterInsert cdsMasterAfterInsert
dataset cdsMaster
tab pcMaster tsMainData "Пакет"
field Id "Код" edit
field Description "Описание" edit Width=320
field UnitPriceNoVAT "Цена без ДДС" number
field Measure_id "ЕдМ" edit
field Blocked "Блокиран" check
)~",
              {SCREEN_HANDLER(TfEdPackage, cdsMasterAfterInsert)});

TfEdPackage::~TfEdPackage() = default;

void TfEdPackage::cdsMasterAfterInsert(TDataSet *DataSet)
{
    // A company already set is kept, and a dataset without the field is passed over.
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
}

void TfEdPackage::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditMasterDetail::cdsDetailAfterInsert(DataSet);
    if (TField *master = DataSet->FindField(QStringLiteral("Master_id")))
        master->SetAsString(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString());
    // Only an empty number is filled, so one set earlier by the base class stays.
    if (TField *no = DataSet->FindField(QStringLiteral("Line_No")); no && no->IsNull())
        no->SetAsInteger(DataSet->RecordCount() + 1);
}
