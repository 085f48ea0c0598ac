/*
 * Two families of accounting grid screens work here on the dataset cdsMaster. The first edits the
 * definitions of automatic postings, where both tabs show the same rows and a filter on
 * PostingType decides which kind is seen and which kind a new line gets. The second fills its grid
 * with suggestions: showing the form proposes a date, the generate action asks a server function
 * for rows, the user marks them in Checked, and the select action turns the marks into a grid
 * selection for the inherited handler. The shared steps are in TfClosingSuggestionBase, while its
 * two descendants supply the date, the text of the server call and the order of the fields.
 */
#include "accounting/ledger/uClosingSuggestions.h"

#include "accounting/ledger/LedgerRules.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "accounting/ledger/ControlClasses.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The yearly grid is bound to the same dsMaster as the rest of the screen, so changing the tab
// loads no other data and only the filter set by showKind differs.
CORVAN_SCREEN(TfEdAutoAccountPosting, R"~(
set self Caption="Автоматични осчетоводявания" Width=760 Height=420
set tsMaster Caption="Месечни"
tab pGridHolder tsYearSetup "Годишни"
object dbgYearSetup: TwwDBGrid in tsYearSetup Align=alClient DataSource=dsMaster MultiSelect=true
on pGridHolder.OnChange pGridHolderChange
on cdsMaster.AfterInsert cdsMasterAfterInsert
)~",
              {SCREEN_HANDLER(TfEdAutoAccountPosting, pGridHolderChange),
               SCREEN_HANDLER(TfEdAutoAccountPosting, cdsMasterAfterInsert)});

TfEdAutoAccountPosting::~TfEdAutoAccountPosting() = default;

// Kind is 1 for the monthly definitions and 2 for the yearly ones. The controls are disabled
// meanwhile, so the grids do not redraw for the steps between the two filters.
void TfEdAutoAccountPosting::showKind(int Kind)
{
    TClientDataSet *ds = cdsMaster;
    ds->DisableControls();
    try {
        ds->SetFiltered(false);
        // Changes together with the filter, because cdsMasterAfterInsert writes this value into
        // new rows. If the two differed, a line added on one tab would belong to the other.
        pblSetPostingType = Kind;
        ds->SetFilter(QStringLiteral("PostingType = ") + QString::number(Kind));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdAutoAccountPosting.showKind"));
    }
    ds->SetFiltered(true);
    ds->EnableControls();
}

void TfEdAutoAccountPosting::FormShow(TObject *Sender)
{
    TfBaseEditGrid::FormShow(Sender);
    // The greatest line number of the kind shown: the filter of the tab bounds the aggregate's rows. A new line is
    // numbered from it while it is being inserted, when the rows cannot be walked.
    if (!cdsMaster->Aggregates().Find(QStringLiteral("Agg_Line_No")))
        CreateDynamicAggregate(cdsMaster, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
    // cdsMasterAfterInsert reads the greatest number only from an active aggregate, so this has to
    // be on before the first line is added.
    cdsMaster->SetAggregatesActive(true);
    showKind(1);
}

void TfEdAutoAccountPosting::tsMasterShow(TObject *)
{
    showKind(1);
}

void TfEdAutoAccountPosting::tsYearSetupShow(TObject *)
{
    showKind(2);
}

// Anything but the yearly page, a pager that is not found included, falls back to kind 1.
void TfEdAutoAccountPosting::pGridHolderChange(TObject *)
{
    auto *pager = dynamic_cast<TPageControl *>(FindComponent(QStringLiteral("pGridHolder")));
    showKind(pager && pager->ActivePage() == tsYearSetup ? 2 : 1);
}

void TfEdAutoAccountPosting::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        auto *ds = dynamic_cast<TClientDataSet *>(DataSet);
        if (!ds) return;
        // Stays Null when the aggregate is missing or inactive, and NextDefinitionLine then has to
        // choose the number without a previous one.
        Variant greatest = Variant::Null();
        if (TAggregate *agg = ds->Aggregates().Find(QStringLiteral("Agg_Line_No")); agg && agg->Active())
            greatest = agg->Value();
        ds->FieldByName(QStringLiteral("Line_No"))->SetAsInteger(ledger::NextDefinitionLine(greatest));
        // With the yearly tab open this writes 2, which satisfies the filter "PostingType = 2" and
        // keeps the new line on the tab where it was added.
        ds->FieldByName(QStringLiteral("PostingType"))->SetAsInteger(pblSetPostingType);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdAutoAccountPosting.cdsMasterAfterInsert"));
    }
}

namespace {
// The constructor of this global object does the registration during static initialisation, so no
// screen has to call it.
struct TControlClasses {
    TControlClasses() { ledger::RegisterControlClasses(); }
} const controlClasses;
}   // namespace

// ---- the suggestions ----------------------------------------------------------------------------------------------

static const TScreenDeclaration ClosingSuggestionDeclaration(typeid(TfClosingSuggestionBase), R"~(
set self Caption="Приключвателни операции" Width=900 Height=480
object pTopBar: TPanel Align=alTop Height=34
object lToDate: TLabel in pTopBar Caption="Към дата" Left=8 Top=9 Width=70 Height=18
object dtpToDate: TDateTimePicker in pTopBar Left=84 Top=5 Width=120 Height=24
object acGetSuggestion: TAction in AcListBase Caption="Генерирай"
object btnGetSuggestion: TAdvGlowButton in pTopBar Action=acGetSuggestion Left=214 Top=4 Width=100 Height=26
object pmFunctions: TPopupMenu
object btnFunctions: TAdvGlowButton in pTopBar Caption="Функции" Left=320 Top=4 Width=100 Height=26 \
    PopupMenu=pmFunctions
object acMarkAll: TAction in AcListBase Caption="Маркирай всички"
object acUnmarkAll: TAction in AcListBase Caption="Отмаркирай всички"
object acInverseMark: TAction in AcListBase Caption="Инверсно маркиране"
object miMarkAll: TMenuItem in pmFunctions Action=acMarkAll
object miUnmarkAll: TMenuItem in pmFunctions Action=acUnmarkAll
object miInverseMark: TMenuItem in pmFunctions Action=acInverseMark
on acGetSuggestion.OnExecute acGetSuggestionExecute
on acMarkAll.OnExecute acMarkAllExecute
on acUnmarkAll.OnExecute acUnmarkAllExecute
on acInverseMark.OnExecute acInverseMarkExecute
on btnFunctions.OnClick btnFunctionsClick
)~",
                                                             {
#define H(m) SCREEN_HANDLER(TfClosingSuggestionBase, m)
                                                                 H(acGetSuggestionExecute),
                                                                 H(acMarkAllExecute),
                                                                 H(acUnmarkAllExecute),
                                                                 H(acInverseMarkExecute),
                                                                 H(btnFunctionsClick),
#undef H
                                                             });

CORVAN_SCREEN(TfAccountPostingSuggestion, R"~(
set self Caption="Приключвателни операции"
)~");

// The top bar grows from the 34 of the base declaration to 48 to hold the radio group, which is 46
// high. The choices of the group are added in FormShow.
CORVAN_DIALOG(TfCurrencyCorrectionSuggestion, "the currency suggestions the accounting journal opens to choose from",
              R"~(
set pTopBar Height=48
object rgDocumentKind: TRadioGroup in pTopBar Caption="Вид документи" Left=430 Top=0 Width=220 Height=46 Columns=2
)~");

TfClosingSuggestionBase::~TfClosingSuggestionBase() = default;

void TfClosingSuggestionBase::FormShow(TObject *Sender)
{
    TfBaseEditGrid::FormShow(Sender);
    pblUseGridInsertedColor = false;
    pblUseGridModifiedColor = false;
    dtpToDate->SetFormat(QStringLiteral("dd.MM.yyyy"));
    // ProposedDate may depend on fields of the descendant, so a descendant sets them before it
    // calls this method.
    dtpToDate->SetDate(ProposedDate());
}

void TfClosingSuggestionBase::btnFunctionsClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    if (!button || !button->PopupMenu()) return;
    // The point (0, Height) is the lower left corner of the button, so the menu opens right
    // beneath it.
    const TPoint at = button->ClientToScreen(TPoint{0, button->Height()});
    button->PopupMenu()->Popup(at.X, at.Y);
}

// Replaces the pending rows with a fresh set from the server. Each row arrives as an array of
// values without names, matched by position to RowFields.
void TfClosingSuggestionBase::acGetSuggestionExecute(TObject *)
{
    TClientDataSet *ds = cdsMaster;
    if (!ds->Active()) return;
    // Drops the unsaved changes, rows of an earlier run included, so pressing the button twice
    // does not list the suggestions twice. It comes before the request, so an empty answer leaves
    // none of them.
    ds->CancelUpdates();
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    Variant rows;
    int n = 0;
    try {
        n = server->RequestValue(0, SuggestionSource(), QStringLiteral("*"), Variant::Null(), rows, true);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfClosingSuggestionBase.acGetSuggestionExecute"));
        return;
    }
    if (n <= 0 || !VarIsArray(rows)) return;
    const QStringList fields = RowFields();
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        const Variant &row = rows[i];
        const int lo = VarArrayLowBound(row);
        // A blank current row is filled in place, otherwise a row is appended. For three rows on
        // an empty dataset, the first appends because nothing is there, and the next two append
        // because the first field of the current row is already filled.
        TField *first = ds->FindField(FirstField());
        if (ds->IsEmpty() && ds->State() != dsInsert)
            ds->Append();
        else if (!first || !first->AsString().isEmpty())
            ds->Append();
        else if (ds->State() == dsBrowse)
            ds->Edit();
        // Stops at the shorter of the two lists: with 8 names and 6 values the last two fields
        // stay untouched. A name the dataset lacks is skipped, but its value still takes up a
        // position.
        for (int f = 0; f < fields.size() && lo + f <= VarArrayHighBound(row); ++f)
            if (TField *target = ds->FindField(fields[f])) target->SetValue(row[lo + f]);
    }
}

// The number passed to MarkRecords is a mode and not the value to store: 0 here marks, 1 unmarks
// and 2 inverts.
void TfClosingSuggestionBase::acMarkAllExecute(TObject *)
{
    MarkRecords(cdsMaster, 0, QStringLiteral("Checked"));
}

void TfClosingSuggestionBase::acUnmarkAllExecute(TObject *)
{
    MarkRecords(cdsMaster, 1, QStringLiteral("Checked"));
}

void TfClosingSuggestionBase::acInverseMarkExecute(TObject *)
{
    MarkRecords(cdsMaster, 2, QStringLiteral("Checked"));
}

void TfClosingSuggestionBase::acSelectExecute(TObject *Sender)
{
    TClientDataSet *ds = cdsMaster;
    // The last generated row is still being edited, as acGetSuggestionExecute does not post it,
    // and so may be a mark just changed. Posting comes first so that the filter sees the stored
    // values.
    if (ds->State() == dsInsert || ds->State() == dsEdit) ds->Post();
    ds->DisableControls();
    ds->SetFilter(QStringLiteral("Checked = 1"));
    ds->SetFiltered(true);
    // Rows selected by hand are dropped, so only those with Checked = 1 reach the inherited
    // handler. The filter stays on while that handler runs.
    dbgMaster->UnselectAll();
    for (ds->First(); !ds->Eof(); ds->Next()) dbgMaster->SelectRecord();
    ds->First();
    ds->EnableControls();
    TfBaseEditGrid::acSelectExecute(Sender);
}

// The PostingType pair among the parameters the screen was opened with.
static bool postingTypeParam(const Variant &Params, int &Type)
{
    // Params is an array of name and value pairs, and other elements are skipped. The name matches
    // in any letter case, so a pair "postingtype", " 2 " gives Type 2. Without such a pair Type
    // keeps the caller's value.
    if (!VarIsArray(Params)) return false;
    for (int i = VarArrayLowBound(Params); i <= VarArrayHighBound(Params); ++i) {
        const Variant &pair = Params[i];
        if (!VarIsArray(pair)) continue;
        const int lo = VarArrayLowBound(pair);
        if (VarToStr(pair[lo]).compare(QLatin1String("PostingType"), Qt::CaseInsensitive) != 0) continue;
        // Text that is not a number becomes 0, and the parameter still counts as given.
        Type = VarToStr(pair[lo + 1]).trimmed().toInt();
        return true;
    }
    return false;
}

void TfAccountPostingSuggestion::FormShow(TObject *Sender)
{
    // The kind is settled before the inherited FormShow, which calls ProposedDate and so reads
    // both fields. A parameter wins over the menu entry.
    pblPostingType = 0;
    postingTypeGiven = postingTypeParam(pblParams, pblPostingType);
    // Opened from its node of the menu, which passes no parameter: the kind its catalogue entry stands for.
    if (!postingTypeGiven) postingTypeGiven = ledger::MenuPostingType(pblForm_Id, pblPostingType);
    TfClosingSuggestionBase::FormShow(Sender);
}

TDateTime TfAccountPostingSuggestion::ProposedDate() const
{
    // The flag tells a kind that was really given from the 0 that FormShow starts with.
    return ledger::ProposedSuggestionDate(postingTypeGiven, pblPostingType, Date());
}

QString TfAccountPostingSuggestion::SuggestionSource() const
{
    // For company 1, 14 June 2024 and kind 2 the text is
    // fn_GetAccountPostingSuggestion('1','20240614', 2 ).
    return QStringLiteral("fn_GetAccountPostingSuggestion(") + QuotedStr(LocalData.CompanyID) + QStringLiteral(",") +
        QuotedStr(FormatDateTime(QStringLiteral("yyyymmdd"), dtpToDate->Date())) + QStringLiteral(", ") +
        QString::number(pblPostingType) + QStringLiteral(" ) ");
}

QStringList TfAccountPostingSuggestion::RowFields() const
{
    // The request asks for "*", so this order must follow the columns the server function returns.
    // Swapping two names would put values into the wrong fields.
    return {QStringLiteral("Account_id"),
            QStringLiteral("AccountDimension_Id"),
            QStringLiteral("Bal_Account_Id"),
            QStringLiteral("Bal_AccountDimension_Id"),
            QStringLiteral("Amount"),
            QStringLiteral("Description"),
            QStringLiteral("Description_BalAccount"),
            QStringLiteral("DocumentDate")};
}

void TfCurrencyCorrectionSuggestion::FormShow(TObject *Sender)
{
    // Filled only once, so showing the form again keeps the choice already made.
    if (rgDocumentKind->Items()->Count() == 0) {
        rgDocumentKind->Items()->Add(QStringLiteral("Доставки"));
        rgDocumentKind->Items()->Add(QStringLiteral("Продажби"));
        rgDocumentKind->SetItemIndex(0);
    }
    TfClosingSuggestionBase::FormShow(Sender);
}

TDateTime TfCurrencyCorrectionSuggestion::ProposedDate() const
{
    return Date();
}

QString TfCurrencyCorrectionSuggestion::SuggestionSource() const
{
    // The index of the radio button is itself the argument: 0 for "Доставки", 1 for "Продажби".
    // With nothing chosen the index is -1, which is raised to 0.
    const int kind = rgDocumentKind ? std::max(0, rgDocumentKind->ItemIndex()) : 0;
    return QStringLiteral("fn_CurrencyDifferencesByDocs(") + QuotedStr(LocalData.CompanyID) + QStringLiteral(",") +
        QuotedStr(FormatDateTime(QStringLiteral("yyyymmdd"), dtpToDate->Date())) + QStringLiteral(", ") +
        QString::number(kind) + QStringLiteral(" ) ");
}

QStringList TfCurrencyCorrectionSuggestion::RowFields() const
{
    // The order is that of the returned columns, as in the other screen. The names are split at
    // bare commas, so a space after a comma would become part of a name, and FindField would not
    // match it.
    return QStringLiteral("Id,Comp_id,Businessgroup_Id,Gen_PostingType,DocumentType,Document_Id,DocumentNo,"
                          "PostingDate,DocumentDate,Contragent_ID,N_Contragent_Code,N_Contragent_Name,Remaining,"
                          "Remaining_ACY,AccountType,Account_Id,Description,BalAccountType,BalAccount_Id,"
                          "Description_BalAccount,PostingGroup_Id,ApplToDocType,AppliesToDoc_Id,Currency_Id,"
                          "CurrencyFactor,Amount_LCY,Amount")
        .split(QLatin1Char(','));
}
