#include "nomenclatures/companies/uEdCurrencyRates.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

CORVAN_SCREEN(TfEdCurrencyRates, R"~(
set self Caption="Валутни курсове" Width=640 Height=400
)~");

TfEdCurrencyRates::~TfEdCurrencyRates() = default;

void TfEdCurrencyRates::GenerateID(TDataSet *DataSet)
{
    TfBaseEditGrid::GenerateID(DataSet);
    TField *id = DataSet ? DataSet->FindField(QStringLiteral("Id")) : nullptr;
    if (id && id->AsString().trimmed().isEmpty()) id->SetAsString(CreateUniqueID());
}
