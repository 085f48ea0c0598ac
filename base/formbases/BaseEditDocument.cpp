#include "base/formbases/BaseEditDocument.h"
#include "base/formbases/WeightLabel.h"

#include "base/connection/DataModule.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/VATTotals.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/AdvStyles.h"
#include "platform/ui/Menus.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/report/RvSystem.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

#include <algorithm>

// The two menu buttons beside OK and Cancel: "Документ" drops down the document commands, "Ред" the line commands
// that descendants add.
static const TScreenDeclaration EditDocumentDeclaration(typeid(TfBaseEditDocument), R"~(
set acLoadOperationTemplate Caption="Зареди от шаблон"
set acSaveOperationTemplate Caption="Запази като шаблон"
object acTestPosting: TAction in AcListBase Caption="Пробно осчетoводяване"
object pmDocument: TPopupMenu
object acLoadCopyTemplate1: TMenuItem in pmDocument Action=acLoadCopyTemplate Caption="Копиране на документ"
object miAttachFile: TMenuItem in pmDocument Action=acAttachFile Caption="Прикачени файлове"
object separator1: TMenuItem in pmDocument Caption="-"
object miLoadOperationTemplate: TMenuItem in pmDocument Action=acLoadOperationTemplate
object miSaveOperationTemplate: TMenuItem in pmDocument Action=acSaveOperationTemplate
object pmLine: TPopupMenu
object btnLine: TAdvGlowButton in pMainHolder Caption="Ред" Align=alRight Width=90 PopupMenu=pmLine
object btnDocument: TAdvGlowButton in pMainHolder Caption="Документ" Align=alRight Width=90 PopupMenu=pmDocument
on acPostDocument.OnExecute acPostDocumentExecute
on acPostAndPrintDocument.OnExecute acPostAndPrintDocumentExecute
)~",
                                                        {
#define H(m) SCREEN_HANDLER(TfBaseEditDocument, m)
                                                            H(FormCreate),
                                                            H(FormDestroy),
                                                            H(acPostDocumentExecute),
                                                            H(acPostAndPrintDocumentExecute),
                                                            H(acSaveExecute),
                                                            H(acCancelExecute),
                                                            H(dsMasterStateChange),
                                                            H(cdsDetailAfterInsert),
#undef H
                                                        });

TfBaseEditDocument::~TfBaseEditDocument()
{
    delete VatGroups;
}

void TfBaseEditDocument::FormCreate(TObject *Sender)
{
    TfBaseEditMasterDetail::FormCreate(Sender);
    if (!VatGroups) VatGroups = new TVATTotals(LocalData.PrecisionAmount);
    sBarcodeItemFieldName = QStringLiteral("Code");
    // A click on a menu button drops down its menu (unless a descendant's form bound the click to its own handler).
    for (TAdvGlowButton *b : {btnDocument.get(), btnLine.get()})
        if (b && !b->OnClick) b->OnClick = TNotifyEvent(static_cast<TfBase *>(this), &TfBase::PopUpButtonClick);
}

void TfBaseEditDocument::FormDestroy(TObject *Sender)
{
    TfBaseEditMasterDetail::FormDestroy(Sender);
    delete VatGroups;
    VatGroups = nullptr;
}

void TfBaseEditDocument::CustomUpdateActionState()
{
    TfBaseEditMasterDetail::CustomUpdateActionState();
    if (acReCalcDocument) acReCalcDocument->SetEnabled(true);
}

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

const QString kQuantity = QStringLiteral("Quantity");
const QString kPartNo = QStringLiteral("PartNo");
const QString kContragentCode = QStringLiteral("N_Contragent_Code");

QString callAdministrator()
{
    return messageText("inf_CallSystemAdministrator",
                       QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на проблема!"));
}

// The message of a refused right with the given FormID.
QString rightText(const char *Key, const QString &Default, int FormId)
{
    QString text = messageText(Key, Default);
    text.replace(QLatin1String("%s"), QString::number(FormId));
    return text + QStringLiteral("\r\n") + callAdministrator();
}

// A message text with each "%s" replaced by the next value, in order.
QString fillIn(QString Text, const QStringList &Values)
{
    int from = 0;
    for (const QString &v : Values) {
        const int at = int(Text.indexOf(QLatin1String("%s"), from));
        if (at < 0) break;
        Text.replace(at, 2, v);
        from = at + int(v.size());
    }
    return Text;
}

Variant row(const QString &Field, const Variant &Value, const QString &Join)
{
    return VarArrayOf({Variant(Field), Variant(QStringLiteral("=")), Value, Variant(Join)});
}

// The ids a read found: rows [[id], ...] of one column.
QStringList idsOf(const Variant &Result)
{
    QStringList ids;
    if (!Result.IsArray()) return ids;
    for (int i = 0; i < Result.Count(); ++i) {
        const Variant &r = Result[Result.LowBound() + i];
        ids << VarToStr(r.IsArray() && r.Count() > 0 ? r[r.LowBound()] : r);
    }
    return ids;
}

struct TFlagScope {
    TFlagScope(bool &Flag, bool Value) : F(Flag), Old(Flag) { F = Value; }
    ~TFlagScope() { F = Old; }
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;
    bool &F;
    bool Old;
};
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// Posting prologues

void TfBaseEditDocument::acPostDocumentExecute(TObject *)
{
    postPrologue(false);
}

void TfBaseEditDocument::acPostAndPrintDocumentExecute(TObject *)
{
    postPrologue(true);
}

void TfBaseEditDocument::postPrologue(bool AndPrint)
{
    if (!pblFormRights.FinishRight)
        throw Exception(rightText(
            "err_FinishDocType_NotAllowed",
            QStringLiteral(
                "Текущият потребител няма права за приключване на документи от текущия тип за форма с код : %s"),
            pblForm_Id));
    if (AndPrint && !CanPrintPostedDoc())
        throw Exception(rightText("err_PrintNotAllowed",
                                  QStringLiteral("Текущият потребител няма права за печат за форма с код : %s"),
                                  pblPostForm_id == -1 ? pblForm_Id : pblPostForm_id));
    // The first dataset with unsaved data: the save posts and applies all of them, so it alone is looked at again.
    auto unsaved = [](TDataSet *d) {
        auto *c = dynamic_cast<TClientDataSet *>(d);
        return d && d->Active() && (editing(d->State()) || (c && c->ChangeCount() > 0));
    };
    for (const TCDSOptions &e : pblUsedCDS) {
        if (!unsaved(e.CDS)) continue;
        TDataSet *first = e.CDS;
        if (acSave) acSave->Execute();
        if (unsaved(first))
            throw Exception(messageText("err_DataSaveError", QStringLiteral("Грешка при записа на данните!")));
        break;
    }
    if (!pblShowOption.Contains(so_DoNotShow) && LocalData.ConfirmPostingDoc &&
        MessageDlgEx(messageText("que_PostData", QStringLiteral("Желаете ли да осчетоводите данните?")), mtConfirmation,
                     MsgButtons({mbYes, mbNo}), 0) != mrYes)
        Abort();
    if (TField *total = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("TotalValue")) : nullptr)
        if (RoundUp(total->AsFloat(), 2) == 0 &&
            MessageDlgEx(messageText("que_DocWithZeroTotalValue",
                                     QStringLiteral("Документа е с нулева стойност !\r\nЖелаете ли да продължите?")),
                         mtInformation, MsgButtons({mbOK, mbCancel}), 0, mbCancel) != mrOk)
            Abort();
    // The descendant's printing after the posting goes straight to the printer.
    if (AndPrint && DM && DM->RvSystem) DM->RvSystem->DefaultDest = rdPrinter;
}

// ---------------------------------------------------------------------------------------------------------------
// Saving, cancelling and the edit lock

void TfBaseEditDocument::acSaveExecute(TObject *Sender)
{
    // A recalculation that fails, or raises (a lost connection), saves nothing; the typed data stays.
    bool recalculated = false;
    try {
        recalculated = DoRecalcDocument();
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + QStringLiteral(".acSaveExecute"));
    }
    if (recalculated) TfBaseEditMasterDetail::acSaveExecute(Sender);
    if (cdsMaster && !editing(cdsMaster->State())) checkInDocument();
}

void TfBaseEditDocument::acCancelExecute(TObject *Sender)
{
    TfBaseEditMasterDetail::acCancelExecute(Sender);
    checkInDocument();
}

void TfBaseEditDocument::checkInDocument()
{
    if (!DM || !cdsMaster) return;
    TField *id = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("ID")) : nullptr;
    try {
        // Also with an empty id (a new header): the server answers that there is nothing to release. A lost
        // session is logged: the screen goes on.
        if (TrdmCorvanClient *server = DM->GetServerMethods()) server->CheckInDocument(id ? id->AsString() : QString());
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + QStringLiteral(".CheckInDocument"));
    }
}

void TfBaseEditDocument::dsMasterStateChange(TObject *Sender)
{
    TfBaseEditMasterDetail::dsMasterStateChange(Sender);
    if (!dsMaster || !cdsMaster || !editing(dsMaster->State())) return;
    TField *id = cdsMaster->FindField(QStringLiteral("ID"));
    const QString docId = id ? id->AsString() : QString();
    if (docId.isEmpty()) return;
    if (!DM) return;
    QString holder;
    int locked = 0;
    try {
        TrdmCorvanClient *server = DM->GetServerMethods();
        if (!server) return;
        locked = server->CheckOutDocument(docId, 0, holder);
    } catch (const std::exception &e) {
        // A lock the server could not be asked for does not stop the edit: the failure is logged.
        TELException(errorText(e), ClassName() + QStringLiteral(".dsMasterStateChange"));
        return;
    }
    if (locked != -2) return;
    const QString question =
        fillIn(messageText("que_DocumentIsOpenForm",
                           QStringLiteral("Документа е отворен за редакция от %s!\r\nЖелаете ли да продължите?")),
               {holder});
    if (MessageDlgEx(question, mtWarning, MsgButtons({mbOK, mbCancel}), 0) != mrOk && acCancel) acCancel->Execute();
}

// ---------------------------------------------------------------------------------------------------------------
// Lines, copying and amounts in words

void TfBaseEditDocument::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditMasterDetail::cdsDetailAfterInsert(DataSet);
    SetNewLineFieldFocus();
}

void TfBaseEditDocument::SetNewLineFieldFocus()
{
    if (!dbgDetail || !cdsDetail) return;
    TWinControl *active = ActiveControl();
    TWinControl *grid = dbgDetail.get();
    if (!active || (active != grid && active->Parent() != grid)) return;
    TField *code = cdsDetail->FindField(QStringLiteral("Code"));
    if (!code) return;
    code->FocusControl();
    // The grid's current column becomes the item's (the grid takes no focus request of a field by itself).
    const QList<TDBGridColumn> columns = dbgDetail->Columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].FieldName.compare(code->FieldName(), Qt::CaseInsensitive) == 0) {
            dbgDetail->SetSelectedIndex(i);
            break;
        }
}

void TfBaseEditDocument::SetCopyInfo(TCopyInfoSet &lcCopyInfo)
{
    TfBaseEditMasterDetail::SetCopyInfo(lcCopyInfo);
    while (lcCopyInfo.size() < 2) lcCopyInfo.append(TCopyInfo());
    while (lcCopyInfo.size() > 2) lcCopyInfo.removeLast();
    lcCopyInfo[1] = TCopyInfo();
    lcCopyInfo[1].CDS = cdsDetail;
    lcCopyInfo[1].CopyAllRecords = true;
}

QString TfBaseEditDocument::SpellNumberVehicle(double ValueToSpell)
{
    TField *currency = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Currency_Id")) : nullptr;
    return NumberToText(ValueToSpell, currency ? currency->AsString() : LocalData.LocalCurrency);
}

// ---------------------------------------------------------------------------------------------------------------
// Barcode entry

void TfBaseEditDocument::BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType)
{
    if (!cdsMaster || !cdsDetail) return;
    TWinControl *active = ActiveControl();
    TWinControl *grid = dbgDetail.get();
    auto *combo = dynamic_cast<TwwDBComboBox *>(active);
    const bool toLines =
        grid && active && (active == grid || active->Parent() == grid || (combo && combo->DataSource() == dsDetail));
    if (!toLines) {
        // A partner's card scanned into the header: the whole text goes into the partner's code.
        if (TField *partner = cdsMaster->Active() ? cdsMaster->FindField(kContragentCode) : nullptr) {
            if (!editing(cdsMaster->State())) cdsMaster->Edit();
            partner->SetAsString(Barcode);
        }
        return;
    }
    if (!cdsDetail->Active() || !cdsDetail->FindField(sBarcodeItemFieldName)) return;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));

    // A weight label (WeightLabel.h) is looked up by its item code.
    const QString code = Barcode.trimmed();
    const QString prefix = DM->gl_BarcodeMeasureSymbol;
    TWeightLabel label = WeightLabelCode(code, prefix);
    const bool weightMode = label.IsLabel;
    const QString itemCode = label.ItemCode;

    // The cross-references of the code: of its type, of the document's partner for a type other than 1, and of the
    // session's company (another company's codes name items this one does not have).
    Variant crossFilter;
    {
        TVariantArray rows;
        rows << row(QStringLiteral("N_ItemCrossRef.Comp_Id"), Variant(QuotedStr(LocalData.CompanyID)),
                    QStringLiteral("AND"));
        rows << row(QStringLiteral("N_ItemCrossRef.Cross_Ref_Type"), Variant(CodeType), QStringLiteral("AND"));
        if (CodeType != 1) {
            TField *partner = cdsMaster->Active() ? cdsMaster->FindField(kContragentCode) : nullptr;
            rows << row(QStringLiteral("N_ItemCrossRef.Cross_Ref_TypeNo"),
                        Variant(QuotedStr(partner ? partner->AsString() : QString())), QStringLiteral("AND"));
        }
        rows << row(QStringLiteral("N_ItemCrossRef.Cross_Ref_No"), Variant(QuotedStr(itemCode)), QString());
        crossFilter = VarArrayOf(rows);
    }

    // The selector of the item field among the line dataset's change fields fills and looks up the item.
    TSelector *selector = nullptr;
    const int lines = GetCdsOptPos(cdsDetail);
    if (lines >= 0)
        for (const TChangeFields &c : pblUsedCDS[lines].ChangeFields)
            if (c.Field && c.Field->FieldName() == sBarcodeItemFieldName) {
                selector = c.ExecuteSelector;
                break;
            }
    if (!selector) return;
    TField *itemField = cdsDetail->FieldByName(sBarcodeItemFieldName);

    // The line a new item goes into: the current line when it has no item, else an appended one.
    auto newLine = [&]() {
        if (dbgDetail->CanFocus()) dbgDetail->SetFocus();
        Application()->ProcessMessages();
        if (cdsDetail->IsEmpty() || !itemField->AsString().isEmpty())
            cdsDetail->Append();
        else if (!editing(cdsDetail->State()))
            cdsDetail->Edit();
    };

    Variant found = Variant::Null();
    const int crossCount =
        server->RequestValue(0, QStringLiteral("N_ItemCrossRef"), QStringLiteral("Item_Id"), crossFilter, found, true);
    if (crossCount < 0) throw Exception(QStringLiteral("The item cross-references could not be read"));
    QStringList ids = idsOf(found);
    bool plain = !weightMode;
    if (crossCount == 0) {
        // No cross-reference: the code may be the item's own code (never a weight code then).
        const Variant itemFilter = VarArrayOf(
            {row(QStringLiteral("N_Item.Comp_id"), Variant(QuotedStr(LocalData.CompanyID)), QStringLiteral("AND")),
             row(QStringLiteral("N_Item.Id"), Variant(QuotedStr(itemCode)), QString())});
        found = Variant::Null();
        const int itemCount =
            server->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("Id"), itemFilter, found, true);
        if (itemCount <= 0) {
            MessageDlgEx(messageText("msg_BrcodeItemNoFound", QStringLiteral("Не е намерен артикул с този баркод!")),
                         mtInformation, MsgButtons({mbOK}), 0);
            return;
        }
        if (itemCount > 1) return;
        ids = idsOf(found);
        plain = true;
    } else if (crossCount > 1) {
        // Several items share the code: the item lookup opens limited to them and the choice fills a line of its
        // own (the current one when it has no item), never the item of a line the document holds.
        QString text;
        for (const QString &id : ids) text += QStringLiteral("N_Item.Id,=,") + id + QStringLiteral(",|,");
        text.chop(2);
        newLine();
        selector->Execute(this, text);
        return;
    }
    const QString item = ids.value(0);

    // The weight and lot digits are read before any line is touched: a bad code changes nothing.
    double weight = 0;
    int lotAt = 0;
    if (!plain) {
        Variant templ = Variant::Null();
        server->RequestValue(0, QStringLiteral("N_ItemCrossRef"), QStringLiteral("BarCodeTemplate"), crossFilter, templ,
                             false);
        ReadWeightLabel(label, code, prefix, VarToStr(templ), QStringLiteral("партидата"));
        weight = label.Weight;
        lotAt = label.HasPartNo ? 1 : 0;
    }

    Variant sumSetting = Variant::Null();
    server->RequestValue(
        0, QStringLiteral("C_CompanySetup"), QStringLiteral("SumQtyWhenUseBarcode"),
        VarArrayOf({row(QStringLiteral("C_CompanySetup.Id"), Variant(QuotedStr(LocalData.CompanyID)), QString())}),
        sumSetting, false);
    const bool summing = VarToStr(sumSetting).trimmed() == QLatin1String("1");

    TField *quantity = cdsDetail->FindField(kQuantity);
    TField *partNo = cdsDetail->FindField(kPartNo);
    const bool withLot = !plain && lotAt > 0 && partNo;
    const QString lotText = label.PartNo;
    const double added = plain ? Quantity : weight;

    // The item field's change handler stays out while the scan sets the item; the selector then fills the rest
    // of the line as a choice in its lookup would.
    auto addLine = [&]() {
        newLine();
        {
            const TFlagScope quiet(pblInFieldChange, true);
            itemField->SetAsString(item);
        }
        GetPanelDetails();
        selector->Fill(itemField, true);
        if (quantity) quantity->SetAsFloat(added);
        if (withLot) partNo->SetAsString(lotText);
        if (editing(cdsDetail->State())) cdsDetail->Post();
    };

    // The line that already holds the item (and, for a weight code with a lot, that lot).
    auto findLine = [&]() {
        // A new line without an item is no line yet; any other line being edited is posted first.
        if (cdsDetail->State() == dsInsert && itemField->AsString().isEmpty())
            cdsDetail->Cancel();
        else if (editing(cdsDetail->State()))
            cdsDetail->Post();
        QString names = sBarcodeItemFieldName;
        Variant values = Variant(item);
        if (withLot) {
            names += QLatin1Char(';') + kPartNo;
            values = VarArrayOf({Variant(item), Variant(lotText)});
        }
        cdsDetail->DisableConstraints();
        bool at = false;
        try {
            at = cdsDetail->Locate(names, values, loCaseInsensitive);
        } catch (...) {
            cdsDetail->EnableConstraints();
            throw;
        }
        cdsDetail->EnableConstraints();
        return at;
    };

    if (summing && findLine()) {
        if (dbgDetail->CanFocus()) dbgDetail->SetFocus();
        Application()->ProcessMessages();
        GetPanelDetails();
        if (quantity) {
            if (!editing(cdsDetail->State())) cdsDetail->Edit();
            quantity->SetAsFloat((quantity->IsNull() ? 0.0 : quantity->AsFloat()) + added);
        }
        if (withLot) {
            if (!editing(cdsDetail->State())) cdsDetail->Edit();
            partNo->SetAsString(lotText);
        }
        if (editing(cdsDetail->State())) cdsDetail->Post();
    } else {
        addLine();
    }
}

static void Initialization()
{
    RegisterFormClass<TfBaseEditDocument>(
        QStringLiteral("the base of the document screens: packages derive their documents from it, it is no screen "
                       "itself"));
}
static const TUnitSection unit("uBaseEditDocument", Initialization);
