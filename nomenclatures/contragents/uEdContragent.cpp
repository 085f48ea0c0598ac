/*
 * Runs the contragent card: its balances, the locking of fields by customer type and consent, the
 * checks before saving, the VAT register lookup and the list of linked contragents. FormCreate
 * lays out the consent page and builds the list of purposes and the linked dataset in code;
 * showing the card or moving to another record refreshes the balances and the locks. Changes of
 * the customer type or of a consent come back through field events and may blank the fields they
 * govern. Saving checks the identifiers, calls the base save and then stores the changed purposes,
 * which it does only once the consent data has been loaded. The linked contragents have their own
 * load, save and cancel, apart from the card's record.
 */
#include "nomenclatures/contragents/uEdContragent.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/services/SoapService.h"
#include "base/services/VatCheckService.h"
#include "base/utils/CommonUtilsIdentifiers.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

// Some code below leans on this text. layOutConsentPage addresses the four sections of tsGDPR by
// their order, and LockFieldsByCustomerType reads the kind of each field line: "memo" lines are
// passed over and "check" lines are cleared to 0 instead of null. A changed kind or a moved
// section therefore changes behaviour as well as looks.
CORVAN_SCREEN(TfEdContragent, R"~(
on cdsMaster.AfterInsert cdsMasterAfterInsert
object pnlButtons: TPanel Align=alTop Height=34
object btnContragent: TButton in pnlButtons Caption="Контрагент" Left=8 Top=5 Width=100 Height=24
object btnPurch: TButton in pnlButtons Caption="Доставки" Left=112 Top=5 Width=100 Height=24
object btnSales: TButton in pnlButtons Caption="Продажби" Left=216 Top=5 Width=100 Height=24
object pmContragent: TPopupMenu
object pmPurch: TPopupMenu
object pmSales: TPopupMenu
set btnContragent PopupMenu=pmContragent
set btnPurch PopupMenu=pmPurch
set btnSales PopupMenu=pmSales
on btnContragent.OnClick btnPopupClick
on btnPurch.OnClick btnPopupClick
on btnSales.OnClick btnPopupClick
object acCheckVAT: TAction in AcListBase Caption="Провери в регистъра"
on acCheckVAT.OnExecute acCheckVATExecute
object btnCheckVAT: TButton in pnlButtons Action=acCheckVAT Left=330 Top=5 Width=160 Height=24

dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Контрагент"
field Code "Код" edit
field Name "Име" edit Width=320
field Name2 "Доп. име" edit Width=320
field Address "Адрес" edit Width=320
field CreditLimit_LCY "Кредитен лимит" number
field Blocked "Блокиран" check
field BULSTAT "Булстат" edit
field ContragentType "Tип контр." combo
field ContragentTemplate_Id "Шаблон" selector
field Contact "Лице за контакт" edit
field VATRegistrationNo "Дан.No" edit
field SaleAdvancePayment "Аванс по продажби" number
field PurchAdvancePayment "Аванс по доставки" number
field CustomerType "Физ. лице" check
field CntrGroup_Id "Група контрагент" edit

tab pcMaster tsContacts "Контакти"
field PhoneNo "Телефон" memo
field Fax "Факс" edit
field MobileNo "Мобилен тел." memo
field E_Mail "e-mail" edit
field web_site "web адрес" edit
field City_Id "Град" selector
field City_Name "Име на град" edit Beside=1
field Country_Id "Държава" selector
field Country_Name "Име на държава" edit Beside=1
field ContactPerson "Contact" edit
field Address2 "Адрес" edit Width=320

tab pcMaster tsTrade "Доставки/Продажби"
field Gen_Bus_PostingGroup "Обща бизне сч. гр." selector
field VATBus_PostingGroup "ДДС бизнес сч. гр. " selector
field PostingGroup "Счет. гр. контрагент" selector
field PostingGroup_Name "Име на сч. група" edit
field InvoiceDisc_Code "Код отстъпка" edit
field CustomerDisc_Group "Група отстъпки" selector
field CustomerPriceGroup "Ценова гр. клиенти" selector
field SalesPerson_Id "Код търговец" selector
field AllowLineDiscount "Разрешава отстъпка " check
field PricesIncludingVAT "Цената вкл. ДДС" check
field TermsOfDelivery "Условия на плащане" edit

tab pcMaster tsPayments "Плащания"
field PaymentMethodCode "Метод на плащане" selector
field PaymentMethod_Name "Име на метод" edit
field PaymentTermsCode "Условия" selector
section "Банкова сметка"
field BankName "Банка(име)" edit
field BankCode "Банков код" edit
field BankAccount "IBAN" edit
field BankBranch "Клон" edit
field Holder "Титуляр" edit
field BankAccount_Id "Код на пар.средсво" edit
field PunitiveInterestPerDay "% наказателна лихва" number
section "Външ. търговия"
field Currency_Id "Код валута" selector

tab pcMaster tsMore "Допълн. данни"
field C_User_Id "Потребител ..." edit
field C_datetime "Дата послед..." date
field GlobalLocationNo "Глобален ном..." edit
field N_WorkArea_Description "WorkArea" edit
section "Лични данни за МОЛ"
field IdDocNo "ЛК No" edit
field PersonalNo "Е.Г.Н." edit
field DateOfExpiry "Валиден до" date
field PublishedBy "Издаден от" edit
field ServiceBG_Id "Сервизен обект" edit
field Comment "Коментар" memo
field CodeByContragent "Код при контрагента" edit
field TransportType "Тип Транспорт" edit
section "Външна върговия"
field TransportCountry "Държава на транспорта" edit
field StatProcedure "Статист. процедура" edit
field DealKind "Вид сделка" edit
object pnlBalances: TPanel Align=alBottom Height=48
object lblPurchBalance: TLabel in pnlBalances Caption="Салдо доставки:" Left=8 Top=4
object lblSalesBalance: TLabel in pnlBalances Caption="Салдо продажби:" Left=8 Top=24
object lblPurchOrderBalance: TLabel in pnlBalances Caption="Салдо поръчки доставки: 0.00" Left=320 Top=4
object lblSalesOrderBalance: TLabel in pnlBalances Caption="Салдо поръчки продажби: 0.00" Left=320 Top=24
object lblDateOfPublish: TLabel in tsMore Caption="Издаден на" Left=520 Top=8
object dtpDateOfPublish: TDBDateTimePicker in tsMore DataSource=dsMaster DataField=DateOfPublish Kind=dtkDate \
    Left=620 Top=8 Width=110

tab pcMaster tsGDPR "Защита на лични данни"
section "Събиране на данни за"
field GDPRCollectName "Име" check
field GDPRCollectEGN "ЕГН" check
field GDPRCollectAddress "Адрес" check
field GDPRCollectPhone "Телефон" check
field GDPRCollectEMail "e-mail" check
field GDPRCollectBankAccount "Банкова сметка" check
field GDPRCollectIP "IP адрес" check
section "Период на съхранение на лични данни"
field GDPRCollectPeriodInMonth "Период (месеци)" number
section "Начин на приемане на съгласие"
field GDPRConfirmType "Начин" combo
field GDPRFromDate "От дата" date Width=150
field GDPRUser_Id "Потребител" edit
section "Забравяне"
field GDPRForgotten "Забравен" check
field GDPRForgottenOnDate "Забравен на" date Width=150
field GDPRForgotByUser_Id "Забравен от" edit
object pnlGDPRBottom: TPanel in tsGDPR Align=alBottom Height=150
object lblCollectionReason: TLabel in pnlGDPRBottom Caption="Цели за събиране на лични данни" Left=8 Top=4
object btnForgetCntrData: TButton in pnlGDPRBottom Caption="Забрави" Left=420 Top=24 Width=100 Height=24
on btnForgetCntrData.OnClick btnForgetCntrDataClick

tab pcMaster tsLinked "Свързани контрагенти"
object pnlLinkedButtons: TPanel in tsLinked Align=alTop Height=32
object acRefreshLinkedContragents: TAction in AcListBase Caption="Опресни"
object acRemoveLinkedContragents: TAction in AcListBase Caption="Изтриване"
object acCancelLinkedContragents: TAction in AcListBase Caption="Отказ"
object acSaveLinkedContragents: TAction in AcListBase Caption="Запази"
object acAddLinkedContragents: TAction in AcListBase Caption="Добави"
on acRefreshLinkedContragents.OnExecute acRefreshLinkedContragentsExecute
on acRemoveLinkedContragents.OnExecute acRemoveLinkedContragentsExecute
on acCancelLinkedContragents.OnExecute acCancelLinkedContragentsExecute
on acSaveLinkedContragents.OnExecute acSaveLinkedContragentsExecute
on acAddLinkedContragents.OnExecute acAddLinkedContragentsExecute
on acAddLinkedContragents.OnUpdate acAddLinkedContragentsUpdate
object btnRefreshLinked: TButton in pnlLinkedButtons Action=acRefreshLinkedContragents Left=4 Top=4 Width=90 Height=24
object btnRemoveLinked: TButton in pnlLinkedButtons Action=acRemoveLinkedContragents Left=98 Top=4 Width=90 Height=24
object btnCancelLinked: TButton in pnlLinkedButtons Action=acCancelLinkedContragents Left=192 Top=4 Width=90 Height=24
object btnSaveLinked: TButton in pnlLinkedButtons Action=acSaveLinkedContragents Left=286 Top=4 Width=90 Height=24
object btnAddLinked: TButton in pnlLinkedButtons Action=acAddLinkedContragents Left=380 Top=4 Width=90 Height=24
object dbgLinkedContragents: TwwDBGrid in tsLinked Align=alClient MultiSelect=true ReadOnly=true

command acRecords "Записи" handler=miRecordsClick form=380 options=so_Normal in=pmContragent \
    restrict="dv_ContragentEntry.Contragent_ID,=,<#Field(Id)#>,"
command acShowComments "Коментари" form=1190 options=so_Normal in=pmContragent \
    restrict="N_CommentLine.TableRow_Id,=,<#Field(Id)#>," defaults="TableRow_Id=<#Field(Id)#>"
set acAttachFile Caption="Прикачени файлове"
object miAttachFile: TMenuItem in pmContragent Action=acAttachFile
command acSales "Продажби" handler=miSalesClick form=10120 in=pmContragent \
    restrict="D_SaleInvoiceHeader.Contragent_Id,=,<#Field(Id)#>,"
command acPurch "Доставки" handler=miPurchClick form=10020 in=pmContragent \
    restrict="D_PurchInvoiceHeader.Contragent_Id,=,<#Field(Id)#>,"
command acNumbers "Съотв. номера артикули" handler=miNumbersClick form=560 options=so_Normal in=pmContragent \
    restrict="N_ItemCrossRef.Contragent_Id,=,<#Field(Id)#>,&N_ItemCrossRef.Cross_Ref_Type,=,0," \
    defaults="Cross_Ref_Type=0;Cross_Ref_TypeNo=<#Field(Code)#>"
command acConHistory "История на контрагент" handler=miConHistoryClick form=2060 in=pmContragent \
    defaults="Contragent_Id=<#Field(Id)#>;N_Contragent_Code=<#Field(Code)#>;N_Contragent_Name=<#Field(Name)#>"
command acDeliveryAddress "Обекти на контрагенти" form=2730 options=so_Normal in=pmContragent \
    restrict="N_DeliveryAddress.Contragent_Id,=,<#Field(Id)#>," \
    defaults="Contragent_Id=<#Field(Id)#>;N_Contragent_Code=<#Field(Code)#>;N_Contragent_Name=<#Field(Name)#>"
command acEShopUser "eShop Потребители" form=10900 options=so_Normal in=pmContragent \
    restrict="N_ContragentEShopSettings.Contragent_Id,=,<#Field(Id)#>," defaults="Contragent_Id=<#Field(Id)#>"
object miMarketing: TMenuItem in pmContragent Caption="Маркетинг"
command acOpportunity "Възможности" handler=miOpportunityClick form=2890 options=so_Normal in=miMarketing \
    restrict="N_CRMOpportunity.RelatedToType,=,0,&N_CRMOpportunity.RelatedToType_Id,=,<#Field(Id)#>," \
    "&N_CRMOpportunity.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command acActivities "Дейности" handler=miActivitiesClick form=2920 options=so_Normal in=miMarketing \
    restrict="D_CRMActivities.RelatedToType,=,1,&D_CRMActivities.RelatedToType_Id,=,<#Field(Id)#>," \
    "&D_CRMActivities.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command acContact "Контакти" handler=miContactClick form=2900 options=so_Normal in=miMarketing \
    restrict="dv_CRMContacts.Contragent_Id,=,<#Field(Id)#>,&dv_CRMContacts.Comp_Id,=,<#(CURRENTCOMPANY)#>," \
    defaults="Contragent_Id=<#Field(Id)#>;Contragent_Name=<#Field(Name)#>;Contragent_Code=<#Field(Code)#>"
command acGenerateOpportunity "Създай Възможност" handler=miGenerateOpportunityClick form=2891 options=so_NewRecord \
    in=miMarketing filter="1,=,1," \
    defaults="RelatedToType=0;RelatedToType_Id=<#Field(Id)#>;RelatedToType_Name=<#Field(Name)#>"
command acGenerateActivity "Създай Дейност" handler=miGenerateActivityClick form=2921 options=so_NewRecord \
    in=miMarketing filter="1,=,1," \
    defaults="RelatedToType=1;RelatedToType_Id=<#Field(Id)#>;RelatedToType_Name=<#Field(Name)#>"
command acGenerateContact "Създай Контакт" handler=miGenerateContactClick form=2901 options=so_NewRecord \
    in=miMarketing filter="1,=,1," \
    defaults="Contragent_Id=<#Field(Id)#>;Contragent_Name=<#Field(Name)#>;Contragent_Code=<#Field(Code)#>"
command acSendMail "Изпрати eMail " handler=miSendMailClick form=2970 options=so_Normal in=miMarketing \
    defaults="MailTo=<#Field(E_Mail)#>"
command acPriceS "Цени" handler=miPriceSClick form=440 options=so_Normal in=pmSales \
    filter="N_SalesPrice.SalesCode,=,<#Field(Code)#>,&N_SalesPrice.SalesType,=,0," \
    defaults="SalesCode=<#Field(Code)#>"
command acDiscLineSale "Отстъпка по ред" handler=miDiscLineSaleClick form=620 options=so_Normal in=pmSales \
    filter="SalesCode,=,<#Field(Code)#>,&SalesType,=,0,)|(SalesCode,=,<#Field(CustomerDisc_Group)#>,&SalesType,=,1," \
    defaults="SalesCode=<#Field(Code)#>;SalesType=0"
command acPriceDelivery "Цени" handler=miPriceDeliveryClick form=710 options=so_Normal in=pmPurch \
    filter="N_SalesPrice.SalesCode,=,<#Field(Code)#>,&N_SalesPrice.SalesType,=,0," \
    defaults="SalesCode=<#Field(Code)#>"
command acPurchDiscount "Отстъпки по ред" form=720 options=so_Normal in=pmPurch \
    filter="SalesCode,=,<#Field(Code)#>,&N_SalesLineDiscount.SalesType,=,0,)|" \
    "(SalesCode,=,<#Field(CustomerDisc_Group)#>,&N_SalesLineDiscount.SalesType,=,1," \
    defaults="SalesCode=<#Field(Code)#>;SalesType=0"
)~",
              {SCREEN_HANDLER(TfEdContragent, acCheckVATExecute), SCREEN_HANDLER(TfEdContragent, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfEdContragent, btnPopupClick), SCREEN_HANDLER(TfEdContragent, btnForgetCntrDataClick),
               SCREEN_HANDLER(TfEdContragent, acRefreshLinkedContragentsExecute),
               SCREEN_HANDLER(TfEdContragent, acAddLinkedContragentsExecute),
               SCREEN_HANDLER(TfEdContragent, acAddLinkedContragentsUpdate),
               SCREEN_HANDLER(TfEdContragent, acRemoveLinkedContragentsExecute),
               SCREEN_HANDLER(TfEdContragent, acSaveLinkedContragentsExecute),
               SCREEN_HANDLER(TfEdContragent, acCancelLinkedContragentsExecute)});

// The text of a message key, the default when the key has none.
static QString messageText(const char *key, const QString &def)
{
    // Settings come this way as well as texts: the switch of the VAT check and the lists of fields
    // to lock for each customer type are message keys too.
    return MessageTextOr(QString::fromLatin1(key), def);
}

// The platform's own Exception hands over its message as a QString; the text of any other standard
// exception is decoded as UTF-8.
static QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

namespace {

// Makes an SQL string literal with its quotes included, so the query templates write a bare %1.
// Apostrophes inside are doubled: a'b becomes 'a''b', and an empty string becomes ''.
QString quoted(const QString &s)
{
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// A null or closed dataset, a missing field and an empty value all give the same empty string, so
// a caller cannot tell them apart and tests isEmpty() where it matters.
QString fieldText(TDataSet *ds, const char *name)
{
    TField *f = ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString() : QString();
}

// The message of a key with "%s" replaced in order by the values.
QString formatted(QString text, const QStringList &values)
{
    // Each value takes the first "%s" still left: "%s: %s" with DE and 123 becomes "DE: 123".
    // Values beyond the last mark are dropped, and marks beyond the last value stay in the text.
    for (const QString &v : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at < 0) break;
        text.replace(at, 2, v);
    }
    return text;
}

// Throws instead of returning null, so callers chain straight onto the result. The exception ends
// up in the caller's own handler where it has one.
TrdmCorvanClient *server()
{
    TrdmCorvanClient *s = DM ? DM->GetServerMethods() : nullptr;
    if (!s) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    return s;
}

// The query of the linked contragents: a catalogue entry of its own rather than a dataset index of the card, so the
// card's imports, templates and copies, which take its second dataset for lines, never reach them.
constexpr int kLinkedContragentsQuery = 417;

// The order is part of the contract: LoadGDPRTabInfo pairs entry i with column i of its settings
// query, so entry 1, GDPRCollectEGN, takes CollectEGN. A new consent has to be added at the same
// position in both places, and the count of 7 raised.
const char *const kConsentFields[] = {"GDPRCollectName",  "GDPRCollectEGN",   "GDPRCollectAddress",
                                      "GDPRCollectPhone", "GDPRCollectEMail", "GDPRCollectBankAccount",
                                      "GDPRCollectIP"};
}   // namespace

// Sorts a number into one of four results, tested in this order: empty, valid, the company's
// placeholder, invalid. Spaces around either argument do not count.
TContragentIdentity CheckContragentIdentity(const QString &Bulstat, const QString &ForeignBulstat)
{
    const QString b = Bulstat.trimmed();
    if (b.isEmpty()) return TContragentIdentity::Empty;
    // Passing either check is enough, since a contragent may be a firm or a person. A valid number
    // is reported as Valid even if it equals the placeholder.
    if (isCorrectBulstat(b) || isCorrectEGN(b)) return TContragentIdentity::Valid;
    // An empty ForeignBulstat can never give Placeholder. checkIdentifiers uses this to make a
    // first check without asking the server for the placeholder.
    if (!ForeignBulstat.trimmed().isEmpty() && b == ForeignBulstat.trimmed()) return TContragentIdentity::Placeholder;
    return TContragentIdentity::Invalid;
}

// Reads one field from the company's row of a settings table; keyField names the column compared
// with the company's Id.
QString TfEdContragent::companyValue(const char *table, const char *field, const char *keyField)
{
    Variant v;
    const int n = server()->RequestValue(
        0, QString::fromLatin1(table), QString::fromLatin1(field),
        FilterRows().Where(QString::fromLatin1(keyField), QStringLiteral("="), Variant(LocalData.CompanyID)), v, false);
    // A missing row, a null and an empty value all come back as an empty string, which callers
    // take as the sign to use their own default.
    return n > 0 && !VarIsNull(v) ? VarToStr(v) : QString();
}

// Places the consent page's sections in two columns and returns the width for the list of
// purposes, which FormCreate then creates inside holder.
int TfEdContragent::layOutConsentPage(TWinControl *holder)
{
    // The page's sections in their order: the consents and the keeping period on the left, the way of consent and
    // the forgetting on the right with the purposes below them. In one column the page was taller than the card at
    // its opening size, and the card's OK and "Отказ" went out of view.
    TWinControl *page = holder->Parent();
    // Group boxes are gathered in the order the page holds them; the indexes 0 to 3 used below
    // depend on that order.
    QList<TGroupBox *> sections;
    for (int i = 0; page && i < page->ControlCount(); ++i)
        if (auto *box = dynamic_cast<TGroupBox *>(page->Controls(i))) sections.append(box);
    // The screen text aligns this panel to the bottom. The alignment has to go first, or it would
    // override the bounds set below.
    holder->SetAlign(alNone);
    if (sections.size() != 4) {
        // Not the page this card declares: the purposes go below whatever it holds.
        int bottom = 0;
        // Finds the lowest edge among the other controls. The panel itself is left out, since
        // counting it would push it below its own old place.
        for (int i = 0; page && i < page->ControlCount(); ++i)
            if (TControl *c = page->Controls(i); c && c != holder) bottom = std::max(bottom, c->Top() + c->Height());
        holder->SetBounds(8, bottom + 8, 530, holder->Height());
        // The list starts at 8, so it ends at 408 and stays clear of the "Забрави" button, which
        // keeps its declared left edge of 420 in this layout.
        return 400;
    }
    // Each section as wide as what it holds.
    for (TGroupBox *box : std::as_const(sections)) {
        // The rightmost edge of the section's controls plus a margin of 8: controls ending at 150
        // and 210 give a width of 218.
        int right = 0;
        for (int i = 0; i < box->ControlCount(); ++i)
            if (TControl *c = box->Controls(i)) right = std::max(right, c->Left() + c->Width());
        box->SetWidth(right + 8);
    }
    const int gap = 8;
    // Both left sections take the width of the wider one, so that their edges line up.
    const int leftWidth = std::max(sections[0]->Width(), sections[1]->Width());
    // The left margin, the left column and the gap between the columns: a left column 240 wide
    // puts the right one at 8 + 240 + 8 = 256.
    const int rightLeft = gap + leftWidth + gap;
    // Never below 300, even when both sections are narrower, because the panel with the purposes
    // shares this column's width.
    const int rightWidth = std::max({sections[2]->Width(), sections[3]->Width(), 300});
    int top = gap;
    for (TGroupBox *box : {sections[0], sections[1]}) {
        box->SetBounds(gap, top, leftWidth, box->Height());
        // Each section starts 8 below the one before it: after a first section 200 high the second
        // starts at 8 + 200 + 8 = 216.
        top += box->Height() + gap;
    }
    top = gap;
    for (TGroupBox *box : {sections[2], sections[3]}) {
        box->SetBounds(rightLeft, top, rightWidth, box->Height());
        top += box->Height() + gap;
    }
    // The height follows from the panel's contents: the list takes 24 to 112 and the button 118 to
    // 142, which leaves 4 below it. A taller list needs the button's top and this height changed
    // with it.
    holder->SetBounds(rightLeft, top, rightWidth, 146);
    btnForgetCntrData->SetBounds(8, 118, 100, 24);
    // The panel's width less a margin of 8 on each side: 300 gives a list 284 wide.
    return rightWidth - 16;
}

void TfEdContragent::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    // The contragents' attached files are of their own kind: another screen's record of the same Id has its own.
    prvAttachDocumentType = kContragentAttachmentType;
    // The message key works as a switch. Without the key the default "0" leaves the check enabled;
    // any text other than "0" disables it.
    acCheckVAT->SetEnabled(messageText("c_DisableCheckVatService", QStringLiteral("0")) == QLatin1String("0"));
    // Two flags guide the consent page. bCheckGDPRDate says that its data has been loaded, which
    // stops a second load and lets the purposes be saved; pblLoadGDPRTabInfo is true during a load
    // and silences the consent fields' change event.
    bCheckGDPRDate = false;
    pblLoadGDPRTabInfo = false;
    // The panel is reached as the parent of the button declared in it. It must be laid out before
    // the list is created, because the layout yields the list's width.
    auto *holder = static_cast<TWinControl *>(btnForgetCntrData->Parent());
    const int listWidth = layOutConsentPage(holder);
    // The form owns the list and frees it with itself; the panel is only its visual parent. The
    // list is tied to no field, so LoadGDPRCollectionReason fills it and saveCollectionReasons
    // reads it back.
    ckCollectionReason = new TCheckListBox(this);
    ckCollectionReason->SetName(QStringLiteral("ckCollectionReason"));
    ckCollectionReason->SetParent(holder);
    ckCollectionReason->SetBounds(8, 24, listWidth, 88);
    ckCollectionReason->OnClickCheck = TNotifyEvent(this, &TfEdContragent::ckCollectionReasonClickCheck);
    // The linked contragents are none of the screen's own datasets: the card's save, its close guard, imports and
    // templates leave them alone; their provider goes with the card.
    cdsLinkedContragents = new TIncClientDataSet(this);
    cdsLinkedContragents->SetName(QStringLiteral("cdsLinkedContragents"));
    dsLinkedContragents = new TDataSource(this, cdsLinkedContragents);
    dsLinkedContragents->SetName(QStringLiteral("dsLinkedContragents"));
    // Each change of the dataset's state comes back through this event, so the linked page's
    // buttons follow an edit, a post or a cancel without a call at each of those places.
    dsLinkedContragents->OnStateChange = TNotifyEvent(this, &TfEdContragent::dsLinkedContragentsStateChange);
    dbgLinkedContragents->SetDataSource(dsLinkedContragents);
    if (DM && DM->ServerCalls()) {
        // The call hands back the provider's name in this variable. The name doubles as a sign
        // that the provider exists: while it is empty the refresh does nothing and the destructor
        // has nothing to delete.
        QString provider;
        DM->ServerCalls()->CreateDynamicProvider(provider, true);
        cdsLinkedContragents->SetRemoteServer(ScreenRemoteServer());
        cdsLinkedContragents->SetProviderName(provider);
    }
}

// Gives back the server-side provider that FormCreate asked for. The dataset itself is owned by
// the form and freed with it.
TfEdContragent::~TfEdContragent()
{
    // Covers a card whose FormCreate did not get as far as the dataset or the provider.
    if (!cdsLinkedContragents || cdsLinkedContragents->ProviderName().isEmpty()) return;
    // The dataset is closed while its provider still exists; the provider is deleted after it.
    cdsLinkedContragents->Close();
    // The data module or its connection can be absent when the card is destroyed, so each link is
    // tested before the call.
    if (DM && DM->ServerCalls() && DM->ServerCalls()->Proxy())
        DM->ServerCalls()->Proxy()->DeleteDynamicProvider(cdsLinkedContragents->ProviderName());
}

void TfEdContragent::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    ShowBalances();
    // Update is false because showing a record must not change it: fields are disabled, but no
    // value is cleared and nothing goes into edit.
    LockFieldsByCustomerType(false, true);
}

void TfEdContragent::CDS_AfterScroll(TDataSet *DataSet)
{
    TfBaseEditMaster::CDS_AfterScroll(DataSet);
    // The remaining steps concern the contragent's own record, so a scroll in another dataset ends
    // here.
    if (DataSet != cdsMaster) return;
    ShowBalances();
    // Before the card is visible the locking is left to FormShow, which makes the same call.
    if (Visible()) LockFieldsByCustomerType(false, true);
}

// The balances of the contragent's open entries (what is left of them), sales and purchases, as the server sums them.
void TfEdContragent::ShowBalances()
{
    double purch = 0, sales = 0;
    try {
        const QString id = fieldText(cdsMaster, "Id");
        Variant row;
        // A new record has no entries to sum and keeps the zeros. In the calls of this code -1
        // goes with a complete SELECT and 0 with a table and field names. In the SELECT, each CASE
        // yields null for the other posting type, which sum() skips, and ifnull makes 0 of a sum
        // over no rows; type 0 counts as purchases and type 1 as sales.
        if (!id.isEmpty() && cdsMaster->State() != dsInsert &&
            server()->RequestValue(
                -1,
                QStringLiteral("SELECT ifnull(sum(CASE WHEN Gen_PostingType = 0 THEN Remaining END), 0) AS Purch, "
                               "ifnull(sum(CASE WHEN Gen_PostingType = 1 THEN Remaining END), 0) AS Sales FROM "
                               "dv_ContragentEntry WHERE Comp_Id = %1 AND Contragent_Id = %2 AND Annul = 0")
                    .arg(quoted(LocalData.CompanyID), quoted(id)),
                QStringLiteral("Purch,Sales"), Variant::Null(), row, false) > 0 &&
            row.IsArray()) {
            // The single row arrives as a flat array in the order of the requested columns: Purch
            // first, then Sales.
            purch = SafeFloatDef(row[row.LowBound()], 0);
            sales = SafeFloatDef(row[row.LowBound() + 1], 0);
        }
    } catch (const std::exception &e) {
        // A failed query is logged without a message to the user. The labels below are written all
        // the same, so the balances of the previous contragent do not stay on the card.
        TELException(errorText(e), ClassName() + ".ShowBalances");
    }
    // Two decimals are always shown and thousands are grouped; zero appears as 0.00.
    lblPurchBalance->SetCaption(QStringLiteral("Салдо доставки: ") + FormatFloat(QStringLiteral("#,##0.00"), purch));
    lblSalesBalance->SetCaption(QStringLiteral("Салдо продажби: ") + FormatFloat(QStringLiteral("#,##0.00"), sales));
}

void TfEdContragent::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseEditMaster::FormClose(Sender, Action);
    // The linked contragents are outside the screen's own datasets, so unsaved changes in them are
    // asked about here. The answer decides about saving alone: "No" lets the card close and the
    // changes go with it.
    if (cdsLinkedContragents->Active() && cdsLinkedContragents->ChangeCount() > 0 &&
        MessageDlgEx(QStringLiteral("Желаете ли запис на промените?"), mtConfirmation, MsgButtons({mbYes, mbNo}),
                     HelpContext()) == mrYes)
        acSaveLinkedContragentsExecute(this);
}

// Hooks the change events of the master's fields. A field the dataset does not have is skipped.
void TfEdContragent::AttachDynamicEvents(TDataSet *DataSet)
{
    TfBaseEditMaster::AttachDynamicEvents(DataSet);
    if (DataSet != cdsMaster) return;
    try {
        if (TField *f = DataSet->FindField(QStringLiteral("CustomerType")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdContragent::CustomerTypeOnChange);
        // One handler serves all the consents: it does not look at which field changed, as
        // LockFieldsByOptions goes through every group anyway.
        for (const char *name : kConsentFields)
            if (TField *f = DataSet->FindField(QString::fromLatin1(name)))
                f->OnChange = TFieldNotifyEvent(this, &TfEdContragent::GDPROptionFieldsOnChange);
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".AttachDynamicEvents");
    }
}

// Fills the defaults of a new contragent. A failure is logged and does not stop the insert, so the
// user can still go on with the new record.
void TfEdContragent::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        // The Id and the company are filled only while null, so values already given to the record
        // are kept.
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        Variant rows;
        const int n = server()->RequestValue(
            0, QStringLiteral("C_CompanySetup"), QStringLiteral("CntrTemplate_Id"),
            FilterRows().Where(QStringLiteral("Id"), QStringLiteral("="), Variant(LocalData.CompanyID)), rows, false);
        // The template is taken over when exactly one setup row came back and it holds a value;
        // otherwise the field stays as it is.
        if (n == 1 && !VarIsNull(rows) && !VarToStr(rows).isEmpty())
            DataSet->FieldByName(QStringLiteral("ContragentTemplate_Id"))->SetAsString(VarToStr(rows));
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".cdsMasterAfterInsert");
    }
}

// Opens the menu that the screen text has set as the button's PopupMenu. A new button needs that
// setting as well as the click event, since the menu is used here without a test.
void TfEdContragent::btnPopupClick(TObject *Sender)
{
    auto *button = static_cast<TControl *>(Sender);
    const TPoint p = button->ClientToScreen(TPoint{0, button->Height()});
    button->PopupMenu()->Popup(p.X, p.Y);
}

void TfEdContragent::acDeleteRecordExecute(TObject *Sender)
{
    const QString question =
        MessageTextOr(QStringLiteral("que_ConfirmDocumentDelete"), QStringLiteral("Желаете ли да изтриете записа?"));
    // Anything but a clear "Yes" leaves the record alone, closing the dialog included.
    if (MessageDlgEx(question, mtWarning, MsgButtons({mbYes, mbNo}), 0) != mrYes) return;
    TClientDataSet *m = cdsMaster;
    // A saved contragent with nothing else pending is deleted through its provider, whose refusal says why (the
    // contragent's entries or documents name it); anything else goes the base's way.
    if (!m || !m->Active() || m->IsEmpty() || m->State() != dsBrowse || m->ChangeCount() > 0 ||
        m->UpdateStatus() != usUnmodified) {
        TfBaseEditMaster::acDeleteRecordExecute(Sender);
        return;
    }
    TfBase::acDeleteRecordExecute(Sender);   // the right to delete
    QString refused;
    try {
        m->Delete();
        // Delete() removes the row locally; ApplyUpdates sends the deletion with no errors
        // tolerated and returns how many occurred.
        if (m->ApplyUpdates(0) > 0) {
            refused = m->LastApplyResult().Errors.join(QStringLiteral("\r\n"));
            // Brings the row back on the card. The test above made sure that no other change was
            // pending, so this undoes the deletion and nothing else.
            m->CancelUpdates();
        }
    } catch (const std::exception &e) {
        refused = errorText(e);
        // The exception may come before or after the local deletion, so the rollback runs only if
        // there is a change to take back.
        if (m->Active() && m->ChangeCount() > 0) m->CancelUpdates();
    }
    if (!refused.isEmpty()) {
        const QString msg =
            messageText("err_DeleteRefusedByServer", QStringLiteral("Сървърът не прие изтриването; записът остава.")) +
            QStringLiteral("\r\n") + refused;
        TELException(msg, ClassName() + ".acDeleteRecordExecute");
        MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    UpdateActionState();
    // The screen that opened the card is refreshed so that its rows are read again without the
    // deleted one. A caller that lacks the interface is left as it is.
    if (auto *caller = Caller ? Supports<IBaseIntf>(Caller) : nullptr) caller->Refresh();
}

// ---- saving -------------------------------------------------------------------------------------------------------

bool TfEdContragent::checkIdentifiers()
{
    // A negative value means that the setting has not been read yet. Once read it is kept in
    // LocalData, so later saves do not ask the server again; if the company has no value, it stays
    // negative and the next save asks once more.
    if (LocalData.CheckBulstat < 0) {
        const QString v = companyValue("C_CompanySetup", "CheckBulstat");
        if (!v.isEmpty()) LocalData.CheckBulstat = qint8(v.toInt());
    }
    // Text still being typed reaches the field only when its editor is committed. Without this the
    // checks would see the old number.
    CommitFocusedEditor();
    int flag = 0;
    // The contragent's own flag decides when it is set, an explicit 0 included. Only a missing or
    // null flag falls back to the one on its posting group.
    TField *own = cdsMaster->FindField(QStringLiteral("CheckContragentBulstat"));
    if (own && !own->IsNull()) {
        flag = own->AsInteger();
    } else {
        Variant rows;
        const int n = server()->RequestValue(
            0, QStringLiteral("G_ContragentPostingGroup"), QStringLiteral("CheckContragentBulstat"),
            FilterRows()
                .Where(QStringLiteral("Id"), QStringLiteral("="), Variant(fieldText(cdsMaster, "PostingGroup")))
                .And(QStringLiteral("Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
            rows, true);
        if (n == 1 && rows.IsArray() && rows.Count() == 1) {
            // The row may arrive as an array of columns or as the bare value; both shapes are
            // unpacked, and a value that is no number counts as 0.
            const Variant &r = rows[rows.LowBound()];
            flag = VarToIntDef(r.IsArray() ? r[r.LowBound()] : r, 0);
        }
    }
    // An import stops here, before the first question, since each check below can open a dialog.
    if (pblShowOption.Contains(so_ImportData)) return true;
    const QString bulstat = fieldText(cdsMaster, "BULSTAT").trimmed();
    // The number is tested only if the company setting and the contragent's or group's flag are
    // both 1 and the field is filled. The first test passes no placeholder, so a valid number
    // costs no server call; the placeholder is fetched for a number that failed, and the second
    // test lets it through.
    if (LocalData.CheckBulstat == 1 && flag == 1 && !bulstat.isEmpty() &&
        CheckContragentIdentity(bulstat, QString()) == TContragentIdentity::Invalid) {
        const QString foreign = companyValue("C_CompanySetup", "ForeignBulstat");
        if (CheckContragentIdentity(bulstat, foreign) == TContragentIdentity::Invalid) {
            const QString text = formatted(messageText("err_InvalidFieldValue",
                                                       QStringLiteral("Въвели сте невалидна "
                                                                      "стойност на поле %s!")),
                                           {messageText("str_Bulstat", QStringLiteral("Идентификационен №"))});
            // The error is put as a question: "Yes" keeps the number and goes on to the duplicate
            // check, anything else returns false and acSaveExecute gives up the save.
            if (MessageDlgEx(text, mtError, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes) return false;
        }
    }
    const QString sql = QStringLiteral("SELECT Contragent_Id, Contragent_Name, Contragent_Bulstat FROM "
                                       "fn_CheckContragentBulstat( %1, %2 ,%3)")
                            .arg(quoted(LocalData.CompanyID), quoted(fieldText(cdsMaster, "Id")), quoted(bulstat));
    Variant rows;
    const int n = server()->RequestValue(-1, sql, QStringLiteral("Contragent_Id,Contragent_Name,Contragent_Bulstat"),
                                         Variant::Null(), rows, true);
    // Each row returned is another finding of the server's duplicate check; no rows means there is
    // nothing to ask.
    if (n > 0 && rows.IsArray()) {
        QStringList names;
        for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
            const Variant &r = rows[i];
            // Column 1 is Contragent_Name, the second of the three requested. The names are joined
            // into one message, each on its own line.
            names << (r.IsArray() ? VarToStr(r[r.LowBound() + 1]) : VarToStr(r));
        }
        const QString text = formatted(messageText("err_DoubledBulstats",
                                                   QStringLiteral("Има контрагенти с дублиран "
                                                                  "идентификационен №!")),
                                       {names.join(QStringLiteral(",\r\n"))});
        // A duplicate may be accepted: the save goes on after "Yes" and stops after any other
        // answer.
        if (MessageDlgEx(text, mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes) return false;
    }
    return true;
}

// Runs the checks, the base save and the storing of the purposes in that order. An exception in
// any of them is logged, and the steps after it are skipped.
void TfEdContragent::acSaveExecute(TObject *Sender)
{
    try {
        // A refused check returns before anything is stored, so the card keeps the user's input
        // for correction.
        if (!(DM && DM->Gl_ImportData) && !checkIdentifiers()) return;
        TField *penalty = cdsMaster->FindField(QStringLiteral("PunitiveInterestPerDay"));
        // A negative percentage is reported and replaced, after which the save continues. With 5
        // stored and -3 typed, 5 is saved; in a new contragent the same input becomes 0.
        if (penalty && !penalty->IsNull() && penalty->AsFloat() < 0) {
            MessageDlgEx(messageText("err_NotValidPenaltyPercent",
                                     QStringLiteral("Процентът наказателна лихва не може да бъде отрицателен.")),
                         mtError, MsgButtons({mbOK}), HelpContext());
            // A new contragent has no stored value: it falls back to no penalty.
            const Variant old = cdsMaster->State() == dsInsert ? Variant::Null() : penalty->OldValue();
            penalty->SetValue(VarIsNull(old) ? Variant(0.0) : old);
        }
        TfBaseEditMaster::acSaveExecute(Sender);
        // Comes after the base save because the purposes are stored on the server under the
        // contragent's Id, outside the dataset's own updates.
        saveCollectionReasons();
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".acSaveExecute");
    }
}

void TfEdContragent::saveCollectionReasons()
{
    // Without loaded rows there is nothing to compare the ticks with. If the consent page's data
    // was never fetched, the stored purposes stay untouched.
    if (!bCheckGDPRDate || !vGDPRCollectionReason.IsArray() || vGDPRCollectionReason.Count() == 0) return;
    QString added, removed;
    const int lo = vGDPRCollectionReason.LowBound();
    for (int i = lo; i <= vGDPRCollectionReason.HighBound(); ++i) {
        const Variant &r = vGDPRCollectionReason[i];
        // List items count from 0 and the rows from their lower bound. The two match because
        // LoadGDPRCollectionReason adds one item per row in the same order.
        const int item = i - lo;
        const bool ticked = item < ckCollectionReason->Items()->Count() && ckCollectionReason->Checked(item);
        const int checked = VarToIntDef(r[r.LowBound() + 2], 0);
        // Only differences from the stored state are sent. If purpose 3 was off and is ticked, 5
        // was on and is unticked, and 7 is unchanged, added is "3;" and removed is "5;".
        if (checked == 0 && ticked) added += VarToStr(r[r.LowBound()]) + QLatin1Char(';');
        if (checked == 1 && !ticked) removed += VarToStr(r[r.LowBound()]) + QLatin1Char(';');
    }
    if (!added.isEmpty() || !removed.isEmpty())
        server()->ExecuteStoredProcedure(
            QStringLiteral("usp_SetCntrCollectionReason"),
            VarArrayOf({Variant(LocalData.CompanyID), Variant(LocalData.UserId), Variant(fieldText(cdsMaster, "Id")),
                        Variant(added), Variant(removed)}));
    // Reads the rows again so that their Checked column shows what is now stored and the next save
    // compares against that. With false, the default purposes are not ticked anew over the user's
    // choice.
    LoadGDPRCollectionReason(false);
}

void TfEdContragent::acCancelExecute(TObject *Sender)
{
    TfBaseEditMaster::acCancelExecute(Sender);
    // The customer type may have gone back to one whose consent page is hidden, so the card leaves
    // that page before the locks are worked out again.
    if (pcMaster->ActivePage() == tsGDPR.get()) pcMaster->SetActivePage(tsMainData);
    // Update is true so that fields locked for the abandoned type are released. Values are cleared
    // only while the record is being edited.
    LockFieldsByCustomerType(true, true);
}

// ---- the EU VAT-number check --------------------------------------------------------------------------------------

void TfEdContragent::acCheckVATExecute(TObject *)
{
    CommitFocusedEditor();
    const QString vat = fieldText(cdsMaster, "VATRegistrationNo").trimmed();
    // The first two characters are the country and up to 25 after them the number: BG123456789 is
    // sent as "BG" and "123456789".
    const QString country = vat.left(2), number = vat.mid(2, 25);
    const TSoapAnswer answer =
        SoapCall(VatCheckService(), QStringLiteral("checkVat"),
                 {{QStringLiteral("countryCode"), country}, {QStringLiteral("vatNumber"), number}});
    if (answer.Status == TSoapStatus::Fault) {
        // A fault the service description knows is shown by its message key, with the raw fault
        // text as the default; an unknown fault is shown as it came.
        const QString key = VatCheckService().FaultMessageKey(answer.FaultString);
        MessageDlgEx(key.isEmpty() ? answer.FaultString : messageText(key.toLatin1().constData(), answer.FaultString),
                     mtError, MsgButtons({mbOK}), 0);
        return;
    }
    // The call itself did not succeed, which says nothing about the number, so the text differs
    // from the one for a number not found.
    if (answer.Status == TSoapStatus::Error) {
        MessageDlgEx(answer.ErrorText, mtError, MsgButtons({mbOK}), 0);
        return;
    }
    if (!answer.Bool(QStringLiteral("valid"))) {
        MessageDlgEx(messageText("inf_BulstatNoFound", QStringLiteral("ДДС номерът не е намерен в регистъра на ЕС.")),
                     mtError, MsgButtons({mbOK}), 0);
        return;
    }
    // A number of another country is no Bulgarian identifier: the user says whether it goes into BULSTAT.
    bool writeBulstat = true;
    // The comparison ignores case, so "bg" counts as Bulgarian and raises no question.
    if (country.compare(QLatin1String("BG"), Qt::CaseInsensitive) != 0)
        writeBulstat = MessageDlgEx(formatted(messageText("que_VATForeignPrefix",
                                                          QStringLiteral("ДДС номерът е на държава %s. Да бъде ли "
                                                                         "записан номерът \"%s\" в полето Булстат?")),
                                              {country, number}),
                                    mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
    // Reached only after a positive answer, so a failed lookup leaves the record unchanged and out
    // of edit. The dataset must be in edit or insert before the fields are written.
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
    cdsMaster->FieldByName(QStringLiteral("Name"))->SetAsString(answer.Text(QStringLiteral("name")));
    cdsMaster->FieldByName(QStringLiteral("Address"))->SetAsString(answer.Text(QStringLiteral("address")));
    if (writeBulstat) cdsMaster->FieldByName(QStringLiteral("BULSTAT"))->SetAsString(number);
}

// ---- customer type and personal data ------------------------------------------------------------------------------

void TfEdContragent::LockFieldsByCustomerType(bool Update, bool Lock)
{
    // The two arguments are separate steps. Lock disables the fields listed for the current
    // customer type; Update enables those listed for the other type and, while the record is
    // edited, clears the values of the fields being locked. (false, true) serves for showing a
    // record, (true, true) for a change of type.
    try {
        if (!cdsMaster->Active()) return;
        // A null or unreadable type counts as 0, a firm. The consent page is shown for persons
        // only.
        const bool person = VarToIntDef(cdsMaster->FieldByName(QStringLiteral("CustomerType"))->Value(), 0) != 0;
        tsGDPR->SetTabVisible(person);
        const char *lockKey = person ? "c_CustomerType1LockFieldList" : "c_CustomerType0LockFieldList";
        const char *releaseKey = person ? "c_CustomerType0LockFieldList" : "c_CustomerType1LockFieldList";
        // The lists are message texts with field names separated by ";", as in
        // "IdDocNo;PersonalNo". A missing key gives an empty list, so no field is locked or
        // released by it.
        const QStringList release =
            Update ? messageText(releaseKey, QString()).split(u';', Qt::SkipEmptyParts) : QStringList();
        const QStringList lock = Lock ? messageText(lockKey, QString()).split(u';', Qt::SkipEmptyParts) : QStringList();
        const bool editing = cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert;
        for (const TFieldLine &line : FieldLines()) {
            if (line.Kind == QLatin1String("memo")) continue;
            auto *control = dynamic_cast<TControl *>(line.Editor);
            if (!control) continue;
            // Only an enabled control is locked, so a repeated call neither recolours nor clears a
            // field that is locked already.
            if (control->Enabled() && lock.contains(line.Field, Qt::CaseInsensitive)) {
                control->SetEnabled(false);
                control->SetColor(clBtnFace);
                TField *f = cdsMaster->FindField(line.Field);
                // The value goes as well as the access, so that nothing entered for the previous
                // customer type is saved with the new one. A check box gets 0 and the other kinds
                // null.
                if (Update && editing && f)
                    f->SetValue(line.Kind == QLatin1String("check") ? Variant(0) : Variant::Null());
            } else if (!control->Enabled() && Update && release.contains(line.Field, Qt::CaseInsensitive)) {
                control->SetEnabled(true);
                control->SetColor(clWindow);
            }
        }
        // Runs after the lists because consents have the last word for a person: it sets each
        // governed field enabled or disabled itself, whatever the lists did.
        if (Lock) LockFieldsByOptions(Update);
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".LockFieldsByCustomerType");
    }
}

// Opens or closes the personal fields by their consents. With Update it also blanks the fields
// whose consent is not given, provided that the record is being edited.
void TfEdContragent::LockFieldsByOptions(bool Update)
{
    try {
        // Consents apply to persons; for any other customer type the fields stay as
        // LockFieldsByCustomerType left them.
        if (!cdsMaster->Active() ||
            VarToIntDef(cdsMaster->FieldByName(QStringLiteral("CustomerType"))->Value(), 0) != 1)
            return;
        const bool editing = cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert;
        struct TGroup {
            const char *consent;
            QStringList fields;
        };
        // Each consent with the fields it governs. GDPRCollectIP has no group here, so changing it
        // locks and clears nothing. A new personal field belongs in its group, or it would stay
        // open and filled after the consent is withdrawn.
        const TGroup groups[] = {
            {"GDPRCollectName", {QStringLiteral("Name")}},
            {"GDPRCollectEGN", {QStringLiteral("BULSTAT")}},
            // The town and the country are stored by their codes and by their names: both go.
            {"GDPRCollectAddress",
             {QStringLiteral("Address"), QStringLiteral("City_Id"), QStringLiteral("City_Name"),
              QStringLiteral("Country_Id"), QStringLiteral("Country_Name")}},
            {"GDPRCollectPhone", {QStringLiteral("PhoneNo"), QStringLiteral("MobileNo"), QStringLiteral("Fax")}},
            {"GDPRCollectEMail", {QStringLiteral("E_Mail")}},
            {"GDPRCollectBankAccount",
             {QStringLiteral("BankName"), QStringLiteral("BankBranch"), QStringLiteral("BankAccount"),
              QStringLiteral("BankCode"), QStringLiteral("Holder")}},
        };
        for (const TGroup &g : groups) {
            TField *consent = cdsMaster->FindField(QString::fromLatin1(g.consent));
            if (!consent) continue;
            // A null consent counts as not given.
            const bool allowed = VarToIntDef(consent->Value(), 0) != 0;
            for (const QString &name : g.fields)
                if (const TFieldLine *line = FieldLine(name))
                    if (auto *control = dynamic_cast<TControl *>(line->Editor)) {
                        // Works in both directions, so giving the consent back opens the fields
                        // again; the cleared values do not return with it.
                        control->SetEnabled(allowed);
                        control->SetColor(allowed ? clWindow : clBtnFace);
                    }
            // Locking alone is done for every record shown. The values are touched only when the
            // consent is absent, the caller asked for it and the record is in edit or insert.
            if (allowed || !Update || !editing) continue;
            if (QLatin1String(g.consent) == QLatin1String("GDPRCollectName")) {
                // The name is replaced, not emptied: first by the company's default name, then by
                // the message text, and last by "N/A".
                QString name = companyValue("N_GDPRSettings", "DefaultCntrName");
                if (name.isEmpty()) name = messageText("c_DefaultCntrName", QStringLiteral("N/A"));
                // Setting a field to the value it already has would still run the field's change
                // handling, so equal values are left alone.
                if (cdsMaster->FieldByName(QStringLiteral("Name"))->AsString() != name)
                    cdsMaster->FieldByName(QStringLiteral("Name"))->SetAsString(name);
            } else if (QLatin1String(g.consent) == QLatin1String("GDPRCollectEGN")) {
                // The company's placeholder comes first because checkIdentifiers recognises it: a
                // number replaced by it raises no question about validity when the card is saved.
                QString placeholder = companyValue("C_CompanySetup", "ForeignBulstat");
                if (placeholder.isEmpty()) placeholder = messageText("c_ForgottenCntrEGN", QStringLiteral("N/A"));
                if (cdsMaster->FieldByName(QStringLiteral("BULSTAT"))->AsString() != placeholder)
                    cdsMaster->FieldByName(QStringLiteral("BULSTAT"))->SetAsString(placeholder);
            } else {
                // Fields that are already null are skipped, so a repeated call makes no further
                // changes.
                for (const QString &name : g.fields)
                    if (TField *f = cdsMaster->FindField(name); f && !f->IsNull()) f->SetValue(Variant::Null());
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".LockFieldsByOptions");
    }
}

void TfEdContragent::CustomerTypeOnChange(TField *Sender)
{
    // The defaults are loaded before the locks are applied, because the locks read the consents.
    // In the other order the fields would be judged by consents not yet filled in.
    if (VarToIntDef(Sender->Value(), 0) == 1) LoadGDPRTabInfo(true);
    LockFieldsByCustomerType(true, true);
}

void TfEdContragent::GDPROptionFieldsOnChange(TField *)
{
    // Loading sets the consents one by one. Reacting to each would judge the later groups by
    // consents not yet set and blank their fields, so the event waits; CustomerTypeOnChange
    // applies the locks once the load is over.
    if (!pblLoadGDPRTabInfo) LockFieldsByOptions(true);
}

// Loads the purposes and the company's consent settings. With Defaults it also writes the
// company's defaults into the record, which is done when the type changes to a person and not when
// the page is merely opened.
void TfEdContragent::LoadGDPRTabInfo(bool Defaults)
{
    // Once loaded, later calls return here, so going back to the page does not overwrite ticks the
    // user has changed.
    if (bCheckGDPRDate) return;
    pblLoadGDPRTabInfo = true;
    try {
        LoadGDPRCollectionReason(Defaults);
        Variant row;
        const int n = server()->RequestValue(
            0, QStringLiteral("N_GDPRSettings"),
            QStringLiteral(
                "CollectName,CollectEGN,CollectAddress,CollectPhone,CollectEMail,CollectBankAccount,CollectIP,"
                "CollectPeriodInMonth,ConfirmType"),
            FilterRows().Where(QStringLiteral("Id"), QStringLiteral("="), Variant(LocalData.CompanyID)), row, false);
        if (n > 0 && row.IsArray()) {
            const int lo = row.LowBound();
            // A consent the company does not collect cannot be ticked: its check box is enabled
            // only if the setting is 1. The first seven columns stand in the order of
            // kConsentFields.
            for (int i = 0; i < 7; ++i)
                if (const TFieldLine *line = FieldLine(QString::fromLatin1(kConsentFields[i])))
                    if (auto *control = dynamic_cast<TControl *>(line->Editor))
                        control->SetEnabled(VarToIntDef(row[lo + i], 0) == 1);
            if (Defaults) {
                if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
                // Columns 0 to 6 hold the consents, 7 the keeping period and 8 the way of consent,
                // as the query above lists them.
                for (int i = 0; i < 7; ++i)
                    cdsMaster->FieldByName(QString::fromLatin1(kConsentFields[i]))->SetValue(row[lo + i]);
                cdsMaster->FieldByName(QStringLiteral("GDPRCollectPeriodInMonth"))->SetValue(row[lo + 7]);
                cdsMaster->FieldByName(QStringLiteral("GDPRConfirmType"))->SetValue(row[lo + 8]);
                cdsMaster->FieldByName(QStringLiteral("GDPRUser_Id"))->SetAsString(LocalData.UserId);
                // The date comes from the server, so the consent does not depend on the clock of
                // the user's computer.
                cdsMaster->FieldByName(QStringLiteral("GDPRFromDate"))->SetValue(Variant(server()->GetServereDate()));
            }
        }
        // Set at the end, so an exception caught below leaves it false and the next call tries the
        // load again.
        bCheckGDPRDate = true;
        pblLoadGDPRTabInfo = false;
    } catch (const std::exception &e) {
        // The flag must fall on failure too, or the consent boxes would no longer lock and unlock
        // their fields.
        pblLoadGDPRTabInfo = false;
        TELException(errorText(e), ClassName() + ".LoadGDPRTabInfo");
    }
}

void TfEdContragent::LoadGDPRCollectionReason(bool Defaults)
{
    try {
        ckCollectionReason->Items()->Clear();
        const QString sql =
            QStringLiteral("SELECT Id, Description, Checked, IsDefault FROM fn_GDPRCollectionReasonByCntr( "
                           "%1, %2)")
                .arg(quoted(LocalData.CompanyID), quoted(fieldText(cdsMaster, "Id")));
        Variant rows;
        const int n = server()->RequestValue(-1, sql, QStringLiteral("Id,Description,Checked,IsDefault"),
                                             Variant::Null(), rows, true);
        // The rows are kept as the stored state that saveCollectionReasons compares the ticks
        // with. With no rows it becomes null and the saving has nothing to do.
        vGDPRCollectionReason = n > 0 ? rows : Variant::Null();
        if (n <= 0 || !rows.IsArray()) return;
        for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
            const Variant &r = rows[i];
            const int b = r.LowBound();
            ckCollectionReason->Items()->Add(VarToStr(r[b + 1]));
            // Ticked if stored for the contragent or, when defaults are wanted, if marked as
            // default. The kept row still has Checked = 0 for a default tick, so the next save
            // sends it as an added purpose.
            const bool tick = VarToIntDef(r[b + 2], 0) == 1 || (Defaults && VarToIntDef(r[b + 3], 0) == 1);
            ckCollectionReason->SetChecked(i - rows.LowBound(), tick);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".LoadGDPRCollectionReason");
    }
}

void TfEdContragent::ckCollectionReasonClickCheck(TObject *)
{
    // The list is bound to no field, so a tick alone would leave the record in browse state.
    // Putting it into edit shows the card that there is something to save.
    if (cdsMaster->Active() && cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
}

void TfEdContragent::btnForgetCntrDataClick(TObject *)
{
    try {
        // The stored data is what gets forgotten, so the card must have nothing unsaved: either
        // the last save succeeded or saving is not available, and no change is pending.
        if (!(pblSuccessSave || !acSave->Enabled()) || HasPendingChanges()) {
            MessageDlgEx(messageText("err_SaveBeforePostQuestion",
                                     QStringLiteral("Записът трябва да бъде съхранен. Желаете ли да продължите?")),
                         mtWarning, MsgButtons({mbOK}), HelpContext());
            return;
        }
        if (MessageDlgEx(messageText("que_GDPRForgetData", QStringLiteral("Желаете ли да забравите личните данни?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return;
        const int result = server()->ExecuteStoredProcedure(
            QStringLiteral("usp_GDPRForgetData"),
            VarArrayOf({Variant(LocalData.CompanyID), Variant(LocalData.UserId), Variant(1),
                        Variant(fieldText(cdsMaster, "Id")), Variant(100)}));
        // Zero means success; any other result is reported and the card is left as it was.
        if (result != 0) {
            MessageDlgEx(messageText("err_GDPRForgetData", QStringLiteral("Грешка при забравяне на лични данни.")),
                         mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        // The procedure changes the record on the server, behind the dataset's back, so the card
        // is read again before the success message appears.
        acRefreshExecute(this);
        MessageDlgEx(messageText("inf_OperationSuccess", QStringLiteral("Операцията приключи успешно.")), mtInformation,
                     MsgButtons({mbOK}), HelpContext());
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".btnForgetCntrDataClick");
    }
}

// ---- pages and the linked contragents -----------------------------------------------------------------------------

void TfEdContragent::pcMasterChange(TObject *Sender)
{
    TfBaseEditMaster::pcMasterChange(Sender);
    if (pcMaster->ActivePage() == tsLinked.get()) {
        // The list is read when its page is opened, so a card whose page is never visited makes no
        // query for it.
        acRefreshLinkedContragentsExecute(this);
        UpdateLinkedActions();
    } else if (pcMaster->ActivePage() == tsGDPR.get()) {
        // With false, opening the page shows the stored state and writes no defaults, so looking
        // at it does not put the record into edit.
        LoadGDPRTabInfo(false);
    }
}

void TfEdContragent::acRefreshLinkedContragentsExecute(TObject *)
{
    try {
        if (!DM || !DM->ServerCalls() || cdsLinkedContragents->ProviderName().isEmpty()) return;
        // The rows are the members of the contragent's group or the contragent itself. The second
        // condition keeps the card's own row in the list while it belongs to no group.
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("N_Contragent.LinkedContragentsGroup"), QStringLiteral("="),
                       Variant(fieldText(cdsMaster, "LinkedContragentsGroup")))
                .Or(QStringLiteral("N_Contragent.Id"), QStringLiteral("="), Variant(fieldText(cdsMaster, "Id")));
        Variant descr;
        // The field descriptions are asked for until the first successful load and then reused
        // from linkedDescription. A result other than 0 returns early, and rows loaded before stay
        // in the list.
        if (DM->ServerCalls()->RequestData(kLinkedContragentsQuery, 0, cdsLinkedContragents->ProviderName(), filter,
                                           QString(), pblParams, descr, linkedDescribed ? 0 : 1) != 0)
            return;
        // The grid sees the rows once their fields carry the descriptions' captions and visibility.
        cdsLinkedContragents->DisableControls();
        // The destructor switches the controls on again on every way out of the block, an
        // exception included.
        struct TEnable {
            TDataSet *ds;
            ~TEnable() { ds->EnableControls(); }
        } enable{cdsLinkedContragents};
        // An open dataset would go on showing its old rows, so it is closed and opened again to
        // take the new answer.
        if (cdsLinkedContragents->Active()) cdsLinkedContragents->Close();
        cdsLinkedContragents->Open();
        if (VarIsArray(descr)) linkedDescription = descr;
        linkedDescribed = true;
        // The captions and the shown columns of the server's field descriptions.
        if (VarIsArray(linkedDescription))
            for (int row = linkedDescription.LowBound(); row <= linkedDescription.HighBound(); ++row) {
                const Variant &d = linkedDescription[row];
                // Columns 0, 1 and 5 are read below, so a row needs at least six: bounds 0 to 5
                // differ by 5 and pass, 0 to 4 are skipped.
                if (!VarIsArray(d) || d.HighBound() - d.LowBound() < 5) continue;
                TField *f = cdsLinkedContragents->FindField(VarToStr(d[d.LowBound()]));
                if (!f) continue;
                // Column 0 is the field's name and column 1 its caption; an empty caption leaves
                // the label as it is. Column 5 shows the field only when it is "1".
                if (!VarToStr(d[d.LowBound() + 1]).isEmpty()) f->SetDisplayLabel(VarToStr(d[d.LowBound() + 1]));
                f->SetVisible(VarToStr(d[d.LowBound() + 5]) == QLatin1String("1"));
            }
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + ".acRefreshLinkedContragentsExecute");
    }
    UpdateLinkedActions();
}

void TfEdContragent::acAddLinkedContragentsExecute(TObject *)
{
    // The right to edit is tested first and its absence ends in an exception, before a row is
    // added.
    if (!pblFormRights.EditRight)
        throw Exception(formatted(
            messageText("err_EditNotAllowed", QStringLiteral("Забранена е редакцията на записа за форма с код : %s")),
            {QString::number(pblForm_Id)}));
    // The link is made to the contragent as stored, with its group, so unsaved edits have to be
    // saved first.
    if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) {
        MessageDlgEx(messageText("err_ReusableCheckState", QStringLiteral("Запишете контрагента първо.")), mtError,
                     MsgButtons({mbOK}), HelpContext());
        return;
    }
    // The selector writes its choice into the linked dataset, which therefore needs a row in edit
    // or insert; one that is already open is used again.
    if (cdsLinkedContragents->State() != dsEdit && cdsLinkedContragents->State() != dsInsert)
        cdsLinkedContragents->Append();
    // The list offers contragents of any other group and those without one. For group G1 the
    // condition is group <> G1 or group is null; the second part is needed because in SQL a
    // comparison with null is never true.
    const QString group = fieldText(cdsMaster, "LinkedContragentsGroup");
    // Used for both sides of the selection, so each value goes into the field of the same name.
    const QString fields = QStringLiteral("Id,Code,Name,LinkedContragentsGroup");
    // The list's query names the contragents "c": its group column is c.LinkedContragentsGroup.
    GetSelector(
        410, fields, fields, cdsLinkedContragents,
        FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("2"))),
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("c.LinkedContragentsGroup")), Variant(QStringLiteral("<>")),
                                Variant(group), Variant(QStringLiteral("OR"))}),
                    VarArrayOf({Variant(QStringLiteral("c.LinkedContragentsGroup")),
                                Variant(QStringLiteral(" IS NULL ")), Variant(QString()), Variant(QString())})}),
        false, pblInFieldChange, true, {so_SelectMulty, so_ReusableArticles}, {}, this, QStringLiteral("<#NoField#>"));
    UpdateLinkedActions();
}

void TfEdContragent::acAddLinkedContragentsUpdate(TObject *)
{
    acAddLinkedContragents->SetEnabled(cdsLinkedContragents->Active());
}

void TfEdContragent::acRemoveLinkedContragentsExecute(TObject *)
{
    if (!cdsLinkedContragents->Active() || cdsLinkedContragents->IsEmpty()) return;
    // The three answers differ in reach. "Yes" takes the contragents out of their group on the
    // server at once, "No" drops the rows from the local list, which can still be cancelled, and
    // "Cancel" does nothing.
    const int answer = MessageDlgEx(messageText("que_DelLinkFromGroup",
                                                QStringLiteral("Желаете ли да премахнете "
                                                               "връзката от групата?")),
                                    mtConfirmation, MsgButtons({mbYes, mbNo, mbCancel}), HelpContext());
    if (answer == mrCancel) return;
    // The marks are copied before the first deletion, because the loop changes the rows that the
    // grid's selection refers to.
    QList<TBookmark> marks;
    for (int i = 0; i < dbgLinkedContragents->SelectedCount(); ++i)
        marks.append(dbgLinkedContragents->SelectedBookmark(i));
    // With no row marked, the current one is removed.
    if (marks.isEmpty()) marks.append(cdsLinkedContragents->GetBookmark());
    for (const TBookmark &mark : marks) {
        // A mark that no longer leads to a row is passed over.
        if (!cdsLinkedContragents->BookmarkValid(mark)) continue;
        cdsLinkedContragents->GotoBookmark(mark);
        if (answer == mrYes)
            DeleteLinkedGroup();
        else
            cdsLinkedContragents->Delete();
    }
    dbgLinkedContragents->UnselectAll();
    // The server may have dissolved the rest of the group as well, so the list is read again;
    // local removals need no reload.
    if (answer == mrYes) acRefreshLinkedContragentsExecute(this);
    UpdateLinkedActions();
}

void TfEdContragent::DeleteLinkedGroup()
{
    // Both values are read before the row is deleted; after that the dataset stands on another
    // row.
    const QString id = fieldText(cdsLinkedContragents, "Id");
    const QString group = fieldText(cdsLinkedContragents, "LinkedContragentsGroup");
    // A group left with one member is no group: its last member leaves it too.
    server()->ExecuteSQLScript(
        QStringLiteral("UPDATE N_Contragent SET LinkedContragentsGroup = NULL , C_DATETIME = GETDATE(), "
                       "C_BUSINESSGROUP_ID = %1, C_USER_ID = %2 WHERE ID = %3;\n"
                       "UPDATE N_Contragent SET LinkedContragentsGroup = NULL WHERE Comp_Id = %4 AND "
                       "LinkedContragentsGroup = %5 AND (SELECT count(*) FROM N_Contragent WHERE Comp_Id = %4 AND "
                       "LinkedContragentsGroup = %5) = 1")
            .arg(quoted(LocalData.BGId), quoted(LocalData.UserId), quoted(id), quoted(LocalData.CompanyID),
                 quoted(group)));
    cdsLinkedContragents->Delete();
    // The server already has the change, so the local deletion is folded into the base data and no
    // longer counts as pending. This merges the whole change log, which suits the rule in
    // UpdateLinkedActions that removal is offered only while nothing is pending.
    cdsLinkedContragents->MergeChangeLog();
}

void TfEdContragent::acSaveLinkedContragentsExecute(TObject *)
{
    if (!cdsLinkedContragents->Active() || cdsLinkedContragents->RecordCount() == 0) return;
    try {
        // A row still in edit is posted first, so that its values are among those read below.
        if (cdsLinkedContragents->State() == dsEdit || cdsLinkedContragents->State() == dsInsert)
            cdsLinkedContragents->Post();
        // The whole list is sent as pairs of Id and group, rows without changes included, together
        // with the card's own group.
        TVariantArray pairs;
        cdsLinkedContragents->DisableControls();
        cdsLinkedContragents->First();
        while (!cdsLinkedContragents->Eof()) {
            pairs.append(VarArrayOf({Variant(fieldText(cdsLinkedContragents, "Id")),
                                     Variant(fieldText(cdsLinkedContragents, "LinkedContragentsGroup"))}));
            cdsLinkedContragents->Next();
        }
        cdsLinkedContragents->EnableControls();
        // Zero means that the server took the links over. The local changes are then dropped, and
        // the master is read again before the list, because the list is filtered by the master's
        // group, which the call may have set.
        if (server()->SetLinkedContragentsGroup(Variant(pairs), fieldText(cdsMaster, "LinkedContragentsGroup")) == 0) {
            cdsLinkedContragents->CancelUpdates();
            cdsMaster->Refresh();
            acRefreshLinkedContragentsExecute(this);
            UpdateLinkedActions();
        }
    } catch (const std::exception &e) {
        cdsLinkedContragents->EnableControls();
        MessageDlgEx(messageText("err_SetReusable", QStringLiteral("Грешка при промяна на заменимост.")) +
                         QStringLiteral("\r\n") + errorText(e),
                     mtError, MsgButtons({mbOK}), HelpContext());
    }
}

void TfEdContragent::acCancelLinkedContragentsExecute(TObject *)
{
    // Returns the list to the rows last loaded; nothing is asked from the server.
    if (cdsLinkedContragents->Active()) cdsLinkedContragents->CancelUpdates();
    UpdateLinkedActions();
}

void TfEdContragent::dsLinkedContragentsStateChange(TObject *)
{
    UpdateLinkedActions();
}

// Sets the buttons by two conditions: a row being edited and posted changes not yet saved. Either
// one enables saving and cancelling and disables refreshing and removing.
void TfEdContragent::UpdateLinkedActions()
{
    const bool editing = dsLinkedContragents->State() == dsEdit || dsLinkedContragents->State() == dsInsert;
    const bool pending = cdsLinkedContragents->Active() && cdsLinkedContragents->ChangeCount() > 0;
    acSaveLinkedContragents->SetEnabled(editing || pending);
    acCancelLinkedContragents->SetEnabled(editing || pending);
    acRefreshLinkedContragents->SetEnabled(!editing && !pending);
    // Pending changes do not block adding, so several contragents can be added one after another
    // and saved together.
    acAddLinkedContragents->SetEnabled(!editing && cdsLinkedContragents->Active());
    acRemoveLinkedContragents->SetEnabled(!editing && !pending);
}
