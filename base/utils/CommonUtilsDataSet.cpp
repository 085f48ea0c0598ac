/*
 * Does bulk and lookup work on datasets for screens, and puts values into controls and text into a
 * browser. MarkRecords and LocateCDS each remember a state of the dataset, change it, work, and
 * put the state back, logging an Exception instead of passing it on. DisableDependencies and
 * EnableDependencies split that pattern over two calls which the caller pairs, the TScrollEvents
 * object carrying the state between them. SelectorConditionHolds gets its operands through the
 * caller's function and leaves each row's comparison to TestRow.
 */
#include "base/utils/CommonUtilsDataSet.h"

#include "base/utils/CommonUtilsLists.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

void MarkRecords(TDataSet *DataSet, int Mode, const QString &FieldName)
{
    if (!DataSet) return;
    DataSet->DisableControls();
    TBookmark Mark;
    try {
        Mark = DataSet->GetBookmark();
        TField *F = DataSet->FieldByName(FieldName);
        DataSet->First();
        while (!DataSet->Eof()) {
            // Other modes also edit and post each record, so the dataset's edit and post handling
            // runs although the value stays.
            DataSet->Edit();
            switch (Mode) {
            case 0:
                F->SetAsInteger(1);
                break;
            case 1:
                F->SetAsInteger(0);
                break;
            case 2:
                // The null test comes first, so an unset mark counts as unmarked and becomes 1.
                F->SetAsInteger(!F->IsNull() && F->AsInteger() == 1 ? 0 : 1);
                break;
            default:
                break;
            }
            DataSet->Post();
            DataSet->Next();
        }
        if (DataSet->BookmarkValid(Mark)) DataSet->GotoBookmark(Mark);
    } catch (const Exception &e) {
        // A failure between Edit and Post leaves the record in an editing state, which Cancel
        // ends. Records posted earlier keep their new marks, and an error from Cancel is dropped
        // so that the first one gets logged.
        if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) {
            try {
                DataSet->Cancel();
            } catch (const Exception &) {}
        }
        TELException(e.Message(), QStringLiteral("CommonUtils.MarkRecords"));
    }
    // Also reached after a logged Exception, so DisableControls is matched by EnableControls.
    DataSet->FreeBookmark(Mark);
    DataSet->EnableControls();
}

bool LocateCDS(TClientDataSet *CDS, const QString &KeyFields, const Variant &Values)
{
    if (!CDS) return false;
    const QString OldIndex = CDS->IndexFieldNames();
    bool Result = false;
    try {
        const int KeyCount = GetItemsCountInList(KeyFields, QStringLiteral(";"));
        // The array is taken as zero-based: bounds 0 to 1 give 1 + 1 = 2 and fit "A;B". A single
        // value fits one field name only.
        if (VarIsArray(Values) ? KeyCount != VarArrayHighBound(Values) + 1 : KeyCount != 1)
            throw Exception(QStringLiteral("Bound of array do not match with count of KeyFields"));
        // The fields are resolved before the index is touched, so a missing name fails with the
        // order unchanged.
        QList<TField *> Fields;
        for (int i = 0; i < KeyCount; ++i) {
            const QString Name = GetItemAtPos(KeyFields, QStringLiteral(";"), i).trimmed();
            TField *F = CDS->FindField(Name);
            if (!F) throw Exception(QStringLiteral("Field %1 not found").arg(Name));
            Fields << F;
        }
        // SetKey and GotoKey search by the current index, so it must consist of the key fields in
        // the order of Values.
        CDS->SetIndexFieldNames(KeyFields);
        CDS->SetKey();
        try {
            if (VarIsArray(Values)) {
                const int Low = VarArrayLowBound(Values);
                for (int i = 0; i < KeyCount; ++i) Fields[i]->SetValue(Values[Low + i]);
            } else {
                Fields[0]->SetValue(Values);
            }
        } catch (...) {
            // Leaves the key-entry state SetKey began; the outer handler then logs the error.
            CDS->Cancel();
            throw;
        }
        Result = CDS->GotoKey();
    } catch (const Exception &e) {
        TELException(e.Message(), QStringLiteral("uCOrvanSrvUtils.LocateCDS"));
        Result = false;
    }
    try {
        // Runs after success and failure alike. Its own try keeps a failed restore from changing
        // the search result.
        if (CDS->IndexFieldNames() != OldIndex) CDS->SetIndexFieldNames(OldIndex);
    } catch (const Exception &e) {
        TELException(e.Message(), QStringLiteral("uCOrvanSrvUtils.LocateCDS"));
    }
    return Result;
}

// Each call allocates a new object and overwrites the pointer. A second call before the restore
// would save the already cleared handlers, so nested use needs separate objects, restored in
// reverse order.
void DisableDependencies(TDataSet *DataSet, TScrollEvents *&Events)
{
    DataSet->DisableControls();
    Events = new TScrollEvents;
    Events->BeforeScroll_Event = DataSet->BeforeScroll;
    Events->AfterScroll_Event = DataSet->AfterScroll;
    Events->AutoCalcFields_Property = DataSet->AutoCalcFields();
    DataSet->BeforeScroll = TDataSetNotifyEvent();
    DataSet->AfterScroll = TDataSetNotifyEvent();
    DataSet->SetAutoCalcFields(false);
}

void EnableDependencies(TDataSet *DataSet, TScrollEvents *Events)
{
    // The controls return while the scroll handlers are still off. With null Events nothing else
    // is restored; the object itself is not freed here.
    DataSet->EnableControls();
    if (!Events) return;
    DataSet->BeforeScroll = Events->BeforeScroll_Event;
    DataSet->AfterScroll = Events->AfterScroll_Event;
    DataSet->SetAutoCalcFields(Events->AutoCalcFields_Property);
}

void CreateDynamicAggregate(TClientDataSet *CDS, const QString &Name, const QString &Expression)
{
    TAggregate *A = nullptr;
    try {
        A = CDS->Aggregates().Add();
        A->SetAggregateName(Name);
        A->SetExpression(Expression);
        // Activated last, once the expression to be calculated is set.
        A->SetActive(true);
    } catch (const Exception &e) {
        // An aggregate that cannot work is not left behind half made.
        if (A) CDS->Aggregates().Remove(A);
        TELException(e.Message(), QStringLiteral("CreateDynamicAggregate"));
    }
}

namespace {

bool TestRow(const Variant &Left, const QString &Operator, const Variant &Right)
{
    const QString Op = Operator.trimmed();
    // The operator's case is ignored but the texts' case counts: "ab" LIKE "xaby" holds, "AB" LIKE
    // "xaby" does not. An empty left text is found in any right text.
    if (Op.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0) return VarToStr(Right).contains(VarToStr(Left));
    const TVariantRelationship R = VarCompareValue(Left, Right);
    if (Op == QLatin1String(">")) return R == vrGreaterThan;
    if (Op == QLatin1String("<")) return R == vrLessThan;
    if (Op == QLatin1String("=")) return R == vrEqual;
    if (Op == QLatin1String(">=")) return R == vrGreaterThan || R == vrEqual;
    if (Op == QLatin1String("<=")) return R == vrLessThan || R == vrEqual;
    // A comparison result that is neither less, equal nor greater satisfies this operator alone.
    if (Op == QLatin1String("<>")) return R != vrEqual;
    return false;
}

}   // namespace

// Both operands of every row are fetched, even when the result is already settled. Rows true OR,
// false AND, false give true, then true, then false, where usual precedence would give true. An
// array without rows gives false.
bool SelectorConditionHolds(const Variant &Condition, TDataSet *DataSet, TObject *Sender, TComponent *Owner,
                            const TConditionValueFunc &GetValue)
{
    if (VarIsNull(Condition) || !VarIsArray(Condition)) return true;
    enum { Replace, And, Or } Pending = Replace;
    bool Result = false;
    for (const Variant &Row : Condition.Elements()) {
        // Short rows read as Null beyond their end, so a row without a connector makes the next
        // row replace the result.
        auto Item = [&Row](int i) -> Variant {
            if (!VarIsArray(Row)) return Variant::Null();
            const int Low = VarArrayLowBound(Row);
            return Low + i <= VarArrayHighBound(Row) ? Row[Low + i] : Variant::Null();
        };
        const Variant Left = GetValue(DataSet, Sender, Owner, VarToStr(Item(0)));
        const Variant Right = GetValue(DataSet, Sender, Owner, VarToStr(Item(2)));
        const bool Test = TestRow(Left, VarToStr(Item(1)), Right);
        switch (Pending) {
        case Replace:
            Result = Test;
            break;
        case And:
            Result = Result && Test;
            break;
        case Or:
            Result = Result || Test;
            break;
        }
        const QString Connector = VarToStr(Item(3)).trimmed().toUpper();
        Pending = Connector == QLatin1String("AND") ? And : Connector == QLatin1String("OR") ? Or : Replace;
    }
    return Result;
}

// The class name picks the branch and the cast confirms the type; a mismatch leaves the control
// alone.
void SetControlValue(const QString &ClassName, TObject *Control, const Variant &Value)
{
    try {
        if (ClassName == QLatin1String("TEdit")) {
            if (auto *E = dynamic_cast<TCustomEdit *>(Control)) E->SetText(VarToStr(Value));
        } else if (ClassName == QLatin1String("TCheckBox")) {
            if (auto *C = dynamic_cast<TCustomCheckBox *>(Control))
                C->SetChecked(!VarIsNullOrEmpty(Value) && VarToStr(Value) == QLatin1String("1"));
        } else if (ClassName == QLatin1String("TDateTimePicker")) {
            auto *P = dynamic_cast<TDateTimePicker *>(Control);
            if (!P) return;
            if (VarIsNullOrEmpty(Value)) {
                P->SetDateTime(Date());
            } else if (VarIsStr(Value)) {
                QString S = VarToStr(Value);
                // StrToDateTime expects the configured separators: with "/" for dates, "05.03.2024
                // 14:30" becomes "05/03/2024 14:30".
                S.replace(u'.', FormatSettings.DateSeparator).replace(u':', FormatSettings.TimeSeparator);
                P->SetDateTime(StrToDateTime(S));
            } else {
                P->SetDateTime(VarToDateTime(Value));
            }
        }
    } catch (const Exception &) {
        // A value the control cannot take leaves it as it was.
    }
}

void WB_LoadHTML(IHTMLBrowser *Browser, const QString &HTML)
{
    if (!Browser) return;
    try {
        Browser->Navigate(QStringLiteral("about:blank"));
        const QDeadlineTimer Deadline(30000);
        while (Browser->ReadyState() <= IHTMLBrowser::rsLoaded) {
            if (Deadline.hasExpired()) {
                TELException(QStringLiteral("Браузърът не се подготви за показване на текста"),
                             QStringLiteral("CommonUtils.WB_LoadHTML"));
                return;
            }
            // Lets the browser make progress on this thread. Other handlers can run here too, so
            // the browser object must outlive the whole wait.
            if (TApplication *App = Application()) App->ProcessMessages();
            QThread::msleep(5);
        }
        if (!Browser->HasDocument()) return;
        QString Text;
        TStringList Lines;
        Lines.SetText(HTML);
        // Rebuilding from lines unifies the line ends: "a", LF, "b" becomes "a", CR LF, "b", CR
        // LF.
        for (int i = 0; i < Lines.Count(); ++i) Text += Lines[i] + QStringLiteral("\r\n");
        Browser->LoadDocumentFromStream(QByteArray("\xEF\xBB\xBF") + Text.toUtf8());
    } catch (const Exception &e) {
        TELException(e.Message(), QStringLiteral("CommonUtils.WB_LoadHTML"));
    }
}
