/*
 * Runs two document screens: an open protocol whose VAT is worked out on the margin between sale
 * and purchase value, and its posted form, which can be annulled. On the open screen, posting a
 * detail line sums the lines into the header's Sale_TotalVAT, and that field's change handler
 * works out the margin, the tax base and the VAT. The flag pblInFieldChange decides whether that
 * handler runs, so each method that writes fields sets it first. Posting and annulling are done by
 * the server from the record's Id, after which the data is refreshed. Both screens are built from
 * one shared field list.
 */
#include "accounting/vat/uEdProtocol.h"

#include "accounting/ledger/ControlClasses.h"
#include "accounting/ledger/ScrolledPages.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

namespace {
// The single static object below registers the control classes during static initialisation, so no
// form's code has to do it.
struct TControlClasses {
    TControlClasses() { ledger::RegisterControlClasses(); }
} const controlClasses;

// Default is read as UTF-8 because the fallback texts are Cyrillic, while the keys are plain
// Latin.
QString text(const char *Key, const char *Default)
{
    return MessageTextOr(QString::fromLatin1(Key), QString::fromUtf8(Default));
}

// Sets a flag for the life of the guard and gives its old value back.
struct TFlag {
    // A reference to the caller's own flag, so the flag must outlive the guard.
    bool &flag;
    bool old;
    TFlag(bool &f, bool v) : flag(f), old(f) { flag = v; }
    // Runs on an early return and on an exception too. Because it restores the old value instead
    // of clearing the flag, guards can nest: DoRecalcDocument raises pblInFieldChange,
    // cdsDetailAfterPost lowers it for its own run, and it is raised again when that handler ends.
    ~TFlag() { flag = old; }
};

// Fields can be written only while the dataset is in edit or insert state. A dataset already in
// one of them is left alone, so a record being inserted stays an insert.
void editing(TDataSet *DS)
{
    if (DS->State() != dsEdit && DS->State() != dsInsert) DS->Edit();
}
}   // namespace

// The layout text that both screens paste into their definitions by joining string literals, so
// each line needs its own \n. A change here shows on both screens. The four amounts marked
// ReadOnly on the finance tab are the ones cdsMasterTotalVATOnChange computes. The text ends
// inside tsOther, and the posted screen appends its posting and annulment section right after it.
#define PROTOCOL_FIELDS                                                                                                \
    "dataset cdsMaster\n"                                                                                              \
    "tab pcMaster tsMainData \"Документ\"\n"                                                                   \
    "section \"Протокол\"\n"                                                                                   \
    "field ProtocolNo \"Протокол No\" edit\n"                                                                  \
    "field ProtocolDate \"Дата\" date\n"                                                                           \
    "field ProtocolSubDoc_Code \"Вид документ\" edit\n"                                                     \
    "field D_PurchInvHeader_DocNo \"Фактура за покупка\" edit\n"                                       \
    "field D_PurchInvHeader_DocDate \"Дата на фактурата\" date\n"                                       \
    "field D_PurchInvHeader_VendorInvNo \"Номер на доставчика\" edit\n"                               \
    "field N_Contragent_Name \"Доставчик\" edit Width=240\n"                                                  \
    "field N_Contragent_Bulstat \"Булстат\" edit\n"                                                             \
    "tab pcMaster tsFinance \"Финансови данни\"\n"                                                       \
    "section \"Стойности\"\n"                                                                                 \
    "field Purch_TotalVAT \"Покупна стойност с ДДС\" number\n"                                      \
    "field Sale_TotalVAT \"Продажна стойност с ДДС\" number\n"                                     \
    "field Marge \"Марж\" number ReadOnly=true\n"                                                                  \
    "field TotalValue \"Данъчна основа\" number ReadOnly=true\n"                                          \
    "field VATPercent \"ДДС %\" number\n"                                                                           \
    "field VATValue \"ДДС\" number ReadOnly=true\n"                                                                 \
    "field TotalVAT \"Марж с ДДС\" number ReadOnly=true\n"                                                     \
    "field VATBus_PostingGroup \"ДДС бизнес група\" edit\n"                                              \
    "field VATProd_PostingGroup \"ДДС продуктова група\" edit\n"                                     \
    "field GLAccount_Id \"Сметка\" edit\n"                                                                       \
    "field PurchType163a \"Доставка по чл. 163а\" combo\n"                                                \
    "tab pcMaster tsOther \"Други\"\n"                                                                            \
    "section \"Други\"\n"                                                                                         \
    "field Businessgroup_Id \"Обект\" edit\n"                                                                     \
    "field User_Id \"Потребител\" edit ReadOnly=true\n"                                                      \
    "field C_Datetime \"Последна промяна\" edit ReadOnly=true\n"                                        \
    "field Comment \"Коментар\" memo Width=320\n"                                                              \
    "field ReasonNotCalcVAT \"Основание за неначисляване на ДДС\" edit Width=320\n"       \
    "field GoodsCountAndKind \"Вид и количество на стоките\" edit Width=320\n"

// ---- the open protocol --------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfEdProtocol,
              "set self Caption=\"Протокол по чл. 163а\"\n"
              "object pmPost: TPopupMenu\n"
              "object miPost: TMenuItem in pmPost Action=acPostDocument Caption=\"Осчетоводи\"\n"
              "object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument "
              "Caption=\"Осчетоводяване и печат\"\n"
              "object btnPost: TAdvGlowButton in pMainHolder Caption=\"Осчетов...\" Hint=\"Осчетоводяване\" "
              "ShowHint=true Align=alRight Width=90 PopupMenu=pmPost\n"
              "on btnPost.OnClick btnPostClick\n"
              "on cdsDetail.AfterPost cdsDetailAfterPost\n" PROTOCOL_FIELDS,
              {SCREEN_HANDLER(TfEdProtocol, cdsDetailAfterPost), SCREEN_HANDLER(TfEdProtocol, btnPostClick)});

TfEdProtocol::~TfEdProtocol() = default;

void TfEdProtocol::FormCreate(TObject *Sender)
{
    // The base goes first, so the values set below replace whatever it may have set for them.
    // TfEdPostProtocol::FormCreate sets the same two values; keep them alike.
    TfBaseEditDocument::FormCreate(Sender);
    prvAttachDocumentType = 19;
    pblMasterField = QStringLiteral("Protocol_Id");
    // Lets each page scroll its own fields, so on a small window the buttons in pMainHolder stay
    // in view.
    ledger::ScrollPages(this, pcMaster);
}

// Prepares a dataset according to which one it is: the detail gets the aggregates that numbering
// and summing rely on, the master gets the change handlers that keep the amounts in step, and any
// other gets only what the base does.
void TfEdProtocol::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditDocument::AttachDynamicEvents(DS);
    try {
        if (DS == cdsDetail) {
            // An aggregate is created only if it isn't there yet, so calling this again for the
            // same dataset adds no second one under the same name.
            if (cdsDetail->Aggregates().Find(QStringLiteral("Agg_Line_No")) == nullptr)
                CreateDynamicAggregate(cdsDetail, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
            if (cdsDetail->Aggregates().Find(QStringLiteral("Agg_SaleTotalVAT")) == nullptr)
                CreateDynamicAggregate(cdsDetail, QStringLiteral("Agg_SaleTotalVAT"),
                                       QStringLiteral("SUM(Sale_TotalVAT)"));
            // The aggregates must be active before cdsDetailAfterInsert, cdsDetailAfterPost and
            // DoRecalcDocument read their values.
            cdsDetail->SetAggregatesActive(true);
            return;
        }
        if (DS != cdsMaster) return;
        // A field the dataset lacks is skipped without an error. Assigning OnChange replaces a
        // handler set earlier on the same field.
        auto bind = [&](const char *name, void (TfEdProtocol::*handler)(TField *)) {
            if (TField *f = DS->FindField(QString::fromLatin1(name))) f->OnChange = TFieldNotifyEvent(this, handler);
        };
        bind("VATBus_PostingGroup", &TfEdProtocol::FieldVATPostingGroupOnChange);
        bind("VATProd_PostingGroup", &TfEdProtocol::FieldVATPostingGroupOnChange);
        bind("Purch_TotalVAT", &TfEdProtocol::cdsMasterTotalVATOnChange);
        bind("Sale_TotalVAT", &TfEdProtocol::cdsMasterTotalVATOnChange);
        bind("VATPercent", &TfEdProtocol::cdsMasterTotalVATOnChange);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("ExceptionTfEdProtocol.AttachDynamicEvents"));
    }
}

// Looks up the VAT rate for the pair of posting groups and writes it to VATPercent. Both group
// fields share this handler, so it reads the two values from the master and not from the field
// passed in.
void TfEdProtocol::FieldVATPostingGroupOnChange(TField *)
{
    TFlag flag(pblInFieldChange, true);
    try {
        const QString business = cdsMaster->FieldByName(QStringLiteral("VATBus_PostingGroup"))->AsString();
        const QString product = cdsMaster->FieldByName(QStringLiteral("VATProd_PostingGroup"))->AsString();
        // The rate belongs to the pair, so while only one group is filled in nothing is asked of
        // the server and the rate stays as it was.
        if (business.isEmpty() || product.isEmpty()) return;
        Variant value;
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        // The company is part of the key, so another company's setup for the same two groups is
        // not picked up. Without a server connection n is 0, which takes the same error path as a
        // missing setup.
        const int n = server
            ? server->RequestValue(0, QStringLiteral("G_VATPostingSetup"), QStringLiteral("VATPercent"),
                                   FilterRows()
                                       .Where(QStringLiteral("G_VATPostingSetup.VATBus_PostingGroup"),
                                              QStringLiteral("="), Variant(business))
                                       .And(QStringLiteral("G_VATPostingSetup.VATProd_PostingGroup"),
                                            QStringLiteral("="), Variant(product))
                                       .And(QStringLiteral("G_VATPostingSetup.Comp_id"), QStringLiteral("="),
                                            Variant(LocalData.CompanyID)),
                                   value, false)
            : 0;
        Variant rate = value;
        // The value may come wrapped in arrays, so the first element is taken until a plain value
        // is left: [[20]] becomes [20], then 20. The bounds check ends the loop on an empty array.
        while (VarIsArray(rate) && VarArrayHighBound(rate) >= VarArrayLowBound(rate))
            rate = rate[VarArrayLowBound(rate)];
        if (n != 1 || VarIsNull(rate) || VarToStr(rate).isEmpty()) {
            MessageDlgEx(text("err_GetVATPercent", "Грешка при извличане на ДДС ставка !"), mtError, MsgButtons({mbOK}),
                         0);
            // Caught by the handler below, which reports it; VATPercent keeps its old value.
            throw Exception(QStringLiteral("no VAT posting setup %1/%2").arg(business, product));
        }
        editing(cdsMaster);
        cdsMaster->FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(rate.ToDouble());
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("ExceptionTfEdProtocol.FieldVATPostingGroupOnChange"));
    }
}

// Works out the amounts from the sale value, the purchase value and the rate. The margin already
// includes the VAT, so the tax is extracted from it and not added on top.
void TfEdProtocol::cdsMasterTotalVATOnChange(TField *)
{
    // Without this, a write made by a method that holds the flag would start the calculation in
    // the middle of that method's work.
    if (pblInFieldChange) return;
    TFlag flag(pblInFieldChange, true);
    try {
        editing(cdsMaster);
        auto f = [&](const char *n) { return cdsMaster->FieldByName(QString::fromLatin1(n)); };
        const long double marge =
            static_cast<long double>(f("Sale_TotalVAT")->AsFloat()) - f("Purch_TotalVAT")->AsFloat();
        f("Marge")->SetAsFloat(double(marge));
        // No margin means no tax. With a sale of 100 and a purchase of 120, the -20 just written
        // to Marge is replaced by 0, along with the other three amounts.
        if (marge <= 0) {
            for (const char *n : {"Marge", "TotalValue", "VATValue", "TotalVAT"}) f(n)->SetAsFloat(0);
            return;
        }
        const long double p = static_cast<long double>(f("VATPercent")->AsFloat()) / 100;
        // For a sale of 300, a purchase of 180 and a rate of 20, marge is 120 and p is 0.2, so the
        // base is 120 / 1.2 = 100 and the VAT is 0.2 * 120 / 1.2 = 20. Each amount is rounded to
        // two decimals separately, from the unrounded margin.
        f("TotalValue")->SetAsFloat(RoundUp(marge / (1 + p), 2));
        f("VATValue")->SetAsFloat(RoundUp(p * marge / (1 + p), 2));
        f("TotalVAT")->SetAsFloat(RoundUp(marge, 2));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProtocol.cdsMasterTotalVATOnChange"));
    }
}

void TfEdProtocol::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsDetailAfterInsert(DataSet);
    TFlag flag(pblInFieldChange, true);
    if (TAggregate *last = cdsDetail->Aggregates().Find(QStringLiteral("Agg_Line_No"))) {
        const Variant v = last->Value();
        cdsDetail->FieldByName(QStringLiteral("Line_No"))->SetAsInteger(VarIsNull(v) ? 1 : v.ToInt() + 1);
    }
}

void TfEdProtocol::cdsDetailAfterPost(TDataSet *)
{
    // The flag is lowered here, not raised, so that writing Sale_TotalVAT below sets off
    // cdsMasterTotalVATOnChange. DoRecalcDocument posts lines with the flag up, and without this
    // the header's amounts would not follow.
    TFlag flag(pblInFieldChange, false);
    try {
        TAggregate *sum = cdsDetail->Aggregates().Find(QStringLiteral("Agg_SaleTotalVAT"));
        if (!sum) throw Exception(QStringLiteral("Agg_SaleTotalVAT is missing"));
        editing(cdsMaster);
        const Variant v = sum->Value();
        // The sum covers all the lines, not just the posted one, so posting the same line again
        // doesn't count it twice. A null sum becomes 0.
        cdsMaster->FieldByName(QStringLiteral("Sale_TotalVAT"))
            ->SetAsFloat(RoundUp(VarIsNull(v) ? 0.0 : v.ToDouble(), 2));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProtocol.cdsDetailAfterPost"));
    }
}

bool TfEdProtocol::DoRecalcDocument()
{
    TFlag flag(pblInFieldChange, true);
    try {
        // With no lines there is no post to carry the total to the header. The raised flag also
        // keeps cdsMasterTotalVATOnChange from running, so every dependent amount is zeroed here
        // by hand; Purch_TotalVAT is kept.
        if (!cdsDetail->Active() || cdsDetail->IsEmpty()) {
            editing(cdsMaster);
            for (const char *n : {"Sale_TotalVAT", "Marge", "TotalValue", "VATValue", "TotalVAT"})
                cdsMaster->FieldByName(QString::fromLatin1(n))->SetAsFloat(0);
            return true;
        }
        // Keeps the bound controls from following the cursor through the lines. The normal end and
        // the catch block each switch them back on.
        cdsDetail->DisableControls();
        // Every line is posted again, so the header's sale value follows the lines (each post sums them); a line
        // saved without a number is numbered after the greatest.
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            cdsDetail->Edit();
            // The maximum is read afresh for each line, after the previous one was posted, so
            // lines numbered 1, 0, 0 become 1, 2, 3.
            if (cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsInteger() == 0) {
                const TAggregate *agg = cdsDetail->Aggregates().Find(QStringLiteral("Agg_Line_No"));
                const Variant last = agg ? agg->Value() : Variant::Null();
                cdsDetail->FieldByName(QStringLiteral("Line_No"))->SetAsInteger(VarIsNull(last) ? 1 : last.ToInt() + 1);
            }
            cdsDetail->Post();
        }
        cdsDetail->EnableControls();
    } catch (const std::exception &e) {
        cdsDetail->EnableControls();
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProtocol.DoRecalcDocument"));
    }
    return true;
}

// Posts the protocol on the server and returns its answer; callers take a negative one as failure.
// It starts at -1, so an exception counts as failure too, and its text goes to Why. Why stays
// empty if the server merely answers with a negative number.
int TfEdProtocol::post(QString *Why)
{
    Screen()->SetCursor(crHourGlass);
    int answer = -1;
    try {
        Variant created;
        answer =
            DM->GetServerMethods()->PostProtocol(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), created);
    } catch (const EAbort &) {
        // An abort has its own handler ahead of the general one: the cursor is restored and the
        // abort passed on, with no error text and no refresh.
        Screen()->SetCursor(crDefault);
        throw;
    } catch (const std::exception &e) {
        if (Why) *Why = QString::fromUtf8(e.what());
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProtocol.acPostDocumentExecute"));
    }
    Screen()->SetCursor(crDefault);
    // A posted protocol no longer belongs to the open ones, so this card may be left with no
    // record. The form that opened it is refreshed as well, if it supports IBaseIntf.
    acRefresh->Execute();
    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
    return answer;
}

// Only drops down the button's menu; posting starts from the actions of the menu's items.
void TfEdProtocol::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfEdProtocol::acPostDocumentExecute(TObject *Sender)
{
    TfBaseEditDocument::acPostDocumentExecute(Sender);
    QString why;
    if (post(&why) < 0 && !why.isEmpty()) MessageDlgEx(why, mtError, MsgButtons({mbOK}), 0);
}

void TfEdProtocol::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfBaseEditDocument::acPostAndPrintDocumentExecute(Sender);
    // The Id is read before post(), whose refresh can take the posted record out of cdsMaster,
    // leaving nothing to name the document to print.
    const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    QString why;
    if (post(&why) >= 0)
        PrintPostedDocument(VarArrayOf({Variant(id), Variant::Null()}), QString());
    else if (!why.isEmpty())
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), 0);
}

// ---- the posted protocol ------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfEdPostProtocol,
              "set self Caption=\"Осчетоводен протокол\"\n"
              "object miAnnul: TMenuItem in pmDocument Action=acAnnulDocument\n" PROTOCOL_FIELDS
              "section \"Осчетоводяване\"\n"
              "field PostingDate \"Дата на осчетоводяване\" date\n"
              "field PostingUser_Id \"Осчетоводил\" edit\n"
              "field Annul \"Анулиран\" check\n"
              "field AnnulDate \"Дата на анулиране\" date\n"
              "field AnnulDescription \"Основание за анулиране\" edit Width=320\n"
              "field AnnulUser_Id \"Анулирал\" edit\n");

TfEdPostProtocol::~TfEdPostProtocol() = default;

void TfEdPostProtocol::FormCreate(TObject *Sender)
{
    TfBaseEditPostedDocument::FormCreate(Sender);
    prvAttachDocumentType = 19;
    pblMasterField = QStringLiteral("Protocol_Id");
    ledger::ScrollPages(this, pcMaster);
}

// Asks for a reason and a date, then for confirmation, and has the server annul the protocol. With
// no record, or one already annulled, it returns and leaves the screen open.
void TfEdPostProtocol::acAnnulDocumentExecute(TObject *Sender)
{
    TfBaseEditPostedDocument::acAnnulDocumentExecute(Sender);
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        if (cdsMaster->FieldByName(QStringLiteral("Annul"))->AsInteger() != 0) return;
        QString reason;
        // The date offered first is the posting date, and the user can move it. It matters for the
        // VAT ledger: a March protocol annulled on 10 April stays in March, and its reversal falls
        // in April.
        TDateTime when = cdsMaster->FieldByName(QStringLiteral("PostingDate"))->AsDateTime();
        bool confirmed = false;
        // When AskAnnulment is set it takes the dialog's place and fills in reason and when
        // itself. The confirmation question below is asked either way.
        if (AskAnnulment)
            confirmed = AskAnnulment(reason, when);
        else {
            std::unique_ptr<TfEdAnnulDocument> dialog(new TfEdAnnulDocument(this));
            dialog->eAnnulDate->SetDate(when);
            dialog->eAnnulReason->SetText(QString());
            confirmed = dialog->ShowModal() == mrOk;
            // The dialog is destroyed at the end of this block, so its values are copied out
            // first. A reason made only of spaces becomes empty.
            reason = dialog->eAnnulReason->Text().trimmed();
            when = dialog->eAnnulDate->Date();
        }
        if (confirmed &&
            MessageDlgEx(text("que_AnnulDocument", "Желаете ли да анулирате документа?"), mtConfirmation,
                         MsgButtons({mbYes, mbNo, mbCancel}), 0) == mrYes) {
            Screen()->SetCursor(crHourGlass);
            int answer = -1;
            try {
                answer = DM->GetServerMethods()->AnnulProtocol(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(),
                                                               reason, when);
            } catch (const std::exception &e) {
                Screen()->SetCursor(crDefault);
                MessageDlgEx(QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), 0);
                // Passed on to the outer handler, which reports the error and closes the screen;
                // the refresh below is skipped.
                throw;
            }
            Screen()->SetCursor(crDefault);
            if (answer >= 0) acRefresh->Execute();
        }
        Screen()->SetCursor(crDefault);
        Close();
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdPostProtocol.acAnnulDocumentExecute"));
        Close();
    }
}
