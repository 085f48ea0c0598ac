/*
 * Registers the three pages of the company card as text and replaces the inherited delete with one
 * that goes through the shared company command. The layout needs no handlers; the only behaviour
 * is the delete, which checks the right, then the record, then asks and deletes, and at last
 * refreshes this card and the screen that opened it.
 */
#include "nomenclatures/companies/uEdCompany.h"

#include "nomenclatures/companies/CompanyCommands.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/Forms.h"

CORVAN_SCREEN(TfEdCompany, R"~(
set self Caption="Компания"
dataset cdsMaster
tab pcMaster tsMainData "Компания"
section "Компания"
field Id "Код" edit
field Name "Име" edit Width=320
field Mol "Мол" edit Width=320
field Bulstat "Булстат" edit
field TaxNo "Дан. No" edit
field Address "Адрес" edit Width=320
field Address2 "Адрес2" edit Width=320
field Phone "Тел. номер" edit
field Phone2 "Тел. номер2" edit
field e_mail "e-mail" edit Width=240
field web_site "web-site" edit Width=240
field FaxNo "Факс" edit
field City_Id "Код на град" edit
field N_City_Name "Град" edit
field N_Country_Name "Държава" edit
section "Наименовения на чужд език"
field Name_ENG "Име" edit Width=320
field Address_ENG "Адрес" edit Width=320
field Address2_ENG "Адрес2" edit Width=320
field MOL_ENG "Мол" edit Width=320
tab pcMaster tsBanks "Банки"
section "Банка"
field Bank_Name "Банка" edit Width=320
field Bank_Branch "Банков клон" edit Width=320
field Bank_Code "Банков код" edit
field Bank_Account "Банкова сметка" edit Width=240
field IBAN_Code "ИБАН код" edit Width=240
section "Наименовения на чужд език"
field Bank_Name_ENG "Банка" edit Width=320
field Bank_Branch_ENG "Банков клон" edit Width=320
tab pcMaster tsOther "Други данни"
section "Компания - други данни"
field GlobalLocationNo "GLI" edit
field Active "Активна" check
)~");

TfEdCompany::~TfEdCompany() = default;

// The inherited delete is not called: ConfirmAndDeleteCompany does the work from the Id alone.
void TfEdCompany::acDeleteRecordExecute(TObject *)
{
    Screen()->SetCursor(crHourGlass);
    // The destructor resets the cursor on each way out, the early returns and the exception
    // included; it sets crDefault, not the cursor that was there before.
    struct TDefaultCursor {
        ~TDefaultCursor() { Screen()->SetCursor(crDefault); }
    } restore;
    // Checked before the record, so a user without the right gets the refusal even on an empty
    // card.
    if (!pblFormRights.DeleteRight)
        throw Exception(MessageTextOr(QStringLiteral("err_DeleteNotAllowed"),
                                      QStringLiteral("Нямате право за изтриване на записи в екран %s!"))
                            .replace(QStringLiteral("%s"), Caption()));
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // False ends the method with neither screen refreshed.
    if (!companies::ConfirmAndDeleteCompany(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString())) return;
    acRefreshExecute(this);
    // Caller may be null or lack IBaseIntf; then only this card is refreshed.
    if (auto *caller = Caller ? Supports<IBaseIntf>(Caller) : nullptr) caller->Refresh();
}
