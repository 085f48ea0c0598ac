/*
 * Shows a posted document for reading and offers the few commands that remain possible on it.
 * Showing the screen locks its datasets, and each update of the actions switches insertion and
 * deletion off again. Two menu commands open other screens through RequestForm: the document's
 * chain, which needs default values in a fixed order, and this same form in its attribute-editing
 * mode. The remaining methods are building blocks for descendants: an annulment whose server call
 * comes in as a callback, and a follow-up document made from a copy template, after which this
 * screen closes.
 */
#include "base/formbases/BaseEditPostedDocument.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/FilterRows.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

// The "Документ" menu of a posted document: the save-as-template item first, then the chain and the attribute
// editing; copying a document and loading an operation template are hidden (FormCreate).
static const TScreenDeclaration PostedDocumentDeclaration(typeid(TfBaseEditPostedDocument), R"~(
object acNavigateDoc: TAction in AcListBase Caption="Навигация"
object acEditPostDoc: TAction in AcListBase Caption="Редакция реквизити"
object N1: TMenuItem in pmDocument Action=acNavigateDoc
object miEditPostDoc: TMenuItem in pmDocument Action=acEditPostDoc Caption="Редакция реквизити"
on acPostDocument.OnExecute acPostDocumentExecute
on acPostAndPrintDocument.OnExecute acPostAndPrintDocumentExecute
on acNavigateDoc.OnExecute acNavigateDocExecute
on acEditPostDoc.OnExecute acEditPostDocExecute
)~",
                                                          {
#define H(m) SCREEN_HANDLER(TfBaseEditPostedDocument, m)
                                                              H(FormShow),
                                                              H(acInsertRecordExecute),
                                                              H(acDeleteRecordExecute),
                                                              H(acEditRecordExecute),
                                                              H(acPostDocumentExecute),
                                                              H(acPostAndPrintDocumentExecute),
                                                              H(acNavigateDocExecute),
                                                              H(acEditPostDocExecute),
#undef H
                                                          });

using base_helpers::messageText;

namespace {
// Takes each item out of the menu and puts it back at the front, so running it on each show gives
// the same order again.
void arrangeDocumentMenu(TfBaseEditPostedDocument *Screen)
{
    TMenuItem *root = Screen->pmDocument ? Screen->pmDocument->Items() : nullptr;
    if (!root) return;
    // Grows only when an item is really placed, so a missing item leaves no gap: without the
    // first, N1 goes to place 0 and miEditPostDoc to 1.
    int at = 0;
    for (TMenuItem *item : {Screen->miSaveOperationTemplate.get(), Screen->N1.get(), Screen->miEditPostDoc.get()}) {
        // An item that sits under another parent is left where it is.
        if (!item || item->Parent() != root) continue;
        root->Remove(item);
        root->Insert(at++, item);
    }
    for (TMenuItem *item : {Screen->acLoadCopyTemplate1.get(), Screen->miLoadOperationTemplate.get()}) {
        if (!item) continue;
        item->SetEnabled(false);
        item->SetVisible(false);
    }
}
}

void TfBaseEditPostedDocument::FormShow(TObject *Sender)
{
    // Typing never puts a dataset into edit.
    if (dsMaster) dsMaster->SetAutoEdit(false);
    if (dsDetail) dsDetail->SetAutoEdit(false);
    arrangeDocumentMenu(this);
    TfBaseEditDocument::FormShow(Sender);
    // Locked only after the inherited show, so whatever that does with the datasets comes before
    // they turn read-only.
    for (const TCDSOptions &o : pblUsedCDS)
        if (o.CDS) o.CDS->SetReadOnly(true);
}

void TfBaseEditPostedDocument::CustomUpdateActionState()
{
    // The inherited step runs first because the lines below overrule its result; in the other
    // order it could switch insertion and deletion on again.
    TfBaseEditDocument::CustomUpdateActionState();
    if (acEditRecord) acEditRecord->SetEnabled(true);
    if (acDeleteRecord) acDeleteRecord->SetEnabled(false);
    if (acInsertRecord) acInsertRecord->SetEnabled(false);
}

void TfBaseEditPostedDocument::acEditRecordExecute(TObject *Sender)
{
    // Names TfBaseEdit directly, so anything TfBaseEditDocument does for this command is passed
    // over.
    TfBaseEdit::acEditRecordExecute(Sender);
}

// Builds the values by position: 0 to 4 are always there, 5 to 7 depend on the header. When it
// answers false the user has already seen the message, and Values is filled but without the
// document type, so it must not be used.
bool TfBaseEditPostedDocument::NavigateDefaultValues(TDefaultValues &Values)
{
    Values.clear();
    TClientDataSet *master = cdsMaster;
    // Gives Null for a closed master or a missing field, so the entries keep their places even
    // when there is nothing to put in them.
    auto fieldValue = [master](const QString &Field) {
        TField *f = master && master->Active() ? master->FindField(Field) : nullptr;
        return f ? f->Value() : Variant::Null();
    };
    auto has = [master](const QString &Field) { return master && master->FindField(Field) != nullptr; };
    Values.append(TDefaultValue{QStringLiteral("Id"), fieldValue(QStringLiteral("ID"))});
    Values.append(TDefaultValue{QStringLiteral("DocumentNo"), fieldValue(QStringLiteral("DocumentNo"))});
    Values.append(TDefaultValue{QStringLiteral("DocumentDate"), fieldValue(QStringLiteral("DocumentDate"))});
    Values.append(TDefaultValue{QStringLiteral("SaleOrPurchase"), Variant()});
    Values.append(TDefaultValue{QStringLiteral("DocType"), Variant()});
    // Entries 5 to 7 only as the header has their fields; one below the last present stays empty.
    TDefaultValue optional[3];
    // The header may spell this field in two ways; when both exist the first spelling wins, and
    // the entry's name follows the spelling found.
    if (has(QStringLiteral("AppliesToDocID")))
        optional[0] = TDefaultValue{QStringLiteral("AppliesToDocID"), fieldValue(QStringLiteral("AppliesToDocID"))};
    else if (has(QStringLiteral("AppliesToDoc_Id")))
        optional[0] = TDefaultValue{QStringLiteral("AppliesToDoc_ID"), fieldValue(QStringLiteral("AppliesToDoc_Id"))};
    if (has(QStringLiteral("AppliesToDoc_Type")))
        optional[1] =
            TDefaultValue{QStringLiteral("AppliesToDoc_Type"), fieldValue(QStringLiteral("AppliesToDoc_Type"))};
    if (has(QStringLiteral("Contragent_Id")))
        optional[2] = TDefaultValue{QStringLiteral("Contragent_Id"), fieldValue(QStringLiteral("Contragent_Id"))};
    // Finds the last entry present, so gaps before it are kept. A header with only Contragent_Id
    // gives last = 2 and two empty entries before it, which keeps the contragent at 7. With only
    // AppliesToDoc_Type, 5 is empty, 6 is filled and 7 is not added. With none, last stays -1 and
    // the list ends at 4.
    int last = -1;
    for (int i = 0; i < 3; ++i)
        if (!optional[i].FieldName.isEmpty()) last = i;
    for (int i = 0; i <= last; ++i) Values.append(optional[i]);

    Variant info;
    GetDocumentInfo(info);
    // Two elements are needed: bounds 0 and 1 differ by 1 and pass, while a single element differs
    // by 0 and is refused.
    if (!VarIsArray(info) || VarArrayHighBound(info, 1) - VarArrayLowBound(info, 1) < 1) {
        MessageDlgEx(messageText("err_DocumentTypeNotDefined", QStringLiteral("Не е дефиниран типа документ")), mtError,
                     MsgButtons({mbOK}), 0);
        return false;
    }
    const int low = VarArrayLowBound(info, 1);
    // Entries 3 and 4 were added empty above to hold these places; inserting an entry before them
    // would shift both indexes.
    Values[3].Value = info[low];
    Values[4].Value = info[low + 1];
    return true;
}

void TfBaseEditPostedDocument::acNavigateDocExecute(TObject *)
{
    TDefaultValues values;
    if (!NavigateDefaultValues(values)) return;
    TSelectionList none;
    RequestForm(NavigateDocFormId, TShowOption(), Variant::Null(), Variant::Null(), Variant::Null(), &none, values,
                this, this);
}

void TfBaseEditPostedDocument::acEditPostDocExecute(TObject *)
{
    // The right is checked before anything opens, and its lack raises, so no second screen
    // appears.
    if (!pblFormRights.EditPropsRight) {
        QString text = messageText("err_EditPropsRightNotAllowed",
                                   QStringLiteral("Текущият потребител няма права за редакция на реквизити за форма "
                                                  "с код : %s."));
        text.replace(QLatin1String("%s"), QString::number(pblForm_Id));
        throw Exception(text + QStringLiteral("\r\n") +
                        messageText("inf_CallSystemAdministrator",
                                    QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на "
                                                   "проблема!")));
    }
    TSelectionList none;
    // Opens this same form again, limited to what this screen shows through its two filters; the
    // option is what makes it the attribute-editing mode.
    RequestForm(pblForm_Id, TShowOption({so_EditPostDocument}), Variant::Null(),
                GetAllFilter(pblFilter, pblRestrictFilter), Variant::Null(), &none, TDefaultValues(), this, this);
}

static void Initialization()
{
    RegisterFormClass<TfBaseEditPostedDocument>(
        QStringLiteral("the base of the read-only posted document screens, opened through its descendants"));
}
static const TUnitSection unit("uBaseEditPostedDocument", Initialization);

// ---- Annulment -----------------------------------------------------------------------------------------------------

namespace {

// Answers false for a closed or empty dataset, a missing field and Null, so a header without the
// field counts as not annulled. Any number but 0 means annulled.
bool annulledBy(TDataSet *ds, const QString &field)
{
    TField *f = ds && ds->Active() && !ds->IsEmpty() ? ds->FindField(field) : nullptr;
    return f && !f->IsNull() && f->AsInteger() != 0;
}

}   // namespace

// Asks the same questions as RunAnnulment but without messages. RunAnnulment asks them again
// itself, so it does not rely on this having been called.
bool TfBaseEditPostedDocument::AnnulAllowed(const QString &AnnulledField)
{
    return pblFormRights.AnnulRight && cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() &&
        !annulledBy(cdsMaster, AnnulledField);
}

// The checks run from the right, through the document's state, to what the user enters, and Annul
// is reached only when all have passed. Annul receives the trimmed reason and the date; when it
// answers false, the method ends without a word, so the callback must have told the user itself,
// as AnnulAnswered does.
void TfBaseEditPostedDocument::RunAnnulment(const QString &AnnulledField,
                                            const std::function<bool(const QString &, TDateTime)> &Annul)
{
    if (!pblFormRights.AnnulRight)
        throw Exception(RightMessage(
            QStringLiteral("err_AnnullNotAllowed"),
            QStringLiteral(
                "Текущият потребител няма права за анулиране на документи от текущия тип за форма с код : %s")));
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    if (annulledBy(cdsMaster, AnnulledField)) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_DocumentIsAnnulled"), QStringLiteral("Документът е анулиран!")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    QString reason;
    TDateTime when;
    {
        // The dialog lives only in this block: its values are copied out, and it is gone before
        // the next message or the server call.
        std::unique_ptr<TfEdAnnulDocument> dialog(new TfEdAnnulDocument(this));
        dialog->eAnnulDate->SetDate(Date());
        dialog->eAnnulReason->SetText(QString());
        if (dialog->ShowModal() != mrOk) return;
        reason = dialog->eAnnulReason->Text().trimmed();
        when = dialog->eAnnulDate->Date();
    }
    // The reason was trimmed, so one made of blanks counts as empty. The user then has to start
    // the command again, as the dialog is already closed.
    if (reason.isEmpty()) {
        MessageDlgEx(
            MessageTextOr(QStringLiteral("err_EmptyAnnulReason"), QStringLiteral("Въведете основание за анулирането!")),
            mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    // Read before Annul runs, so the closing message names the right document whatever the
    // callback does to the dataset.
    const QString number = cdsMaster->FindField(QStringLiteral("DocumentNo"))
        ? cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString().trimmed()
        : QString();
    if (!Annul(reason, when)) return;
    MessageDlgEx(QStringLiteral("Документ № %1 е анулиран.").arg(number), mtInformation, MsgButtons({mbOK}),
                 HelpContext());
    // Reads the document again so that the screen shows its new state; the caller, if there is one
    // that can refresh, follows because its list may show the same document.
    acRefresh->Execute();
    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
}

bool TfBaseEditPostedDocument::AnnulAnswered(int Answer, const QString &Why, const char *Where)
{
    // Success needs both an answer of at least 0 and no text: 0 with a text is a failure, and so
    // is -1 without one, which then shows the general message alone.
    if (Answer >= 0 && Why.isEmpty()) return true;
    QString msg =
        MessageTextOr(QStringLiteral("err_AnnulDocument"), QStringLiteral("Грешка при анулиране на документ!"));
    if (!Why.isEmpty()) msg += QLatin1Char('\n') + Why;
    TELException(msg, Where);
    MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
    return false;
}

QString TfBaseEditPostedDocument::FailureText(const std::exception &E)
{
    // The program's own exceptions carry their text as a QString and are asked for it directly;
    // only for others is what() read as UTF-8.
    if (const auto *own = dynamic_cast<const Exception *>(&E)) return own->Message().trimmed();
    return QString::fromUtf8(E.what()).trimmed();
}

// ---- Follow-up documents and the ledger-subject list ---------------------------------------------------------------

TCustomForm *TfBaseEditPostedDocument::OpenFollowUpDocument(int TargetFormId, const TDefaultValues &Defaults,
                                                            const std::function<void()> &BeforeClose)
{
    // The company's own templates: each company keeps its template for the pair.
    Variant ids;
    const int n = DM->GetServerMethods()->RequestValue(
        0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
        FilterRows()
            .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), Variant(pblForm_Id))
            .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="), Variant(TargetFormId))
            .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
        ids, true);
    QString templateId;
    // Only a single match is taken. None and several both leave templateId empty, which is why the
    // message below speaks of a missing template and of a record that is not unique.
    if (n == 1 && VarIsArray(ids)) {
        const Variant &r = ids[VarArrayLowBound(ids, 1)];
        templateId = VarToStr(VarIsArray(r) ? r[VarArrayLowBound(r, 1)] : r).trimmed();
    }
    if (templateId.isEmpty()) {
        const QString text =
            messageText("err_NotFountCopyTemplate", QStringLiteral("Не е намерен шаблон за копиране!")) +
            QStringLiteral("\r\n") + messageText("err_NoUniqueRecord", QStringLiteral("Записът не е еднозначен.")) +
            QStringLiteral("\r\n") +
            messageText("inf_CallSystemAdministrator", QStringLiteral("Обърнете се към системния администратор."));
        MessageDlgEx(text, mtError, MsgButtons({mbOK}), HelpContext());
        // Raised after the box so that the caller stops too; no document has been opened yet and
        // this screen stays.
        throw Exception(text);
    }
    // Read while this screen is still open, since it closes further down.
    const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    RequestForm(TargetFormId, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, Defaults,
                nullptr, this);
    // The new document is recognised among the main window's children by its caller, which is this
    // screen; the first match is taken. When none is found nothing is copied, but the steps after
    // it still run.
    TCustomForm *opened = nullptr;
    if (TCustomForm *main = Application()->MainForm())
        for (int i = 0; i < main->MDIChildCount() && !opened; ++i)
            if (auto *b = dynamic_cast<IBaseIntf *>(main->MDIChildren(i)); b && b->GetFormCaller() == this)
                opened = main->MDIChildren(i);
    // Held weakly, because copying, BeforeClose or closing this screen may destroy the new
    // document; the uses below then find null.
    TWeak<TCustomForm> target(opened);
    if (auto *b = dynamic_cast<IBaseIntf *>(opened)) {
        b->ProcessCopyData(id, templateId, pblForm_Id, false, true, nullptr);
        // This screen is about to close, so the new document must not keep it as its caller.
        b->SetFormCaller(nullptr);
    }
    if (BeforeClose) BeforeClose();
    try {
        // An abort passes on to the caller. Any other failure is reported through TELException,
        // and the new document still comes to the front. After a normal close only the local
        // target is used.
        Close();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(FailureText(e), "TfBaseEditPostedDocument.OpenFollowUpDocument");
    }
    if (TCustomForm *f = target.get()) f->BringToFront();
    return target.get();
}

void TfBaseEditPostedDocument::FillLedgerSubjectTypes(TCustomComboBox *Combo)
{
    if (!Combo) return;
    // Emptied before the request, so when the server gives no rows the list stays empty instead of
    // showing old entries.
    Combo->Items()->Clear();
    Variant rows;
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_LedgerSubjectTypes"), QStringLiteral("Id"),
                                             Variant::Null(), rows, true) <= 0 ||
        !VarIsArray(rows))
        return;
    for (int r = VarArrayLowBound(rows, 1); r <= VarArrayHighBound(rows, 1); ++r) {
        const Variant &row = rows[r];
        Combo->Items()->Add(VarToStr(VarIsArray(row) ? row[VarArrayLowBound(row, 1)] : row).trimmed());
    }
    // The list is filled even without a document; the current value is then an empty text.
    TField *f = cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty()
        ? cdsMaster->FindField(QStringLiteral("LedgerSubjectType"))
        : nullptr;
    const QString current = f ? f->AsString().trimmed() : QString();
    Combo->SetText(current);
    // A value that is not in the list gives -1, so no entry is selected for it.
    Combo->SetItemIndex(Combo->Items()->IndexOf(current));
}
