/*
 * Carries a lookup from its written description to values in the target fields. The description is
 * parsed into items; TSelector takes the first whose condition holds, works out its filters and
 * calls the free routines. Those count the matching records on the server: a single match goes
 * straight to the calling screen's ProcessSelectedRecords, while none or several open the lookup
 * form through RequestForm. TSelector also tells the screen which fields its conditions read, and
 * resets the targets when another item comes to apply. Its methods log failures, whereas the free
 * routines throw them on as TELException.
 */
#include "base/forms/Selectors.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/SelectorControls.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/DBCtrls.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanIntf.h"

namespace {
using base_helpers::editing;
using base_helpers::errorText;

// The parts of a text split by the delimited-text rule: blanks separate too, unless quoted.
QStringList delimited(const QString &Text, QChar Delimiter)
{
    // With ";" as delimiter, a b;c gives three parts and "a b";c gives two. The quotes are removed
    // by the split, so a part that is split once more, as an item of a description is, needs
    // quotes of its own inside the outer ones.
    TStringList list;
    list.SetDelimiter(Delimiter);
    list.SetQuoteChar(QLatin1Char('"'));
    list.SetStrictDelimiter(false);
    list.SetDelimitedText(Text);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list.Strings(i);
    return out;
}

QStringList fieldList(const QString &Fields)
{
    // Empty parts are kept because sources and targets are paired by position: "A,,B" gives three
    // parts, and B stays the third. Blanks stay as well, so the users trim each name.
    return Fields.split(QLatin1Char(','));
}

// True while a selector routine runs, put back when it ends in any way.
struct TInSelector {
    // The flag is a reference to the caller's variable, which must outlive this object. It ends as
    // false whatever it held before.
    explicit TInSelector(bool &Flag) : F(Flag) { F = true; }
    ~TInSelector() { F = false; }
    bool &F;
};

// The rows of a filter as they go to the server: a row whose value is a text "yyyymmdd" stays a text.
Variant allFilter(const Variant &Filter, const Variant &RestrictFilter)
{
    return GetAllFilter(Filter, RestrictFilter);
}

// The catalogue entry of a lookup screen; nullptr when neither the catalogue nor the server knows it (the catalogue
// has then told the user and logged it, once).
TFormData *knownScreen(int FormId)
{
    return GetFromDataObject(QString::number(FormId), 0);
}

// The target fields a description names that the target dataset lacks are logged: their values cannot land.
void checkTargets(const QStringList &Targets, TDataSet *TrgDataSet, const char *Proc)
{
    // This reports and does not stop the lookup: GetSelector goes on with a null cdsField for such
    // a target. Blank names are left out without a word, since an empty target is allowed.
    for (const QString &t : Targets)
        if (!t.trimmed().isEmpty() && TrgDataSet && !TrgDataSet->FindField(t.trimmed()))
            TELException(
                QStringLiteral("Полето %1 от описанието за избор липсва в %2.").arg(t.trimmed(), TrgDataSet->Name()),
                QString::fromLatin1(Proc));
}

// Counts the records of the lookup screen's first dataset that the filters let through: the number of rows, the
// values of the first (one per source field; a scalar for one field). -1 for a failed count; 2 (with no values)
// when the screen is unknown to the catalogue and the server, which has then been said.
int countMatches(int FormId, const QString &SrcFields, const Variant &Filter, const Variant &RestrictFilter,
                 Variant &Values, bool &Unknown)
{
    Values = Variant::Null();
    Unknown = false;
    TFormData *entry = knownScreen(FormId);
    // The count of 2 comes with Unknown set, and the callers test Unknown before they use the
    // count, so no form is requested for a screen that is not known.
    if (!entry) {
        Unknown = true;
        return 2;
    }
    // A missing connection is thrown and not returned as -1, because GetSelector and
    // GetControlSelector treat a negative count like no match and would go on to request the form.
    if (!DM || !DM->GetServerMethods()) throw Exception(QStringLiteral("No connection to the application server"));
    const int count = DM->GetServerMethods()->RequestValue(entry->SQL_ID, QString(), SrcFields,
                                                           allFilter(Filter, RestrictFilter), Values, false);
    // The failure is logged and the negative count still returned: the two selector routines then
    // open the form as for no match, and FillSelectorFields fills nothing.
    if (count < 0)
        TELException(QStringLiteral("Записите на екран %1 не можаха да бъдат преброени по полетата %2 (грешка на "
                                    "сървъра: вижте описанието за избор).")
                         .arg(FormId)
                         .arg(SrcFields),
                     QStringLiteral("GetSelector"));
    return count;
}

// The records a selector offers: with ShowAlways the screen is shown whatever it holds (Count 2), else Count is
// what countMatches found. False when the screen is unknown, which has then been said.
bool countToOffer(int FormId, const QString &Fields, const Variant &Filter, const Variant &RestrictFilter,
                  bool ShowAlways, int &Count, Variant &Values)
{
    // Any count from 2 up means "show the list", so 2 stands for it without asking the server to
    // count. Values is left untouched in that case.
    Count = 2;
    if (ShowAlways) return knownScreen(FormId) != nullptr;
    bool unknown = false;
    Count = countMatches(FormId, Fields, Filter, RestrictFilter, Values, unknown);
    return !unknown;
}

Variant valueAt(const Variant &Values, int i)
{
    // A count over one source field gives a scalar, which is returned whatever the index. For an
    // array with bounds 0 to 1, index 1 gives the second value and index 2 gives Null.
    if (!VarIsArray(Values)) return Values;
    const int k = Values.LowBound() + i;
    return k <= Values.HighBound() ? Values[k] : Variant::Null();
}

// The field of a plain edit whose lookup the user opened by the edit's own selector button (a click, or Alt+Down in
// the edit): the screen is asked before such a lookup opens, as for a combo box. None when the screen has taken the
// button's click or the edit's keys over (it asks itself then) and for a code typed into the edit (the sender is
// the field: only the screen can put the typed text back).
TField *fieldOpenedByOwnButton(TObject *Sender, TComponent *Owner)
{
    auto *edit = dynamic_cast<TDBEdit *>(Owner);
    if (!edit || !Sender || dynamic_cast<TField *>(Sender)) return nullptr;
    for (int i = 0; i < edit->ComponentCount(); ++i) {
        // The button is found among the edit's components because its constructor makes the edit
        // its owner.
        auto *button = dynamic_cast<TSelectorButton *>(edit->Components(i));
        if (!button) continue;
        // The handlers are compared and not just the sender: once a screen has put its own handler
        // on the button or the edit, the comparison fails and the screen is not asked twice.
        if (Sender == button && button->OnClick == TNotifyEvent(button, &TSelectorButton::SLBTN_Click))
            return edit->Field();
        if (Sender == edit && edit->OnKeyDown == TKeyEvent(button, &TSelectorButton::EditOnKeyDown))
            return edit->Field();
    }
    return nullptr;
}

TCustomForm *asForm(TComponent *c)
{
    return dynamic_cast<TCustomForm *>(c);
}
}

// ---------------------------------------------------------------------------------------------------------------
// The description

TSelectorItemArray getSelectorItemsByDescription(const QString &Descr, bool WithOptions)
{
    TSelectorItemArray result;
    for (const QString &itemText : delimited(Descr, QLatin1Char('$'))) {
        const QStringList parts = delimited(itemText, QLatin1Char(';'));
        // Reading stops at the first item with fewer than six parts, and later items are dropped
        // even if they are complete. The TSelector constructor notices this by comparing the
        // number of items with the number written.
        if (parts.size() < 6) break;
        TSelectorItem item;
        item.Condition = BuildFilterFromStr(parts[0]);
        bool ok = false;
        const int id = parts[1].toInt(&ok);
        // A form id that is not a whole number becomes -1 and the item is kept, so the positions
        // of the items still match the description.
        item.FormID = ok ? id : -1;
        item.SrcFields = parts[2];
        item.TrgFields = parts[3];
        item.Filter = parts[4];
        item.RestrictFilter = parts[5];
        if (WithOptions) {
            if (parts.size() > 6)
                for (const QString &word : delimited(parts[6], QLatin1Char(';'))) {
                    // The known words add up, while an unknown word replaces what was gathered so
                    // far with so_SelectSingle. So "so_SelectMulty x" ends as single selection,
                    // and "x so_ShowModal" as single selection shown modally.
                    if (word == QLatin1String("so_SelectMulty"))
                        item.ShowOption.Include(so_SelectMulty);
                    else if (word == QLatin1String("so_ReusableArticles"))
                        item.ShowOption.Include(so_ReusableArticles);
                    else if (word == QLatin1String("so_ShowModal"))
                        item.ShowOption.Include(so_ShowModal);
                    else if (word == QLatin1String("so_LockMainPanel"))
                        item.ShowOption.Include(so_LockMainPanel);
                    else
                        item.ShowOption = TShowOption{so_SelectSingle};
                }
            // Reached with an empty set when there is no seventh part or it holds no words; single
            // selection is then the default. Without WithOptions the item keeps the ShowOption it
            // was constructed with.
            if (item.ShowOption.Empty()) item.ShowOption = TShowOption{so_SelectSingle};
        }
        result.append(item);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// TSelector

TSelector::TSelector(TComponent *FormOwner, TComponent *Owner, const QString &SelectorDescr, TDataSet *inTrgDataSet,
                     const QString &inFieldName)
{
    try {
        prSelectorDescr = SelectorDescr;
        TargetDataSet = inTrgDataSet;
        pblOwner = Owner;
        pblFormOwner = FormOwner;
        // An owner may be a field instead of a control. Its name is kept so that
        // GetSelectorFieldByControlOrName can find the field in the target dataset later.
        if (auto *field = dynamic_cast<TField *>(Owner)) prSelectorFieldName = field->FieldName();
        items = getSelectorItemsByDescription(SelectorDescr);
        const QStringList written = delimited(SelectorDescr, QLatin1Char('$'));
        // With three items written and the second incomplete, one item was read, so the message
        // names part 1 + 1 = 2. The selector stays usable with the items before it.
        if (items.size() < written.size()) {
            const TField *f = GetSelectorFieldByControlOrName();
            TELException(QStringLiteral("Описанието за избор на поле %1 е непълно: част %2 от \"%3\" няма шестте си "
                                        "съставки; изборът ползва само предишните.")
                             .arg(f ? f->FieldName() : prSelectorFieldName)
                             .arg(items.size() + 1)
                             .arg(SelectorDescr),
                         QStringLiteral("TSelector.Create"));
        }
        // For a rich-text editor the first item is overwritten with a fixed form, no filters and a
        // Null condition. CheckCondition accepts a Null condition, so GetIndex gives 0 here
        // whatever the description says about conditions.
        if (Owner && Owner->ClassName() == QLatin1String("TRTFEdit")) {
            prIsRTFSelector = true;
            // first() below needs an element, and the description of such an editor may be empty.
            if (items.isEmpty()) items.append(TSelectorItem());
            TSelectorItem &first = items.first();
            first.FormID = 4610;
            first.Condition = Variant::Null();
            first.Filter.clear();
            first.RestrictFilter.clear();
            first.ShowOption = TShowOption();
            // Source and target fields from the description are kept; without them the source RTF
            // goes to the field named by inFieldName.
            if (first.SrcFields.isEmpty()) {
                first.SrcFields = QStringLiteral("RTF");
                first.TrgFields = inFieldName;
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelectorButton.Create"));
    }
}

TSelector::~TSelector() = default;

// A row holds left operand, operator, right operand and the word that joins it to the next row.
// Rows are taken strictly from first to last, without precedence: "A OR B AND C" is read as (A OR
// B) AND C, so with A true and B and C false the result is false.
bool TSelector::CheckCondition(const Variant &Condition, TDataSet *DataSet, TObject *Sender)
{
    // An item without a condition applies to every record, so items placed after it in the
    // description are not reached by GetIndex.
    if (!VarIsArray(Condition)) return true;
    bool result = false;
    QString logic;
    for (int i = Condition.LowBound(); i <= Condition.HighBound(); ++i) {
        const Variant &row = Condition[i];
        const int b = row.LowBound();
        // Rows may be short: a missing part reads as Null, so a row without a joining word is
        // allowed.
        auto at = [&](int k) { return b + k <= row.HighBound() ? row[b + k] : Variant::Null(); };
        Variant left = ReturnFilterFieldValue(VarToStr(at(0)), DataSet, pblOwner, Sender);
        Variant right = ReturnFilterFieldValue(VarToStr(at(2)), DataSet, pblOwner, Sender);
        // Null and empty are made the same empty text on both sides, so a Null field equals an
        // empty value in a condition.
        if (VarIsNullOrEmpty(left) || VarToStr(left).isEmpty()) left = Variant(QString());
        if (VarIsNullOrEmpty(right) || VarToStr(right).isEmpty()) right = Variant(QString());
        const QString op = VarToStr(at(1)).trimmed();
        bool holds = false;
        if (op.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0) {
            // The right side is the one searched, and case counts: "AB" LIKE "AB,CD" holds, "ab"
            // LIKE "AB,CD" does not. An empty left side is contained in every text, so it holds.
            holds = VarToStr(right).contains(VarToStr(left));
        } else if (op == QLatin1String("=") || op == QLatin1String("<>")) {
            // One line serves both operators: for 1 <> 2 the values are not equal and the operator
            // is not "=", so false == false gives true.
            holds = (left == right) == (op == QLatin1String("="));
        } else if (op == QLatin1String(">") || op == QLatin1String("<") || op == QLatin1String(">=") ||
                   op == QLatin1String("<=")) {
            // When the values have no order between them the result is vrNotEqual, and none of the
            // four comparisons holds. An operator not listed here leaves holds false.
            const TVariantRelationship r = VarCompareValue(left, right);
            if (op == QLatin1String(">"))
                holds = r == vrGreaterThan;
            else if (op == QLatin1String("<"))
                holds = r == vrLessThan;
            else if (op == QLatin1String(">="))
                holds = r == vrGreaterThan || r == vrEqual;
            else
                holds = r == vrLessThan || r == vrEqual;
        }
        // The first row sets the result. Later rows join it by the word of the row before them,
        // and if that word is neither AND nor OR the later row replaces the result.
        if (i == Condition.LowBound())
            result = holds;
        else if (logic == QLatin1String("AND"))
            result = result && holds;
        else if (logic == QLatin1String("OR"))
            result = result || holds;
        else
            result = holds;
        // Kept for the next round, so the word in the last row has no effect.
        logic = VarToStr(at(3)).trimmed().toUpper();
    }
    return result;
}

int TSelector::GetIndex()
{
    try {
        // The order of the items in the description is their priority: the first that holds wins,
        // and -1 means that none holds or that the check failed.
        for (int i = 0; i < items.size(); ++i)
            if (CheckCondition(items[i].Condition, TargetDataSet, pblFormOwner)) return i;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelector.GetIndex"));
    }
    return -1;
}

TField *TSelector::GetSelectorFieldByControl()
{
    try {
        if (auto *e = dynamic_cast<TDBEdit *>(pblOwner)) return e->Field();
        if (auto *c = dynamic_cast<TDBComboBox *>(pblOwner)) return c->Field();
    } catch (...) {}
    return nullptr;
}

TField *TSelector::GetSelectorFieldByControlOrName()
{
    // The field bound to the control comes first; the name is the way for a selector whose owner
    // is itself a field.
    if (TField *f = GetSelectorFieldByControl()) return f;
    return TargetDataSet && !prSelectorFieldName.isEmpty() ? TargetDataSet->FindField(prSelectorFieldName) : nullptr;
}

bool TSelector::GetReadOnlyByControl()
{
    try {
        // Only the data-aware owners say read-only: a plain edit beside a button does not keep the lookup from
        // choosing.
        if (auto *e = dynamic_cast<TDBEdit *>(pblOwner)) return e->ReadOnly();
        if (auto *c = dynamic_cast<TSelectorEdit *>(pblOwner)) return c->ReadOnly();
        // A rich-text edit is never typed into (its text is "..."): whether the editor may change the text is
        // the field's own state.
        if (auto *r = dynamic_cast<TRTFEdit *>(pblOwner))
            return r->FieldIsReadOnly || (r->Field() && r->Field()->ReadOnly());
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelector.GetReadOnlyByControl"));
    }
    // Owners of other kinds, and a failed check, count as writable.
    return false;
}

void TSelector::Execute(TObject *Sender, const QString &inFilter)
{
    try {
        // Asked again on each run because the screen can change the control's read-only state
        // between two lookups.
        isReadOnly = GetReadOnlyByControl();
        IBaseIntf *screen = Supports<IBaseIntf>(pblFormOwner);
        pblField = nullptr;
        try {
            // Just a combo box's field is kept in pblField. A plain edit's field is used for the
            // question below, and pblField stays null for the rest of the run.
            if (auto *c = dynamic_cast<TDBComboBox *>(pblOwner)) pblField = c->Field();
            TField *asked = pblField ? pblField : fieldOpenedByOwnButton(Sender, pblOwner);
            // A negative answer from the screen cancels the lookup before the dataset is touched.
            // An exception raised by the question is logged, and the lookup goes on without a
            // field.
            if (asked && screen && screen->SetSelectorAction(asked) < 0) return;
        } catch (const std::exception &e) {
            TELException(errorText(e), QStringLiteral("TSelector.Execute - interface access error"));
            pblField = nullptr;
        }
        // With a field as sender the user typed a code, so the matches are counted and a single
        // one is taken without a form. For every other sender the form is shown.
        const bool showAlways = !dynamic_cast<TField *>(Sender);
        if (screen && TargetDataSet && TargetDataSet->Active()) {
            // A first record being inserted is no empty dataset: it is the record the selector fills (another
            // insert would post it and start a new, blank one).
            if (TargetDataSet->IsEmpty() && TargetDataSet->State() != dsInsert)
                TargetDataSet->Insert();
            else
                screen->TryEditDataSet(TargetDataSet, pblField);
        }
        // Chosen after the dataset was put into insert or edit, so conditions and filters are
        // worked out on the record that is to be filled.
        const int i = GetIndex();
        if (i < 0) return;
        const TSelectorItem &item = items[i];
        // Copies, because the replacement below must not change the item for later runs.
        QString restrictText = item.RestrictFilter, filterText = inFilter, itemFilter = item.Filter;
        // This works on the text before it is parsed, and touches LIKE in capitals alone.
        if (screen && screen->GetSelectorWithoutLikeFlag())
            for (QString *t : {&restrictText, &filterText, &itemFilter})
                t->replace(QLatin1String("LIKE"), QLatin1String("="));
        Variant filter =
            BuildSelectorFilter(inFilter.isEmpty() ? itemFilter : filterText, TargetDataSet, pblOwner, Sender);
        // Opened by the user (a button, a key, a drop-down) on an empty value, the lookup lists all its rows: a
        // "LIKE" of the empty value (which matches nothing) becomes a "LIKE" of anything. The restrict filter
        // stays as it is.
        if (showAlways && VarIsArray(filter))
            for (int r = filter.LowBound(); r <= filter.HighBound(); ++r) {
                // A row (Name, LIKE, empty) becomes (Name, LIKE, "%"). Rows with another operator,
                // and rows shorter than three parts, stay as they were built.
                Variant &row = filter[r];
                const int op = row.LowBound() + 1, value = row.LowBound() + 2;
                if (value <= row.HighBound() &&
                    VarToStr(row[op]).trimmed().compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0 &&
                    (VarIsNullOrEmpty(row[value]) || VarToStr(row[value]).trimmed().isEmpty()))
                    row[value] = Variant(QStringLiteral("%"));
            }
        const Variant restrict = BuildSelectorFilter(restrictText, TargetDataSet, pblOwner, Sender);
        TShowOption options = item.ShowOption;
        // The lookup is still opened for a read-only control; the option carries the restriction
        // to the form.
        if (isReadOnly) options.Include(so_CannotSelect);
        // While the screen copies data no form is opened: Fill looks for exact matches and fills
        // the targets if there is precisely one.
        if (screen && screen->ifInCopyData()) {
            Fill(Sender, true);
            return;
        }
        TDefaultValues defaults;
        // The rich-text form gets the field's present text as the default for RTF.
        if (prIsRTFSelector && pblField)
            defaults.append(TDefaultValue{QStringLiteral("RTF"), Variant(pblField->AsString()), 0, false});
        bool inSelector = false;
        GetSelector(item.FormID, item.SrcFields, item.TrgFields, TargetDataSet, filter, restrict, true, inSelector,
                    showAlways, options, defaults, pblFormOwner, pblField ? pblField->FieldName() : QString());
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelector.Execute"));
    }
}

void TSelector::ExecuteExact(TObject *Sender)
{
    // Execute reads the items member, so the exact version is put there for one run and the old
    // items are put back after it. This depends on Execute keeping its exceptions to itself. The
    // restrict filters keep their LIKE.
    const TSelectorItemArray kept = items;
    for (TSelectorItem &item : items)
        item.Filter.replace(QLatin1String("LIKE"), QLatin1String("="), Qt::CaseInsensitive);
    Execute(Sender);   // logs its own failures
    items = kept;
}

void TSelector::Fill(TObject *Sender, bool lcFindExactField)
{
    try {
        const int i = GetIndex();
        if (i < 0) return;
        const TSelectorItem &item = items[i];
        Variant filter = BuildSelectorFilter(item.Filter, TargetDataSet, pblOwner, Sender);
        // The operator is changed in the built rows and not in the text, so a value that contains
        // the word LIKE is not altered. The restrict filter below keeps its operators.
        if (lcFindExactField && VarIsArray(filter))
            for (int r = filter.LowBound(); r <= filter.HighBound(); ++r) {
                Variant &row = filter[r];
                const int k = row.LowBound() + 1;
                if (k <= row.HighBound() &&
                    VarToStr(row[k]).trimmed().compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0)
                    row[k] = Variant(QStringLiteral("="));
            }
        const Variant restrict = BuildSelectorFilter(item.RestrictFilter, TargetDataSet, pblOwner, Sender);
        bool inSelector = false;
        // Does nothing to the targets unless one record matches, which makes Fill usable without a
        // user choosing.
        FillSelectorFields(item.FormID, item.SrcFields, item.TrgFields, TargetDataSet, filter, restrict, inSelector,
                           pblFormOwner);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelector.Fill"));
    }
}

void TSelector::FillControl(TObject *Sender)
{
    try {
        pblField = nullptr;
        if (auto *c = dynamic_cast<TSelectorEdit *>(pblOwner)) pblField = c->Field();
        IBaseIntf *screen = Supports<IBaseIntf>(pblFormOwner);
        // As in Execute, the screen can call the lookup off with a negative answer.
        if (pblField && screen && screen->SetSelectorAction(pblField) < 0) return;
        const int i = GetIndex();
        if (i < 0) return;
        const TSelectorItem &item = items[i];
        // Works out the third part of a row alone, the value; column and operator stay as written.
        // A text that gives no rows is passed on as it was parsed.
        auto resolve = [&](const QString &text) {
            Variant rows = BuildFilterFromStr(text);
            if (VarIsArray(rows))
                for (int r = rows.LowBound(); r <= rows.HighBound(); ++r) {
                    Variant &row = rows[r];
                    const int k = row.LowBound() + 2;
                    if (k <= row.HighBound())
                        row[k] = ReturnFilterFieldValue(VarToStr(row[k]), TargetDataSet, pblOwner, Sender);
                }
            return rows;
        };
        bool inSelector = false;
        TSelectionList selected;
        // Sender is the one control in the list, so it is paired with the first source field and
        // later fields get a null control. ShowAlways is false, so a single match is handed to the
        // screen without a form. The selected list is local and dropped afterwards.
        GetControlSelector(item.FormID, item.SrcFields, resolve(item.Filter), resolve(item.RestrictFilter), true,
                           {dynamic_cast<TComponent *>(Sender)}, inSelector, selected, false, item.ShowOption, {},
                           pblFormOwner);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelector.FillControl"));
    }
}

// Finds the fields the conditions read, which are the ones whose change can make another item
// apply. Filters are not searched, since they do not take part in choosing the item.
QList<TField *> TSelector::GetDependantFields()
{
    QList<TField *> fields;
    try {
        static const QString prefix = QStringLiteral("<#Field(");
        for (const TSelectorItem &item : items) {
            if (!VarIsArray(item.Condition)) continue;
            for (int r = item.Condition.LowBound(); r <= item.Condition.HighBound(); ++r) {
                const Variant &row = item.Condition[r];
                // Parts 0 and 2 are the two operands; a field may stand on either side.
                for (int k : {0, 2}) {
                    const int at = row.LowBound() + k;
                    if (at > row.HighBound()) continue;
                    const QString text = VarToStr(row[at]);
                    const int p = int(text.indexOf(prefix));
                    if (p < 0 || !TargetDataSet) continue;
                    const int from = p + int(prefix.size());
                    // The name lies between the prefix and the last three characters. In a text of
                    // 15 characters that starts with the 8-character prefix, from is 8 and 15 - 3
                    // - 8 = 4 characters are taken. The marker must therefore end the text, and
                    // qMax keeps the length from going below zero.
                    const QString name = text.mid(from, qMax(0, int(text.size()) - 3 - from));
                    TField *f = TargetDataSet->FindField(name);
                    if (!f) continue;
                    bool known = false;
                    // Two conditions often read the same field; it is listed once, compared by
                    // name without regard to case.
                    for (TField *g : fields) known = known || g->FieldName().compare(name, Qt::CaseInsensitive) == 0;
                    if (!known) fields.append(f);
                }
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelector.getDependantFields"));
        // After a failure an empty list is returned and not the part gathered so far.
        return {};
    }
    return fields;
}

void TSelector::SetDependantSelectorField(TField *Field)
{
    try {
        if (auto *screen = Supports<IBaseIntf>(pblFormOwner)) screen->SetDependantSelectorField(Field, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelector.SetDependantSelectorField"));
    }
}

void TSelector::SetDependantFields()
{
    try {
        for (TField *f : GetDependantFields()) SetDependantSelectorField(f);
        // The starting point for ModifySelectorFieldsIfChanged. Without this call the first
        // comparison there would be made against whatever oldSelectorIndex was set up with.
        oldSelectorIndex = GetIndex();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelector.SetDependantFields"));
    }
}

// Joins the targets of both items without duplicates: "A, B" and "b,C" give "A,B,C,". The comma at
// the end stays, so a reader has to skip empty parts. An index of -1, for no item, adds nothing.
QString TSelector::GetFieldsToClear(int Index1, int Index2)
{
    QStringList names;
    for (int i : {Index1, Index2})
        if (i >= 0 && i < items.size())
            for (const QString &n : fieldList(items[i].TrgFields)) {
                const QString t = n.trimmed();
                if (!t.isEmpty() && !names.contains(t, Qt::CaseInsensitive)) names << t;
            }
    QString out;
    for (const QString &n : names) out += n + QLatin1Char(',');
    return out;
}

void TSelector::ModifySelectorFieldsIfChanged(TField *)
{
    try {
        const int i = GetIndex();
        // The targets are left alone as long as the same item applies, even though a field in its
        // condition has changed.
        if (i == oldSelectorIndex) return;
        IBaseIntf *screen = Supports<IBaseIntf>(pblFormOwner);
        // Fields that drive selectors on this screen are spared below: resetting one would change
        // the very conditions that were just worked out.
        QList<TField *> driving;
        if (screen)
            for (const TSelectorDependantField &d : screen->GetSelectorDependantFields()) driving.append(d.Field);
        for (const QString &name : GetFieldsToClear(i, oldSelectorIndex).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            TField *f = TargetDataSet ? TargetDataSet->FindField(name) : nullptr;
            if (!f || driving.contains(f)) continue;
            // Edit is called once there is a field to reset, so a change of item without such
            // fields does not open the record for editing.
            if (!editing(TargetDataSet->State())) TargetDataSet->Edit();
            if (screen) {
                // The default is looked up by the dataset's tag and the index encoded in the
                // field's tag, so both tags must be set for it to be found.
                const QString expr = VarToStr(
                    screen->GetFieldDefaultValue(int(TargetDataSet->Tag()), EncodeFieldIndexFromTag(f->Tag())));
                if (!expr.isEmpty()) {
                    const Variant v = screen->ParseDefaultValue(expr, f);
                    // The values are compared as text and written when they differ, which avoids a
                    // needless change of the field. A field with a default expression is not
                    // cleared afterwards.
                    if (VarToStr(v) != f->AsString()) f->SetValue(v);
                    continue;
                }
            }
            if (!f->IsNull()) f->Clear();
        }
        // Stored last: if a field throws, the old index stays, and the next call resets the fields
        // again.
        oldSelectorIndex = i;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TSelector.ModifySelectorFieldsIfChanged"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The selector of a rich-text editor

namespace {
// Lets a rich-text editor use a TSelector through its TRTFSelector interface. The selector is a
// member and lives as long as this object; the editor is its owner control, which brings in the
// rich-text branch of the TSelector constructor.
class TRTFFieldSelector : public TRTFSelector {
public:
    TRTFFieldSelector(TComponent *Screen, TDataSet *TrgDataSet, const QString &FieldName, const QString &Descr,
                      TControl *Control)
        : Selector(Screen, Control, Descr, TrgDataSet, FieldName)
    {}
    // The second argument is not used, because the TSelector works out its filter from its own
    // items.
    void Execute(TObject *Sender, const Variant &) override { Selector.Execute(Sender); }
    TSelector Selector;
};

// The lambda is called on the spot, so the factory is installed during static initialisation,
// before an editor asks for a selector. The constant exists to make that call happen and is not
// read.
[[maybe_unused]] const bool rtfFactoryInstalled = [] {
    SetRTFSelectorFactory([](TComponent *Sender, TDataSet *TrgDataSet, const QString &FieldName,
                             const QString &SelectorDescr, TControl *Control) -> TRTFSelector * {
        // Handed over as a plain pointer: nothing here keeps or deletes it.
        return new TRTFFieldSelector(Sender, TrgDataSet, FieldName, SelectorDescr, Control);
    });
    return true;
}();
}   // namespace

TSelector *SelectorOfRTFEdit(TRTFEdit *Edit)
{
    // Null for a null edit and for an editor with another kind of selector. Otherwise the pointer
    // leads into the editor's selector object and is valid as long as that object is.
    auto *own = Edit ? dynamic_cast<TRTFFieldSelector *>(Edit->Selector) : nullptr;
    return own ? &own->Selector : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The free routines

int GetSelector(int FormId, const QString &SrcFields, const QString &TrgFields, TDataSet *TrgDataSet,
                const Variant &Filter, const Variant &RestrictFilter, bool, bool &InSelector, bool ShowAlways,
                const TShowOption &ShowOptions, TDefaultValues DefValues, TComponent *CallerForm,
                const QString &CallerFieldName, const Variant *Params)
{
    TInSelector flag(InSelector);
    // 2 is the result for "nothing was taken"; it stands when the screen is unknown or the caller
    // is not an IBaseIntf.
    int result = 2;
    try {
        const Variant params = Params ? *Params : Variant::Null();
        int count = 2;
        Variant values;
        if (!countToOffer(FormId, SrcFields, Filter, RestrictFilter, ShowAlways, count, values)) return 2;
        const QStringList sources = fieldList(SrcFields), targets = fieldList(TrgFields);
        checkTargets(targets, TrgDataSet, "GetSelector");
        TRecordLine line;
        // One entry per target, paired with the source at the same position. If there are fewer
        // sources than targets, value(i) gives an empty name and the entry is still added.
        for (int i = 0; i < targets.size(); ++i) {
            TFieldSet fs;
            const QString target = targets[i].trimmed();
            fs.cdsField = target.isEmpty() || !TrgDataSet ? nullptr : TrgDataSet->FindField(target);
            fs.FieldName = sources.value(i).trimmed();
            fs.CDSIndex = TrgDataSet ? int(TrgDataSet->Tag()) : 0;
            // Marks the target from which the lookup was started.
            fs.Called = fs.cdsField && fs.cdsField->FieldName() == CallerFieldName;
            // Values are filled in for a single match alone; with more the form supplies them.
            // Custom_Quantity is set to 1 instead of the counted value, provided several fields
            // were read.
            if (count == 1)
                fs.FieldValue = fs.FieldName == QLatin1String("Custom_Quantity") && VarIsArray(values)
                    ? Variant(1)
                    : valueAt(values, i);
            line.append(fs);
        }
        TSelectionList list{line};
        if (ShowAlways && count == 1) count = 2;
        if (count <= 0) {
            // With no match the filter becomes the defaults of a new record: a row (Goods.Code, =,
            // 15) gives the default Code = 15, the part up to the first dot being cut off.
            // so_SelectNew then tells the form to start with a new record.
            if (VarIsArray(Filter))
                for (int r = Filter.LowBound(); r <= Filter.HighBound(); ++r) {
                    const Variant &row = Filter[r];
                    const QString field = VarToStr(row[row.LowBound()]);
                    const int dot = int(field.indexOf(QLatin1Char('.')));
                    DefValues.append(
                        TDefaultValue{dot < 0 ? field : field.mid(dot + 1), row[row.LowBound() + 2], 0, false});
                }
            TShowOption options = ShowOptions;
            options.Include(so_SelectNew);
            result = RequestForm(FormId, options, Filter, RestrictFilter, Variant::Null(), &list, DefValues, CallerForm,
                                 asForm(CallerForm));
        } else if (count >= 2) {
            result = RequestForm(FormId, ShowOptions, Filter, RestrictFilter, params, &list, DefValues, CallerForm,
                                 asForm(CallerForm));
        } else if (auto *caller = Supports<IBaseIntf>(CallerForm)) {
            // A single match needs no form. The screen writes the values, and its answer decides
            // between 1 and 2.
            result = caller->ProcessSelectedRecords(list, ShowOptions, false) ? 1 : 2;
        }
    } catch (const std::exception &e) {
        throw TELException(errorText(e), QStringLiteral("GetSelector"));
    }
    return result;
}

int GetControlSelector(int FormId, const QString &Fields, const Variant &Filter, const Variant &RestrictFilter, bool,
                       const QList<TComponent *> &Controls, bool &InSelector, TSelectionList &SelectedRecords,
                       bool ShowAlways, const TShowOption &ShowOptions, const TDefaultValues &DefValues,
                       TComponent *Form, const Variant *Params)
{
    TInSelector flag(InSelector);
    int result = 2;
    try {
        const Variant params = Params ? *Params : Variant::Null();
        int count = 2;
        Variant values;
        if (!countToOffer(FormId, Fields, Filter, RestrictFilter, ShowAlways, count, values)) return 2;
        const QStringList names = fieldList(Fields);
        TRecordLine line;
        for (int i = 0; i < names.size(); ++i) {
            TFieldSet fs;
            fs.FieldName = names[i].trimmed();
            fs.CDSIndex = 0;
            // Controls are paired with the fields by position; a field beyond the end of the list
            // gets a null control.
            fs.cdsControl = Controls.value(i);
            // NEWQTY takes the default quantity from LocalData in place of the counted value, here
            // for a scalar result too.
            if (count == 1)
                fs.FieldValue =
                    fs.FieldName == QLatin1String("NEWQTY") ? Variant(LocalData.DefaultQuantity) : valueAt(values, i);
            line.append(fs);
        }
        TSelectionList list{line};
        if (ShowAlways && count == 1) count = 2;
        if (count <= 0) {
            // The filter is left out because it has just matched nothing; the restrict filter
            // still limits what the form shows.
            result = RequestForm(FormId, ShowOptions, Variant::Null(), RestrictFilter, params, &list, DefValues, Form);
            if (result == 0) SelectedRecords = list;
        } else if (count == 1) {
            // The list is given to the caller before the screen handles it, and the result is 1
            // whatever the screen answers, unlike in GetSelector.
            SelectedRecords = list;
            if (auto *caller = Supports<IBaseIntf>(Form)) caller->ProcessSelectedRecords(list, ShowOptions, false);
            result = 1;
        } else {
            result =
                RequestForm(FormId, ShowOptions, Filter, RestrictFilter, params, &list, DefValues, Form, asForm(Form));
            if (result == 1) SelectedRecords = list;
        }
    } catch (const std::exception &e) {
        throw TELException(errorText(e), QStringLiteral("GetControlSelector"));
    }
    return result;
}

int FillSelectorFields(int FormId, const QString &SrcFields, const QString &TrgFields, TDataSet *TrgDataSet,
                       const Variant &Filter, const Variant &RestrictFilter, bool &InSelector, TComponent *Comp)
{
    TInSelector flag(InSelector);
    try {
        Variant values;
        bool unknown = false;
        const int count = countMatches(FormId, SrcFields, Filter, RestrictFilter, values, unknown);
        // With no match, several, a failed count or an unknown screen the targets stay as they
        // are, and no form is opened.
        if (unknown || count != 1) return 0;
        const QStringList sources = fieldList(SrcFields), targets = fieldList(TrgFields);
        TRecordLine line;
        for (int i = 0; i < targets.size(); ++i) {
            TFieldSet fs;
            const QString target = targets[i].trimmed();
            fs.cdsField = target.isEmpty() || !TrgDataSet ? nullptr : TrgDataSet->FindField(target);
            fs.FieldName = sources.value(i).trimmed();
            fs.CDSIndex = 0;
            // The default quantity replaces NEWQTY when several fields were read; a scalar result
            // is taken as it is.
            fs.FieldValue = fs.FieldName == QLatin1String("NEWQTY") && VarIsArray(values)
                ? Variant(LocalData.DefaultQuantity)
                : valueAt(values, i);
            line.append(fs);
        }
        // The screen does the writing, so a component without IBaseIntf gets nothing filled. The
        // result is 0 in this case and after a successful fill alike, so it does not tell whether
        // something was filled.
        if (auto *caller = Supports<IBaseIntf>(Comp))
            caller->ProcessSelectedRecords(TSelectionList{line}, TShowOption{so_SelectSingle}, false);
    } catch (const std::exception &e) {
        throw TELException(errorText(e), QStringLiteral("CorvanUtils.FillSelectorFields"));
    }
    return 0;
}
