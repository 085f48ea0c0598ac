/*
 * Runs the screen for one month's VAT ledgers: it generates them on the server, opens their review
 * screens and writes the text files. The month and year boxes give the tax period, and the two
 * date pickers, reset whenever either box changes, give the exact range for ledger generation and
 * VIES. An export checks the path stored in the master record, fetches the rows, turns them into
 * text and then writes the file. The column editor's grids are loaded from ExportColSettings on
 * show and stored back on save; the ledger exports read that field, not the grids. ShowGenMessage
 * is shared by the single commands and the two "all" commands, which switch it off while they run
 * their steps.
 */
#include "accounting/vat/uEdVATLedgers.h"

#include "accounting/vat/ColumnLayoutGrids.h"
#include "accounting/ledger/ControlClasses.h"
#include "base/connection/DataModule.h"
#include "base/exchange/ExportProgress.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/VIESFile.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

// Constructing controlClasses while the program loads is what registers the control classes, so no
// form has to call the registration itself.
struct TControlClasses {
    TControlClasses() { ledger::RegisterControlClasses(); }
} const controlClasses;

// The key is plain Latin-1, but the default is UTF-8 because the fallback texts are Bulgarian
// literals; swapping the two conversions would garble them.
QString text(const char *Key, const char *Default)
{
    return MessageTextOr(QString::fromLatin1(Key), QString::fromUtf8(Default));
}

void infoBox(const QString &Text)
{
    MessageDlg(Text, mtInformation, {mbOK}, 0);
}

// Holds the hourglass for a scope. The destructor puts the default cursor back, so an early return
// or an exception cannot leave the hourglass on.
struct TCursorGuard {
    TCursorGuard() { Screen()->SetCursor(crHourGlass); }
    ~TCursorGuard() { Screen()->SetCursor(crDefault); }
};

// The order is the calendar's: PeriodStart takes the item index plus one as the month number, so
// the list must keep twelve entries from January on. The leading space is part of the text shown.
const char *const kMonths[] = {" януари", " февруари", " март",      " април",    " май",     " юни",
                               " юли",    " август",   " септември", " октомври", " ноември", " декември"};

// Dates go to the server as fixed-width text without separators, so they don't depend on the
// regional date format: 1 March 2024 becomes 20240301.
QString day(TDateTime D)
{
    return FormatDateTime(QStringLiteral("yyyymmdd"), D);
}

}   // namespace

// The text describes the screen's objects, events and fields; the table after it supplies the
// methods that the "on" lines name. A handler named in the text therefore needs a SCREEN_HANDLER
// entry with the same spelling. The year box has no "on" line here: FormCreate connects its change
// event.
CORVAN_SCREEN(TfEdVATLedgers, R"~(
set self Caption="ДДС дневници"
object pmFunctions: TPopupMenu
object pmExport: TPopupMenu
object pmPrint: TPopupMenu
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pmFunctions
object btnExport: TAdvGlowButton in pMainHolder Caption="Експорт" Align=alLeft Width=100 PopupMenu=pmExport
object btnPrint: TAdvGlowButton in pMainHolder Caption="Печат" Align=alLeft Width=100 PopupMenu=pmPrint
object miGenerate: TMenuItem in pmFunctions Caption="Генериране"
object miGenVATLedgerALL: TMenuItem in miGenerate Caption="Всички"
object miGenVATLedgersPurch: TMenuItem in miGenerate Caption="ДДС дневник покупки"
object miGenVATLedgerSales: TMenuItem in miGenerate Caption="ДДС дневник продажби"
object miMonthDeclarationGeneration: TMenuItem in miGenerate Caption="Месечна декларация"
object miPreview: TMenuItem in pmFunctions Caption="Преглед"
object miPreviewPurchVatLedger: TMenuItem in miPreview Caption="ДДС дневник покупки"
object miPreviewSaleVatLedger: TMenuItem in miPreview Caption="ДДС дневник продажби"
object miMonthDeclarationPreviw: TMenuItem in miPreview Caption="Месечна декларация"
object miVIESDeclarationPreview: TMenuItem in miPreview Caption="VIES Декларация"
object miExportAll: TMenuItem in pmExport Caption="Всички"
object miLabel: TMenuItem in pmExport Caption="Експорт етикет"
object miPurch: TMenuItem in pmExport Caption="Експорт дневник покупки"
object miSales: TMenuItem in pmExport Caption="Експорт дневник продажби"
object miVIES: TMenuItem in pmExport Caption="Експорт VIES декларации"
object acLevelUp: TAction in AcListBase Caption="Нагоре" Hint="Премести реда нагоре"
object acLevelDown: TAction in AcListBase Caption="Надолу" Hint="Премести реда надолу"
object acDeleteColorRow: TAction in AcListBase Caption="Изтрий ред" Hint="Изтрий реда"
object cdsPurchVATLedger: TIncClientDataSet
object dsPurchVATLedger: TDataSource DataSet=cdsPurchVATLedger
object cdsSaleVATLedger: TIncClientDataSet
object dsSaleVATLedger: TDataSource DataSet=cdsSaleVATLedger
object cdsVIESMaster: TIncClientDataSet
object dsVIESMaster: TDataSource DataSet=cdsVIESMaster
object cdsVIESDetail: TIncClientDataSet
object dsVIESDetail: TDataSource DataSet=cdsVIESDetail
on btnFunctions.OnClick btnFunctionsClick
on btnExport.OnClick btnExportClick
on miGenVATLedgerALL.OnClick miGenVATLedgerALLClick
on miGenVATLedgersPurch.OnClick miGenVATLedgersPurchClick
on miGenVATLedgerSales.OnClick miGenVATLedgerSalesClick
on miMonthDeclarationGeneration.OnClick miMonthDeclarationGenerationClick
on miPreviewPurchVatLedger.OnClick miPreviewPurchVatLedgerClick
on miPreviewSaleVatLedger.OnClick miPreviewSaleVatLedgerClick
on miMonthDeclarationPreviw.OnClick miMonthDeclarationPreviwClick
on miVIESDeclarationPreview.OnClick miVIESDeclarationPreviewClick
on miExportAll.OnClick miExportAllClick
on miLabel.OnClick miLabelClick
on miPurch.OnClick miPurchClick
on miSales.OnClick miSalesClick
on miVIES.OnClick miVIESClick
on acLevelUp.OnExecute acLevelUpExecute
on acLevelDown.OnExecute acLevelDownExecute
on acDeleteColorRow.OnExecute acDeleteColorRowExecute
dataset cdsMaster
tab pcMaster tsMainData "Етикет"
object lMonth: TLabel in tsMainData Caption="Период:" Left=528 Top=14 Width=90 Height=20
object cbMonths: TComboBox in tsMainData Left=622 Top=10 Width=120 Height=24
object lYear: TLabel in tsMainData Caption="Година:" Left=528 Top=46 Width=90 Height=20
object eYear: TSpinEdit in tsMainData Left=622 Top=42 Width=80 Height=24 MinValue=2000 MaxValue=2100 Value=2024
object lStartingDate: TLabel in tsMainData Caption="Начална дата:" Left=528 Top=78 Width=90 Height=20
object edStartingDate: TDateTimePicker in tsMainData Left=622 Top=74 Width=120 Height=24
object lEndingDate: TLabel in tsMainData Caption="Крайна дата:" Left=528 Top=110 Width=90 Height=20
object edEndingDate: TDateTimePicker in tsMainData Left=622 Top=106 Width=120 Height=24
on cbMonths.OnChange cbMonthsChange
section "Фирма"
field N_Company_TaxNo "ДДС No" edit ReadOnly=true
field N_Company_Bulstat "Булстат" edit ReadOnly=true
field N_Company_Name "Фирма" edit ReadOnly=true Width=240
field N_Company_Phone "Телефон" edit ReadOnly=true
field AuthorizedPerson "Упълномощено лице" edit Width=240
field AuthorizedPersonEGN "ЕГН" edit
field VATRegistrDate "Дата на регистрация по ЗДДС" date
field RegistrExpireDate "Дата на дерегистрация" date
section "VIES"
field VIESPersonName "Упълном. лице (VIES)" edit Width=240
field VIESPersonPIN "ЕГН/ЛНЧ (VIES)" edit
field VIESPersonCity "Населено място (VIES)" edit
field VIESPersonPostCode "Пощенски код (VIES)" edit
field VIESPersonAddress "Адрес (VIES)" edit Width=240
field VIES_Label "В качество на" combo
section "Разписки с касов бон"
field ShipFiscalCheckType "Разписки с касов бон" combo
field ShipFiscalCheckCntrName "Контрагент" edit
field ShipFiscalCheckBulstat "Булстат" edit
field ShipFiscalCheckBG_ID "Обект" edit
section "Описания редове"
field LedgerSubjectType "Описание ДДС дневник" combo
field CondemnProtocolDesc "Описание протокол за брак" edit Width=240
tab pcMaster tsExport "Експорт"
section "Файлове"
field LabelFile "Етикет" edit Width=320
field PurchFile "Покупки" edit Width=320
field SalesFile "Продажби" edit Width=320
field VIESFile "VIES" edit Width=320
tab pcMaster tsExportSettings "Експорт настройка"
object pExportButtons: TPanel in tsExportSettings Align=alRight Width=110
object btnLevelUp: TButton in pExportButtons Action=acLevelUp Left=5 Top=30 Width=100 Height=26
object btnLevelDown: TButton in pExportButtons Action=acLevelDown Left=5 Top=62 Width=100 Height=26
object btnDeleteRow: TButton in pExportButtons Action=acDeleteColorRow Left=5 Top=94 Width=100 Height=26
object tsExportType: TPageControl in tsExportSettings Align=alClient
object tsExpSales: TTabSheet in tsExportType Caption="Продажби"
object tsExpPurch: TTabSheet in tsExportType Caption="Доставки"
on tsExportType.OnChange tsExportTypeChange
)~",
              {SCREEN_HANDLER(TfEdVATLedgers, btnFunctionsClick),
               SCREEN_HANDLER(TfEdVATLedgers, btnExportClick),
               SCREEN_HANDLER(TfEdVATLedgers, cbMonthsChange),
               SCREEN_HANDLER(TfEdVATLedgers, eYearChange),
               SCREEN_HANDLER(TfEdVATLedgers, miGenVATLedgerALLClick),
               SCREEN_HANDLER(TfEdVATLedgers, miGenVATLedgersPurchClick),
               SCREEN_HANDLER(TfEdVATLedgers, miGenVATLedgerSalesClick),
               SCREEN_HANDLER(TfEdVATLedgers, miMonthDeclarationGenerationClick),
               SCREEN_HANDLER(TfEdVATLedgers, miPreviewPurchVatLedgerClick),
               SCREEN_HANDLER(TfEdVATLedgers, miPreviewSaleVatLedgerClick),
               SCREEN_HANDLER(TfEdVATLedgers, miMonthDeclarationPreviwClick),
               SCREEN_HANDLER(TfEdVATLedgers, miVIESDeclarationPreviewClick),
               SCREEN_HANDLER(TfEdVATLedgers, miExportAllClick),
               SCREEN_HANDLER(TfEdVATLedgers, miLabelClick),
               SCREEN_HANDLER(TfEdVATLedgers, miPurchClick),
               SCREEN_HANDLER(TfEdVATLedgers, miSalesClick),
               SCREEN_HANDLER(TfEdVATLedgers, miVIESClick),
               SCREEN_HANDLER(TfEdVATLedgers, tsExportTypeChange),
               SCREEN_HANDLER(TfEdVATLedgers, acLevelUpExecute),
               SCREEN_HANDLER(TfEdVATLedgers, acLevelDownExecute),
               SCREEN_HANDLER(TfEdVATLedgers, acDeleteColorRowExecute)});

TfEdVATLedgers::~TfEdVATLedgers() = default;

// Gives the first day of the month before Date. January steps back a year: 15 January 2024 gives 1
// December 2023, while 31 March 2024 gives 1 February 2024. Fixing the day at 1 avoids asking for
// a date such as 31 February.
TDateTime TfEdVATLedgers::GetPeviousMonth(TDateTime Date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    return m == 1 ? EncodeDate(y - 1, 12, 1) : EncodeDate(y, m - 1, 1);
}

// The first day of the chosen month, from which the period text, the pickers and the server
// parameters are derived. With 2024 and item index 2 it is 1 March 2024. A month box with nothing
// selected has index -1, which is raised to 0 and so counts as January.
TDateTime TfEdVATLedgers::PeriodStart() const
{
    return EncodeDate(eYear->Value(), std::max(0, cbMonths->ItemIndex()) + 1, 1);
}

// The tax period as six digits, 202403 for March 2024. The ledger filters compare it with
// TaxPeriod, so its form must match that column.
QString TfEdVATLedgers::Period() const
{
    return FormatDateTime(QStringLiteral("yyyymm"), PeriodStart());
}

// Sets the pickers to the whole chosen month, leap years included: February 2024 gives 1 to 29
// February. Dates typed by hand are overwritten as soon as the month or year changes.
void TfEdVATLedgers::SetStartAndEndDate()
{
    const TDateTime first = PeriodStart();
    int y = 0, m = 0, d = 0;
    DecodeDate(first, y, m, d);
    edStartingDate->SetDate(first);
    edEndingDate->SetDate(EncodeDate(y, m, DaysInAMonth(y, m)));
}

void TfEdVATLedgers::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    // A pure drop-down list accepts no typed text, so the choice stays one of the twelve items and
    // its index can be used as the month.
    cbMonths->SetStyle(csDropDownList);
    for (const char *m : kMonths) cbMonths->Items()->Add(QString::fromUtf8(m));
    int y = 0, m = 0, d = 0;
    // The screen starts on the month before today, with its year: opened in January 2025 it
    // proposes December 2024. The index is the month less one.
    DecodeDate(GetPeviousMonth(Now()), y, m, d);
    cbMonths->SetItemIndex(m - 1);
    eYear->SetValue(y);
    // Connected after the initial value is set, so setting that value does not run the handler;
    // FormShow fills the pickers for the first time.
    eYear->OnChange = TNotifyEvent(this, &TfEdVATLedgers::eYearChange);
    // The order counts: ExportToTXTWithXML hands the first entry to the file writer, so the left
    // position must stay at index 0. Both the grids and the export use this one list, which keeps
    // their wording the same.
    slPositions = {text("c_LeftBG", "Ляво"), text("c_RightBG", "Дясно")};
    // The column editor: one grid per ledger, sales first.
    m_layout = std::make_unique<TColumnLayoutGrids>(
        this, QList<TWinControl *>{tsExpSales, tsExpPurch},
        QStringList{text("c_Field", "Поле"), text("c_Size", "Размер"), text("c_Positioning", "Позициониране")}, 150);
    m_layout->Grid(0)->SetName(QStringLiteral("asgSale"));
    m_layout->Grid(1)->SetName(QStringLiteral("asgPurch"));
    m_layout->SetPositions(slPositions);
    // An edit in a grid puts the master record in edit state, Enter moves on to the OK button and
    // Escape closes the form.
    m_layout->SetOnChanged(TNotifyEvent(this, &TfEdVATLedgers::layoutChanged));
    m_layout->SetOnEnterKey(TNotifyEvent(this, &TfEdVATLedgers::layoutEnter));
    m_layout->SetOnEscapeKey(TNotifyEvent(this, &TfEdVATLedgers::layoutEscape));
}

// Runs after FormCreate, because LoadData needs the grids made there. The dates are set first,
// from the month and year chosen in FormCreate.
void TfEdVATLedgers::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    ShowGenMessage = true;
    SetStartAndEndDate();
    LoadData();
}

void TfEdVATLedgers::cbMonthsChange(TObject *)
{
    SetStartAndEndDate();
}

void TfEdVATLedgers::eYearChange(TObject *)
{
    SetStartAndEndDate();
}

// Opens the popup menu attached to whichever control was clicked, which is why the export button
// can share this handler. A sender that is no control, or has no menu, is ignored.
void TfEdVATLedgers::btnFunctionsClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    if (!button || !button->PopupMenu()) return;
    const TPoint at = button->ClientToScreen(TPoint{0, 0});
    // The menu's anchor is 60 pixels above the button's top left corner: a button at screen height
    // 700 opens its menu at 640.
    button->PopupMenu()->Popup(at.X, at.Y - 60);
}

void TfEdVATLedgers::btnExportClick(TObject *Sender)
{
    btnFunctionsClick(Sender);
}

// ---- generation -----------------------------------------------------------------------------------------------------

void TfEdVATLedgers::generateLedger(bool Sales)
{
    TCursorGuard wait;
    // The values are positional: company, first day of the tax period, then the range from the
    // pickers. For an untouched March 2024 the dates are 20240301, 20240301 and 20240331. The last
    // two follow the pickers, so a narrower range can be generated within the same period.
    const Variant params = VarArrayOf({Variant(LocalData.CompanyID), Variant(day(PeriodStart())),
                                       Variant(day(edStartingDate->Date())), Variant(day(edEndingDate->Date()))});
    const QString name =
        Sales ? QStringLiteral("usp_GetSalesVATledgerNew") : QStringLiteral("usp_GetPurchaseVATledgerNew");
    // The procedure name is itself looked up as a message text, with the name as both key and
    // default, so an entry under that key replaces the procedure that is called.
    const QString procedure = MessageTextOr(name, name);
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    // A missing server connection and a non-zero answer end the same way. The exception skips the
    // refresh and the success message, and in a run of all ledgers it also stops the steps that
    // follow.
    if (!server || server->ExecuteStoredProcedure(procedure, params) != 0)
        throw Exception(Sales ? text("err_GenerateSaleVAtLedger", "Грешка при генериране на ДДС дневник продажби!")
                              : text("err_GeneratePurchaseVAtLedger", "Грешка при генериране на ДДС дневник покупки!"));
    // Refreshes before the message box, so the form is up to date while the user reads the result.
    acRefreshExecute(this);
    if (ShowGenMessage)
        infoBox(Sales ? text("msg_GenerateSaleVAtLedger", "Генерирането на ДДС дневник продажби приключи успешно!")
                      : text("msg_GeneratePurchaseVAtLedger", "Генерирането на ДДС дневник покупки приключи успешно!"));
}

void TfEdVATLedgers::miGenVATLedgersPurchClick(TObject *)
{
    generateLedger(false);
}

void TfEdVATLedgers::miGenVATLedgerSalesClick(TObject *)
{
    generateLedger(true);
}

// Takes only the company and the first day of the period, so dates changed in the pickers have no
// effect here. A failure is thrown, as in generateLedger, which lets the run of all steps stop on
// it.
void TfEdVATLedgers::miMonthDeclarationGenerationClick(TObject *)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server ||
        server->ExecuteStoredProcedure(QStringLiteral("usp_GetVATMonthLedger"),
                                       VarArrayOf({Variant(LocalData.CompanyID), Variant(day(PeriodStart()))})) != 0)
        throw Exception(text("err_GenerateMonthDeclaration", "Грешка при генериране на месечна декларация!"));
    if (ShowGenMessage)
        infoBox(text("msg_GenerateMonthDeclaration", "Генерирането на месечната декларация приключи успешно!"));
}

// Runs purchases, sales and the monthly declaration in that order and shows one message instead of
// three. The first failure skips the remaining steps; what was generated before it is not undone
// here.
void TfEdVATLedgers::miGenVATLedgerALLClick(TObject *Sender)
{
    TCursorGuard wait;
    ShowGenMessage = false;
    try {
        miGenVATLedgersPurchClick(Sender);
        miGenVATLedgerSalesClick(Sender);
        miMonthDeclarationGenerationClick(Sender);
        infoBox(text("msg_GenerateAllVAtLedger", "Генерирането на ДДС дневниците приключи успешно!"));
    } catch (...) {
        // The flag must come back on the failure path too, or later single commands would finish
        // without a message. The exception then goes on to the caller.
        ShowGenMessage = true;
        throw;
    }
    ShowGenMessage = true;
}

// ---- review screens -------------------------------------------------------------------------------------------------

void TfEdVATLedgers::previewLedger(int FormId, const char *Table, const char *From, const char *To)
{
    const TDateTime first = PeriodStart();
    int y = 0, m = 0, d = 0;
    DecodeDate(first, y, m, d);
    // The upper limit is the last millisecond of the month, for March 2024 31 March 23:59:59.999,
    // so an entry with a time of day on the last day still falls inside the range.
    const TDateTime last = EncodeDateTime(y, m, DaysInAMonth(y, m), 23, 59, 59, 999);
    // The rows are restricted by tax period, while the month's first and last moments travel
    // separately as default values under the names given in From and To. The period comes from the
    // month and year boxes, not from the pickers.
    const Variant restrict = FilterRows().Where(QString::fromLatin1(Table) + QStringLiteral(".TaxPeriod"),
                                                QStringLiteral("="), Variant(Period()));
    TSelectionList none;
    RequestForm(FormId, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr,
                TDefaultValues{{QString::fromLatin1(From), Variant(first)}, {QString::fromLatin1(To), Variant(last)}},
                this, this);
}

void TfEdVATLedgers::miPreviewPurchVatLedgerClick(TObject *)
{
    previewLedger(1140, "G_VATPurchLedger", "VATPurchFromDate", "VATPurchToDate");
}

void TfEdVATLedgers::miPreviewSaleVatLedgerClick(TObject *)
{
    previewLedger(1142, "G_VATSalesLedger", "VATSaleFromDate", "VATSaleToDate");
}

void TfEdVATLedgers::miMonthDeclarationPreviwClick(TObject *)
{
    // Builds the declaration's Id from the boxes, padding the month to two digits: 2024 and item
    // index 2 give 202403.
    const QString key =
        QString::number(eYear->Value()) + QString::number(cbMonths->ItemIndex() + 1).rightJustified(2, u'0');
    // One filter serves both the check below and the screen opened after it, so the declaration
    // that was found is the one shown.
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("G_VATMonthLedger.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
            .And(QStringLiteral("G_VATMonthLedger.Id"), QStringLiteral("="),
                 Variant(QStringLiteral("'") + key + QStringLiteral("'")));
    Variant rows;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    const int n = server
        ? server->RequestValue(0, QStringLiteral("G_VATMonthLedger"), QStringLiteral("Id"), filter, rows, false)
        : 0;
    // Without a server connection the count is 0 as well and the same message appears. A missing
    // declaration is an ordinary answer here, so the method returns instead of throwing.
    if (n <= 0) {
        MessageDlgEx(text("msg_NoMonthDeclaration", "Не е генерирана месечна декларация за %s.")
                         .replace(QStringLiteral("%s"), key),
                     mtConfirmation, MsgButtons({mbOK}), 0);
        return;
    }
    RequestForm(3180, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr, {}, this, this);
}

// Passes the range of the pickers, not the tax period, so a VIES declaration can be viewed for
// dates other than the chosen month. An exception ends here and is handed to TELException.
void TfEdVATLedgers::miVIESDeclarationPreviewClick(TObject *)
{
    try {
        RequestForm(11090, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr,
                    TDefaultValues{{QStringLiteral("pStartPeriod"), Variant(edStartingDate->Date())},
                                   {QStringLiteral("pEndPeriod"), Variant(edEndingDate->Date())}},
                    this, this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVatLedgers.miVIESDeclarationPreviewClick"));
    }
}

// ---- the files ------------------------------------------------------------------------------------------------------

QString TfEdVATLedgers::checkedPath(const char *PathField, const QString &Required, const char *DisplayKey,
                                    const char *DisplayDefault)
{
    // FindField lets a missing field count as an empty path, so both end in the same message about
    // an incorrect path.
    TField *f = cdsMaster->FindField(QString::fromLatin1(PathField));
    const QString path = f ? f->AsString().trimmed() : QString();
    const QFileInfo info(path);
    // Missing folders are created along the way, and a folder that already exists counts as
    // success. This happens before the file name is checked, so a wrong name can still leave a new
    // folder behind.
    if (path.isEmpty() || !QDir().mkpath(info.absolutePath()))
        throw Exception(text("err_NoExistingDirForFile", "Не е въведен коректен път за файл : %s")
                            .replace(QStringLiteral("%s"), Required));
    // Only the entered name is lowered, so Required must be passed in lower case. Prodagbi.TXT is
    // accepted for prodagbi.txt and keeps its own spelling in the returned path.
    if (info.fileName().toLower() != Required) {
        QString message =
            text("err_NotCorectFileName", "Не коректно име на файл: %s !\r\nКоректното име на файла е: %s.");
        // The placeholders are filled one after the other: once the first %s is replaced, the
        // search finds the second. The text stored under this key must therefore keep both, with
        // the file's display name first and the required name second.
        message.replace(message.indexOf(QStringLiteral("%s")), 2, text(DisplayKey, DisplayDefault));
        message.replace(message.indexOf(QStringLiteral("%s")), 2, Required);
        throw Exception(message);
    }
    return info.absoluteFilePath();
}

// Loads DS from the server and reports whether it is open with new rows. It is closed first, so
// after a failed request it holds no rows of an earlier period that could be exported by mistake.
// DS must be listed in pblUsedCDS, which supplies its provider name.
bool TfEdVATLedgers::fetch(TIncClientDataSet *DS, int FormId, int Index, const Variant &Filter, const Variant &Params)
{
    DS->Close();
    TCDSOptions *entry = nullptr;
    for (TCDSOptions &e : pblUsedCDS)
        if (e.CDS == DS) entry = &e;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!entry || !server) return false;
    Variant descr;
    const int r = server->RequestData(FormId, Index, entry->ProviderName, Filter, QString(), Params, descr, 1);
    // The field descriptions are stored before the dataset opens. An answer without them leaves
    // the earlier descriptions in place.
    if (r == 0 && !VarIsNull(descr)) entry->vFieldsDescr = descr;
    if (r == 0) DS->Open();
    return r == 0;
}

bool TfEdVATLedgers::ExportToTXTWithXML(const QString &Filename, TDataSet *CDS,
                                        const QList<vat::TLedgerColumn> &Columns)
{
    // The result says whether there was an open dataset to export, not whether the file was
    // written. A failure in making or writing the file is logged and shown below and still returns
    // true, so an export of all files goes on with the next one.
    if (!CDS || !CDS->Active()) return false;
    try {
        // A ledger without lines is written as an empty file, without the progress window or a message.
        if (CDS->IsEmpty()) {
            vat::WriteLedgerFile(Filename, QByteArray());
            return true;
        }
        // Declared outside the inner block so that the finished text outlives the progress window.
        QByteArray bytes;
        {
            // The progress window stands while the lines are made; it is gone before any message.
            TExportProgressWindow progress(CDS->RecordCount(), Filename);
            // The callback moves the progress window on; its total was set from the record count.
            // The first position label is passed along so that the writer can compare it with the
            // positions in the column layout.
            bytes = vat::LedgerFileBytes(CDS, Columns, slPositions.value(0), [&progress] { progress.Step(); });
        }
        // Writing starts only when the whole text is ready, so an error while the lines are made
        // leaves an existing file as it was.
        vat::WriteLedgerFile(Filename, bytes);
        if (ShowGenMessage) infoBox(text("inf_OperationSuccess", "Операцията приключи успешно."));
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        TELException(why, QStringLiteral("TfEdVatLedgers.ExportToTXTWithXML"));
        MessageDlg(text("inf_OperationError", "Операцията приключи с грешки.") + QStringLiteral("\r\n") + why, mtError,
                   {mbOK}, 0);
    }
    return true;
}

void TfEdVATLedgers::exportLedger(bool Sales)
{
    TCursorGuard wait;
    // The path is checked before any rows are requested, so a wrong file name is reported without
    // a server call.
    const QString path = Sales
        ? checkedPath("SalesFile", QStringLiteral("prodagbi.txt"), "str_VatLedgetSales", "Продажби")
        : checkedPath("PurchFile", QStringLiteral("pokupki.txt"), "str_VatLedgetPurchase", "Покупки");
    TIncClientDataSet *ds = Sales ? cdsSaleVATLedger : cdsPurchVATLedger;
    const QString table = Sales ? QStringLiteral("G_VATSalesLedger") : QStringLiteral("G_VATPurchLedger");
    // Index 2 is the sales ledger and 1 the purchase ledger, the same numbers LoadData uses for
    // the field lists. The filter takes the tax period from the boxes; the pickers play no part in
    // a ledger export.
    if (!fetch(ds, 1150, Sales ? 2 : 1,
               FilterRows().Where(table + QStringLiteral(".TaxPeriod"), QStringLiteral("="), Variant(Period())),
               Variant::Null()))
        return;
    // Reads the layout held in the master record. Column changes still only in the grids are not
    // used until acSaveExecute has copied them there.
    const QString layout = cdsMaster->FieldByName(QStringLiteral("ExportColSettings"))->AsString();
    const QList<vat::TLedgerColumn> columns = vat::LayoutColumns(layout, Sales ? 0 : 1);
    // Without columns nothing is written and a file already there stays. This message does not
    // depend on ShowGenMessage, so it appears during an export of all files too.
    if (columns.isEmpty()) {
        infoBox(text("inf_VATLedgerNoLayout", "Няма настройка на колоните за файл %s: файлът не е записан.")
                    .replace(QStringLiteral("%s"), QFileInfo(path).fileName()));
        return;
    }
    ExportToTXTWithXML(path, ds, columns);
}

void TfEdVATLedgers::miPurchClick(TObject *)
{
    exportLedger(false);
}

void TfEdVATLedgers::miSalesClick(TObject *)
{
    exportLedger(true);
}

void TfEdVATLedgers::miLabelClick(TObject *Sender)
{
    // Saving first brings the grids' layout and the edited company fields into the master record
    // before the path is read from it. In an export of all files this also gives the ledger
    // exports the current layout.
    acSaveExecute(Sender);
    const QString path = checkedPath("LabelFile", QStringLiteral("deklar.txt"), "str_VatLedgetEtiket", "Етикет");
    TCursorGuard wait;
    try {
        // The order of the columns is the order of the values in the file, because they are joined
        // below just as they arrive. Adding, removing or moving a column changes the file's
        // format. The two arguments are the company and the first day of the period, such as
        // 20240301.
        const QString sql =
            QStringLiteral(
                "SELECT CompanyBulstat,CompanyName,Period,AuthorizedPerson,VATSalesLedgerCount,VATPurchLedgerCount,"
                "SaleVATBaseAmount,SaleVATAmount,SaleVATBaseAmount20,SaleVATAmount20,SaleVATBaseAmountVOPCH82,"
                "SaleVATAmountVOPiCH82,SaleVATAmount20Other,SaleVATBaseAmount7,SaleVATAmount7,SaleVATBaseAmount0,"
                "SaleVATBaseAmount0VOP,SaleVATBaseAmount0140,SaleVATBaseAmountCH21,SaleVATBaseAmountCH69,"
                "SaleVATBaseAmountFreeVopiPurch,PurchVATBaseWithoutTaxCredit,PurchVATBaseFullTaxCredit,"
                "PurchVATAmountFullTaxCredit,PurchVATBasePartTaxCredit,PurchVATAmountPartTaxCredit,"
                "PurchYearlyCorrection,ResultKoeficientPoCH73,ResultALLVATAmount,ResultVATAmountForImport,"
                "ResultVATAmountForGet,ResultVATAmountWithoutCH92,ResultVATAmountEffectiv,ResultVATAmountForGet45,"
                "ResultVATAmountForGet30A3,ResultVATAmountForGet30A4 FROM fn_GetDeclarVATledger('%1','%2')")
                .arg(LocalData.CompanyID, day(PeriodStart()));
        Variant row;
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        const int n = server ? server->RequestValue(-1, sql, QString(), Variant::Null(), row, false) : 0;
        // The check for an array guards the loop below, which walks the row column by column. An
        // empty answer is reported as a declaration not yet generated for the period.
        if (n <= 0 || !VarIsArray(row))
            throw Exception(text("msg_NoMonthDeclaration", "Не е генерирана месечна декларация за %s.")
                                .replace(QStringLiteral("%s"), Period()));
        QString line;
        // No separator or padding is added, so the values must already come from the query with
        // the widths the file needs.
        for (int i = VarArrayLowBound(row); i <= VarArrayHighBound(row); ++i) line += VarToStr(row[i]);
        // Checked before the conversion, so a character that Windows-1251 lacks stops the export
        // instead of reaching the file in altered form.
        if (!CanEncodeWin1251(line)) throw Exception(QStringLiteral("deklar.txt: знак извън Windows-1251"));
        vat::WriteLedgerFile(path, StringToWin1251(line) + "\r\n");
        if (ShowGenMessage) infoBox(text("inf_OperationSuccess", "Операцията приключи успешно."));
    } catch (const std::exception &e) {
        // Adds the method's name to the message and passes the error on, which stops an export of
        // all files. Errors from saving or from the path check arise before the try and reach the
        // caller unchanged.
        throw Exception(QStringLiteral("TfEdVatLedgers.miLabelClick: ") + QString::fromUtf8(e.what()));
    }
}

void TfEdVATLedgers::miVIESClick(TObject *)
{
    TCursorGuard wait;
    const QString path = checkedPath("VIESFile", QStringLiteral("vies.txt"), "str_VatLedgetVIES", "VIES");
    // These parameters are pairs of name and value, unlike the positional list in generateLedger.
    // The range is that of the pickers, in the yyyymmdd form.
    const Variant params =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("pStartPeriod")), Variant(day(edStartingDate->Date()))}),
                    VarArrayOf({Variant(QStringLiteral("pEndPeriod")), Variant(day(edEndingDate->Date()))})});
    // The master rows are index 0 and the detail rows index 1 of the same form, both asked for
    // with the same range so that they belong together.
    fetch(cdsVIESMaster, 11090, 0, Variant::Null(), params);
    fetch(cdsVIESDetail, 11090, 1, Variant::Null(), params);
    // The declaration writer is to receive open datasets, so one that is still closed after the
    // fetch is opened here.
    if (!cdsVIESMaster->Active()) cdsVIESMaster->Open();
    if (!cdsVIESDetail->Active()) cdsVIESDetail->Open();
    vies::ExportDeclaration(path, cdsVIESMaster, cdsVIESDetail, etTXT, true);
}

// The label comes first because its handler saves the master record, from which the other exports
// read their paths and column layouts. Success messages of the label and ledger steps are held
// back. An exception stops the run, but an error caught inside ExportToTXTWithXML does not.
void TfEdVATLedgers::miExportAllClick(TObject *Sender)
{
    ShowGenMessage = false;
    try {
        miLabelClick(Sender);
        miPurchClick(Sender);
        miSalesClick(Sender);
        miVIESClick(Sender);
    } catch (...) {
        ShowGenMessage = true;
        throw;
    }
    ShowGenMessage = true;
}

// ---- the column editor ------------------------------------------------------------------------------------------------

TColumnLayoutGrid *TfEdVATLedgers::LayoutGrid(int Kind) const
{
    // Kind is 0 for sales and 1 for purchases. The result is null until FormCreate has made the
    // grids, so callers test it.
    return m_layout ? m_layout->Grid(Kind) : nullptr;
}

void TfEdVATLedgers::layoutChanged(TObject *)
{
    // The layout text is compared and stored only on save; until then the edit state alone marks
    // the record as changed.
    SetCdsState();
}

void TfEdVATLedgers::layoutEnter(TObject *)
{
    // Moving the focus to the OK button lets a second Enter confirm the form; a button that cannot
    // take the focus is left alone.
    if (btnOk && btnOk->CanFocus()) SetActiveControl(btnOk);
}

void TfEdVATLedgers::layoutEscape(TObject *)
{
    Close();
}

// Edit is called only on an open dataset that is not already being edited or inserted, so repeated
// grid changes do not start a new edit over a pending one.
void TfEdVATLedgers::SetCdsState()
{
    if (cdsMaster->Active() && cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
}

void TfEdVATLedgers::LoadData()
{
    try {
        // The list follows the grid order, sales first: 2 and 1 are the dataset indexes from which
        // exportLedger fetches the sales and purchase rows. The field lists come before the saved
        // layout, and if they cannot be loaded the layout is not loaded either.
        if (!m_layout->LoadFieldLists(pblForm_Id, {2, 1})) {
            const QString message = text("err_NoRegisteredForm", "Формата не е регистрирана в базата данни");
            TELException(message, QStringLiteral("TfEdVatLedgers.LoadData"));
            MessageDlg(message, mtError, {mbOK}, 0);
            return;
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVatLedgers.LoadData"));
        return;
    }
    LoadDataFromXml();
}

void TfEdVATLedgers::LoadDataFromXml()
{
    TField *settings = cdsMaster->FindField(QStringLiteral("ExportColSettings"));
    try {
        // A missing field and a null value both become an empty layout text. An error in reading
        // the layout goes to TELException and no further, so the form can still be shown.
        m_layout->LoadLayout(settings && !settings->IsNull() ? settings->AsString() : QString());
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVatLedgers.LoadDataFromXml"));
    }
}

QString TfEdVATLedgers::StoreDataToXml() const
{
    return m_layout->LayoutText();
}

// Copies the grids' layout into the master record and then runs the ordinary save, so both are
// stored together. If the copying fails, the error is logged and the ordinary save is not run.
void TfEdVATLedgers::acSaveExecute(TObject *Sender)
{
    try {
        const QString layout = StoreDataToXml();
        TField *settings = cdsMaster->FieldByName(QStringLiteral("ExportColSettings"));
        // Comparing first keeps an unchanged layout from putting the record in edit state. An
        // empty layout is stored as null, which LoadDataFromXml reads back as empty text.
        if (settings->AsString() != layout) {
            if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
            if (layout.isEmpty())
                settings->Clear();
            else
                settings->SetAsString(layout);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVatLedgers.acSaveExecute"));
        return;
    }
    TfBaseEditMaster::acSaveExecute(Sender);
}

void TfEdVATLedgers::tsExportTypeChange(TObject *)
{
    // The pager shows the page of the chosen ledger; its grid takes the focus.
    TColumnLayoutGrid *grid = LayoutGrid(tsExportType->ActivePageIndex() == 1 ? 1 : 0);
    if (grid && grid->CanFocus()) grid->SetFocus();
}

// Finds the grid that the row commands act on. The null result matters: with the focus elsewhere
// on the form, the move and delete commands do nothing instead of changing a grid the user is not
// working in.
TColumnLayoutGrid *TfEdVATLedgers::focusedGrid() const
{
    if (TColumnLayoutGrid *grid = m_layout->FocusedGrid()) return grid;
    // A row button of the page took the focus from its grid: the grid of the chosen ledger.
    auto *panel = dynamic_cast<TWinControl *>(FindComponent(QStringLiteral("pExportButtons")));
    // Clicking a row button moves the focus to that button, so no grid has it any more; a parent
    // of pExportButtons identifies this case, and the open page decides which grid is meant.
    TWinControl *active = ActiveControl();
    if (panel && active && active->Parent() == panel) return LayoutGrid(tsExportType->ActivePageIndex() == 1 ? 1 : 0);
    return nullptr;
}

void TfEdVATLedgers::acLevelUpExecute(TObject *)
{
    // The step is relative to the current row: -1 moves it up one place and 1, in the next method,
    // moves it down.
    if (TColumnLayoutGrid *grid = focusedGrid()) grid->MoveCurrentRow(-1);
}

void TfEdVATLedgers::acLevelDownExecute(TObject *)
{
    if (TColumnLayoutGrid *grid = focusedGrid()) grid->MoveCurrentRow(1);
}

void TfEdVATLedgers::acDeleteColorRowExecute(TObject *)
{
    // Deletes from the layout shown in the grid; the stored layout changes only with the next
    // save.
    if (TColumnLayoutGrid *grid = focusedGrid()) grid->DeleteCurrentRow();
}
