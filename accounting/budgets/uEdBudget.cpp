/*
 * Keeps the chosen budget in one place, the value of the first entry of prFilterControls, and
 * turns it into the restrict filter of the lines grid. On opening, DoShowForm keeps the opener's
 * restriction, GetFormSettings settles which budget to show, and BuildTabFilter joins both into
 * pblRestrictFilter. Later changes of budget, by selection or after a whole copy, go through
 * ShowBudget, which sets the value and the two edits before the re-query. FormCreate must run
 * before any of this, since it adds the entry. FormClose stores the id that the next opening reads
 * back.
 */
#include "accounting/budgets/uEdBudget.h"

#include "accounting/ledger/ControlClasses.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Its constructor runs while the program's static objects are built, so the ledger's control
// classes are registered before a screen of this unit is created.
struct TControlClasses {
    TControlClasses() { ledger::RegisterControlClasses(); }
} const controlClasses;

// Message is tried first because it is already a QString; any other exception gives only bytes,
// read here as UTF-8.
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Counts i from the array's own low bound and gives Null for a value that is no array or a column
// past its end. With bounds 0 to 1, i = 2 gives 0 + 2 > 1, so Null; callers can read a short row
// without checking its length.
Variant cell(const Variant &Row, int i)
{
    if (!Row.IsArray() || Row.LowBound() + i > Row.HighBound()) return Variant::Null();
    return Row[Row.LowBound() + i];
}

// Brings the shapes an answer can have to one row. A bare value "x" becomes ["x"], a list [[a, b],
// [c, d]] gives [a, b], and a flat [a, b], whose first element is no array, is itself the row. An
// empty array gives Null, which the callers catch with IsArray or through cell.
Variant firstRow(const Variant &Answer)
{
    if (!Answer.IsArray()) return VarArrayOf({Answer});
    if (Answer.HighBound() < Answer.LowBound()) return Variant::Null();
    const Variant first = Answer[Answer.LowBound()];
    return first.IsArray() ? first : Answer;
}

// FormClose writes and GetFormSettings reads under this key; changing it makes the screen miss the
// budgets already saved in the users' settings.
const QString kBudgetKey = QStringLiteral("ctrlBatch_Id");

}   // namespace

// ---- the dialog ---------------------------------------------------------------------------------------------------

static const TScreenDeclaration SetNewBudgetDataDeclaration(typeid(TfSetNewBudgetData), R"~(
set self Caption="Копиране в нов" KeyPreview=true Width=380 Height=200
set tsBaseSheet Caption="Бюджет"
set btnHelp Visible=false
object lName: TLabel in tsBaseSheet Caption="Име" Left=12 Top=14 Width=80 Height=20
object edName: TEdit in tsBaseSheet Left=96 Top=10 Width=240 Height=24
object lYear: TLabel in tsBaseSheet Caption="Година" Left=12 Top=46 Width=80 Height=20
object speYear: TSpinEdit in tsBaseSheet Left=96 Top=42 Width=90 Height=24 MaxValue=9999
)~");

TfSetNewBudgetData::~TfSetNewBudgetData() = default;

// The year starts at the current one, so the user need only type a name for a copy into this year.
// The name starts empty.
void TfSetNewBudgetData::FormCreate(TObject *Sender)
{
    TfBaseDialog::FormCreate(Sender);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    OnKeyDown = TKeyEvent(this, &TfSetNewBudgetData::FormKeyDown);
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    speYear->SetValue(y);
}

void TfSetNewBudgetData::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    // Esc ends ShowModal with mrCancel, which CopyEntireBudget takes as not confirmed. The key is
    // zeroed to mark it as handled; KeyPreview in the declaration lets the form see it before the
    // focused edit.
    if (Key == VK_ESCAPE) {
        Key = 0;
        SetModalResult(mrCancel);
    }
}

// ---- the screen ---------------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfEdBudget, R"~(
set self Caption="Бюджет" Width=900 Height=560
object pBudget: TPanel in TabSheet1 Align=alClient
object lBudget: TLabel in pBudget Caption="Бюджет" Left=8 Top=10 Width=60 Height=20
object edMaster_Id: TEdit in pBudget Left=0 Top=0 Width=10 Height=10 Visible=false
object edBudgetName: TEdit in pBudget Left=70 Top=6 Width=300 Height=24 ReadOnly=true
object btnBudgetSelector: TButton in pBudget Caption="..." Left=374 Top=6 Width=30 Height=24
on btnBudgetSelector.OnClick btnBudgetSelectorClick
on cdsMaster.AfterInsert cdsMasterAfterInsert
)~",
              {SCREEN_HANDLER(TfEdBudget, FormCreate), SCREEN_HANDLER(TfEdBudget, FormClose),
               SCREEN_HANDLER(TfEdBudget, btnBudgetSelectorClick), SCREEN_HANDLER(TfEdBudget, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfEdBudget, acCopyNewExecute)});

TfEdBudget::~TfEdBudget() = default;

// The base's own setup comes first, then the budget's entry is added. The other methods reach it
// as prFilterControls[0], so nothing may be put in front of it.
void TfEdBudget::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilter::FormCreate(Sender);
    FilterControlInfo budget;
    budget.fControl = edMaster_Id;
    budget.fField = QStringLiteral("Master_Id");
    budget.fDisplayField = QStringLiteral("Master_Id");
    budget.fDisplayFieldSourceFormId = 11960;
    prFilterControls.append(budget);
}

// Reads the filter entry, not the hidden edit, so the filter, the new lines, the saved setting and
// the copy all use the same id. Before FormCreate the list is empty and so is the answer.
QString TfEdBudget::BudgetId() const
{
    return prFilterControls.isEmpty() ? QString() : VarToStr(prFilterControls[0].fValue).trimmed();
}

// The base gets the opener's restriction joined with 1 = 2, which holds for no row, so a query
// made with it before the budget is known brings no lines. The restriction without that condition
// is kept aside, because BuildTabFilter starts from it and so drops the 1 = 2.
TModalResult TfEdBudget::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                    const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                    const TDefaultValues &DefValues, const Variant &)
{
    m_originalRestrictFilter = RestrictFilter;
    return TfBaseEditGridFilter::DoShowForm(
        Form_Id, ShowOption, Filter,
        GetAllFilter(RestrictFilter,
                     FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("2")))),
        SelectedRecords, DefValues, Variant::Null());
}

// The company's condition is joined to the caller's filter, so an id or a year finds only budgets
// of the current company. No server connection, a failed request and no match all give the same
// empty list, which lets GetFormSettings go on to its next choice.
QStringList TfEdBudget::budgetRow(const Variant &Filter)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return {};
    Variant answer;
    if (server->RequestValue(0, QStringLiteral("N_Budget"), QStringLiteral("Id, Name"),
                             GetAllFilter(FilterRows().Where(QStringLiteral("N_Budget.Comp_Id"), QStringLiteral("="),
                                                             Variant(LocalData.CompanyID)),
                                          Filter),
                             answer, false) <= 0)
        return {};
    const Variant row = firstRow(answer);
    if (!row.IsArray()) return {};
    return {VarToStr(cell(row, 0)), VarToStr(cell(row, 1))};
}

// Reads the id, name and year of all the company's budgets and picks the best in one pass here,
// without relying on the order of the rows.
QStringList TfEdBudget::latestBudget()
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return {};
    Variant answer;
    if (server->RequestValue(
            0, QStringLiteral("N_Budget"), QStringLiteral("Id, Name, Year"),
            FilterRows().Where(QStringLiteral("N_Budget.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
            answer, true) <= 0 ||
        !answer.IsArray())
        return {};
    QStringList best;
    QString bestYear;
    // Years are compared as text, which orders four-digit years rightly. For A "Rent" 2024, B
    // "Main" 2024 and C "Old" 2023, A is taken first, B replaces it because the year is equal and
    // "Main" sorts before "Rent", and C loses by its year. A row without an id is passed over.
    auto consider = [&](const Variant &row) {
        if (!row.IsArray()) return;
        const QString id = VarToStr(cell(row, 0)), name = VarToStr(cell(row, 1)),
                      year = VarToStr(cell(row, 2)).trimmed();
        if (id.isEmpty()) return;
        if (best.isEmpty() || year > bestYear || (year == bestYear && name < best.value(1))) {
            best = {id, name};
            bestYear = year;
        }
    };
    // A single row may come flat instead of inside a list, so the first element decides whether to
    // walk the rows or take the answer as one row. An empty answer also goes to consider, where it
    // has no id and is dropped.
    const Variant first = answer.HighBound() >= answer.LowBound() ? answer[answer.LowBound()] : Variant::Null();
    if (first.IsArray())
        for (int i = answer.LowBound(); i <= answer.HighBound(); ++i) consider(answer[i]);
    else
        consider(answer);
    return best;
}

// Lets an opener that knows only a line's id reach the budget that holds it. The result is empty
// when the line is not found in the current company.
QString TfEdBudget::lineBudget(const Variant &Filter)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return {};
    Variant answer;
    if (server->RequestValue(0, QStringLiteral("N_BudgetDetails"), QStringLiteral("Master_Id"),
                             GetAllFilter(FilterRows().Where(QStringLiteral("N_BudgetDetails.Comp_Id"),
                                                             QStringLiteral("="), Variant(LocalData.CompanyID)),
                                          Filter),
                             answer, false) <= 0)
        return {};
    return VarToStr(cell(firstRow(answer), 0)).trimmed();
}

// Settles the budget in order of precedence: one named by the opener's filters, then the
// remembered one, then one of the current year, then the one in the filter entry, then the latest.
// Only after that are the entry and the edits set and the restrict filter built.
void TfEdBudget::GetFormSettings()
{
    TfBaseEditGridFilter::GetFormSettings();
    try {
        QString id;
        bool fromFilters = false;
        // The break leaves only the inner loop, so both filters are looked at and a budget named
        // in pblRestrictFilter replaces one found in pblFilter. Within one filter the first
        // matching row wins.
        for (const Variant &filter : {pblFilter, pblRestrictFilter}) {
            if (!filter.IsArray()) continue;
            for (int i = filter.LowBound(); i <= filter.HighBound(); ++i) {
                const Variant row = filter[i];
                if (!row.IsArray()) continue;
                const QString field = VarToStr(cell(row, 0));
                // The part after the last dot, in capitals, so that "N_BudgetDetails.Id" and "id"
                // both compare as "ID".
                const QString bare = field.section(u'.', -1).toUpper();
                if (field == QLatin1String("MASTER_ID") || bare == QLatin1String("JOURNALBATCH_ID") ||
                    bare == QLatin1String("BATCH_ID")) {
                    id = VarToStr(cell(row, 2));
                    fromFilters = true;
                    break;
                }
                // A line named by its id: the budget of that line.
                if (bare == QLatin1String("ID")) {
                    id = lineBudget(
                        FilterRows().Where(QStringLiteral("N_BudgetDetails.Id"), QStringLiteral("="), cell(row, 2)));
                    fromFilters = true;
                    break;
                }
            }
        }
        QString name;
        if (id.isEmpty()) {
            // The node is named by the form's number, "Form_Id11961" for form 11961, and must be
            // built the same way as in FormClose.
            TStringList list;
            if (QDomDocument *xml = DM ? DM->xmlSettings() : nullptr)
                GetNodeFromXml(xml, QStringLiteral("Form_Id") + QString::number(pblForm_Id), list, false);
            id = list.Values(kBudgetKey).trimmed();
        }
        // Without a budget from the filters, the remembered id is only a candidate: it is looked
        // up first, so a budget deleted since the last closing gives way to the next choice.
        if (!fromFilters) {
            QStringList row;
            if (!id.isEmpty())
                row = budgetRow(FilterRows().Where(QStringLiteral("N_Budget.Id"), QStringLiteral("="), Variant(id)));
            if (row.isEmpty()) {
                int y = 0, m = 0, d = 0;
                DecodeDate(Date(), y, m, d);
                row = budgetRow(FilterRows().Where(QStringLiteral("N_Budget.Year"), QStringLiteral("="),
                                                   Variant(QString::number(y))));
            }
            // No budget of the year: the one the control already names, when it still exists.
            if (row.isEmpty() && !VarToStr(prFilterControls[0].fValue).trimmed().isEmpty())
                row = budgetRow(FilterRows().Where(QStringLiteral("N_Budget.Id"), QStringLiteral("="),
                                                   Variant(VarToStr(prFilterControls[0].fValue).trimmed())));
            // Nor that: the budget of the latest year, so the grid never mixes the lines of several budgets.
            if (row.isEmpty()) row = latestBudget();
            // The id is taken from the row found, not from the settings. If every choice failed
            // the row is empty, value() gives empty strings, and the branch for no budget below
            // clears the edits.
            id = row.value(0);
            name = row.value(1);
        } else if (!id.isEmpty()) {
            // The budget the opener names shows its name too.
            name =
                budgetRow(FilterRows().Where(QStringLiteral("N_Budget.Id"), QStringLiteral("="), Variant(id))).value(1);
        }
        if (!id.isEmpty()) {
            prFilterControls[0].fValue = Variant(id);
            prFilterControls[0].fOldValue = Variant(id);
            edMaster_Id->SetText(id);
            edBudgetName->SetText(name);
        } else {
            prFilterControls[0].fValue = Variant::Null();
            edMaster_Id->SetText(QString());
            edBudgetName->SetText(QString());
        }
        // Must come after the entry is set, since BuildTabFilter asks BudgetId for the budget. Its
        // argument is not used.
        Variant none = Variant::Null();
        BuildTabFilter(none);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdBudget.GetFormSettings");
    }
}

// Builds the filter anew from the opener's restriction and the security filter each time. Adding
// to the previous pblRestrictFilter instead would, after a change from budget A to B, ask for
// Master_Id = A and Master_Id = B at once and match no line. The result is left in
// pblRestrictFilter; the returned Null carries nothing.
Variant TfEdBudget::BuildTabFilter(Variant &)
{
    pblRestrictFilter = GetAllFilter(m_originalRestrictFilter, pblFormRights.SecurityFilter);
    const QString id = BudgetId();
    if (!id.isEmpty())
        pblRestrictFilter = GetAllFilter(
            pblRestrictFilter,
            FilterRows().Where(QStringLiteral("N_BudgetDetails.Master_Id"), QStringLiteral("="), Variant(id)));
    return Variant::Null();
}

void TfEdBudget::ShowBudget(const QString &Id, const QString &Name)
{
    // An empty id is stored as Null, the same mark for no budget that GetFormSettings uses. Entry
    // and edits are all set before OnChange, so that the re-query sees the new budget.
    prFilterControls[0].fValue = Id.isEmpty() ? Variant::Null() : Variant(Id);
    prFilterControls[0].fOldValue = prFilterControls[0].fValue;
    edMaster_Id->SetText(Id);
    edBudgetName->SetText(Name);
    // The filter base's re-query with the restrict filter of the new budget.
    OnChange(nullptr);
}

// Takes over a selection that carries a budget's id and leaves any other to the base. If several
// records or fields match, the last one read counts; the selector is opened for a single choice.
bool TfEdBudget::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                        bool inSelectorWithoutClose)
{
    try {
        QString id, name;
        for (const TRecordLine &record : inSelectedRecords)
            for (const TFieldSet &f : record) {
                // A field is known either by the edit it was chosen for or by its name, so the id
                // is found even when the record names no control.
                if (f.cdsControl == edMaster_Id || f.FieldName.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0)
                    id = VarToStr(f.FieldValue);
                if (f.cdsControl == edBudgetName ||
                    f.FieldName.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                    name = VarToStr(f.FieldValue);
            }
        if (id.isEmpty())
            return TfBaseEditGridFilter::ProcessSelectedRecords(inSelectedRecords, inShowOption,
                                                                inSelectorWithoutClose);
        ShowBudget(id, name);
        return true;
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdBudget.ProcessSelectedRecords");
        return false;
    }
}

void TfEdBudget::btnBudgetSelectorClick(TObject *)
{
    try {
        // An enabled save action is taken as the sign of unsaved changes. They are settled before
        // the selector opens, because choosing a budget reads other lines into the grid; Cancel
        // keeps the user on the present budget.
        if (acSave->Enabled()) {
            const TModalResult answer = MessageDlgEx(MessageTextOr(QStringLiteral("que_SaveDocumentChanges"),
                                                                   QStringLiteral("Желаете ли да запишете промените?")),
                                                     mtConfirmation, MsgButtons({mbYes, mbNo, mbCancel}), 0);
            if (answer == mrCancel) return;
            if (answer == mrYes)
                acSave->Execute();
            else
                acCancel->Execute();
        }
        bool inSelector = false;
        TSelectionList chosen;
        // "Id,Name" and the two edits stand in the same order, id first. The form passes itself
        // along, and the choice is taken up in ProcessSelectedRecords; the local list is not read
        // here.
        GetControlSelector(11960, QStringLiteral("Id,Name"), Variant::Null(), Variant::Null(), false,
                           {edMaster_Id, edBudgetName}, inSelector, chosen, true, {so_SelectSingle}, TDefaultValues(),
                           this);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdBudget.btnBudgetSelectorClick");
    }
}

// A new line gets the shown budget's id at once; without it the saved line would not match the
// Master_Id condition and would be missing at the next reading.
void TfEdBudget::cdsMasterAfterInsert(TDataSet *DataSet)
{
    if (TField *f = DataSet->FindField(QStringLiteral("Master_Id"))) f->SetAsString(BudgetId());
}

void TfEdBudget::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseEditGridFilter::FormClose(Sender, Action);
    try {
        QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
        // Without the settings document or a form number there is no node to write to, and the
        // earlier setting stays as it was. With no budget shown an empty value is saved, which the
        // next opening treats as none remembered.
        if (!xml || pblForm_Id == 0) return;
        TStringList list;
        list.Add(kBudgetKey + u'=' + BudgetId());
        SaveNodeToXml(xml, QStringLiteral("Form_Id") + QString::number(pblForm_Id), list, false);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdBudget.FormClose");
    }
}

// The number answered is the position in the comma-separated choices, counted from 0, so a changed
// message text must keep their order. Any answer other than 0 and 1, such as -1 for a cancelled
// choice, copies nothing.
void TfEdBudget::acCopyNewExecute(TObject *Sender)
{
    const int kind = AskCopyKind
        ? AskCopyKind()
        : DoShowSelectOptionsForm(
              this,
              MessageTextOr(QStringLiteral("str_CopyAndNewBudget"),
                            QStringLiteral("Копиране на реда,Копиране на целия бюджет")),
              0, MessageTextOr(QStringLiteral("str_CopyAndNewBudgetCaption"), QStringLiteral("Копиране")));
    if (kind == 0)
        TfBaseEditGridFilter::acCopyNewExecute(Sender);
    else if (kind == 1)
        CopyEntireBudget();
}

void TfEdBudget::CopyEntireBudget()
{
    const QString source = BudgetId();
    if (source.isEmpty()) return;
    QString name;
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    int year = y;
    bool confirmed = false;
    if (AskNewBudget)
        confirmed = AskNewBudget(name, year);
    else {
        auto *dialog = New<TfSetNewBudgetData>(this);
        confirmed = dialog->ShowModal() == mrOk;
        // The name and year are read before Free, as the edits belong to the dialog. They are read
        // after a cancel too, but then go unused.
        name = dialog->edName->Text().trimmed();
        year = dialog->speYear->Value();
        dialog->Free();
    }
    if (!confirmed) return;
    const QString error =
        MessageTextOr(QStringLiteral("inf_OperationError"), QStringLiteral("Операцията приключи с грешки."));
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    Variant answer;
    // Every argument goes as quoted text in the routine's order, for example exec
    // usp_CopyBudgetToNew '1', 'B7', 'Plan', '2025'. The year is sent as typed: 25 becomes '25',
    // which the routine refuses because it wants four digits, and its reason is then shown.
    const QString sql = QStringLiteral("exec usp_CopyBudgetToNew ") + QuotedStr(LocalData.CompanyID) +
        QStringLiteral(", ") + QuotedStr(source) + QStringLiteral(", ") + QuotedStr(name) + QStringLiteral(", ") +
        QuotedStr(QString::number(year));
    const int n = server->RequestValue(-1, sql, QStringLiteral("Code,Msg"), Variant::Null(), answer, false);
    const Variant row = firstRow(answer);
    // The routine answers exactly one row, so any other count means the call itself failed and
    // there is no reason to show, only the general message.
    if (n != 1 || !row.IsArray()) {
        MessageDlgEx(error, mtError, MsgButtons({mbOK}), 0);
        return;
    }
    QString code = VarToStr(cell(row, 0)).trimmed();
    // An empty code becomes -1, so it can't pass for the "1" of success and takes the error
    // branch.
    if (code.isEmpty()) code = QStringLiteral("-1");
    const QString msg = VarToStr(cell(row, 1));
    if (code != QLatin1String("1")) {
        MessageDlgEx(error + QStringLiteral("\r\n") + msg, mtError, MsgButtons({mbOK}), 0);
        return;
    }
    // On success Msg holds the new budget's id, not a text for the user, so it goes straight to
    // ShowBudget with the name that was entered.
    if (!msg.isEmpty()) ShowBudget(msg, name);
}
