/*
 * Asks for one date and sends it to the server as the day of a cost correction. DoShowForm checks
 * the read right, puts today's date in the field and shows the window modeless. The OK handler
 * reads the text back as a date, closes the window and calls the server through the shared data
 * module, keeping the answer in pblLastResult.
 */
#include "nomenclatures/prices/uItemCostCorrection.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDate>

CORVAN_SCREEN(TfItemCostCorrection, R"~(
set self Caption="Корекция себестойност"
set tsBaseSheet Caption="Общи данни"
object lbPostDate: TLabel in tsBaseSheet Caption="Дата на осчетоводяване" Left=16 Top=20 Width=170 Height=15
object ePostDate: TEdit in tsBaseSheet Left=190 Top=16 Width=110 Height=23 TabOrder=0
set btnOk Caption="&Ok"
set btnCancel Caption="О&тказ"
on btnOk.OnClick acOkExecute
on btnCancel.OnClick acCancelExecute
)~",
              {SCREEN_HANDLER(TfItemCostCorrection, acOkExecute),
               SCREEN_HANDLER(TfItemCostCorrection, acCancelExecute)});

TfItemCostCorrection::~TfItemCostCorrection() = default;

void TfItemCostCorrection::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    SetWidth(420);
    SetHeight(200);
}

TModalResult TfItemCostCorrection::DoShowForm(int Form_Id, const TShowOption &ShowOption)
{
    pblFormId = Form_Id;
    try {
        SetFormRights(Form_Id, false);
        // Thrown so that a missing right takes the same way out as a failure of SetFormRights:
        // logged, shown, closed, and 0 returned.
        if (!pblFormRights.ReadRight) throw Exception(RightRefusal(Form_Id));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfItemCostCorrection.DoShowForm");
        MessageDlgEx(QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), 0);
        Close();
        return 0;
    }
    ePostDate->SetText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    // A window of the main window's list, also when the caller asked for a modal one.
    TShowOption modeless = ShowOption;
    modeless.Exclude(so_ShowModal);
    SetFormStyle(fsMDIChild);
    TfBaseDialog::DoShowForm(Form_Id, modeless);
    return 3;
}

void TfItemCostCorrection::acOkExecute(TObject *)
{
    // The one-letter day and month also let through a date typed without leading zeros, such as
    // 5.3.2024. The result is invalid for an empty or impossible date.
    const QDate day = QDate::fromString(ePostDate->Text().trimmed(), QStringLiteral("d.M.yyyy"));
    Close();
    if (!day.isValid())
        throw Exception(QStringLiteral("„%1“ не е дата във вида дд.мм.гггг.").arg(ePostDate->Text().trimmed()));
    // Without a data module or server methods nothing is sent, and pblLastResult keeps its earlier
    // value.
    if (DM && DM->GetServerMethods())
        pblLastResult = DM->GetServerMethods()->ItemCostCorrection(EncodeDate(day.year(), day.month(), day.day()));
}

void TfItemCostCorrection::acCancelExecute(TObject *)
{
    Close();
}
