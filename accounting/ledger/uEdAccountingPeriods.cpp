/*
 * Builds the dialog and the grid screen that prepare the periods of a new fiscal year. The menu
 * action takes the latest period from cdsMaster, gets a proposed start from
 * ledger::ProposedFiscalYearStart, passes start, count and length through the dialog by reference,
 * and gives the answers to ledger::FiscalYearPeriods. The returned periods are appended to
 * cdsMaster, and no save is made here. The controls come from the text declarations, so these have
 * to be applied before any code touches a control.
 */
#include "accounting/ledger/uEdAccountingPeriods.h"

#include "accounting/ledger/LedgerRules.h"
#include "base/connection/MultiLangCaptions.h"
#include "accounting/ledger/ControlClasses.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The constructor registers the control classes while the program's statics are initialised.
// Statics of one source file are built in the order they are written, so this object has to stay
// above the screen declarations that follow.
struct TControlClasses {
    TControlClasses() { ledger::RegisterControlClasses(); }
} const controlClasses;
}   // namespace

// The object names have to match the members declared with CORVAN_DECLARED in the header.
// ModalResult=1 and ModalResult=2 on the buttons close the modal dialog, and the screen compares
// the outcome with mrOk.
static const TScreenDeclaration AccPeriodsSetupDeclaration(typeid(TfAccPeriodsSetup), R"~(
set self Caption="Създаване на счетоводен период"
object pMain: TPanel Align=alClient
object pcSetup: TPageControl in pMain Left=8 Top=8 Width=344 Height=140
tab pcSetup tsSettings "Настройки"
object lStartDate: TLabel in tsSettings Caption="Начална дата" Left=12 Top=14 Width=140 Height=20
object dtpStartDate: TDateTimePicker in tsSettings Left=160 Top=10 Width=160 Height=24
object lNumberOfPeriods: TLabel in tsSettings Caption="Брой периоди" Left=12 Top=46 Width=140 Height=20
object seNumberOfPeriods: TSpinEdit in tsSettings Left=160 Top=42 Width=80 Height=24 MaxValue=100 Value=12
object lPeriodLength: TLabel in tsSettings Caption="Дължина на периода" Left=12 Top=78 Width=140 Height=20
object cbPeriodLength: TComboBox in tsSettings Left=160 Top=74 Width=160 Height=24
object btnOk: TButton in pMain Caption="&Ок" Left=164 Top=156 Width=90 Height=26 ModalResult=1 Default=true
object btnCancel: TButton in pMain Caption="О&тказ" Left=262 Top=156 Width=90 Height=26 ModalResult=2 \
    Cancel=true
)~");

TfAccPeriodsSetup::TfAccPeriodsSetup(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);
}

TfAccPeriodsSetup::~TfAccPeriodsSetup() = default;

// The declaration is applied first because the lines after it use cbPeriodLength, which the
// declaration creates.
void TfAccPeriodsSetup::AfterConstruction()
{
    ApplyScreenDeclarations(this);
    SetWidth(362);
    SetHeight(192);
    cbPeriodLength->SetStyle(csDropDownList);
    // The position of a caption in the list is itself the period length: DoShowSetupForm returns
    // ItemIndex as PeriodLength. The captions must therefore stay in the order of the ledger
    // length constants such as plMonth.
    for (const QString &c : ledger::PeriodLengthCaptions()) cbPeriodLength->Items()->Add(c);
    cbPeriodLength->SetItemIndex(ledger::plMonth);
    TForm::AfterConstruction();
}

// The three references are overwritten even when the user cancels, so a caller has to test the
// result before using them.
TModalResult TfAccPeriodsSetup::DoShowSetupForm(TDateTime &StartDate, int &NumberOfPeriods, int &PeriodLength)
{
    dtpStartDate->SetDate(StartDate);
    seNumberOfPeriods->SetValue(NumberOfPeriods);
    cbPeriodLength->SetItemIndex(PeriodLength);
    const TModalResult result = ShowModal();
    StartDate = dtpStartDate->Date();
    NumberOfPeriods = seNumberOfPeriods->Value();
    PeriodLength = cbPeriodLength->ItemIndex();
    return result;
}

CORVAN_SCREEN(TfEdAccountingPeriods, R"~(
set self Caption="G_LAccountingPeriods"
object pmFunctions: TPopupMenu
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pmFunctions
on btnFunctions.OnClick btnFunctionsClick
object acCreateFiscalYear: TAction in AcListBase Caption="Създаване на фискална година" \
    Hint="Създаване на фискална година"
object acCloseFiscYear: TAction in AcListBase Caption="Затваряне на фискална година" Enabled=false
object miCreateFiscalYear: TMenuItem in pmFunctions Action=acCreateFiscalYear
object miCloseFiscYear: TMenuItem in pmFunctions Action=acCloseFiscYear
on acCreateFiscalYear.OnExecute acCreateFiscalYearExecute
)~",
              {SCREEN_HANDLER(TfEdAccountingPeriods, acCreateFiscalYearExecute),
               SCREEN_HANDLER(TfEdAccountingPeriods, btnFunctionsClick)});

TfEdAccountingPeriods::~TfEdAccountingPeriods() = default;

void TfEdAccountingPeriods::btnFunctionsClick(TObject *Sender)
{
    // A sender that is no control, or has no menu attached, is ignored. The menu opens at a point
    // 60 units above the button's top left corner.
    auto *button = dynamic_cast<TControl *>(Sender);
    if (!button || !button->PopupMenu()) return;
    const TPoint at = button->ClientToScreen(TPoint{0, 0});
    button->PopupMenu()->Popup(at.X, at.Y - 60);
}

void TfEdAccountingPeriods::acCreateFiscalYearExecute(TObject *)
{
    try {
        TClientDataSet *ds = cdsMaster;
        bool hasLast = false, lastOpensYear = false;
        TDateTime lastStart{};
        // The rows are sorted by StartingDate for a moment so that Last() lands on the latest
        // period whatever order the user chose; the user's index is put back afterwards. With no
        // rows hasLast stays false, and the ledger functions are told that there is no earlier
        // period.
        if (ds->Active() && ds->RecordCount() > 0) {
            const QString index = ds->IndexFieldNames();
            ds->SetIndexFieldNames(QStringLiteral("StartingDate"));
            ds->Last();
            lastStart = ds->FieldByName(QStringLiteral("StartingDate"))->AsDateTime();
            lastOpensYear = ds->FieldByName(QStringLiteral("NewFiscalYear"))->AsInteger() == 1;
            hasLast = true;
            ds->SetIndexFieldNames(index);
        }
        TDateTime start = ledger::ProposedFiscalYearStart(hasLast, lastStart, lastOpensYear, Date());
        int count = 12, length = ledger::plMonth;
        TfAccPeriodsSetup dialog(this);
        // Leaving here on anything but OK means that no row has been appended yet.
        if (dialog.DoShowSetupForm(start, count, length) != mrOk) return;
        bool valid = true;
        const QList<ledger::TNewPeriod> periods =
            ledger::FiscalYearPeriods(start, count, length, hasLast, lastStart, &valid);
        if (!valid)
            MessageDlgEx(MessageTextOr(QStringLiteral("err_InvalidPeriodLength"),
                                       QStringLiteral("Не е избрана валидна дължина на период!")),
                         mtError, MsgButtons({mbOK}), 0);
        for (const ledger::TNewPeriod &p : periods) {
            ds->Append();
            ds->FieldByName(QStringLiteral("StartingDate"))->SetAsDateTime(p.StartingDate);
            ds->FieldByName(QStringLiteral("Description"))->SetAsString(p.Description);
            // A period that does not open a year gets Null rather than 0. The test for
            // lastOpensYear above compares with 1, so only the marked periods count as the start
            // of a year.
            if (p.NewFiscalYear)
                ds->FieldByName(QStringLiteral("NewFiscalYear"))->SetAsInteger(1);
            else
                ds->FieldByName(QStringLiteral("NewFiscalYear"))->Clear();
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fEdAccountingPeriods.acCreateFiscalYearExecute"));
    }
}
