// TfBase: default values of new records and the field events the screen installs.
//
// A new record of any dataset of the screen is filled, in this order, from the default texts of the server's field
// descriptions (column 14, which may be a placeholder such as the current company or the master's id), from the
// server's per-screen document defaults (master only) and from the values the opener handed over. The field events
// are the change handler of selector fields, the document-number check of series fields, the text mapping of
// option-list fields and the guard of locked fields. SetCdsValues writes a set of values into the datasets.
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "base/forms/Selectors.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <memory>

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

const QLatin1String kMasterFieldPrefix("<#MasterField(");

// Sets a flag for a scope and puts the value it found back.
struct TFlagScope {
    TFlagScope(bool &flag, bool value) : F(flag), Saved(flag) { F = value; }
    ~TFlagScope() { F = Saved; }
    bool &F;
    bool Saved;
};

// The selectors SetCdsValues makes for fields without one of their own; the screen owns them.
class TWrittenValueSelectors : public TComponent {
public:
    using TComponent::TComponent;
    QList<std::shared_ptr<TSelector>> Selectors;
};

// Looks a written value up as the field's selector description says, matching exactly: one match fills the
// dependent fields, none or several open the lookup screen.
void runExactSelector(TfBase *Screen, TField *Field, const QString &Description)
{
    static const QString name = QStringLiteral("WrittenValueSelectors_");
    auto *holder = dynamic_cast<TWrittenValueSelectors *>(Screen->FindComponent(name));
    if (!holder) {
        holder = new TWrittenValueSelectors(Screen);
        holder->SetName(name);
    }
    auto selector = std::make_shared<TSelector>(Screen, Field, Description, Field->DataSet());
    holder->Selectors.append(selector);
    selector->ExecuteExact(Field);
}

// The server's date; raises when there is no connection to ask.
// The server's day (without the time of day): a document's date is a date.
TDateTime serverDate()
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) throw Exception(QStringLiteral("Няма връзка със сървъра за текущата дата."));
    return DateOf(server->GetServereDate());
}

// The element of a field's description row, Null when there is none.
Variant descriptionElement(const Variant &rows, int row, int element)
{
    if (!VarIsArray(rows) || row < VarArrayLowBound(rows) || row > VarArrayHighBound(rows)) return Variant::Null();
    const Variant &d = rows[row];
    if (!VarIsArray(d) || VarArrayLowBound(d) + element > VarArrayHighBound(d)) return Variant::Null();
    return d[VarArrayLowBound(d) + element];
}

// The placeholder words that stand for a value of the session or the clock (not the selector, not a master field).
const QStringList &sessionPlaceholders()
{
    static const QStringList words = {"<#AUTOGENERATE_ID#>", "<#CURRENTCOMPANY#>", "<#CURRENTBGROUP#>",
                                      "<#CURRENTUSER#>",     "<#CURRENTDATE#>",    "<#CURRENTTIME#>",
                                      "<#CURRENTDATETIME#>", "<#MASTERID#>"};
    return words;
}
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// Default texts

Variant TfBase::ResolveDefaultText(const QString &Value)
{
    if (Value == QLatin1String("<#AUTOGENERATE_ID#>")) return Variant(CreateUniqueID());
    if (Value == QLatin1String("<#CURRENTCOMPANY#>")) return Variant(LocalData.CompanyID);
    if (Value == QLatin1String("<#CURRENTBGROUP#>")) return Variant(LocalData.BGId);
    if (Value == QLatin1String("<#CURRENTUSER#>")) return Variant(LocalData.UserId);
    if (Value == QLatin1String("<#MASTERID#>")) {
        if (!cdsMaster) throw Exception(QStringLiteral("Екранът няма основен набор от данни."));
        return cdsMaster->FieldByName(QStringLiteral("Id"))->Value();
    }
    if (Value == QLatin1String("<#CURRENTDATE#>")) return Variant(serverDate());
    if (Value == QLatin1String("<#CURRENTTIME#>")) return Variant(double(Now()) - double(serverDate()));
    if (Value == QLatin1String("<#CURRENTDATETIME#>")) return Variant(Now());
    if (Value == QLatin1String("<#LOCALCURRENCY#>")) return Variant(LocalData.LocalCurrency);
    if (Value.startsWith(kMasterFieldPrefix)) {
        // "<#MasterField(" name ")#>": the name is what is left without the first 14 and the last 3 characters.
        if (!cdsMaster) throw Exception(QStringLiteral("Екранът няма основен набор от данни."));
        const QString name = Value.mid(14, qMax(0, int(Value.size()) - 17));
        return cdsMaster->FieldByName(name)->Value();
    }
    return Variant(Value);
}

Variant TfBase::ParseDefaultValue(const QString &Value, TField *Field)
{
    if (Value.trimmed().isEmpty() || !Field) return Variant::Null();
    try {
        if (Value == QLatin1String("<#CALLSELECTOR#>")) {
            Variant desc;
            GetFieldDescription(Field, 16, desc);
            TFlagScope guard(pblInFieldChange, true);
            FillFieldFromSelector(Field, VarToStr(desc));
            return Field->Value();
        }
        Field->SetValue(ResolveDefaultText(Value));
        return Field->Value();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("fBase.ParseDefaultValue"));
    }
    return Field->Value();
}

Variant TfBase::GetFieldDefaultValue(int CDSIndex, int FieldIndex)
{
    try {
        if (CDSIndex < 0 || CDSIndex >= pblUsedCDS.size()) return Variant(QString());
        const Variant &rows = pblUsedCDS[CDSIndex].vFieldsDescr;
        if (!VarIsArray(rows) || FieldIndex < 0 || FieldIndex > VarArrayHighBound(rows) - VarArrayLowBound(rows))
            return Variant(QString());
        return Variant(VarToStr(descriptionElement(rows, VarArrayLowBound(rows) + FieldIndex, 14)));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("fBase.GetFieldDefaultValue"));
    }
    return Variant(QString());
}

void TfBase::CDS_ParseDefaultValues(TDataSet *DataSet)
{
    const int index = UsedCDSIndexOf(DataSet);
    {
        TFlagScope inChange(pblInFieldChange, true), inCalc(pblInCalcField, true);
        try {
            // 1. The default texts of the field descriptions.
            const Variant rows = index >= 0 ? pblUsedCDS[index].vFieldsDescr : Variant::Null();
            if (VarIsArray(rows))
                for (int r = VarArrayLowBound(rows); r <= VarArrayHighBound(rows); ++r) {
                    TField *f = DataSet->FindField(VarToStr(descriptionElement(rows, r, 0)));
                    const QString text = VarToStr(descriptionElement(rows, r, 14));
                    if (f && !text.trimmed().isEmpty()) ParseDefaultValue(text, f);
                }
            TFlagScope outChange(pblInFieldChange, false), outCalc(pblInCalcField, false);
            TFlagScope exact(pblSelectorWithoutLike, true);
            // 2. The server's document defaults of the master.
            if (index == 0) ApplyDocumentDefaults(DataSet);
            // 3. The opener's values. A field that still holds a placeholder word (a description default the
            // server sent unresolved) gets the resolved value instead; an opener's placeholder word is resolved too.
            for (const TDefaultValue &d : pblDefaultValues) {
                if (d.CdsIndex != index) continue;
                TField *f = DataSet->FindField(d.FieldName);
                if (!f) continue;
                const QString current = f->AsString();
                if (sessionPlaceholders().contains(current)) {
                    f->SetValue(ResolveDefaultText(current));
                    continue;
                }
                const QString given = VarIsStr(d.Value) ? VarToStr(d.Value) : QString();
                if (sessionPlaceholders().contains(given) || given.startsWith(kMasterFieldPrefix) ||
                    given == QLatin1String("<#LOCALCURRENCY#>"))
                    f->SetValue(ResolveDefaultText(given));
                else
                    f->SetValue(d.Value);
            }
        } catch (const std::exception &e) {
            TELException(errorText(e), QStringLiteral("TfBase.CDS_ParseDefaultValues"));
            MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), 0);
        }
    }
    if (index >= 0 && pblUsedCDS[index].OldAfterInsert) pblUsedCDS[index].OldAfterInsert(DataSet);
}

void TfBase::ApplyDocumentDefaults(TDataSet *DataSet)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    const QString table = QStringLiteral("fn_DefaultValueField(") + QuotedStr(LocalData.CompanyID) + QLatin1Char(',') +
        QuotedStr(QString::number(pblForm_Id)) + QLatin1Char(')');
    Variant row;
    // A server without the function answers below 1: the screen has no document defaults then.
    if (server->RequestValue(0, table,
                             QStringLiteral("DocSubTypeFld,Contragentfld,PayMethodFld,PaymentTermsFld,DocSubTypeValue,"
                                            "ContragentValue,PayMethodValue,PaymentTermsValue"),
                             Variant::Null(), row, false) < 1 ||
        !VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 7)
        return;
    const int low = VarArrayLowBound(row);
    for (int i = 0; i < 4; ++i) {
        const Variant &value = row[low + 4 + i];
        if (VarIsNull(value) || VarToStr(value).isEmpty()) continue;
        if (TField *f = DataSet->FindField(VarToStr(row[low + i]))) f->SetValue(value);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Writing a set of values

void TfBase::SetCdsValues(const TDefaultValues &Values, bool ExecSelectors, bool AppendMaster, bool PerValueRecord)
{
    try {
        if (!PerValueRecord && cdsMaster) {
            if (AppendMaster)
                cdsMaster->Append();
            else if (!editing(cdsMaster->State()))
                cdsMaster->Edit();
        }
        for (const TDefaultValue &d : Values) {
            TClientDataSet *ds = pblUsedCDS.value(d.CdsIndex).CDS;
            if (!ds) continue;
            if (PerValueRecord || d.CdsIndex != 0) {
                if (d.SameLine) {
                    if (!editing(ds->State())) ds->Edit();
                } else {
                    ds->Append();
                }
            }
            if (TField *f = ds->FindField(d.FieldName)) {
                const TFieldNotifyEvent handler = f->OnChange;
                struct TRestore {
                    TField *F;
                    TFieldNotifyEvent H;
                    ~TRestore() { F->OnChange = H; }
                } restore{f, handler};
                Variant kind;
                GetFieldDescription(f, 2, kind);
                if (VarToStr(kind).trimmed() == QLatin1String("2")) {
                    if (ExecSelectors) f->OnChange = nullptr;
                    f->SetValue(d.Value);
                    // The field's own selector, else one made from its description, fills the dependent
                    // fields from the record that matches the value exactly.
                    if (ExecSelectors && !ExecuteFieldSelector(f, true)) {
                        Variant desc;
                        GetFieldDescription(f, 16, desc);
                        if (!VarToStr(desc).trimmed().isEmpty()) runExactSelector(this, f, VarToStr(desc));
                    }
                } else {
                    f->SetValue(d.Value);
                }
            }
            if (d.CdsIndex != 0 && d.SameLine && editing(ds->State())) ds->Post();
        }
        if (cdsMaster && !editing(cdsMaster->State())) cdsMaster->Edit();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBase.SetCdsValues"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Selector fields

// ExecuteFieldSelector and FillFieldFromSelector: BaseSelectors.cpp.

void TfBase::SetFieldOnChange(TField *Field, TSelector *Selector)
{
    SetChangeHandler(Field, Selector, TFieldNotifyEvent(this, &TfBase::FieldOnChange), "fBase.SetFieldOnChange");
}

void TfBase::SetSerieFieldOnChange(TField *Field, TSelector *Selector)
{
    SetChangeHandler(Field, Selector, TFieldNotifyEvent(this, &TfBase::SerieFieldOnChange),
                     "fBase.SetSerieFieldOnChange");
}

void TfBase::SetChangeHandler(TField *Field, TSelector *Selector, const TFieldNotifyEvent &Handler, const char *Proc)
{
    try {
        const int index = GetCdsOptsPosByFld(Field);
        if (index < 0) return;
        TChangeFields entry;
        entry.Field = Field;
        if (Field) {
            entry.OldOnChange = Field->OnChange;
            Field->OnChange = Handler;
        }
        entry.ExecuteSelector = Selector;
        pblUsedCDS[index].ChangeFields.append(entry);
    } catch (const std::exception &e) {
        TELException(errorText(e), QString::fromLatin1(Proc));
    }
}

const TChangeFields *TfBase::ChangeFieldsEntry(TField *Field) const
{
    const int index = GetCdsOptsPosByFld(Field);
    if (index < 0) return nullptr;
    for (const TChangeFields &c : pblUsedCDS[index].ChangeFields)
        if (c.Field == Field) return &c;
    return nullptr;
}

void TfBase::FieldOnChange(TField *Sender)
{
    const TChangeFields *entry = ChangeFieldsEntry(Sender);
    if (pblInFieldChange) {
        if (entry && entry->OldOnChange) entry->OldOnChange(Sender);
        return;
    }
    TFlagScope guard(pblInFieldChange, true);
    try {
        if (!entry) return;
        if (!Sender->AsString().trimmed().isEmpty() || Sender->Required())
            ExecuteFieldSelector(Sender, false);
        else
            Sender->Clear();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBase.FieldOnChange"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Series fields: the document number of a numbering series

namespace {
// Afterwards every control of the dataset shows its record again (an edit still holding the text typed before a number was
// put back shows the number the record keeps).
struct TRefreshControlsAfter {
    TDataSet *DataSet;
    ~TRefreshControlsAfter()
    {
        if (!DataSet) return;
        try {
            DataSet->DisableControls();
            DataSet->EnableControls();
        } catch (const std::exception &e) {
            TELException(errorText(e), QStringLiteral("TfBase.SerieFieldOnChange"));
        }
    }
};
}   // namespace

void TfBase::SerieFieldOnChange(TField *Sender)
{
    if (pblInFieldChange || !Sender) return;
    TFlagScope guard(pblInFieldChange, true);
    TDataSet *ds = Sender->DataSet();
    const TRefreshControlsAfter refresh{ds};
    try {
        TField *series = ds ? ds->FindField(QStringLiteral("Series_Id")) : nullptr;
        if (!series) return;
        const QString typed = Sender->AsString().trimmed();
        auto refuse = [&](const QString &text) {
            Sender->SetValue(Sender->OldValue());
            MessageDlgEx(text, mtWarning, MsgButtons({mbOK}), 0);
        };
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (server && !series->IsNull()) {
            const int query = server->GetQueryID(780, 0);
            Variant manual;
            if (query > 0 &&
                server->RequestValue(query, QString(), QStringLiteral("ManualNo"),
                                     FilterRows().Where(QStringLiteral("Id"), QStringLiteral("="), series->Value()),
                                     manual, false) > 0 &&
                !VarIsNull(manual) && VarToStr(manual).trimmed() == QLatin1String("0")) {
                refuse(messageText("msg_SeriesAllowsOnlyAutomaticNomeration",
                                   QStringLiteral("Серията позволява само автоматична номерация.")));
                return;
            }
        }
        // A number of a series counts on from its digits: a typed number without any is refused.
        if (!typed.isEmpty() && std::none_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); }))
            refuse(messageText("msg_SeriesNumberWithoutDigits",
                               QStringLiteral("Номерът \"%1\" няма цифри: номерът на документ от серия трябва да "
                                              "съдържа поне една цифра.")
                                   .arg(typed)));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBase.SerieFieldOnChange"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Option-list fields: an index into the field's option captions

namespace {
QStringList optionCaptions(TfBase &Form, TField *Field)
{
    Variant captions;
    Form.GetFieldDescription(Field, 15, captions);
    return VarToStr(captions).split(QLatin1Char(','));
}
}   // namespace

void TfBase::DS_OnGetText(TField *Sender, QString &Text, bool)
{
    Text = Sender->AsString();
    if (GetCdsOptsPosByFld(Sender) < 0 || !(Sender->Tag() & ftbOptionList)) return;
    bool ok = false;
    const int n = Text.toInt(&ok);
    if (!ok || n < 0) return;
    const QStringList items = optionCaptions(*this, Sender);
    // A value whose place in the list has no caption shows as it is stored rather than as an empty cell; 0 without a
    // caption is "none" (a ledger entry of no document kind) and shows empty, as does a value past the list.
    if (n < items.size() && !items[n].trimmed().isEmpty())
        Text = items[n];
    else if (n == 0 || n >= items.size())
        Text = QString();
}

void TfBase::DS_OnSetText(TField *Sender, const QString &Text)
{
    const QStringList items = optionCaptions(*this, Sender);
    int position = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].trimmed() == Text.trimmed()) {
            position = i;
            break;
        }
    Sender->SetValue(Variant(position));
}

// ---------------------------------------------------------------------------------------------------------------
// Locked fields

void TfBase::FieldOnValidate(TField *Field)
{
    if (!isLockedField(Field)) return;
    QString text =
        messageText("msg_FieldIsLocked", QStringLiteral("Полето \"%s\" е заключено и не може да се променя."));
    text.replace(QLatin1String("%s"), Field->DisplayLabel());
    throw Exception(text);
}
