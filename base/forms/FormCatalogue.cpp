/*
 * Turns a screen number into a running screen. RequestForm gets the catalogue entry from
 * GetFromDataObject, finds the registered class the entry names, constructs the screen and shows
 * it through the interface it supports. Entries are kept in the list DM->Gl_FormData, which is
 * searched before the server is asked, so DM must exist before a lookup can succeed. The show
 * options handed along can be converted to and from their names by position in one table.
 */
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsMessages.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormClasses.h"
#include "base/forms/PostDocumentEditIntf.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include <memory>

namespace {
// The position is the enum value: entry 0 names ShowOption(0), and so on. A new option needs its
// name at the matching place, since a missing initialiser leaves a null pointer at the end and
// still compiles.
const char *const ShowOptionNames[ShowOptionCount] = {
    "so_Normal",
    "so_SelectSingle",
    "so_SelectMulty",
    "so_SelectNew",
    "so_SelectPreview",
    "so_SelectEdit",
    "so_NewRecord",
    "so_EditRecord",
    "so_ShowMaximized",
    "so_CopyRecord",
    "so_CannotSelect",
    "so_ReusableArticles",
    "so_ImportData",
    "so_SingleRecordView",
    "so_ShowModal",
    "so_AllowEdit",
    "so_AllowDelete",
    "so_AllowInsert",
    "so_DoNotShow",
    "so_StartImport",
    "so_Card",
    "so_PostDocument",
    "so_EditPostDocument",
    "so_DoNotParseDefValue",
    "so_ShowSelector",
    "so_CloseOnEmptyCDS",
    "so_StartForm",
    "so_LockMainPanel",
    "so_InsertInNewLine",
    "so_ReconnectForm",
    "so_HideReportFilterOnShow",
};
}

QString ShowOptionName(ShowOption o)
{
    return int(o) < ShowOptionCount ? QString::fromLatin1(ShowOptionNames[o]) : QString();
}

// The match is exact, including case; o is left untouched when the result is false.
bool ShowOptionByName(const QString &Name, ShowOption &o)
{
    for (int i = 0; i < ShowOptionCount; ++i)
        if (Name == QLatin1String(ShowOptionNames[i])) {
            o = ShowOption(i);
            return true;
        }
    return false;
}

TShowOption TShowOption::FromNames(const QStringList &Names)
{
    TShowOption s;
    for (const QString &n : Names) {
        ShowOption o;
        // One unknown name rejects the whole list, so no partial set is returned. " so_Card "
        // passes after trimming, while "so_card" or an empty string raises.
        if (!ShowOptionByName(n.trimmed(), o)) throw EConvertError("Unknown show option " + n);
        s.Include(o);
    }
    return s;
}

QStringList TShowOption::Names() const
{
    QStringList out;
    // The names come out in enum order, whatever order the options were included in.
    for (int i = 0; i < ShowOptionCount; ++i)
        if (Contains(ShowOption(i))) out << ShowOptionName(ShowOption(i));
    return out;
}

// Many neighbouring parameters are QString, so swapped arguments compile without complaint.
// CaptionML_ comes after SQL_ID_, not beside Caption_.
TFormData::TFormData(const QString &Caption_, const QString &FormClass_, const QString &CaptionFields_, int SQL_ID_,
                     const QString &CaptionML_, const QString &BaseTable_, int dsIndex_, const QString &Filter_,
                     const QString &OrderBy_, const QString &LineColors_, bool SingleColorApply_)
    : Caption(Caption_), CaptionML(CaptionML_), FormClass(FormClass_), CaptionFields(CaptionFields_), SQL_ID(SQL_ID_),
      BaseTable(BaseTable_), dsIndex(dsIndex_), Filter(Filter_), OrderBy(OrderBy_), LineColors(LineColors_),
      SingleColorApply(SingleColorApply_)
{}

// Stores a copy of Entry, creating the list on first use. The returned pointer is borrowed: the
// list shares ownership of the entry, and the caller must not delete it.
TFormData *AddFormData(const QString &FormId, const TFormData &Entry)
{
    if (!DM) return nullptr;
    if (!DM->Gl_FormData) DM->Gl_FormData = std::make_unique<TFormDataList>();
    auto entry = std::make_shared<TFormData>(Entry);
    DM->Gl_FormData->AddObject(FormId, entry);
    return entry.get();
}

TFormData *GetFromDataObject(const QString &FormId, int DsIndex)
{
    try {
        if (!DM) return nullptr;
        if (TFormDataList *list = DM->Gl_FormData.get()) {
            for (int i = 0; i < list->Count(); ++i) {
                auto *entry = static_cast<TFormData *>(list->Objects(i));
                // With a DsIndex other than 0 both the id (case-sensitive) and the index must
                // match. With 0 the first entry of that id is taken, whatever its own dsIndex: if
                // only "120" with index 2 is listed, a request for 0 returns it and a request for
                // 3 goes on to the server.
                if (DsIndex != 0 ? (list->Strings(i) == FormId && entry->dsIndex == DsIndex)
                                 : list->Strings(i).compare(FormId, Qt::CaseInsensitive) == 0)
                    return entry;
            }
        }
        Variant descr;
        TrdmCorvanClient *server = DM->GetServerMethods();
        // The exception is caught at the end of this function, so the caller sees a logged error
        // and nullptr.
        if (!server) throw Exception(QStringLiteral("No connection to the application server"));
        if (server->GetFormsDescription(FormId, DsIndex, descr) < 1) {
            // Said here once, for every caller (screens, lookups, dialogs): shown and logged.
            const QString msg =
                DM->GetMessageText("err_NoRegisteredForm", QStringLiteral("Няма регистриран екран")) + " " + FormId;
            TELException(msg, "uCorvanUtils.GetFromDataObject");
            MessageDlgEx(msg, mtInformation, MsgButtons({mbOK}), 0);
            return nullptr;
        }
        const Variant &row = descr[VarArrayLowBound(descr)];
        // Counts columns from 0 whatever the lower bound of the array. Column 3 is not used, and
        // text that is no number becomes 0 through toInt.
        auto at = [&row](int i) { return VarToStr(row[VarArrayLowBound(row) + i]); };
        TFormData entry(at(0), at(1), at(2), at(4).toInt(), at(5), at(6), at(7).toInt(), at(8), at(9), at(10),
                        at(11) == QLatin1String("1"));
        // Stored under the id that was asked for, so that later lookups find it in the list
        // without a server call.
        return AddFormData(FormId, entry);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "uCorvanUtils.GetFromDataObject");
    }
    return nullptr;
}

int RequestForm(int FormId, const TShowOption &ShowOptions, const Variant &Filter, const Variant &RestrictFilter,
                const Variant &Params, TSelectionList *SelectedRecords, const TDefaultValues &DefValues,
                TComponent *Owner, TCustomForm *Caller, TDialogParams *DialogParams, Variant *ResultValues)
{
    int result = 0;
    TSelectionList noSelection;
    // Gives DoShowForm a valid list to refer to when the caller passed none; what lands in it is
    // dropped on return.
    TSelectionList &selection = SelectedRecords ? *SelectedRecords : noSelection;
    TWeak<TComponent> made;   // the screen constructed here, null again once it has freed itself
    try {
        // A posted document's attributes are edited by the document bases' editor, whatever the FormID's class.
        const bool editPosted = ShowOptions.Contains(so_EditPostDocument);
        TFormData *entry = editPosted ? nullptr : GetFromDataObject(QString::number(FormId), 0);
        if (!editPosted && (!entry || entry->FormClass.isEmpty())) return 0;
        const TFormClass *cls =
            GetRegisterFormClass(editPosted ? QString::fromLatin1(PostDocumentEditClassName) : entry->FormClass);
        // This must come before the next check, which reads entry->FormClass: entry is null when a
        // posted document is edited.
        if (editPosted && !cls) throw Exception(QStringLiteral("Редакцията на осчетоводен документ не е налична."));
        if (!cls) {
            // The catalogue names a class that no loaded package registers: said here, once, for every caller.
            const QString msg = MessageTextOr(QStringLiteral("err_NoRegisteredForm"),
                                              QStringLiteral("Не е регистриран екран с номер")) +
                QLatin1Char(' ') + QString::number(FormId);
            TELException(msg + QStringLiteral(" (") + entry->FormClass + QLatin1Char(')'), "uCorvanUtils.RequestForm");
            MessageDlgEx(msg, mtInformation, MsgButtons({mbOK}), 0);
            return 0;
        }
        TComponent *owner = Owner ? Owner : static_cast<TComponent *>(Application());
        TComponent *screen = cls->Create(owner);
        // Tracked before Construct runs, so the outer handler can tell whether the screen still
        // exists. If Construct fails, the inner handler frees the screen, made becomes null and
        // the outer handler does not free it again.
        made.reset(screen);
        try {
            screen->Construct();
            if (editPosted)
                if (auto *editor = dynamic_cast<IPostDocumentEditIntf *>(screen))
                    editor->CreateMasterComponents(FormId);
        } catch (...) {
            FreeComponentNow(screen);   // a screen that could not be made leaves nothing behind
            throw;
        }
        // IBaseIntf is tried first and wins if a screen offers both interfaces. Rights, owner and
        // caller are set before DoShowForm, which receives the selection list by name and supplies
        // the result.
        if (auto *base = Supports<IBaseIntf>(screen)) {
            base->SetFormRights(FormId, false);
            base->SetFormOwner(owner);
            if (Caller) base->SetFormCaller(Caller);
            result = base->DoShowForm(FormId, ShowOptions, Filter, RestrictFilter, selection, DefValues, Params);
        } else if (auto *dialog = Supports<IBaseCommonIntf>(screen)) {
            dialog->SetFormRights(FormId, false);
            // A dialog opened modally with default values (a screen's command naming its record's values) gets
            // them as its dialog parameters.
            TDialogParams fromDefaults;
            // Declared outside the condition because DialogParams may point to it until DoShowForm
            // returns. Parameters passed by the caller take precedence over the default values.
            fromDefaults.DefValues = DefValues;
            if (!DialogParams && ShowOptions.Contains(so_ShowModal) && !DefValues.isEmpty())
                DialogParams = &fromDefaults;
            // ResultValues is handed on only together with dialog parameters; without them it
            // stays as the caller set it.
            result = DialogParams ? dialog->DoShowForm(FormId, ShowOptions, *DialogParams, ResultValues)
                                  : dialog->DoShowForm(FormId, ShowOptions);
        }
    } catch (const std::exception &e) {
        const QString msg = ErrorMessageOf(e);
        // A silent abort (the user was told already) is logged only.
        if (!dynamic_cast<const EAbort *>(&e)) MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
        TELException(msg, "uCorvanUtils.RequestForm");
        result = 0;
        // A screen that raised before it ever showed (a dialog refused for its rights, a screen that let its own
        // failure through) would otherwise stay hidden with its owner, its providers held on the server until
        // the program ends.
        if (TComponent *screen = made.get()) {
            auto *form = dynamic_cast<TCustomForm *>(screen);
            // A visible screen is left open, and one already being destroyed is not freed a second
            // time. A component that is no form counts as not visible and is freed.
            if (!screen->Destroying() && !(form && form->Visible())) {
                try {
                    FreeComponentNow(screen);
                } catch (const std::exception &e) {
                    // A failure while freeing is only logged, so the caller still gets 0 for the
                    // original error.
                    TELException(QString::fromUtf8(e.what()), "uCorvanUtils.RequestForm");
                }
            }
        }
    }
    return result;
}
