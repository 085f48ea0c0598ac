/*
 * Base of the journal screens, whose grid works on one batch of one journal type at a time. The
 * choice lives in prFilterControls: FormCreate makes its two entries, GetFormSettings fills them
 * from the opening filters, the stored settings or the server, and FormClose stores them for next
 * time. Values copied from the batch wait in prvDefaultValues until a line is inserted, when
 * ParseBatchDefaultValues writes them and then the opener's own defaults. The posting handlers
 * check rights, save and ask, and stop by exception, so a normal return means that posting may go
 * on. Large batches are read to the end in packets while the event loop keeps turning.
 */
#include "base/formbases/BaseEditGridJournal.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/report/RvSystem.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QElapsedTimer>

// The batch control and the hidden journal type on the filter page, the item and posting pop-up buttons beside the
// OK button.
static const TScreenDeclaration EditGridJournalDeclaration(typeid(TfBaseEditGridJournal), R"~(
set tsMaster Caption="Редове"
object Label1: TLabel in TabSheet1 Left=8 Top=12 Width=44 Height=15 Caption="Папка"
object dbcbBatchName: TwwDBComboBox in TabSheet1 Left=56 Top=8 Width=240 Height=23
object lJournalType: TLabel in TabSheet1 Left=316 Top=12 Width=70 Height=15 Caption="Вид журнал"
object cbJournalType: TComboBox in TabSheet1 Left=392 Top=8 Width=160 Height=23 \
    Items="Артикул|Трансфер|Физ. Инвентар|Преоценка"
object acShowCard: TAction in AcListBase Caption="acShowCard"
object acItemRecords: TAction in AcListBase Caption="acItemRecords"
object pupArticle: TPopupMenu
object miCard: TMenuItem in pupArticle Action=acShowCard Caption="Карта"
object miRecords: TMenuItem in pupArticle Action=acItemRecords Caption="Записи"
object pupPost: TPopupMenu
object miPost: TMenuItem in pupPost Action=acPostDocument
object btnArticle: TAdvGlowButton in pMainHolder Caption="Артикул" Align=alLeft Width=100 PopupMenu=pupArticle
object btnPosting: TAdvGlowButton in pMainHolder Caption="Осчетов..." Align=alLeft Width=100 PopupMenu=pupPost
on dbcbBatchName.OnEnter OnEnter
on dbcbBatchName.OnExit dbcbBatchNameExit
on cbJournalType.OnExit cbJournalTypeExit
on cdsMaster.AfterInsert cdsMasterAfterInsert
on acPostDocument.OnExecute acPostDocumentExecute
on acPostAndPrintDocument.OnExecute acPostAndPrintDocumentExecute
)~",
                                                           {
#define H(m) SCREEN_HANDLER(TfBaseEditGridJournal, m)
                                                               H(FormCreate),
                                                               H(FormShow),
                                                               H(FormClose),
                                                               H(dbcbBatchNameExit),
                                                               H(cbJournalTypeExit),
                                                               H(cdsMasterAfterInsert),
                                                               H(cdsMasterAfterOpen),
                                                               H(acPostDocumentExecute),
                                                               H(acPostAndPrintDocumentExecute),
#undef H
                                                           });

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

// FormClose writes and GetFormSettings reads the settings node under these two names; renaming one
// loses the values users have stored.
const QString kBatchKey = QStringLiteral("ctrlBatch_Id");
const QString kJournalTypeKey = QStringLiteral("ctrlJournalType");

// Builds one condition of a server filter as field, operator, value and join. Join is the text
// that follows the condition and may be more than a bare AND: PrintPostedDocument puts an opening
// bracket and the sort order there.
Variant filterRow(const QString &Field, const QString &Op, const Variant &Value, const QString &Join)
{
    return VarArrayOf({Variant(Field), Variant(Op), Value, Variant(Join)});
}

// The part of a field name after its first "." (the whole name without one).
QString fieldPart(const QString &Name)
{
    const int dot = Name.indexOf(QLatin1Char('.'));
    return dot < 0 ? Name : Name.mid(dot + 1);
}

// Splits a comma list into trimmed upper-case names. Empty items keep their place, so "a, b,,c"
// gives A, B, an empty name and C, and positions still match a parallel list. An empty text gives
// one empty name, which callers have to pass over.
QStringList commaList(const QString &Text)
{
    QStringList items;
    for (const QString &s : Text.split(QLatin1Char(','))) items << s.trimmed().toUpper();
    return items;
}

// The values a read answered as a list: a single value is a one-element list.
QList<Variant> valuesOf(const Variant &Result)
{
    QList<Variant> values;
    // Counting starts from LowBound, so the array need not begin at zero.
    if (Result.IsArray())
        for (int i = 0; i < Result.Count(); ++i) values << Result[Result.LowBound() + i];
    else
        values << Result;
    return values;
}
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// Creating, opening and closing

void TfBaseEditGridJournal::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilter::FormCreate(Sender);
    try {
        addPblFilter = pblFilter;
        addRestrictFilter = pblRestrictFilter;
        pblLoadJournalTypeFromIni = false;
        pblStrBatchCopyFields.clear();
        cbJournalType->SetVisible(false);
        lJournalType->SetVisible(false);
        // Later code finds the entries through kBatchEntry and kJournalTypeEntry, so the batch has
        // to be appended before the journal type. Only the controls are set here; the field names
        // and the source form of the batch list, which GetFormSettings needs, are not.
        prFilterControls.clear();
        FilterControlInfo batch;
        batch.fControl = dbcbBatchName;
        FilterControlInfo journalType;
        journalType.fControl = cbJournalType;
        prFilterControls << batch << journalType;
        btnArticle->OnClick = TNotifyEvent(static_cast<TfBase *>(this), &TfBase::PopUpButtonClick);
        btnPosting->OnClick = TNotifyEvent(static_cast<TfBase *>(this), &TfBase::PopUpButtonClick);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridJournal.FormCreate");
    }
}

TModalResult TfBaseEditGridJournal::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                               const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                               const TDefaultValues &DefValues, const Variant &)
{
    // Keeps the restriction just as the opener passed it, before the base screen starts working
    // with it.
    pblOriginalRestrictFilter = RestrictFilter;
    // A journal's query takes no parameters: whatever the opener sends is not passed on.
    return TfBaseEditGridFilter::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, DefValues,
                                            Variant::Null());
}

void TfBaseEditGridJournal::FormShow(TObject *Sender)
{
    // The filter is built before the base screen's FormShow runs. The try block covers this step
    // alone, so a failure is logged and the screen is still shown.
    try {
        BuildTabFilter(pblFilter);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridJournal.FormShow");
    }
    TfBaseEditGridFilter::FormShow(Sender);
    // Loading the filter controls empties those no filter row names: the hidden journal type shows its type again.
    if (prFilterControls.size() > kJournalTypeEntry) cbJournalType->SetItemIndex(JournalType());
}

void TfBaseEditGridJournal::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseEditGrid::FormClose(Sender, Action);
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    // Nothing is stored without a settings document, for a form without an id, or when the two
    // filter entries are not both there.
    if (!xml || pblForm_Id == 0 || prFilterControls.size() < 2) return;
    try {
        TStringList list;
        // The batch comes from its filter entry, the type from the combo box. This is why
        // GetFormSettings and FormShow keep the box in step with the entry. With no batch chosen
        // the stored text is empty, which the next opening takes as no stored batch.
        list.Add(kBatchKey + QLatin1Char('=') + VarToStr(prFilterControls[kBatchEntry].fValue));
        list.Add(kJournalTypeKey + QLatin1Char('=') + QString::number(cbJournalType->ItemIndex()));
        SaveNodeToXml(xml, FormSettingsNodeName(), list, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridJournal.FormClose");
    }
}

// Null means either that the batch entry is missing or that no batch was found; callers cannot
// tell the two apart.
Variant TfBaseEditGridJournal::BatchId() const
{
    return prFilterControls.size() > kBatchEntry ? prFilterControls[kBatchEntry].fValue : Variant::Null();
}

// Reads the type through its text, so a number and a numeric string serve alike: 2 and "2" both
// give 2. A missing entry, Null or other text gives -1, which as an item index means nothing
// selected.
int TfBaseEditGridJournal::JournalType() const
{
    if (prFilterControls.size() <= kJournalTypeEntry) return -1;
    bool ok = false;
    const int type = VarToStr(prFilterControls[kJournalTypeEntry].fValue).trimmed().toInt(&ok);
    return ok ? type : -1;
}

// ---------------------------------------------------------------------------------------------------------------
// The batch the journal opens on

Variant TfBaseEditGridJournal::batchListValue(const QString &Fields, const Variant &Filter)
{
    // Reads Fields for the batch matching Filter from dataset 0 of the screen that lists the
    // batches. Several fields may come back as an array, which valuesOf unpacks. Null stands for
    // an unknown screen, no server, a failed read and no match alike.
    const FilterControlInfo &batch = prFilterControls[kBatchEntry];
    TFormData *entry = GetFromDataObject(QString::number(batch.fDisplayFieldSourceFormId), 0);
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!entry || !server) return Variant::Null();
    Variant result = Variant::Null();
    if (server->RequestValue(entry->SQL_ID, QString(), Fields, Filter, result, false) <= 0) return Variant::Null();
    return result;
}

// Fetches the ids of the type's batches and returns the first one that BatchAllowed accepts, in
// the order the server sent them. An empty string means that none qualifies or that the read
// failed.
QString TfBaseEditGridJournal::firstAllowedBatch(const Variant &TypeValue, bool DefaultOnly)
{
    const FilterControlInfo &batch = prFilterControls[kBatchEntry];
    const FilterControlInfo &journalType = prFilterControls[kJournalTypeEntry];
    TFormData *entry = GetFromDataObject(QString::number(batch.fDisplayFieldSourceFormId), 0);
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!entry || !server) return QString();
    Variant rows = Variant::Null();
    // With DefaultOnly and type 1 the conditions are type = 1 AND IsDefault = 1; without it, type
    // = 1 alone.
    const Variant filter = DefaultOnly
        ? VarArrayOf({filterRow(journalType.fField, QStringLiteral("="), TypeValue, QStringLiteral("AND")),
                      filterRow(QStringLiteral("IsDefault"), QStringLiteral("="), Variant(1), QString())})
        : VarArrayOf({filterRow(journalType.fField, QStringLiteral("="), TypeValue, QString())});
    if (server->RequestValue(entry->SQL_ID, QString(), QStringLiteral("Id"), filter, rows, true) <= 0 ||
        !rows.IsArray())
        return QString();
    for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
        const Variant row = rows[i];
        // A row may come as an array holding the id or as the bare id; both forms are read.
        const QString id = VarToStr(row.IsArray() && row.HighBound() >= row.LowBound() ? row[row.LowBound()] : row);
        if (!id.isEmpty() && BatchAllowed(id)) return id;
    }
    return QString();
}

// Looks for a batch in the opener's filter, row by row; the first row naming a line id or a batch
// decides. An empty result sends the caller on to its next source. As a side effect, a row on the
// journal type changes that entry's value, and the change stays even when no batch is found.
QString TfBaseEditGridJournal::batchFromFilter(const Variant &Filter)
{
    if (!Filter.IsArray() || Filter.Count() == 0) return QString();
    const FilterControlInfo &batch = prFilterControls[kBatchEntry];
    // The type row is matched on the full field name, table prefix included, whereas the id and
    // batch rows below are matched on the part after the dot.
    const QString typeField = prFilterControls[kJournalTypeEntry].fField.toUpper();
    for (int i = 0; i < Filter.Count(); ++i) {
        const Variant row = Filter[Filter.LowBound() + i];
        // The value sits in the third element, so shorter rows cannot be used and are passed over.
        if (!row.IsArray() || row.Count() < 3) continue;
        const QString field = VarToStr(row[row.LowBound()]);
        const Variant value = row[row.LowBound() + 2];
        // A row on the journal type names the type, not a batch: the journal opens on a batch of that type.
        if (!typeField.isEmpty() && field.toUpper() == typeField) {
            bool ok = false;
            // Quotes are stripped first, so '2' and 2 both give type 2. Text that is no number
            // leaves the type as it was.
            const int type = AnsiDequotedStr(VarToStr(value).trimmed(), QLatin1Char('\'')).toInt(&ok);
            if (ok) prFilterControls[kJournalTypeEntry].fValue = Variant(type);
            continue;
        }
        const QString part = fieldPart(field).toUpper();
        if (part == QLatin1String("ID")) {
            // The filter names one journal line: the journal opens on that line's batch.
            TFormData *own = GetFromDataObject(QString::number(pblForm_Id), 0);
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            if (!own || !server) return QString();
            // The whole filter goes to the server, not just this row, so its other conditions
            // still apply to the line. A failed or Null answer ends the search with an empty
            // string; later rows are not tried.
            Variant result = Variant::Null();
            if (server->RequestValue(own->SQL_ID, QString(), batch.fField, Filter, result, false) <= 0)
                return QString();
            return VarIsNull(result) ? QString() : VarToStr(result);
        }
        // For example, a row T.Batch_Id = '15' gives 15.
        if (part == QLatin1String("JOURNALBATCH_ID") || part == QLatin1String("BATCH_ID"))
            return AnsiDequotedStr(VarToStr(value), QLatin1Char('\''));
    }
    return QString();
}

// Settles journal type and batch, then brings the default values, the tab filter and the batch
// control into line with them. The order matters: the type limits which batches qualify, and the
// copied values and the shown name are read by the batch's id.
void TfBaseEditGridJournal::GetFormSettings()
{
    TfBaseEditGridFilter::GetFormSettings();
    if (prFilterControls.size() < 2) return;
    try {
        FilterControlInfo &batch = prFilterControls[kBatchEntry];
        FilterControlInfo &journalType = prFilterControls[kJournalTypeEntry];
        QString b = batchFromFilter(pblFilter);
        // The restriction is searched only when the filter named no batch, so a journal type given
        // in both ends up as the restriction's.
        if (b.isEmpty()) b = batchFromFilter(pblRestrictFilter);
        // A batch named by the filters is taken as it stands. Only without one are the stored
        // settings and then the server's batch list consulted.
        if (b.isEmpty()) {
            TStringList list;
            if (QDomDocument *xml = DM ? DM->xmlSettings() : nullptr)
                GetNodeFromXml(xml, FormSettingsNodeName(), list, false);
            b = list.Values(kBatchKey).trimmed();
            // Where this is switched on, the stored type replaces the entry's present value, and a
            // missing or unreadable one becomes -1.
            if (pblLoadJournalTypeFromIni) {
                bool ok = false;
                const int type = list.Values(kJournalTypeKey).trimmed().toInt(&ok);
                journalType.fValue = Variant(ok ? type : -1);
            }
            cbJournalType->SetItemIndex(JournalType());
            // Taken once the type is final, as the three lookups below all filter by it.
            const Variant typeValue = journalType.fValue;
            if (!b.isEmpty()) {
                // The stored batch still has to exist and belong to the journal type.
                const Variant found = batchListValue(
                    QStringLiteral("Id"),
                    VarArrayOf({filterRow(journalType.fField, QStringLiteral("="), typeValue, QStringLiteral("AND")),
                                filterRow(QStringLiteral("Id"), QStringLiteral("="), Variant(b), QString())}));
                // Suppose batch 15 was stored under type 1 and the journal now shows type 2: the
                // server finds no such row, the stored batch is dropped, and the search goes on
                // with the default batch of type 2.
                b = VarIsNull(found) || !BatchAllowed(VarToStr(found)) ? QString() : VarToStr(found);
            }
            // The default batch of the type; where the journal allows only some batches of its type (a flow of its
            // own), the first default batch it allows.
            if (b.isEmpty()) b = firstAllowedBatch(typeValue, true);
            // With no usable default, any batch of the type that the journal allows will do.
            if (b.isEmpty()) b = firstAllowedBatch(typeValue);
        }
        batch.fValue = b.isEmpty() ? Variant::Null() : Variant(b);
        // The entries have to exist before the loop below, which fills values by name and adds
        // none.
        SetDefValuesFieldNames();

        // The batch's values for new lines.
        if (!pblStrBatchCopyFields.trimmed().isEmpty() && !b.isEmpty()) {
            // Without this entry the table name would be empty, but batchListValue looks up the
            // same entry and returns Null before anything is sent.
            TFormData *entry = GetFromDataObject(QString::number(batch.fDisplayFieldSourceFormId), 0);
            const QString table = entry ? entry->BaseTable : QString();
            const Variant values = batchListValue(
                pblStrBatchCopyFields,
                VarArrayOf({filterRow(table + QStringLiteral(".Id"), QStringLiteral("="), batch.fValue, QString())}));
            if (!VarIsNull(values)) {
                const QList<Variant> list = valuesOf(values);
                // Values and names pair up by position: values 5 and 7 with names X,Y set X to 5
                // and Y to 7. Surplus items in the longer list are ignored.
                const QStringList names = commaList(pblStrBatchCopyDefValsFldNames);
                for (int k = 0; k < list.size() && k < names.size(); ++k)
                    for (TDefaultValue &dv : prvDefaultValues)
                        if (dv.FieldName.toUpper() == names[k]) dv.Value = list[k];
            }
        }
        // Rebuilt only now, when both filter entries hold their final values.
        BuildTabFilter(pblFilter);
        // The batch control shows the batch's name.
        if (!batch.fDisplayField.isEmpty() && !b.isEmpty()) {
            // The entry holds just the id, so the name to show has to be looked up. Without a
            // display field the control keeps its text, unless there is no batch at all, which
            // clears it.
            const Variant name = batchListValue(
                batch.fDisplayField,
                VarArrayOf({filterRow(QStringLiteral("Id"), QStringLiteral("="), batch.fValue, QString())}));
            dbcbBatchName->SetText(VarToStr(name));
        } else if (b.isEmpty()) {
            dbcbBatchName->SetText(QString());
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridJournal.GetFormSettings");
    }
}

// Leaving the batch control runs the whole choice again, so the batch, its copied values, the tab
// filter and the shown name come out of one pass.
void TfBaseEditGridJournal::dbcbBatchNameExit(TObject *)
{
    GetFormSettings();
}

// ---------------------------------------------------------------------------------------------------------------
// Batch default values

void TfBaseEditGridJournal::SetDefValuesFieldNames()
{
    // Adds an entry for each copied field that has none yet, ignoring case. Entries already
    // present keep their values, so repeated calls do no harm.
    for (const QString &name : commaList(pblStrBatchCopyDefValsFldNames)) {
        if (name.isEmpty()) continue;
        bool present = false;
        for (const TDefaultValue &dv : prvDefaultValues)
            if (dv.FieldName.toUpper() == name) present = true;
        if (present) continue;
        TDefaultValue dv;
        dv.FieldName = name;
        dv.Value = Variant::Null();
        // ParseBatchDefaultValues compares this with a dataset's Tag, so the value goes to the
        // dataset whose Tag is 0.
        dv.CdsIndex = 0;
        prvDefaultValues.append(dv);
    }
}

// When the selection was made for the batch control, takes the batch's copied values straight from
// the selected record before the base screen handles it. Other selections go to the base
// unchanged. A failure is logged and answered with false.
bool TfBaseEditGridJournal::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                   const TShowOption &inShowOption, bool inSelectorWithoutClose)
{
    try {
        const bool hasRow = !inSelectedRecords.isEmpty() && !inSelectedRecords.first().isEmpty();
        if (!pblStrBatchCopyFields.isEmpty() && hasRow && prFilterControls.size() > kBatchEntry &&
            inSelectedRecords.first().first().cdsControl == prFilterControls[kBatchEntry].fControl) {
            SetDefValuesFieldNames();
            if (!prvDefaultValues.isEmpty()) {
                const TRecordLine &line = inSelectedRecords.first();
                // The copied values start at the second cell of the record, or at the third when a
                // display field is set. In the latter case cell 2 goes to default value 0 and cell
                // 3 to default value 1. Nothing is matched by name, so prvDefaultValues must list
                // the copied fields first and in the order of the cells.
                const int s = prFilterControls[kBatchEntry].fDisplayField.isEmpty() ? 1 : 2;
                for (int i = s; i < line.size() && i - s < prvDefaultValues.size(); ++i)
                    prvDefaultValues[i - s].Value = line[i].FieldValue;
            }
        }
        return TfBaseEditGridFilter::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectorWithoutClose);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridJournal.ProcessSelectedRecords");
    }
    return false;
}

void TfBaseEditGridJournal::cdsMasterAfterInsert(TDataSet *)
{
    ParseBatchDefaultValues();
}

// Writes the defaults into the current lines in two passes: the batch's values into the open
// datasets with a matching Tag, then the opener's into the master. The later pass wins where both
// name a field. Fields a dataset does not have are skipped.
void TfBaseEditGridJournal::ParseBatchDefaultValues()
{
    // The flag raised below doubles as a guard: writing a value can set off events that lead back
    // here, and the nested call then returns at once.
    if (pblInCalcField) return;
    const bool keptCalc = pblInCalcField, keptLike = pblSelectorWithoutLike;
    pblInCalcField = pblSelectorWithoutLike = true;
    try {
        for (const TCDSOptions &used : pblUsedCDS) {
            TClientDataSet *ds = used.CDS;
            if (!ds || !ds->Active()) continue;
            for (const TDefaultValue &dv : prvDefaultValues) {
                if (dv.CdsIndex != ds->Tag()) continue;
                TField *field = ds->FindField(dv.FieldName);
                if (!field) continue;
                // A dataset that is merely browsing has to be put into edit state before its field
                // can take a value.
                if (!editing(ds->State())) ds->Edit();
                const TDataSetNotifyEvent afterInsert = ds->AfterInsert;
                ds->AfterInsert = nullptr;
                field->SetValue(dv.Value);
                ds->AfterInsert = afterInsert;
            }
        }
        if (cdsMaster && cdsMaster->Active()) {
            for (const TDefaultValue &dv : pblDefaultValues) {
                if (dv.CdsIndex != cdsMaster->Tag()) continue;
                TField *field = cdsMaster->FindField(dv.FieldName);
                if (!field) continue;
                // Read after the first pass, so a placeholder copied from the batch is seen and
                // resolved here as well.
                const QString text = field->AsString();
                // Only a text that equals one of these exactly, case included, counts as a
                // placeholder; one inside a longer text is written as it stands.
                static const QStringList placeholders = {
                    QStringLiteral("<#CURRENTCOMPANY#>"), QStringLiteral("<#CURRENTBGROUP#>"),
                    QStringLiteral("<#CURRENTUSER#>"),    QStringLiteral("<#CURRENTDATE#>"),
                    QStringLiteral("<#CURRENTTIME#>"),    QStringLiteral("<#CURRENTDATETIME#>"),
                    QStringLiteral("<#MASTERID#>")};
                // The opener's value may be a placeholder itself (the base screen resolved it already, so the
                // field holds its value): it is resolved again rather than written back as the bare word.
                const QString given = VarIsStr(dv.Value) ? VarToStr(dv.Value) : QString();
                // The field's own text is tested first, then the opener's value. A field holding
                // <#CURRENTDATE#> is resolved in place, a given <#CURRENTUSER#> is resolved before
                // writing, and a given 5 is written as 5.
                if (placeholders.contains(text))
                    field->SetValue(ResolveDefaultText(text));
                else if (placeholders.contains(given))
                    field->SetValue(ResolveDefaultText(given));
                else
                    field->SetValue(dv.Value);
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridJournal.ParseBatchDefaultValues");
    }
    // Placed after the catch so that a logged failure restores both flags too; left raised,
    // pblInCalcField would turn later calls into no-ops.
    pblInCalcField = keptCalc;
    pblSelectorWithoutLike = keptLike;
}

// ---------------------------------------------------------------------------------------------------------------
// Posting

void TfBaseEditGridJournal::checkFinishRight()
{
    if (!pblFormRights.FinishRight)
        throw Exception(RightMessage(
            QStringLiteral("err_FinishDocType_NotAllowed"),
            QStringLiteral(
                "Текущият потребител няма права за приключване на документи от текущия тип за форма с код : %s")));
}

// Saves before posting whenever an open dataset is being edited or holds unsaved changes; datasets
// without either are passed over.
void TfBaseEditGridJournal::saveBeforePosting()
{
    for (const TCDSOptions &used : pblUsedCDS) {
        TClientDataSet *ds = used.CDS;
        if (!ds || !ds->Active() || !(editing(ds->State()) || ds->ChangeCount() > 0)) continue;
        // Lowered before each save because the flag is the only result looked at here; a true left
        // by an earlier save would let posting go on after a failed one.
        pblSuccessSave = false;
        acSave->Execute();
        // Nothing is posted over lines the server did not take: the save said why.
        if (!pblSuccessSave) Abort();
    }
}

void TfBaseEditGridJournal::askPostData()
{
    // Any answer but Yes ends in Abort, which unwinds the calling handler without an error
    // message.
    if (MessageDlgEx(messageText("que_PostData", QStringLiteral("Желаете ли да осчетоводите данните?")), mtConfirmation,
                     MsgButtons({mbYes, mbNo}), 0) != mrYes)
        Abort();
}

// The right is checked before anything is saved, so a user without it changes nothing. The
// question comes last: after a No the lines stay saved but unposted.
void TfBaseEditGridJournal::acPostDocumentExecute(TObject *)
{
    checkFinishRight();
    saveBeforePosting();
    askPostData();
}

void TfBaseEditGridJournal::acPostAndPrintDocumentExecute(TObject *)
{
    checkFinishRight();
    // The print right is checked before saving as well, so a refusal leaves the pending changes as
    // they were.
    if (!CanPrintPostedDoc()) {
        // A posting form of -1 means none is set, and the message then names the journal's own
        // form.
        const int formId = pblPostForm_id == -1 ? pblForm_Id : pblPostForm_id;
        QString text = messageText("err_PrintNotAllowed",
                                   QStringLiteral("Текущият потребител няма права за печат за форма с код : %s"));
        text.replace(QLatin1String("%s"), QString::number(formId));
        throw Exception(
            text + QStringLiteral("\r\n") +
            messageText("inf_CallSystemAdministrator", QStringLiteral("Обърнете се към системния администратор.")));
    }
    saveBeforePosting();
    askPostData();
    // Set only after the user has confirmed, so a refused or failed attempt leaves the report
    // destination as it was.
    if (DM && DM->RvSystem) DM->RvSystem->DefaultDest = rdPrinter;
}

// Finds a print form for AForm_Id and hands it to the report. The user chooses it when that option
// is on and a document type is known; otherwise the first match by name is taken. Finding no form
// ends quietly, and exceptions are logged rather than passed on.
void TfBaseEditGridJournal::PrintPostedDocument(const Variant &, const QString &AForm_Id)
{
    try {
        const QString kind = GetPrintDocumentType(AForm_Id);
        Variant forms = Variant::Null();
        if (kind.isEmpty() || !LocalData.SelectPrintForm) {
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            if (!server) return;
            // The rows must stay in this order, because the bracket opened in the join of the
            // PF_Type row is closed in the value of the second SubDoc_Id row. Together they read:
            // company, form and type match AND (SubDoc_Id is empty OR NULL) AND isLabelForm = 0,
            // sorted by name.
            const Variant filter =
                VarArrayOf({filterRow(QStringLiteral("S_AppPrintForms.Comp_Id"), QStringLiteral("="),
                                      Variant(QuotedStr(LocalData.CompanyID)), QStringLiteral("AND")),
                            filterRow(QStringLiteral("S_AppPrintForms.Form_Id"), QStringLiteral("="), Variant(AForm_Id),
                                      QStringLiteral("AND")),
                            filterRow(QStringLiteral("S_AppPrintForms.PF_Type"), QStringLiteral("="), Variant(0),
                                      QStringLiteral("AND (")),
                            filterRow(QStringLiteral("S_AppPrintForms.SubDoc_Id"), QStringLiteral("="),
                                      Variant(QString()), QStringLiteral("OR")),
                            filterRow(QStringLiteral("S_AppPrintForms.SubDoc_Id"), QStringLiteral("IS"),
                                      Variant(QStringLiteral("NULL)")), QStringLiteral("AND")),
                            filterRow(QStringLiteral("S_AppPrintForms.isLabelForm"), QStringLiteral("="), Variant(0),
                                      QStringLiteral("ORDER BY Name"))});
            // The column order is fixed by the code below, which reads PrintForm_Id at position 0,
            // Form_id at 1 and PF_Type at 3. The return value is not needed: if the read brings
            // nothing, forms stays Null and the next check returns.
            server->RequestValue(0, QStringLiteral("S_AppPrintForms"),
                                 QStringLiteral("PrintForm_Id, Form_id, 1 as Column1, PF_Type,") + kind +
                                     QStringLiteral(" as FormID, Name"),
                                 filter, forms, true);
        } else if (!SelectPrintFormGeneral(AForm_Id, QString(), forms)) {
            return;
        }
        if (!forms.IsArray() || forms.Count() == 0) return;
        const Variant first = forms[forms.LowBound()];
        // Four elements are required because the fourth is read next; a form whose type is not 0
        // is not printed here.
        if (!first.IsArray() || first.Count() < 4) return;
        if (VarToStr(first[first.LowBound() + 3]).trimmed().toInt() != 0) return;
        SetRaveProject(VarToStr(first[first.LowBound()]), VarToStr(first[first.LowBound() + 1]).trimmed().toInt(),
                       QString(), 1, QString());
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridJournal.PrintPostedDocument");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Reading a large batch

void TfBaseEditGridJournal::cdsMasterAfterOpen(TDataSet *DataSet)
{
    // Tells a running FetchRemainingRecords that the dataset was reopened, so that it stops
    // instead of reading on into another query. It is raised before the base handler so that the
    // new number already holds while that handler runs.
    ++m_openGeneration;
    TfBaseEditGridFilter::cdsMasterAfterOpen(DataSet);
}

// Reads the rest of the open dataset packet by packet and returns true only when the last row has
// arrived. False covers a read already under way, a closed dataset, a screen closed or reopened
// meanwhile, and a failure, which is also shown to the user.
bool TfBaseEditGridJournal::FetchRemainingRecords(int PacketRows)
{
    if (m_fetching || !cdsMaster || !cdsMaster->Active()) return false;
    m_longestStall = 0;
    // ProcessMessages can let the user close the screen in mid-read, so the screen and its dataset
    // are held weakly and tested again before use.
    TWeak<TfBaseEditGridJournal> self(this);
    TWeak<TIncClientDataSet> master(cdsMaster);
    const int generation = m_openGeneration;
    const int packetSize = cdsMaster->PacketSize();
    m_fetching = true;
    bool complete = false;
    // The screen may be gone, closed or showing another query after any turn of the event loop.
    auto stillOurs = [&] {
        return self && master && !self->Closed() && master->Active() && self->m_openGeneration == generation;
    };
    try {
        // A request of 0 or less becomes 1, so that each packet asks for at least one row and the
        // loop can reach its end.
        master->SetPacketRecords(qMax(1, PacketRows));
        while (stillOurs()) {
            if (master->AllFetched()) {
                complete = true;
                break;
            }
            QElapsedTimer packet;
            packet.start();
            master->GetNextPacket();
            // Records the slowest single packet in milliseconds; time spent handling events is not
            // counted.
            m_longestStall = qMax(m_longestStall, packet.elapsed());
            // Lets the screen repaint and respond between packets. Since anything may happen here,
            // the loop condition is checked again before the next read.
            Application()->ProcessMessages();
        }
    } catch (const std::exception &e) {
        const int rows = master ? master->RecordCount() : 0;
        TELException(errorText(e), "TfBaseEditGridJournal.FetchRemainingRecords");
        if (self && !self->Closed())
            MessageDlgEx(QStringLiteral("Редовете на журнала не бяха прочетени докрай: %1\r\nПоказани са първите %2 "
                                        "реда; данните на сървъра не са променени.")
                             .arg(errorText(e))
                             .arg(rows),
                         mtError, MsgButtons({mbOK}), 0);
    }
    // Reached after success, interruption and logged failure alike, so the dataset gets its former
    // packet size back if it still exists.
    if (master) master->SetPacketRecords(packetSize);
    if (self) {
        self->m_fetching = false;
        // The grid is told that the data is complete only when it really is, not after an
        // interrupted read.
        if (complete && dbgMaster) dbgMaster->NotifyDataComplete();
    }
    return complete;
}

void TfBaseEditGridJournal::LastRecord()
{
    // When the rest could not be read the cursor stays where it is, since the last row held
    // locally would not be the last of the journal.
    if (cdsMaster && cdsMaster->Active() && !cdsMaster->AllFetched() && !FetchRemainingRecords()) return;
    TfBaseEditGridFilter::LastRecord();
}

static void Initialization()
{
    RegisterFormClass<TfBaseEditGridJournal>(
        QStringLiteral("a base of the journal screens: packages derive their journals from it, it is no screen "
                       "itself"));
}
// Constructed as the module loads, so the registration needs no call from elsewhere.
static const TUnitSection unit("uBaseEditGridJournal", Initialization);
