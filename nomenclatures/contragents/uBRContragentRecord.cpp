/*
 * Two browse screens over contragent ledger entries: the first shows them read-only and starts a
 * linking screen or a new payment from the current row, the second links in one pass whatever can
 * be linked. Their commands work from the current row of cdsMaster, which ApplyRestriction turns
 * into the filter for entries that can offset it; the linking screen and the bulk pass share that
 * filter. Field reads go through helpers that tolerate missing data, while a missing server
 * connection raises an exception. The payment and bulk commands catch standard exceptions and hand
 * the text to TELException with the class and method name.
 */
#include "nomenclatures/contragents/uBRContragentRecord.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <cmath>

// The methods named in the "on" lines must match the handler list after the text, so renaming one
// means changing both places. The detail command needs a current record, since its filter takes
// that record's Id.
CORVAN_SCREEN(TfBrContragentRecord, R"~(
set self Caption="Записи за контрагенти"
object btnEntry: TAdvGlowButton in pButtons Caption="Запис" Align=alLeft Width=100
object btnFunctions: TAdvGlowButton in pButtons Caption="Функции" Align=alLeft Width=100
object pmEntry: TPopupMenu
object pmFunctions: TPopupMenu
on btnEntry.OnClick btnMenuClick
on btnFunctions.OnClick btnMenuClick
on dbgMaster.OnColExit dbgMasterColExit
command acDetailEntry "Подробен запис" handler=miDetailEntryClick form=700 options=so_Normal in=pmEntry needs=record \
    filter="ContragentEntry_Id,=,<#Field(Id)#>,"
object acApplyCntrEntries: TAction in AcListBase Caption="Записи за свързване"
object miApplyCntrEntries: TMenuItem in pmEntry Action=acApplyCntrEntries
on acApplyCntrEntries.OnExecute acApplyCntrEntriesExecute
object acGeneratePayment: TAction in AcListBase Caption="Генериране на плащане"
object miGeneratePayment: TMenuItem in pmFunctions Action=acGeneratePayment
on acGeneratePayment.OnExecute acGeneratePaymentExecute
on acGeneratePayment.OnUpdate acGeneratePaymentUpdate
)~",
              {SCREEN_HANDLER(TfBrContragentRecord, dbgMasterColExit),
               SCREEN_HANDLER(TfBrContragentRecord, btnMenuClick),
               SCREEN_HANDLER(TfBrContragentRecord, acApplyCntrEntriesExecute),
               SCREEN_HANDLER(TfBrContragentRecord, acGeneratePaymentExecute),
               SCREEN_HANDLER(TfBrContragentRecord, acGeneratePaymentUpdate)});

// The new item goes into pmEntry, which this text does not create, so the menu has to exist
// already under that name.
CORVAN_SCREEN(TfBrCntrRecordMakeConn, R"~(
set self Caption="Свързване на записи за контрагенти"
object acApplyAllPosibleCntrEntries: TAction in AcListBase Caption="Свържи всичко възможно"
object miApplyAllPosibleCntrEntries: TMenuItem in pmEntry Action=acApplyAllPosibleCntrEntries
on acApplyAllPosibleCntrEntries.OnExecute acApplyAllPosibleCntrEntriesExecute
)~",
              {SCREEN_HANDLER(TfBrCntrRecordMakeConn, acApplyAllPosibleCntrEntriesExecute)});

// The text of a message key, the default when the key has none.
static QString messageText(const char *key, const QString &def)
{
    return MessageTextOr(QString::fromLatin1(key), def);
}

static QString errorText(const std::exception &e)
{
    // The pointer form of dynamic_cast yields null for a foreign exception type, so that case
    // falls through to what(), read as UTF-8.
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

namespace {

// The numbered query of the open entries to apply an entry against (its restricting rows added).
constexpr int kEntriesToApplyQuery = 418;

QString text(TDataSet *ds, const char *name)
{
    // A null or closed dataset and an absent field all give an empty string, so a caller cannot
    // tell them from a field that is really empty.
    TField *f = ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString() : QString();
}

Variant value(TDataSet *ds, const char *name)
{
    // Same tolerance as text(), but the result stays a Variant: Null here lets callers pick their
    // own default during numeric conversion.
    TField *f = ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->Value() : Variant::Null();
}

Variant row(const char *field, const char *op, const Variant &v, const char *logic)
{
    // A filter row has four parts: field, operator, value and the connective that joins it to the
    // next row. The last row of a filter carries a blank connective.
    return VarArrayOf({Variant(QString::fromLatin1(field)), Variant(QString::fromLatin1(op)), v,
                       Variant(QString::fromLatin1(logic))});
}

// The rows of the entries of the same contragent and posting type, open, of the sign opposite to Amount.
Variant restriction(const QString &contragent, double amount, const Variant &postingType)
{
    // An entry of 120 looks for amounts below 0, one of -50 for amounts above 0; a zero amount is
    // treated like a negative one. A condition appended at the end would need "AND" on the posting
    // type row, which now closes the chain.
    return VarArrayOf({row("G_ContragentEntry.Contragent_Id", "=", Variant(contragent), " AND"),
                       row("G_ContragentEntry.Amount", amount <= 0 ? ">" : "<", Variant(0), " AND"),
                       row("G_ContragentEntry.Opened", "=", Variant(1), "AND"),
                       row("G_ContragentEntry.Gen_PostingType", "=", postingType, "")});
}

TrdmCorvanClient *server()
{
    // A missing data module and a missing connection end in the same exception, so callers use the
    // result without a null check.
    TrdmCorvanClient *s = DM ? DM->GetServerMethods() : nullptr;
    if (!s) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    return s;
}
}   // namespace

// The entries are the server's ledger rows (a view): the grid never edits them, so it stays read-only whatever
// column the user enters or leaves.
void TfBrContragentRecord::FormShow(TObject *Sender)
{
    // The base handler runs first, so the read-only setting made here has the last word over
    // whatever the base does to the grid.
    TfBaseBrowse::FormShow(Sender);
    dbgMaster->SetReadOnly(true);
}

void TfBrContragentRecord::dbgMasterColEnter(TObject *Sender)
{
    TfBaseBrowse::dbgMasterColEnter(Sender);
    dbgMaster->SetReadOnly(true);
}

void TfBrContragentRecord::dbgMasterColExit(TObject *)
{
    dbgMaster->SetReadOnly(true);
}

void TfBrContragentRecord::btnMenuClick(TObject *Sender)
{
    auto *button = static_cast<TControl *>(Sender);
    // One handler serves both buttons. A sender other than btnEntry gets pmFunctions, so a third
    // button would need its own case.
    TPopupMenu *menu =
        Sender == static_cast<TObject *>(FindComponent(QStringLiteral("btnEntry"))) ? pmEntry.get() : pmFunctions.get();
    // The point (0, height) is the button's lower left corner; it is converted because the popup
    // is placed in screen coordinates.
    const TPoint p = button->ClientToScreen(TPoint{0, button->Height()});
    menu->Popup(p.X, p.Y);
}

Variant TfBrContragentRecord::ApplyRestriction() const
{
    // Reads the current row at the moment of the call, so the cursor must already stand on the
    // entry to be matched. An amount that cannot be read counts as 0.
    return restriction(text(cdsMaster, "Contragent_Id"), SafeFloatDef(value(cdsMaster, "Amount"), 0),
                       value(cdsMaster, "Gen_PostingType"));
}

void TfBrContragentRecord::acApplyCntrEntriesExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    TDefaultValues defaults;
    TDefaultValue buffer, remain;
    buffer.FieldName = QStringLiteral("Buffer");
    buffer.Value = value(cdsMaster, "ID");
    remain.FieldName = QStringLiteral("RemainAmount");
    remain.Value = value(cdsMaster, "Remaining");
    defaults << buffer << remain;
    // The parameters are a list of name and value pairs, hence the double nesting even for a
    // single pair.
    const Variant params =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("GenPostingType")), value(cdsMaster, "Gen_PostingType")})});
    RequestForm(1180, {so_Normal}, Variant::Null(), ApplyRestriction(), params, nullptr, defaults, this, this);
}

void TfBrContragentRecord::acGeneratePaymentUpdate(TObject *)
{
    bool on = false;
    if (cdsMaster->Active() && !cdsMaster->IsEmpty() && cdsMaster->FindField(QStringLiteral("Remaining")) &&
        cdsMaster->FindField(QStringLiteral("DocumentType")) && cdsMaster->FindField(QStringLiteral("Annul"))) {
        // Rounding to two decimals keeps floating point residue from enabling the command: 0.004
        // becomes 0, while 0.006 becomes 0.01. A negative remainder still counts as something to
        // pay.
        const double remaining = std::round(SafeFloatDef(value(cdsMaster, "Remaining"), 0) * 100.0) / 100.0;
        // An unreadable document type becomes 0, which is outside the accepted kinds and leaves
        // the action disabled.
        const int kind = VarToIntDef(value(cdsMaster, "DocumentType"), 0);
        on = remaining != 0 && (kind == 1 || kind == 2 || kind == 3 || kind == 5) &&
            VarToIntDef(value(cdsMaster, "Annul"), 0) == 0;
    }
    acGeneratePayment->SetEnabled(on);
}

// The payment from an entry: the target journal gets the entry's defaults, the entry itself is copied into a new
// line by the copy template from this screen to the journal, and this screen closes. While it runs the cursor is
// the hourglass and the list's state handler rests; both come back however the command ends.
void TfBrContragentRecord::acGeneratePaymentExecute(TObject *)
{
    if (!cdsMaster->FindField(QStringLiteral("Gen_PostingType"))) return;
    const TNotifyEvent stateHandler = dsMaster->OnStateChange;
    // Declared outside the try block, so its destructor runs after the catch as well. The weak
    // reference is checked because Close() comes earlier and the data source may be gone by then.
    struct TRestore {
        TWeak<TDataSource> source;
        TNotifyEvent handler;
        ~TRestore()
        {
            Screen()->SetCursor(crDefault);
            if (TDataSource *s = source.get()) s->OnStateChange = handler;
        }
    } restore{TWeak<TDataSource>(dsMaster.get()), stateHandler};
    try {
        const int postingType = VarToIntDef(value(cdsMaster, "Gen_PostingType"), 0);
        const int kind = VarToIntDef(value(cdsMaster, "DocumentType"), 0);
        const double remaining = SafeFloatDef(value(cdsMaster, "Remaining"), 0);
        const int target = postingType == 0 ? 1040 : 830;
        TDefaultValues defaults;
        auto add = [&](const char *name, const Variant &v) {
            TDefaultValue d;
            d.FieldName = QString::fromLatin1(name);
            d.Value = v;
            defaults << d;
        };
        add("Gen_PostingType", Variant(postingType == 0 ? 1 : 2));
        // With posting type 0 and 150 remaining the default amount is -150; with another posting
        // type and document type 1 it stays 150. Other combinations get neither the amount nor the
        // external document number.
        if (postingType == 0 || kind == 1) {
            add("ExternalDocumentNo", value(cdsMaster, "ExternalDocNo"));
            add("Amount", Variant(postingType == 0 ? -remaining : remaining));
        }
        // Saving comes before the state handler is detached, so the handler is still in place
        // while the save runs.
        acSave->Execute();
        Screen()->SetCursor(crHourGlass);
        dsMaster->OnStateChange = TNotifyEvent();
        Variant ids;
        const int n = server()->RequestValue(
            0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
            // The templates are the company's own: each company has its template for the pair.
            VarArrayOf({row("S_CopyDocTemplateHeader.SrcForm_Id", "=", Variant(pblForm_Id), "AND"),
                        row("S_CopyDocTemplateHeader.TrgForm_Id", "=", Variant(target), "AND"),
                        row("S_CopyDocTemplateHeader.Comp_Id", "=", Variant(LocalData.CompanyID), "")}),
            ids, true);
        QString templateId;
        // Exactly one match is required. The returned row may be a plain value or an array of its
        // own, so both [7] and [[7]] give "7".
        if (n == 1 && ids.IsArray()) {
            const Variant &r = ids[ids.LowBound()];
            templateId = VarToStr(r.IsArray() ? r[r.LowBound()] : r);
        }
        if (templateId.isEmpty()) {
            // The normal cursor returns before the dialog, so the user does not answer it under an
            // hourglass. The exception below then ends the command before a journal is requested.
            Screen()->SetCursor(crDefault);
            MessageDlgEx(messageText("err_NotFountCopyTemplate", QStringLiteral("Не е намерен шаблон за копиране.")) +
                             QStringLiteral("\r\n") +
                             messageText("err_NoUniqueRecord", QStringLiteral("Записът не е еднозначен.")) +
                             QStringLiteral("\r\n") +
                             messageText("inf_CallSystemAdministrator",
                                         QStringLiteral("Обърнете се към системния администратор.")),
                         mtError, MsgButtons({mbOK}), 0);
            throw Exception(QStringLiteral("No unique copy template from %1 to %2").arg(pblForm_Id).arg(target));
        }
        RequestForm(target, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, nullptr,
                    this);
        // The new journal is recognised among the MDI children by its caller, which is this
        // screen; the search stops at the first hit.
        TCustomForm *opened = nullptr;
        if (TCustomForm *main = Application()->MainForm())
            for (int i = 0; i < main->MDIChildCount() && !opened; ++i)
                if (auto *b = dynamic_cast<IBaseIntf *>(main->MDIChildren(i)); b && b->GetFormCaller() == this)
                    opened = main->MDIChildren(i);
        if (auto *b = dynamic_cast<IBaseIntf *>(opened)) {
            // The copy needs the current entry's Id, so it has to happen before this screen
            // closes.
            b->ProcessCopyData(text(cdsMaster, "Id"), templateId, pblForm_Id, false, true, nullptr);
            // Cuts the link back to this screen before Close(), so the journal does not keep a
            // caller that is going away.
            b->SetFormCaller(nullptr);
            b->UpdateActionState();
        }
        Close();
        if (opened) {
            opened->BringToFront();
            if (auto *b = dynamic_cast<IBaseIntf *>(opened)) b->UpdateActionState();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".acGeneratePaymentExecute");
    }
}

// Every open entry with something left is applied against the open entries of the opposite sign of its
// contragent; a refusal of the server stops the pass (what was applied before it stays).
void TfBrCntrRecordMakeConn::acApplyAllPosibleCntrEntriesExecute(TObject *)
{
    if (MessageDlgEx(messageText("que_PostData", QStringLiteral("Желаете ли да продължите?")), mtConfirmation,
                     MsgButtons({mbYes, mbNo}), 0) != mrYes)
        return;
    // Keeps the bound controls from following the cursor through each row of the pass.
    cdsMaster->DisableControls();
    try {
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            Variant left;
            // The remainder is asked from the server again, because an earlier step of this pass
            // may have used up this entry as somebody's counterpart. The local row would still
            // show the old figure.
            const int found = server()->RequestValue(
                0, QStringLiteral("dv_ContragentEntry"), QStringLiteral("Remaining"),
                VarArrayOf({row("dv_ContragentEntry.Id", "=", value(cdsMaster, "Id"), " AND"),
                            row("dv_ContragentEntry.Comp_Id", "=", Variant(LocalData.CompanyID), " ")}),
                left, false);
            if (found > 0 && SafeFloatDef(left, 0) != 0) {
                Variant rows;
                const int n = server()->RequestValue(kEntriesToApplyQuery, QString(), QStringLiteral("Id"),
                                                     ApplyRestriction(), rows, true);
                if (n > 0 && rows.IsArray()) {
                    // The server gets one flat array: the entry itself, its counterparts, then an
                    // empty element. Entry 5 against 8 and 9 is sent as [5, 8, 9, empty].
                    TVariantArray records{value(cdsMaster, "Id")};
                    for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) records.append(rows[i]);
                    records.append(Variant());
                    Variant all(records);
                    if (server()->ApplyCntrEntries(all) < 0)
                        throw Exception(QStringLiteral("Can not apply contragent entries"));
                }
            }
            // Entries with nothing left or without counterparts also arrive here, so they are
            // skipped without ending the pass.
            cdsMaster->Next();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".acApplyAllPosibleCntrEntriesExecute");
    }
    cdsMaster->EnableControls();
}
