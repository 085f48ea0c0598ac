/*
 * Gives a delivery address its code as late as possible. Inserting a record copies the company's
 * numbering series into Series_Id, and saving exchanges that series for a number when the code is
 * still blank and the other needed values are present. The base class then does the actual save,
 * whether or not a number was drawn. Esc during an insert or edit is routed to the cancel button's
 * handler.
 */
#include "nomenclatures/contragents/uEdDeliveryAddress.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

// The card has no grid to take Ins: the key starts a new record through the insert command, as in a list.
CORVAN_SCREEN(TfEdDeliveryAddress, R"~(
on cdsMaster.AfterInsert cdsMasterAfterInsert
set acInsertRecord ShortCut=Ins
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Контрагент"
field N_Contragent_Code "Код" selector
field N_Contragent_Name "Описание" edit Width=320
section "Обект"
field Id "Код" edit
field Description "Описание" edit Width=320
field Address "Адрес" edit Width=320
field Contact "Лице за контакт" edit
field Email "e-mail" edit
field Phone "Телефон" edit
field Fax "Факс" edit
field ServiceBG_Id "Сервизен обект" edit
field GlobalLocationNo "Глобален номер" edit
field City_Id "Град" edit
field Country_Id "Държава" edit
field PostCode "Пощенски код" edit
field DefaultAddr "Подразбран адрес" check
field Blocked "Блокиран" check
)~",
              {SCREEN_HANDLER(TfEdDeliveryAddress, cdsMasterAfterInsert)});

// A new address takes the company's series of address codes.

static QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

void TfEdDeliveryAddress::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        TField *series = DataSet->FindField(QStringLiteral("Series_Id"));
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        // A series already in the record is kept; only a null Series_Id is filled from the company
        // setup.
        if (!series || !series->IsNull() || !server) return;
        Variant v;
        if (server->RequestValue(
                0, QStringLiteral("C_CompanySetup"), QStringLiteral("DeliveryAddress_Series_Id"),
                FilterRows().Where(QStringLiteral("Id"), QStringLiteral("="), Variant(LocalData.CompanyID)), v,
                false) > 0 &&
            !VarIsNull(v))
            series->SetAsString(VarToStr(v));
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".cdsMasterAfterInsert");
    }
}

// The number is drawn only for an address the save can write: a contragent chosen and every other value the
// address needs given. Otherwise the base save names what is missing and the series keeps its number.
bool TfEdDeliveryAddress::ReadyForNumber()
{
    for (TField *f : cdsMaster->Fields()) {
        // Id is skipped because it is the value about to be drawn; counting it would make every
        // address without a code unready.
        if (f->FieldName().compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0) continue;
        // Contragent_Id and Description count as needed even when their fields aren't marked
        // required. Other fields count only if required, writable and stored, so a calculated or
        // lookup field can't hold the number back.
        const bool needed = f->FieldName().compare(QStringLiteral("Contragent_Id"), Qt::CaseInsensitive) == 0 ||
            f->FieldName().compare(QStringLiteral("Description"), Qt::CaseInsensitive) == 0 ||
            (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData);
        // Text of spaces alone counts as missing.
        if (needed && f->AsString().trimmed().isEmpty()) return false;
    }
    return true;
}

void TfEdDeliveryAddress::acSaveExecute(TObject *Sender)
{
    // Must come first: a value still being typed has to reach the dataset before the code and the
    // needed fields are read below.
    CommitFocusedEditor();
    TField *id = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    const bool editing = cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert;
    // Once a number is in Id this condition fails, so saving again after a refused save doesn't
    // use up a second one.
    if (id && server && editing && id->AsString().trimmed().isEmpty() && ReadyForNumber()) {
        QString number;
        if (server->GetNextSerieNo(cdsMaster->FieldByName(QStringLiteral("Series_Id"))->AsString(), LocalData.BGId,
                                   number) == 0)
            id->SetAsString(number);
    }
    TfBaseEditMaster::acSaveExecute(Sender);
}

void TfEdDeliveryAddress::FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE && Shift == 0 && cdsMaster &&
        (cdsMaster->State() == dsInsert || cdsMaster->State() == dsEdit)) {
        // Cleared before the cancel runs, so that the key counts as handled.
        Key = 0;
        btnCancelClick(this);
        return;
    }
    TfBaseEditMaster::FormKeyDown(Sender, Key, Shift);
}
