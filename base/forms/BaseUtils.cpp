/*
 * Gives the screens their shared helpers for dates, filter placeholders, form rights, selection
 * lists and a check of declared editors. Filter placeholders are resolved on two paths:
 * BuildSelectorFilter sends the third cell of each row through ReturnFilterFieldValue, which reads
 * the current record, the screen and the editor, while ReadFormRightsFromTree hands
 * ConvertSimleParamFilterValues to the filter builder for session values, the server date and
 * intervals. Both paths read the shared LocalData, and the server is reached through DM, which may
 * be null. The filter and XML readers log a failure and carry on with a fallback, whereas
 * GenerateDateTime and Execute raise.
 */
#include "base/forms/BaseUtils.h"
#include "base/utils/CommonUtilsMessages.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/DataSource.h"
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/Selectors.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/DBCtrls.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/CommonUtilsDates.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtXml/QDomDocument>

// Reads the parts by position: the character at index i of the text from GenerateDate belongs to
// the part named by the letter at index i of Format, so the two must line up. With "yyyymmdd" over
// "20240305" the parts are 2024, 03 and 05. Minutes are "n", because "m" is the month in either
// letter case. A failure is logged and raised again.
TDateTime GenerateDateTime(const QString &Value, const QString &Format)
{
    try {
        const QString value = GenerateDate(Value, true);
        const QString format = Format.toLower();
        QString y, m, d, h, n, s;
        for (int i = 0; i < format.size() && i < value.size(); ++i) {
            switch (format[i].unicode()) {
            case 'y':
                y += value[i];
                break;
            case 'm':
                m += value[i];
                break;
            case 'd':
                d += value[i];
                break;
            case 'h':
                h += value[i];
                break;
            case 'n':
                n += value[i];
                break;
            case 's':
                s += value[i];
                break;
            default:
                break;
            }
        }
        // A part that got no characters, or none that form a number, counts as 0, so a format
        // without time letters gives midnight.
        return EncodeDateTime(y.toInt(), m.toInt(), d.toInt(), h.toInt(), n.toInt(), s.toInt(), 0);
    } catch (const std::exception &e) {
        const QString msg = ErrorMessageOf(e);
        TELException(msg, "uCorvanUtils.GenerateDateTime");
        throw Exception(msg);
    }
}

QString GetFieldPartOfFieldName(const QString &Name)
{
    // Cuts at the first dot only: "a.b.c" gives "b.c", and a name without a dot comes back whole.
    const int dot = int(Name.indexOf('.'));
    return dot < 0 ? Name : Name.mid(dot + 1);
}

QString GetMyDocumentsCorvanDir()
{
    QString dir = GetMyDocumentsInitialDir(c_CorvanMyDocumentsDir);
    // The result has to end in a separator because callers append the file name directly, as
    // CreateDOSFile does.
    if (!dir.endsWith('/') && !dir.endsWith('\\')) dir += '/';
    return dir;
}

// Adds one mask for each child element of the root, in document order and whatever the element is
// called, so the position in Rights is what identifies a detail. Bad XML is logged and not raised;
// the caller then gets an empty list.
void LoadCDSDetailsFromXML(const QString &XML, TListDetailCDSRights &Rights)
{
    Rights.clear();
    if (XML.isEmpty()) return;
    try {
        QDomDocument doc;
        QString error;
        int line = 0, column = 0;
        if (!doc.setContent(XML, &error, &line, &column)) {
            // A text without any element (blanks, a bare declaration or comments) is an empty document.
            static const QRegularExpression element(QStringLiteral("<[A-Za-z_]"));
            // A declaration starts with "<?" and a comment with "<!", so neither matches the
            // pattern; text with a real element that still fails to parse is an error.
            if (!XML.contains(element)) return;
            throw Exception(QStringLiteral("The detail rights are not XML (line %1, column %2): %3")
                                .arg(line)
                                .arg(column)
                                .arg(error));
        }
        const QDomElement root = doc.documentElement();
        if (root.isNull()) return;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            // Insert and Delete set to "1" give 1 | 4 = 5. A missing child element reads as empty
            // text and grants nothing, and an element without rights still adds a 0, which keeps
            // the later positions right.
            TDetailCDSRights r = 0;
            if (e.firstChildElement("Insert").text().trimmed() == QLatin1String("1")) r |= drInsert;
            if (e.firstChildElement("Update").text().trimmed() == QLatin1String("1")) r |= drUpdate;
            if (e.firstChildElement("Delete").text().trimmed() == QLatin1String("1")) r |= drDelete;
            Rights.append(r);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "LoadCDSDetailsFromXML");
    }
}

void TExecuteScriptTread::Execute()
{
    // updateString must be set before this runs. A missing data module and a nonzero script result
    // end in the same exception.
    if (!DM || DM->GetServerMethods()->ExecuteSQLScript(updateString) != 0)
        throw Exception(MessageTextOr(QStringLiteral("err_UnableToSaveUserSettings"),
                                      QStringLiteral("Настройките не можаха да бъдат записани.")));
}

// Replaces only the first placeholder of the text. In "A<#Param(USER_ID)#>B" start is 1, the name
// runs from 9 to the bracket at 16, and end is 19, so the user id lands between "A" and "B". The
// prefix must match in letter case, the listed names need not. A name that cannot be resolved, or
// a failure, returns the text unchanged.
QString ConvertSimleParamFilterValues(const QString &Value)
{
    static const QString prefix = QStringLiteral("<#Param(");
    const int start = Value.indexOf(prefix);
    if (start < 0) return Value;
    try {
        const int from = start + prefix.size();
        const int close = Value.indexOf(u')', from);
        const QString name = Value.mid(from, close < 0 ? -1 : close - from).trimmed();
        const int tail = Value.indexOf(QLatin1String("#>"), from);
        // The replaced part ends after "#>"; without it, after the closing bracket; without
        // either, at the end of the text.
        const int end = tail < 0 ? (close < 0 ? Value.size() : close + 1) : tail + 2;
        QString resolved;
        const QString upper = name.toUpper();
        if (upper == QLatin1String("BUSINESSGROUP_ID"))
            resolved = LocalData.BGId;
        else if (upper == QLatin1String("COMPANY_ID"))
            resolved = LocalData.CompanyID;
        else if (upper == QLatin1String("USER_ID"))
            resolved = LocalData.UserId;
        else if (upper == QLatin1String("CURRENT_DATE")) {
            // Raised only to reach the handler below, which logs it and returns the text with its
            // placeholder. The date is taken from the server, not from the workstation's clock.
            if (!DM) throw Exception(QStringLiteral("No connection to the server for the current date"));
            resolved = FormatDateTime(QStringLiteral("yyyymmdd"), DM->GetServerMethods()->GetServereDate());
        } else if (GenerateIntervalData(name, resolved) < 0)
            return Value;
        return Value.left(start) + resolved + Value.mid(end);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("uCorvanUtils.ConvertSimleParamFilterValues"));
        return Value;
    }
}

// Moves the cursor of the shared tree dataset to the form's record and returns that dataset, still
// owned by DM, so the caller can read further fields from the same record. When null is returned,
// Rights has not been touched. Form_ID and DataSubDetails are not filled here.
TIncClientDataSet *ReadFormRightsFromTree(int Form_ID, TRecFormRights &Rights)
{
    TIncClientDataSet *tree = DM ? DM->cdsTreeView() : nullptr;
    if (!tree || !tree->Active() || !tree->Locate(QStringLiteral("FormId"), Variant(Form_ID))) return nullptr;
    // A right is granted only by the value 1; a column missing from the tree counts as not
    // granted.
    auto right = [tree](const char *name) {
        TField *f = tree->FindField(QString::fromLatin1(name));
        return f && f->AsInteger() == 1;
    };
    Rights.ReadRight = right("ReadRight");
    Rights.EditRight = right("EditRight");
    Rights.InsertRight = right("InsertRight");
    Rights.DeleteRight = right("DeleteRight");
    Rights.FinishRight = right("FinishRight");
    Rights.PrintRight = right("PrintRight");
    Rights.ExportRight = right("ExportRight");
    Rights.EditPropsRight = right("EditPropsRight");
    TField *sf = tree->FindField(QStringLiteral("SecurityFilter"));
    // The placeholders are resolved while the filter is built, so the stored filter holds the
    // values of this moment. A missing or empty text gives Null.
    Rights.SecurityFilter = sf && !sf->AsString().isEmpty()
        ? BuildFilterFromStr(sf->AsString(), ConvertSimleParamFilterValues)
        : Variant::Null();
    return tree;
}

// ---------------------------------------------------------------------------------------------------------------
// Selector filters and selection lists

namespace {
using base_helpers::errorText;

// The name of a placeholder: the text after its prefix up to the value's last three characters.
QString placeholderName(const QString &Value, const QString &Prefix)
{
    // Prefix must occur in Value, which the callers test first, and the placeholder must end the
    // value, since the last three characters are taken to be ")#>". For "<#Field(Id)#>" from is 8
    // and the length 13 - 3 - 8 = 2, giving "Id". The qMax matters because a negative length would
    // make mid return the whole rest.
    const int from = int(Value.indexOf(Prefix)) + int(Prefix.size());
    return Value.mid(from, qMax(0, int(Value.size()) - 3 - from));
}

bool isDateField(const TField *f)
{
    const TFieldType t = f->DataType();
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime ||
        t == TFieldType::ftTimeStamp;
}
}

// Rebuilds every row with exactly four cells, resolving the third. If a row fails, the error is
// logged and the rows come back with the earlier ones resolved and the rest as they were.
Variant BuildSelectorFilter(const QString &Str, TDataSet *DataSet, TComponent *Owner, TObject *Sender)
{
    Variant rows = Variant::Null();
    try {
        rows = BuildFilterFromStr(Str);
        // Anything that is not a filled array has no rows to resolve and is returned as built.
        if (!VarIsArray(rows) || rows.Count() == 0) return rows;
        for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
            const Variant &row = rows[i];
            const int b = row.LowBound();
            // Cells are counted from the row's own low bound, and a cell the row lacks reads as
            // Null, so short rows are padded.
            auto at = [&](int k) { return b + k <= row.HighBound() ? row[b + k] : Variant::Null(); };
            const Variant value = at(2);
            // A Null value goes in as empty text and comes back as empty text, not as Null. The
            // new row is complete before it replaces the one that "row" refers to.
            rows[i] = VarArrayOf(
                {at(0), at(1),
                 ReturnFilterFieldValue(value.IsNull() ? QString() : VarToStr(value), DataSet, Owner, Sender), at(3)});
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("uCorvanUtils.BuildSelectorFilter"));
    }
    return rows;
}

// Field and master field values return at once; the later kinds set result and go on, so a later
// match overrides an earlier one. Text without a placeholder, or with one that cannot be resolved,
// comes back as it is.
Variant ReturnFilterFieldValue(const QString &Value, TDataSet *DataSet, TComponent *Owner, TObject *)
{
    static const QString fieldPrefix = QStringLiteral("<#Field("), masterPrefix = QStringLiteral("<#MasterField("),
                         paramPrefix = QStringLiteral("<#Param("), constPrefix = QStringLiteral("<#Const("),
                         sqlPrefix = QStringLiteral("<#SqlParam(");
    Variant result(Value);
    try {
        if (Value.contains(fieldPrefix) && DataSet) {
            if (TField *f = DataSet->FindField(placeholderName(Value, fieldPrefix))) {
                // Dates become text such as "20240305", the form ConvertSimleParamFilterValues
                // uses for the current date; a null date is passed on as the field's own value.
                if (isDateField(f) && !f->IsNull())
                    return Variant(FormatDateTime(QStringLiteral("yyyymmdd"), f->Value().ToDateTime()));
                return f->Value();
            }
        }
        // The master is reached through the screen that owns DataSet. Its value is passed on
        // unformatted, dates included.
        if (Value.contains(masterPrefix) && DataSet)
            if (auto *screen = Supports<IBaseIntf>(DataSet->Owner()))
                if (TClientDataSet *master = screen->GetCdsMaster())
                    if (TField *f = master->FindField(placeholderName(Value, masterPrefix))) return f->Value();
        if (Value.contains(paramPrefix)) {
            const QString name = placeholderName(Value, paramPrefix);
            // Takes the text now in the editor whose selector runs. This name must match in letter
            // case, unlike the two below, and any other kind of control leaves the placeholder in
            // place.
            if (name == QLatin1String("OwnerValue") && Owner) {
                if (auto *edit = dynamic_cast<TDBEdit *>(Owner))
                    result = Variant(edit->Text());
                else if (auto *combo = dynamic_cast<TSelectorEdit *>(Owner))
                    result = Variant(combo->Text());
                else
                    return result;
                if (!VarToStr(result).isEmpty()) return result;
            } else if (name.compare(QLatin1String("BUSINESSGROUP_ID"), Qt::CaseInsensitive) == 0) {
                result = Variant(LocalData.BGId);
            } else if (name.compare(QLatin1String("COMPANY_ID"), Qt::CaseInsensitive) == 0) {
                result = Variant(LocalData.CompanyID);
            }
        }
        // The text between the brackets is itself the value: "<#Const(5)#>" gives the text "5".
        if (Value.contains(constPrefix)) result = Variant(placeholderName(Value, constPrefix));
        if (Value.contains(sqlPrefix) && DataSet)
            if (auto *screen = Supports<IBaseIntf>(DataSet->Owner())) {
                // The parameters are an array of name and value pairs. Entries of another shape
                // are skipped, the first matching name wins, and without a match result stays as
                // it was.
                const Variant params = screen->GetSqlParams();
                const QString name = placeholderName(Value, sqlPrefix);
                if (VarIsArray(params))
                    for (int i = params.LowBound(); i <= params.HighBound(); ++i) {
                        const Variant &pair = params[i];
                        if (VarIsArray(pair) && pair.Count() >= 2 &&
                            VarToStr(pair[pair.LowBound()]).compare(name, Qt::CaseInsensitive) == 0) {
                            result = pair[pair.LowBound() + 1];
                            break;
                        }
                    }
            }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("uCorvanUtils.ReturnFilterFieldValue"));
    }
    return result;
}

// Drops the conditions that depend on the current record, along with empty items:
// "one&two<#Field(Id)#>&three" becomes "one&three". Conditions on "<#MasterField(" stay, as that
// text does not contain the searched prefix.
void RemoveFilterLinesWithFieldRels(QString &Filter)
{
    QStringList kept;
    const int n = GetItemsCountInList(Filter, QStringLiteral("&"));
    for (int i = 0; i < n; ++i) {
        const QString item = GetItemAtPos(Filter, QStringLiteral("&"), i);
        if (!item.isEmpty() && !item.contains(QLatin1String("<#Field("))) kept << item;
    }
    Filter = kept.join(QLatin1Char('&'));
}

void RemoveSelectorFilterLinesWithFieldRels(TSelector *Selector)
{
    if (!Selector) return;
    // The items are changed in place through the reference, so the selector keeps the shortened
    // filters for its later runs.
    for (TSelectorItem &item : Selector->items) {
        RemoveFilterLinesWithFieldRels(item.Filter);
        RemoveFilterLinesWithFieldRels(item.RestrictFilter);
    }
}

// Finds the first line whose fields equal Values, paired by position with the ";" separated names.
// For "Id;Kind" and the values 7 and 2, a line with Id 7 and Kind 3 matches only when MatchAll is
// false. Index is written only on a match, so check the result before using it.
bool FindInArray(const TSelectionList &List, const QString &FieldNames, const Variant &Values, int &Index,
                 bool MatchAll)
{
    const QStringList names = FieldNames.split(QLatin1Char(';'));
    const int n = int(names.size());
    for (int row = 0; row < List.size(); ++row) {
        QList<bool> flags(n, false);
        for (const TFieldSet &fs : List[row])
            for (int j = 0; j < n; ++j) {
                if (fs.FieldName.compare(names[j], Qt::CaseInsensitive) != 0) continue;
                const Variant &v = fs.FieldValue;
                // An empty value never matches, so a search for Null finds nothing.
                if (VarIsNullOrEmpty(v)) continue;
                try {
                    // Values must be an array, even for a single name; otherwise k is -1 and no
                    // line matches. A name beyond the last value stays unmatched too, which rules
                    // out a MatchAll hit.
                    const int k = VarIsArray(Values) ? Values.LowBound() + j : -1;
                    if (k >= 0 && k <= Values.HighBound() && v == Values[k]) flags[j] = true;
                } catch (const std::exception &) {
                    // a value that cannot be compared counts as no match
                }
            }
        const bool all = !flags.contains(false), any = flags.contains(true);
        if (n > 0 && (MatchAll ? all : any)) {
            Index = row;
            return true;
        }
    }
    return false;
}

// Null means either that the line has no such field or that its value is Null; the caller cannot
// tell which.
Variant GetRecLineFldValue(const TRecordLine &Line, const QString &FieldName)
{
    for (const TFieldSet &fs : Line)
        if (fs.FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) return fs.FieldValue;
    return Variant::Null();
}

// Changes the first entry of that name only and never adds one; false tells the caller that
// nothing was stored.
bool SetRecLineFldValue(TRecordLine &Line, const QString &FieldName, const Variant &Value)
{
    for (TFieldSet &fs : Line)
        if (fs.FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) {
            fs.FieldValue = Value;
            return true;
        }
    return false;
}

void DeleteCell(TSelectionList &List, int Index)
{
    // Removes a whole record line, and the lines after it move up by one, so a loop that deletes
    // several should run from the end. An index out of range is ignored.
    if (Index >= 0 && Index < List.size()) List.removeAt(Index);
}

// ---------------------------------------------------------------------------------------------------------------
// The declared editor lines against the field descriptions

namespace {
// Why the declared kind of an editor line does not fit the kind code of the field's description; empty when it fits.
QString kindFault(const QString &Declared, const QString &Type, const TField *Field)
{
    static const QHash<QString, QStringList> allowed = {
        {QStringLiteral("1"), {QStringLiteral("combo")}},
        {QStringLiteral("2"), {QStringLiteral("selector")}},
        {QStringLiteral("3"), {QStringLiteral("selector")}},
        {QStringLiteral("4"), {QStringLiteral("check")}},
        {QStringLiteral("5"), {QStringLiteral("selector"), QStringLiteral("edit")}},
        {QStringLiteral("7"), {QStringLiteral("date")}},
        {QStringLiteral("10"), {QStringLiteral("memo")}},
    };
    // A code missing from the table gives an empty list, which selects the general rule below:
    // plain editors, plus a date or a combo where the field's data type allows it.
    QStringList fits = allowed.value(Type);
    if (fits.isEmpty()) {
        fits = {QStringLiteral("edit"), QStringLiteral("number"), QStringLiteral("memo")};
        if (Field->IsDateTimeType()) fits << QStringLiteral("date");
        // A text the screen offers in a list of its own (the list filled at run time) and stores as it is chosen.
        if (Field->DataType() == TFieldType::ftString || Field->DataType() == TFieldType::ftWideString)
            fits << QStringLiteral("combo");
    }
    if (fits.contains(Declared)) return QString();
    // For a field of kind "4" declared as edit the text reads: declared edit, described as kind
    // "4" (check).
    return QStringLiteral("declared %1, described as kind \"%2\" (%3)")
        .arg(Declared, Type, fits.join(QStringLiteral(" or ")));
}
}   // namespace

// Collects readable faults and changes nothing. Lines whose dataset is closed are passed over, so
// an empty result proves a fit only for the datasets that were open.
QStringList DeclaredFieldFaults(TfBase *Screen)
{
    QStringList faults;
    if (!Screen) return faults;
    for (const TFieldLine &line : Screen->FieldLines()) {
        // Stays null for an editor that is none of the four kinds below, and such a line is
        // skipped.
        TDataSource *source = nullptr;
        if (auto *e = dynamic_cast<TDBEdit *>(line.Editor))
            source = e->DataSource();
        else if (auto *m = dynamic_cast<TDBMemo *>(line.Editor))
            source = m->DataSource();
        else if (auto *x = dynamic_cast<TDBCheckBox *>(line.Editor))
            source = x->DataSource();
        else if (auto *b = dynamic_cast<TDBComboBox *>(line.Editor))
            source = b->DataSource();
        TDataSet *ds = source ? source->DataSet() : nullptr;
        if (!ds || !ds->Active()) continue;
        const QString where = QStringLiteral("%1.%2: ").arg(Screen->ClassName(), line.Field);
        TField *f = ds->FindField(line.Field);
        if (!f) {
            faults << where + QStringLiteral("%1 has no such field").arg(ds->Name());
            continue;
        }
        // A caption equal to the column name means that no caption of its own was given to the
        // field.
        if (f->DisplayLabel() == f->FieldName()) faults << where + QStringLiteral("the caption is the column name");
        // The row the field's tag points at is its own only when it names the field (an undescribed field's tag
        // points at row 0).
        Variant name, type;
        // Column 0 of the description is read as the field's name and column 2 as its kind code,
        // the one kindFault looks up.
        Screen->GetFieldDescription(f, 0, name);
        Screen->GetFieldDescription(f, 2, type);
        if (VarToStr(name).compare(f->FieldName(), Qt::CaseInsensitive) == 0 && !VarIsNull(type))
            if (const QString k = kindFault(line.Kind, VarToStr(type).trimmed(), f); !k.isEmpty()) faults << where + k;
    }
    return faults;
}
