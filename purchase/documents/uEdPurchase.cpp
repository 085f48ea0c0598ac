/*
 * Drives the card of a purchase document that is still being written, from its layout to its
 * posting. The layout text creates the controls and ties their events to the handlers listed after
 * it. New rows get ids and defaults in the AfterInsert handlers, later edits reach the calculation
 * slots bound in AttachDynamicEvents, and GetOwnerData can refuse a document that has no source
 * for its number. Both posting commands run through postDocument: the base's step first, then
 * PostOnServer, printing and the closing message. Parts that differ by kind ask DocumentKind, so
 * cards built on this one share the same path.
 */
#include "purchase/documents/uEdPurchase.h"

#include "base/connection/DataModule.h"
#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uWMSUtils.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/connection/BuiltInTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"

#include <memory>

// Names in this text are a contract with the code: FindComponent looks up btnSetCurrencyFactor and
// the menu items by these strings, and a renamed one is skipped without a message. A handler on an
// "on" line also needs its SCREEN_HANDLER entry at the end. The six invisible edtVendor boxes
// carry a vendor document's values; the number's box alone has an OnChange, so it has to be filled
// last for the others to be read with it.
CORVAN_DIALOG(TfEdPurchase,
              "the purchase document card the kinds cards derive from, opened by FormID from a document chain", R"~(
set pDetailHolder Height=230
set pMainHolder Top=10000
set acAppendDetail ShortCut=Ins
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Документ"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
field N_SubDocument_Code "Подвид документ" edit
field N_SubDocument_Name "Име на подвид" edit
field N_Contragent_Code "Код на доставчик" selector
field N_Contragent_Name "Име на доставчик" edit Width=320
field N_Contragent_Bulstat "ЕИК" edit
field N_Contragent_VATRegistrationNo "ДДС номер" edit
field VendorInvoiceNo "Фактура на доставчика" edit
section "Плащане"
field PayMethod_Id "Начин на плащане" edit
field Currency_Id "Валута" edit
field CurrencyFactor "Курс" number
object btnSetCurrencyFactor: TButton in tsMainData Action=acSetCurrencyFactor Width=24 Height=22 \
    Hint="Промяна на курса на валутата" ShowHint=true
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue "Стойност без ДДС" number
field TotalVat "Стойност с ДДС" number
tab pcMaster tsFinanceData "Финансови данни"
field DueDate "Падеж" date
field PayTerm_Id "Условие за плащане" edit
field VatValue "ДДС" number
field TotalValue_LCY "Стойност без ДДС (лв.)" number
field TotalVAT_LCY "Стойност с ДДС (лв.)" number
field DoNotIncInVATLedger "Не се включва в дневника за покупки" check
tab pcMaster tsAdditionalData "Други данни"
field AbsoluteNo "Абсолютен номер" edit
field BusinessGroup_Id "Бизнес група" edit
field User_Id "Отговорен потребител" edit
field CustomsDeclarationNo "Митническа декларация" edit
field VendorShipmentNo "Стокова разписка на доставчика" edit
field VendorOrderNo "Поръчка на доставчика" edit
field ExpectedReceiptDate "Очаквана дата на доставка" date
field RequestedReceiptDate "Желана дата на доставка" date
field SalesPerson_Id "Търговец" edit
field Series_Id "Серия" edit
field Comment "Забележка" memo
field C_User_Id "Потребител" edit
field C_Datetime "Последна промяна" edit
object lblLedgerSubjectType: TLabel in tsAdditionalData Caption="Описание ДДС дневник" Left=8 Top=440 Width=160
object cbxLedgerSubjectType: TComboBox in tsAdditionalData Left=180 Top=436 Width=200 Height=24 \
    Hint="Описание ДДС дневник" ShowHint=true
on cbxLedgerSubjectType.OnChange cbxLedgerSubjectTypeChange
set acPostDocument Hint="Осчетоводяване на документа"
set acPostAndPrintDocument Caption="Осчетоводяване и печат"
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alRight Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
object acGetDocFromVendor: TAction in AcListBase Caption="Изтегляне на документ"
object miGetDocFromVendor: TMenuItem in pmDocument Action=acGetDocFromVendor
object acItemChargeAssigment: TAction in AcListBase Caption="Разпределение на доп. разходи"
object miItemChargeAssigment: TMenuItem in pmLine Action=acItemChargeAssigment
on acItemChargeAssigment.OnExecute acItemChargeAssigmentExecute
object acGenerateProtocol: TAction in AcListBase Caption="Генериране на протокол"
object miGenerateProtocol: TMenuItem in pmDocument Action=acGenerateProtocol
on acGenerateProtocol.OnExecute acGenerateProtocolExecute
object acSendForCheck: TAction in AcListBase Caption="Изпрати за проверка"
object miSendForCheckSep: TMenuItem in pmDocument Caption="-"
object miSendForCheck: TMenuItem in pmDocument Action=acSendForCheck
on acSendForCheck.OnExecute acSendForCheckExecute
on pmDocument.OnPopup pmDocumentPopup
object edtVendorDocDate: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorDueDate: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorPayMethod: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorCurrency: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorComment: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
object edtVendorDocNo: TEdit in pMainHolder Left=0 Top=0 Width=10 Height=10 Visible=false
on acGetDocFromVendor.OnExecute acGetDocFromVendorExecute
on edtVendorDocNo.OnChange edtVendorDocNoChange
)~",
              {SCREEN_HANDLER(TfEdPurchase, btnPostClick), SCREEN_HANDLER(TfEdPurchase, acGetDocFromVendorExecute),
               SCREEN_HANDLER(TfEdPurchase, edtVendorDocNoChange), SCREEN_HANDLER(TfEdPurchase, acSendForCheckExecute),
               SCREEN_HANDLER(TfEdPurchase, acItemChargeAssigmentExecute),
               SCREEN_HANDLER(TfEdPurchase, acGenerateProtocolExecute),
               SCREEN_HANDLER(TfEdPurchase, cbxLedgerSubjectTypeChange),
               SCREEN_HANDLER(TfEdPurchase, pmDocumentPopup)});

namespace {

// The header totals the lines' aggregates give after each posted line (the recalculation on save replaces them)
// and the highest line number, which a new line follows.
const std::pair<const char *, const char *> kAggregates[] = {{"Agg_Line_No", "MAX(Line_No)"},
                                                             {"Agg_TotalValue", "SUM(TotalValue)"},
                                                             {"Agg_TotalVat", "SUM(TotalVAT)"},
                                                             {"Agg_TotalValue_LCY", "SUM(TotalValue_LCY)"},
                                                             {"Agg_TotalVat_LCY", "SUM(TotalVAT_LCY)"}};

// The side panel's items: caption, kind, Tag; the links are read-only.
struct TPanelItem {
    const char *caption;
    TPropertyType type;
    // Tells apart the items of one panel; both panels start again at 0, so a tag means nothing
    // without its panel. It is not the display position: "История" stands fourth among the
    // vendor's items with tag 2.
    int tag;
    bool link;
};

// The order here is the order on screen, as the items are added one after another. Code that looks
// for an item should go by its tag, which stays the same when a line is moved.
const TPanelItem kVendorItems[] = {{"Карта", ptText, 0, true},
                                   {"Разполагаем кредит", ptText, 1, false},
                                   {"Просрочени задължения", ptFloat, 3, false},
                                   {"История", ptText, 2, true},
                                   {"Аванс. плащ.(без ДДС)", ptText, 4, false}};
// The function keys in these captions are plain text; this table binds no key, so changing a
// shortcut means changing its caption here as well.
const TPanelItem kItemItems[] = {{"Карта (F11)", ptText, 0, true},
                                 {"История (F10)", ptText, 1, true},
                                 {"Нал. по обекти (F12)", ptFloat, 2, false},
                                 {"Заменими артикули", ptFloat, 3, false},
                                 {"Цени", ptFloat, 4, false},
                                 {"Отстъпки", ptFloat, 5, false},
                                 {"Свободно количество", ptFloat, 6, false},
                                 {"Количество на поръчка", ptFloat, 7, false}};

}   // namespace

// The base's step comes first, because the rate's field editor and the side panel are looked up
// right after it. Each lookup is tested, so a card without the button, the rate field or its
// editor opens without the placement.
void TfEdPurchase::FormCreate(TObject *Sender)
{
    TfEdBasePurchDocument::FormCreate(Sender);
    // A purchase document's attachments are filed under document type 1.
    prvAttachDocumentType = 1;
    // "$" stands right of the rate's editor.
    if (auto *dollar = dynamic_cast<TControl *>(FindComponent(QStringLiteral("btnSetCurrencyFactor"))))
        if (const TFieldLine *rate = FieldLine(QStringLiteral("CurrencyFactor")))
            if (auto *editor = dynamic_cast<TControl *>(rate->Editor)) {
                // The parent is changed before the bounds, since Left and Top count from the
                // parent. With the editor at Left 100 and Width 80 the button lands at 184, as
                // high as the editor.
                dollar->SetParent(editor->Parent());
                dollar->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
            }
    // A card without the side panel is finished here, so set-up that does not concern the panel
    // belongs above this line.
    if (!ibFloat) return;
    // Emptied first, so that the two panels added below are the only ones and none appears twice.
    ibFloat->ClearPanels();
    // The second parameter is generic because the two tables differ in length and so in type; the
    // range loop takes the size from the array itself.
    const auto fill = [](TInspectorPanel *panel, const auto &items) {
        for (const TPanelItem &i : items) {
            TInspectorItem *item = panel->AddItem(QString::fromUtf8(i.caption), i.type);
            item->SetTag(i.tag);
            item->SetReadOnly(i.link);
        }
    };
    fill(ibFloat->AddPanel(QStringLiteral("Доставчици")), kVendorItems);
    fill(ibFloat->AddPanel(QStringLiteral("Артикул")), kItemItems);
}

void TfEdPurchase::FormShow(TObject *Sender)
{
    TfEdBasePurchDocument::FormShow(Sender);
    // The posted invoice's print right is checked under its card's id.
    pblPostForm_id = 10021;
    // The ledger description as the last line of its page, in the editors' column.
    PlaceLastOnPage(dynamic_cast<TControl *>(FindComponent(QStringLiteral("lblLedgerSubjectType"))),
                    cbxLedgerSubjectType.get());
    // The list of descriptions is an extra to the card: when it cannot be filled the reason is
    // logged and the card still opens.
    try {
        FillLedgerSubjectTypes(cbxLedgerSubjectType.get());
    } catch (const EAbort &) {
        // An EAbort is a silent cancel and goes on to whoever called; caught by the general clause
        // below it would be logged as an error and the cancelled step would carry on.
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdPurchase.FormShow");
    }
}

void TfEdPurchase::cbxLedgerSubjectTypeChange(TObject *)
{
    // The description chosen goes into the header (the document goes into edit); the list's own filling writes nothing.
    try {
        LedgerSubjectTypeChosen(cbxLedgerSubjectType.get());
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdPurchase.cbxLedgerSubjectTypeChange");
    }
}

// Runs the base's step for the changed field and then brings the side panel up to date with it.
// The base's step stands outside the try, so its exceptions reach the caller, while a failure of
// the panel is just logged.
void TfEdPurchase::CodeOnChange(TField *Sender)
{
    // While another field change is being worked through, neither the base's step nor the panel
    // runs. This keeps a value written by one handler from starting the chain again.
    if (pblInFieldChange) return;
    TfEdBasePurchDocument::CodeOnChange(Sender);
    try {
        GetPanelDetailsDetail();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdPurchase.CodeOnChange");
    }
}

// Adds a question before the document's vendor is changed. A negative result means the selection
// is refused; other values are the base's and go back as they came.
int TfEdPurchase::SetSelectorAction(TField *Sender)
{
    int result = TfEdBasePurchDocument::SetSelectorAction(Sender);
    try {
        // The base's refusal stands without a question, and fields of the lines are not asked
        // about, since the vendor belongs to the header.
        if (result < 0 || !Sender || Sender->DataSet() != cdsMaster) return result;
        const QString name = Sender->FieldName();
        // The vendor can be reached through its id or its code field, so both names lead to the
        // question; field names are compared without regard to case.
        if (name.compare(QLatin1String("Contragent_Id"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("N_Contragent_Code"), Qt::CaseInsensitive) != 0)
            return result;
        // The built-in text is handed over as the default and is used directly when there is no
        // data module, so the question has words in both cases.
        const QString builtIn = BuiltInText(QStringLiteral("queChangeContragent"));
        const QString asked = DM ? DM->GetMessageText(QStringLiteral("queChangeContragent"), builtIn) : builtIn;
        // Anything other than Yes refuses the change, closing the box included. If asking itself
        // fails, the error is logged and result still holds the base's answer.
        if (MessageDlgEx(asked, mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes) result = -1;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdPurchase.SetSelectorAction");
    }
    return result;
}

// Opens the assignment screen for the current line. The line's values travel as defaults for new
// shares, and a filter limits the screen to the shares this line already has.
void TfEdPurchase::acItemChargeAssigmentExecute(TObject *)
{
    try {
        TField *type = cdsDetail && cdsDetail->Active() ? cdsDetail->FindField(QStringLiteral("Type")) : nullptr;
        // Only a line of type 3 can be spread. A closed or empty line set gets the same message as
        // a line of another type.
        if (!type || cdsDetail->IsEmpty() || type->AsInteger() != 3) {
            const QString builtIn = BuiltInText(QStringLiteral("inf_SelectItemCharge"));
            MessageDlgEx(DM ? DM->GetMessageText(QStringLiteral("inf_SelectItemCharge"), builtIn) : builtIn,
                         mtInformation, MsgButtons({mbOK}), HelpContext());
            return;
        }
        // A field the header does not have gives Null instead of an exception, so the screen still
        // opens with that default left empty.
        const auto master = [this](const char *name) {
            TField *f = cdsMaster->FindField(QString::fromLatin1(name));
            return f ? f->Value() : Variant::Null();
        };
        const auto line = [this](const char *name) {
            TField *f = cdsDetail->FindField(QString::fromLatin1(name));
            return f ? f->Value() : Variant::Null();
        };
        const QString id = VarToStr(master("Id")), lineId = VarToStr(line("Id"));
        // The charge screen of the line (10600), its shares written on this document's lines.
        TDefaultValues defaults;
        defaults.append({QStringLiteral("TableName"), Variant(QStringLiteral("D_PurchaseLine"))});
        defaults.append({QStringLiteral("Document_Id"), Variant(id)});
        // The same id goes in as Document_Id above and here: the document that carries the charge
        // is also the one whose lines receive it.
        defaults.append({QStringLiteral("AppliesToDoc_Id"), Variant(id)});
        defaults.append({QStringLiteral("AppliesToDocType"), master("DocumentType")});
        // The line's whole value in local currency is passed, not a price for one piece: a line of
        // 4 at 25 without discount gives 100, with the quantity 4 sent beside it.
        defaults.append({QStringLiteral("UnitCost"), line("TotalValue_LCY")});
        defaults.append({QStringLiteral("Contragent_Id"), master("Contragent_Id")});
        defaults.append({QStringLiteral("EntryType"), Variant(0)});
        defaults.append({QStringLiteral("ItemCharge_Id"), line("Code")});
        defaults.append({QStringLiteral("Quantity"), line("Quantity")});
        defaults.append({QStringLiteral("DocumentLine_Id"), Variant(lineId)});
        // Document and line in the filter are the same values as in the defaults above, so a share
        // added on the screen also belongs to the set it shows. Change the two together.
        const Variant restrict =
            FilterRows()
                .Where(QStringLiteral("D_ItemChargeAssignment.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("D_ItemChargeAssignment.Document_ID"), QStringLiteral("="), id)
                .And(QStringLiteral("D_ItemChargeAssignment.DocumentLine_Id"), QStringLiteral("="), lineId);
        RequestForm(10600, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr, defaults, this, this);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdPurchase.acItemChargeAssigmentExecute");
    }
}

namespace {

// A message's text, its built-in text or Fallback when the server has none.
QString messageOr(const char *key, const QString &fallback)
{
    const QString builtIn = BuiltInText(QString::fromLatin1(key));
    return MessageTextOr(QString::fromLatin1(key), builtIn.isEmpty() ? fallback : builtIn);
}

// The values of one row of a read's answer (a row of one column is the value itself).
QList<Variant> valuesOf(const Variant &v)
{
    QList<Variant> out;
    // A single value, Null included, becomes a list of one, so callers can index the answer in the
    // same way whether one column or several were read.
    if (!VarIsArray(v)) {
        out << v;
        return out;
    }
    // The loop takes the bounds from the array itself instead of assuming that it starts at 0.
    for (int i = VarArrayLowBound(v); i <= VarArrayHighBound(v); ++i) out << Variant(v[i]);
    return out;
}

}   // namespace

// Saves the invoice, finds the copy template and the company's VAT groups, opens a new protocol
// with defaults and has it copy the invoice, then closes this card. The checks come before the
// protocol is opened, so a missing template or group leaves no half-filled screen behind.
void TfEdPurchase::acGenerateProtocolExecute(TObject *)
{
    // The two form ids serve twice: as source and target they find the copy template, and they
    // also name the screen to open and the kind of document copied from.
    constexpr int kInvoiceFormId = 10011, kProtocolFormId = 11001;
    const QString proc = QStringLiteral("TfEdPurchase.acGenerateProtocolExecute");
    // One way out for the refusals: the cursor is put back before the box appears, and the text
    // shown is also logged. It returns nothing, so "return refuse(...)" ends the handler at once.
    auto refuse = [this, &proc](const QString &why) {
        ::Screen()->SetCursor(crDefault);
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), HelpContext());
        TELException(why, proc);
    };
    try {
        // A failed save has said why; the protocol copies the invoice as the server holds it.
        if (acSave) acSaveExecute(acSave.get());
        // Without a connection the handler ends here, before the hourglass is set, so there is no
        // cursor to put back.
        if (!DM || !DM->GetServerMethods()) return;
        TrdmCorvanClient *server = DM->GetServerMethods();
        ::Screen()->SetCursor(crHourGlass);
        Variant found;
        // The last argument asks for the answer as a list of rows, which is why the code below
        // takes the first element as a row; the read of C_GLSetup passes false and gets the row
        // itself.
        const int n = server->RequestValue(
            0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="),
                       Variant(kInvoiceFormId))
                .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="),
                     Variant(kProtocolFormId))
                .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
            found, true);
        QString templateId;
        // Exactly one template is accepted. With two rows for the same pair of forms templateId
        // stays empty, as nothing here says which to use, and the refusal below follows.
        if (n == 1 && VarIsArray(found))
            templateId = VarToStr(valuesOf(Variant(found[VarArrayLowBound(found)])).value(0)).trimmed();
        // Covers no template, several templates and a template with a blank id alike; the message
        // joins three texts, one to a line.
        if (templateId.isEmpty())
            return refuse(messageOr("err_NotFountCopyTemplate", QStringLiteral("Не е намерен шаблон за копиране!")) +
                          QStringLiteral("\r\n") +
                          messageOr("err_NoUniqueRecord", QStringLiteral("Не е намерен уникален запис!")) +
                          QStringLiteral("\r\n") +
                          messageOr("inf_CallSystemAdministrator",
                                    QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на "
                                                   "проблема!")));
        Variant setup;
        // The ledger setup is keyed by the company, so its Id is compared with the company's id
        // and one row at the most is expected.
        const int m = server->RequestValue(
            0, QStringLiteral("C_GLSetup"), QStringLiteral("VATBus_PostingGroup,VATProd_PostingGroup"),
            FilterRows().Where(QStringLiteral("C_GLSetup.Id"), QStringLiteral("="), LocalData.CompanyID), setup, false);
        // When the read does not give one row the list stays empty, and value() then returns an
        // empty Variant for an index that is not there. Both names come out blank and the next
        // test refuses, with no separate check for a failed read.
        const QList<Variant> groups = m == 1 ? valuesOf(setup) : QList<Variant>();
        const QString vatBus = VarToStr(groups.value(0)).trimmed(), vatProd = VarToStr(groups.value(1)).trimmed();
        if (vatBus.isEmpty() || vatProd.isEmpty())
            return refuse(messageOr("err_GLSetupNoPostingGroupInfo",
                                    QStringLiteral("В настройката на главната книга няма ДДС групи за "
                                                   "осчетоводяване.")));
        // The third member splits the defaults into two sets. The currency and the VAT business
        // group go into both, the prices-with-VAT flag into set 0, the discounts and the VAT
        // product group into set 1.
        TDefaultValues defaults;
        defaults.append({QStringLiteral("Currency_Id"), Variant(LocalData.LocalCurrency), 0});
        defaults.append({QStringLiteral("Currency_Id"), Variant(LocalData.LocalCurrency), 1});
        defaults.append({QStringLiteral("PriceIncludingVAT"), Variant(0), 0});
        defaults.append({QStringLiteral("AllowInvoiceDiscount"), Variant(0), 1});
        defaults.append({QStringLiteral("LineDiscount_Percent"), Variant(0), 1});
        defaults.append({QStringLiteral("VATBuspostGroup_Id"), Variant(vatBus), 1});
        defaults.append({QStringLiteral("VATProdPostGroup_Id"), Variant(vatProd), 1});
        defaults.append({QStringLiteral("VATBusPostGroup_Id"), Variant(vatBus), 0});
        RequestForm(kProtocolFormId, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults,
                    nullptr, this);
        // The new card is looked up among the open forms by its caller, which is this card; the
        // search stops at the first match.
        IBaseIntf *protocol = nullptr;
        for (int i = 0; i < ::Screen()->FormCount() && !protocol; ++i)
            if (auto *b = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i)); b && b->GetFormCaller() == this)
                protocol = b;
        // Nothing came up, so the invoice stays open and the user is told so.
        if (!protocol)
            return refuse(QStringLiteral("Протоколът за покупка (%1) не може да се отвори: документът остава "
                                         "отворен.")
                              .arg(kProtocolFormId));
        TField *id = cdsMaster->FindField(QStringLiteral("Id"));
        // The protocol fills itself by reading the invoice by its id through the template, which
        // is why the document had to be saved at the start.
        protocol->ProcessCopyData(id ? id->AsString() : QString(), templateId, kInvoiceFormId, false, true, nullptr);
        // The link back is cut before this card closes, or the protocol would keep pointing at a
        // form that is gone.
        protocol->SetFormCaller(nullptr);
        ::Screen()->SetCursor(crDefault);
        Close();
    } catch (const EAbort &) {
        ::Screen()->SetCursor(crDefault);
        // The cursor is restored before the cancel is passed on, because the code after the try is
        // not reached.
        throw;
    } catch (const std::exception &e) {
        ::Screen()->SetCursor(crDefault);
        TELException(QString::fromUtf8(e.what()), proc);
    }
}

void TfEdPurchase::acSendForCheckExecute(TObject *)
{
    TField *id = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
    // A document that is not open or has no id yet cannot be named to the warehouse, so the
    // command does nothing.
    if (!id || id->AsString().trimmed().isEmpty()) return;
    SendDocumentForCheck(this, id->AsString().trimmed(), 3, 0, 0);
}

// Visibility is settled at each opening of the menu, from the settings and the kind of document at
// that moment. The separator goes with its command, or a lone line would be left in the menu.
void TfEdPurchase::pmDocumentPopup(TObject *)
{
    // The warehouse check is offered only where the workstation works with the warehouse management.
    for (const char *name : {"miSendForCheck", "miSendForCheckSep"})
        if (auto *item = dynamic_cast<TMenuItem *>(FindComponent(QString::fromLatin1(name))))
            item->SetVisible(LocalData.UseWMS);
    // A protocol is generated from an invoice: the other kinds' cards built on this one offer none.
    if (auto *item = dynamic_cast<TMenuItem *>(FindComponent(QStringLiteral("miGenerateProtocol"))))
        item->SetVisible(DocumentKind() == 2);
}

// Fills a new header after the base has done so. Most fields are written only while they are Null,
// so values the base set are kept; DocumentType is the exception and is set in any case, because
// the card decides the kind.
void TfEdPurchase::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdBasePurchDocument::cdsMasterAfterInsert(DataSet);
    try {
        // The id is needed at once, not at the save: new lines copy it into their Master_Id.
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        // The local currency's factor and a purchase invoice's kind, as the table's defaults.
        for (const auto &[name, value] :
             {std::pair<const char *, int>{"CurrencyFactor", 1}, {"PriceIncludingVAT", 0}, {"CheckStatus", 0}})
            if (TField *f = DataSet->FindField(QString::fromLatin1(name)); f && f->IsNull()) f->SetAsInteger(value);
        // The screen's kind of document (an invoice here).
        if (TField *kind = DataSet->FindField(QStringLiteral("DocumentType"))) kind->SetAsInteger(DocumentKind());
        if (TField *date = DataSet->FindField(QStringLiteral("DocumentDate")); date && date->IsNull())
            date->SetAsDateTime(Date());
        // The server is asked only when no series has been set yet, which spares a request for
        // headers that come with one.
        if (TField *series = DataSet->FindField(QStringLiteral("Series_Id")); series && series->IsNull()) {
            const QString own = companyPurchaseSeries();
            // Without a series of the company the field stays Null; GetOwnerData then stops the
            // document unless a number has been typed.
            if (!own.isEmpty()) series->SetAsString(own);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdPurchase.cdsMasterAfterInsert");
    }
}

QString TfEdPurchase::PurchaseSeriesPrefix()
{
    return QStringLiteral("PUR");
}

// Looks for an active series of the company whose id begins with the kind's prefix. An empty
// string stands for every failure, be it no connection, no match or an error code, and the caller
// then leaves the field alone.
QString TfEdPurchase::companyPurchaseSeries()
{
    if (!DM || !DM->GetServerMethods()) return QString();
    Variant value;
    // The percent sign is added here, so the prefix must come without it: a prefix "ABC" matches
    // "ABC1" but not "XABC".
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("N_Series.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("N_Series.Active"), QStringLiteral("="), 1)
            .And(QStringLiteral("N_Series.Id"), QStringLiteral("LIKE"), SeriesPrefix() + QStringLiteral("%"));
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Series"), QStringLiteral("Id"), filter, value,
                                             false) <= 0)
        return QString();
    return VarToStr(value).trimmed();
}

// Stops a document that has neither a number nor a series to draw one from, before the base
// gathers its data. Either of the two is enough: a typed number with no series passes.
int TfEdPurchase::GetOwnerData(Variant &OwnerData)
{
    TField *number = cdsMaster ? cdsMaster->FindField(QStringLiteral("DocumentNo")) : nullptr;
    TField *series = cdsMaster ? cdsMaster->FindField(QStringLiteral("Series_Id")) : nullptr;
    if (number && series && cdsMaster->Active() && number->AsString().trimmed().isEmpty() &&
        series->AsString().trimmed().isEmpty()) {
        // The reason is kept in pblSaveError as well as shown, since an import gets no message box
        // and the field is then where the text can be read.
        pblSaveError = QStringLiteral("Документът няма серия за номера: фирмата няма активна серия за документи за "
                                      "доставка (%1...). Документът не е записан.")
                           .arg(SeriesPrefix());
        if (!pblIsImport) MessageDlgEx(pblSaveError, mtError, MsgButtons({mbOK}), 0);
        TELException(pblSaveError, "TfEdPurchase.GetOwnerData");
        OwnerData = Variant::Null();
        // The negative result is the refusal, and OwnerData is cleared first so that no earlier
        // content is taken for an answer.
        return -1;
    }
    return TfEdBasePurchDocument::GetOwnerData(OwnerData);
}

void TfEdPurchase::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfEdBasePurchDocument::cdsDetailAfterOpen(DataSet);
    if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet); cds && DataSet == cdsDetail) try {
            // Each aggregate is looked up by name before it is added, so opening the lines again
            // does not create a second set.
            for (const auto &[name, expression] : kAggregates)
                if (!cds->Aggregates().Find(QString::fromLatin1(name))) {
                    TAggregate *agg = cds->Aggregates().Add();
                    agg->SetAggregateName(QString::fromLatin1(name));
                    agg->SetExpression(QString::fromLatin1(expression));
                    agg->SetActive(true);
                }
            // The data set's own switch must be on as well: an aggregate that is active by itself
            // is not calculated without it.
            cds->SetAggregatesActive(true);
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), "TfEdPurchase.cdsDetailAfterOpen");
        }
}

// Gives a new line its id, company, link to the header and type after the base's step. As in the
// header, only Null fields are written, so values already on the line survive.
void TfEdPurchase::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdBasePurchDocument::cdsDetailAfterInsert(DataSet);
    if (DataSet != cdsDetail) return;
    if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
    // Without this link the line would belong to no document. FieldByName is used for the header's
    // id on purpose of certainty: it raises an error when the field is missing, where FindField
    // would return null.
    if (TField *master = DataSet->FindField(QStringLiteral("Master_Id")); master && master->IsNull())
        master->SetValue(cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
    // A line starts as type 1, so the charge assignment, which wants type 3, is refused until the
    // type is changed.
    if (TField *type = DataSet->FindField(QStringLiteral("Type")); type && type->IsNull()) type->SetAsInteger(1);
}

// Ties the fields to their calculation steps, after the base has bound its own. Header and lines
// have separate tables, and a data set that is neither gets just the base's bindings.
void TfEdPurchase::AttachDynamicEvents(TDataSet *DS)
{
    TfEdBasePurchDocument::AttachDynamicEvents(DS);
    using B = TfEdBasePurchDocument;
    if (DS == cdsMaster) {
        // The payment term and the document date share one slot, so a change of either runs the
        // same step.
        const std::pair<const char *, TFieldSlot> header[] = {{"DocSubType_Id", &B::SubDocTypeFieldOnChange},
                                                              {"Currency_Id", &B::CurrencyOnChange},
                                                              {"PayTerm_Id", &B::PayTermOnChange},
                                                              {"DocumentDate", &B::PayTermOnChange},
                                                              {"PriceIncludingVAT", &B::PriceIncudingVATOnChange},
                                                              {"BusinessGroup_Id", &B::BusinessGroupOnChange}};
        for (const auto &[name, slot] : header) BindFieldChange(DS, name, slot);
    } else if (DS == cdsDetail) {
        // The direct cost and the discount percent share LineDiscountOnChange, while the discount
        // amount has a slot of its own. A new column that should start a recalculation needs a row
        // here; a column left out has no handler bound by this table.
        const std::pair<const char *, TFieldSlot> lines[] = {{"Quantity", &B::QuantityOnChange},
                                                             {"DirectUnitCost_ACY", &B::LineDiscountOnChange},
                                                             {"LineDiscount", &B::LineDiscountOnChange},
                                                             {"LineDiscountAmount", &B::LineDiscountAmountOnChange},
                                                             {"TotalPrice", &B::TotalPriceOnChange},
                                                             {"UnitCost_ACY", &B::UnitCost_ACYOnChange},
                                                             {"UnitCost_LCY", &B::UnitCost_LCYOnChange},
                                                             {"Code", &B::CodeOnChange},
                                                             {"Measure_Id", &B::MeasureOnChange},
                                                             {"QtyPerUnitOfMeasure", &B::QtyPerUnitOfMeasureOnChange},
                                                             {"IndirectCostPercent", &B::IndirectCostPercentOnChange},
                                                             {"AllowInvoiceDisc", &B::AllowInvoiceDiscOnChange},
                                                             {"InvDiscAmount", &B::InvDiscAmountOnChange},
                                                             {"VATProdPostGroup_Id", &B::VATProdPostingGroupOnChange},
                                                             {"GenProdPostGroup_Id", &B::GenProdPostingGroupOnChange},
                                                             {"VATBusPostGroup_Id", &B::VATBusPostingGroupOnChange}};
        for (const auto &[name, slot] : lines) BindFieldChange(DS, name, slot);
    }
}

// The button posts nothing itself: it drops its menu, whose two items start the posting.
void TfEdPurchase::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfEdPurchase::CustomUpdateActionState()
{
    TfEdBasePurchDocument::CustomUpdateActionState();
    // Posting needs an open header with a record in it. This runs after the base's step, so the
    // states set below replace whatever the base gave these actions.
    const bool has = cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty();
    if (acPostDocument) acPostDocument->SetEnabled(has);
    if (acPostAndPrintDocument) acPostAndPrintDocument->SetEnabled(has);
    // Only an invoice is downloaded from a vendor; the other kinds built on this screen show no such command.
    if (acGetDocFromVendor) {
        acGetDocFromVendor->SetVisible(DocumentKind() == 2);
        acGetDocFromVendor->SetEnabled(has && DocumentKind() == 2);
    }
}

void TfEdPurchase::acGetDocFromVendorExecute(TObject *)
{
    // The six boxes are told apart by their position in the braces, so this list and the one in
    // edtVendorDocNoChange must keep the same order.
    ChooseVendorDocument({edtVendorDocDate.get(), edtVendorDueDate.get(), edtVendorPayMethod.get(),
                          edtVendorCurrency.get(), edtVendorComment.get(), edtVendorDocNo.get()});
}

void TfEdPurchase::edtVendorDocNoChange(TObject *)
{
    // Reached when the number's box changes; the other five are read at that moment and must
    // already hold the values of the same document.
    TakeVendorDocument({edtVendorDocDate.get(), edtVendorDueDate.get(), edtVendorPayMethod.get(),
                        edtVendorCurrency.get(), edtVendorComment.get(), edtVendorDocNo.get()});
}

// The one step of posting that names the server's routine. A negative result counts as a refusal;
// on success Created holds the answer that printing and the closing message read.
int TfEdPurchase::PostOnServer(const QString &Id, Variant &Created)
{
    return DM->GetServerMethods()->PostPurchase(Id, Created);
}

void TfEdPurchase::acPostDocumentExecute(TObject *Sender)
{
    postDocument(false, Sender);
}

void TfEdPurchase::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postDocument(true, Sender);
}

// The common path of both posting commands. It passes the warehouse gate, runs the base's step,
// posts on the server, prints if asked, offers the change dialog, then refreshes the caller,
// reports the number and closes. A refused posting leaves the card open.
void TfEdPurchase::postDocument(bool AndPrint, TObject *Sender)
{
    // The log entry carries the class name of the running card, so a card derived from this one is
    // logged under its own name.
    const QString proc = QStringLiteral("%1.%2").arg(ClassName(),
                                                     AndPrint ? QStringLiteral("acPostAndPrintDocumentExecute")
                                                              : QStringLiteral("acPostDocumentExecute"));
    // A document in a warehouse check under way is not posted (the gate says why).
    if (!DocumentCheckIsDone(cdsMaster)) return;
    // A function and not a value, because the id is read at two moments: before the base's step
    // for the dimension check and again after it.
    const auto id = [this] {
        TField *f = cdsMaster->FindField(QStringLiteral("Id"));
        return f ? f->AsString().trimmed() : QString();
    };
    if (AndPrint) {
        // With printing the account dimensions are checked before the base's step; without it the
        // check waits until the save is done, further down.
        if (!CheckForAccountDimension(id(), 0, 0)) return;
        TfEdBasePurchDocument::acPostAndPrintDocumentExecute(Sender);
    } else {
        TfEdBasePurchDocument::acPostDocumentExecute(Sender);
        // Nothing is posted after a save that failed: the typed changes would be lost.
        if (!pblSuccessSave && acSave && acSave->Enabled()) return;
    }
    // Read after the base's step, so it is the id of the document as it now stands.
    const QString docId = id();
    if (docId.isEmpty()) return;
    TField *direct = cdsMaster->FindField(QStringLiteral("DirectPay"));
    TField *total = cdsMaster->FindField(QStringLiteral("TotalVat"));
    TField *totalLcy = cdsMaster->FindField(QStringLiteral("TotalVAT_LCY"));
    // Counts as paid in cash when DirectPay is 1 and the total is not zero. It is worked out here
    // together with the sum, while the header still shows the document that is about to be posted.
    const bool cash = direct && direct->AsInteger() == 1 && total && total->AsFloat() != 0;
    const double paidOut = totalLcy ? ChangeAmount(totalLcy->AsFloat()) : 0.0;
    Variant created;
    // Starts as a failure, so an exception before PostOnServer returns is treated as a refusal by
    // the code after the try.
    int result = -1;
    ::Screen()->SetCursor(crHourGlass);
    try {
        // Asked on the plain path alone, since the printing path has asked already; a second
        // question for the same document is avoided.
        if (!AndPrint && !CheckForAccountDimension(docId, 0, 0)) {
            ::Screen()->SetCursor(crDefault);
            return;
        }
        result = PostOnServer(docId, created);
        if (result >= 0) {
            // By now result is set, so an error raised while printing or in the dialog below is
            // shown, yet the document still counts as posted and the card goes on to close.
            if (AndPrint) printPosted(created);
            // Two conditions: the workstation's setting asks for the dialog, and the document was
            // paid in cash.
            if (LocalData.ChangeCalculation && cash) {
                std::unique_ptr<TfChangeCalculation> dialog(new TfChangeCalculation(this));
                // Total and cash start with the same sum, for example 120 and 120, which stands
                // for an exact payment until the user types another amount.
                dialog->edTotal->SetValue(paidOut);
                dialog->edCash->SetValue(paidOut);
                dialog->ShowModal();
            }
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // The server's refusal: shown and logged, nothing was posted.
        const QString why = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).Message()
                                                                : QString::fromUtf8(e.what());
        TELException(why, proc);
        ::Screen()->SetCursor(crDefault);
        // The cursor is put back just above, since the box waits for the user and would otherwise
        // show under an hourglass.
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), HelpContext());
    }
    ::Screen()->SetCursor(crDefault);
    // Called after a refusal too, with Null in place of the server's answer, so the step has to be
    // able to take both.
    AfterPostDocument(result >= 0 ? created : Variant::Null(), false);
    if (result < 0) {
        if (AndPrint) try {
                // After a refusal on the printing path the card is read again; if that fails as
                // well, the error is only logged, as the user has already seen the refusal.
                acRefresh->Execute();
            } catch (const std::exception &e) {
                TELException(QString::fromUtf8(e.what()), proc);
            }
        // The card stays open, so the cause can be put right and the posting tried again.
        return;
    }
    // The screen that opened the card is refreshed while this card still exists, because the
    // caller is reached through it. A caller without IBaseIntf is passed over.
    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
    // The posted document lives in its posted table from now on: the card, which edits documents being written,
    // says under which number it was posted and closes (read again it would show an empty record).
    QString number = VarIsArray(created) && VarArrayHighBound(created) - VarArrayLowBound(created) >= 3
        ? VarToStr(created[VarArrayLowBound(created) + 3]).trimmed()
        : QString();
    // The number is the fourth element of the answer: with bounds 0 to 3 the difference is 3 and
    // element 3 is read. A shorter answer or a blank element falls back to the number on the card.
    if (number.isEmpty())
        if (TField *no = cdsMaster->FindField(QStringLiteral("DocumentNo"))) number = no->AsString().trimmed();
    MessageDlgEx(PostedText(number), mtInformation, MsgButtons({mbOK}), HelpContext());
    // Closing comes last, after the message, which still uses this card's help context.
    Close();
}

QString TfEdPurchase::PostedText(const QString &Number) const
{
    QString said = DM ? DM->GetMessageText(QStringLiteral("inf_PurchPostedAs"),
                                           QStringLiteral("Документът е осчетоводен под номер %s."))
                      : QStringLiteral("Документът е осчетоводен под номер %s.");
    // The number goes in wherever the text has %s, so a reworded message on the server must keep
    // that mark or the number will not appear.
    return said.replace(QLatin1String("%s"), Number);
}

// Checks that a print form exists and then prints the posted document. It runs after the server
// has posted, so leaving early here costs the printout and not the posting.
void TfEdPurchase::printPosted(const Variant &Created)
{
    // Posting with printing: a document without a print form of its posted document is told so (the posting
    // stands). The forms are those the user chooses among (the company's forms of the posted document) or, without
    // that choice, those the document's sub-type names.
    bool found = false;
    // Without a connection found stays false, and the user gets the same message as for a missing
    // form.
    if (DM && DM->GetServerMethods()) {
        // Filled by either branch just to learn whether there is a form; the rows themselves are
        // not passed on to the printing.
        Variant rows;
        if (LocalData.SelectPrintForm)
            found = DM->GetServerMethods()->RequestValue(
                        0, QStringLiteral("S_AppPrintForms"), QStringLiteral("PrintForm_Id"),
                        PrintFormFilter(PostedPrintForm().toInt(), false), rows, true) > 0;
        else {
            GetPrintDocument(rows);
            // An array whose upper bound lies below its lower one is empty, so being an array is
            // not enough to count as found.
            found = VarIsArray(rows) && VarArrayHighBound(rows, 1) >= VarArrayLowBound(rows, 1);
        }
    }
    if (!found) {
        MessageDlgEx(DM ? DM->GetMessageText(QStringLiteral("err_NotRegistredPF"),
                                             QStringLiteral("Няма регистрирана принт форма"))
                        : QStringLiteral("Няма регистрирана принт форма"),
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    // Printing gets the server's answer, not this card's id, because the form to print is that of
    // the posted document.
    PrintPostedDocument(Created, PostedPrintForm());
}
