#include "nomenclatures/companies/uEdCurrencyRates.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"

CORVAN_SCREEN(TfEdCurrencyRates, R"~(
set self Caption="Валутни курсове" Width=640 Height=400
on dbgMaster.OnKeyDown dbgMasterKeyDown
on cdsMaster.AfterInsert cdsMasterAfterInsert
)~",
              {SCREEN_HANDLER(TfEdCurrencyRates, dbgMasterKeyDown),
               SCREEN_HANDLER(TfEdCurrencyRates, cdsMasterAfterInsert)});

TfEdCurrencyRates::~TfEdCurrencyRates() = default;

void TfEdCurrencyRates::GenerateID(TDataSet *DataSet)
{
    TfBaseEditGrid::GenerateID(DataSet);
    TField *id = DataSet ? DataSet->FindField(QStringLiteral("Id")) : nullptr;
    if (id && id->AsString().trimmed().isEmpty()) id->SetAsString(CreateUniqueID());
}

void TfEdCurrencyRates::cdsMasterAfterInsert(TDataSet *DataSet)
{
    // Runs after the defaults of the descriptions and of the opener.
    FNewRowValues.clear();
    if (!DataSet) return;
    for (TField *f : DataSet->Fields()) FNewRowValues.append(f->Value());
}

bool TfEdCurrencyRates::newRowUntouched() const
{
    const TDataSet *ds = cdsMaster.get();
    if (!ds || ds->State() != dsInsert || FNewRowValues.size() != ds->Fields().size()) return false;
    for (int i = 0; i < FNewRowValues.size(); ++i)
        if (ds->Fields()[i]->Value() != FNewRowValues[i]) return false;
    return true;
}

void TfEdCurrencyRates::dbgMasterKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    DBGridKeyDown(Sender, Key, Shift);
    if (Key == VK_ESCAPE && Shift == 0 && Sender == dbgMaster.get()) {
        // Esc drops the row being added or changed (the typing of a cell's editor went with the Esc before); the
        // next Esc closes the screen.
        TDataSet *ds = cdsMaster.get();
        if (ds && ds->Active() && (ds->State() == dsInsert || ds->State() == dsEdit)) {
            Key = 0;
            ds->Cancel();
            FNewRowValues.clear();
        }
        return;
    }
    if (Key != VK_DOWN || Shift != 0 || Sender != dbgMaster.get()) return;
    auto *ds = dynamic_cast<TClientDataSet *>(cdsMaster.get());
    if (!ds || !ds->Active() || dbgMaster->ReadOnly() || !pblFormRights.InsertRight) return;
    if (ds->State() != dsInsert && (!ds->AllFetched() || ds->IsEmpty() || ds->RecNo() != ds->RecordCount()))
        return;   // not the last row (the records not fetched yet come first, as a move down fetches them)
    Key = 0;
    // The row being added is the grid's last: untouched, it stays the one new row.
    if (newRowUntouched()) return;
    pblSaveError.clear();
    try {
        // A changed row is written into the grid first (the save sends it); one that cannot be, stays as it is.
        if (ds->State() == dsInsert || ds->State() == dsEdit) ds->Post();
        ds->Append();
    } catch (const std::exception &e) {
        const QString said = pblSaveError.isEmpty() ? QString::fromUtf8(e.what()) : pblSaveError;
        TELException(said, "TfEdCurrencyRates.dbgMasterKeyDown");
        MessageDlgEx(said, mtError, MsgButtons({mbOK}), HelpContext());
    }
}
