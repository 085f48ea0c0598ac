/*
 * Describes a whole edit screen as text and gives it the few handlers it needs. The declaration
 * ties the class to its controls, tabs, data fields and commands, and the table after the text
 * binds handler names to member functions. At run time a button click opens that button's menu,
 * and the menu's rows stand for commands that name a form by number and pass values of the current
 * contragent to it. The mail row takes a longer path: its handler runs first and then starts the
 * command itself. Three of the four handlers leave a word in the shared Log, so a caller can see
 * which ran and in what order.
 */
#include "ContragentCardFixture.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"

// The ~ in the raw string's delimiter is needed: the caption "Банка(име)" contains a bracket
// followed by a quote, which would end a plain raw string there. Backslashes at line ends are not
// joined by the compiler; they reach TScreenDeclaration as part of the text. Buttons are 100 wide
// with a gap of 4, so the next ones start at 8+104=112 and 112+104=216. The ")|(" in the
// line-discount filters separates two alternatives: the contragent's own Code with SalesType 0, or
// its CustomerDisc_Group with SalesType 1. A method named in an "on" line needs its SCREEN_HANDLER
// entry below.
static const TScreenDeclaration ContragentCardDecl(typeid(TfTestContragentCard), R"~(
object pnlButtons: TPanel Align=alTop Height=34
object btnContragent: TButton in pnlButtons Caption="Контрагент" Left=8 Top=5 Width=100 Height=24
object btnPurch: TButton in pnlButtons Caption="Доставки" Left=112 Top=5 Width=100 Height=24
object btnSales: TButton in pnlButtons Caption="Продажби" Left=216 Top=5 Width=100 Height=24
object pmContragent: TPopupMenu
object pmMarketing: TPopupMenu
object pmPurch: TPopupMenu
object pmSales: TPopupMenu
set btnContragent PopupMenu=pmContragent
set btnPurch PopupMenu=pmPurch
set btnSales PopupMenu=pmSales
on btnContragent.OnClick btnPopupClick
on btnPurch.OnClick btnPopupClick
on btnSales.OnClick btnPopupClick
object pcMaster: TAdvOfficePager Align=alClient
on pcMaster.OnChange pcMasterChange
object acCheckVAT: TAction in AcListBase Caption="Провери в регистъра"
on acCheckVAT.OnExecute acCheckVATExecute

dataset cdsMaster
tab pcMaster tsMain "Основни"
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
field purchBalance "Салдо доставки" number ReadOnly=true
field SalesBalance "Салдо продажби" number ReadOnly=true
field PurchOrderBalance "Салдо поръчки доставки" number ReadOnly=true
field SalesOrderBalance "Салдо поръчки продажби" number ReadOnly=true
field VATRegistrationNo "Дан.No" edit
field SaleAdvancePayment "SaleAdvancePayment" number
field PurchAdvancePayment "PurchAdvancePayment" number
field CustomerType "Физ. лице" check
field CntrGroup_Id "Група контрагент" selector

tab pcMaster tsContacts "Контакти"
field PhoneNo "Телефон" memo
field Fax "Факс" edit
field MobileNo "Мобилен тел." memo
field E_Mail "e-mail" edit
field web_site "web адрес" edit
field City_Name "Град" selector
field Country_Name "Държава" selector
field ContactPerson "Contact" edit
field Address2 "Адрес" edit Width=320

tab pcMaster tsTrade "Доставки/Продажби"
field Gen_Bus_PostingGroup "Обща бизне сч. гр." selector
field VATBus_PostingGroup "ДДС бизнес сч. гр. " selector
field PostingGroup "Счет. гр. контрагент" selector
field InvoiceDisc_Code "Код отстъпка" edit
field CustomerDisc_Group "Група отстъпки" selector
field CustomerPriceGroup "Ценова гр. клиенти" selector
field SalesPerson_Id "Код търговец" selector
field AllowLineDiscount "Разрешава отстъпка " check
field PricesIncludingVAT "Цената вкл. ДДС" check
field TermsOfDelivery "Условия на плащане" edit

tab pcMaster tsPayments "Плащания"
field PaymentMethodCode "Метод на плащане" selector
field PaymentTermsCode "Условия" selector
section "Банкова сметка"
field BankName "Банка(име)" edit
field BankCode "Банков код" edit
field BankAccount "IBAN" edit
field BankBranch "Клон" edit
field Holder "Титуляр" edit
field BankAccount_Id "Код на пар.средсво" selector
field PunitiveInterestPerDay "% наказателна лихва" number
section "Външ. търговия"
field Currency_Id "Код валута" selector

tab pcMaster tsMore "Допълн. данни"
field C_User_Id "Потребител ..." edit ReadOnly=true
field C_datetime "Дата послед..." date ReadOnly=true
field GlobalLocationNo "Глобален ном..." edit
field N_WorkArea_Description "WorkArea" selector
section "Лични данни за МОЛ"
field IdDocNo "ЛК No" edit
field PersonalNo "Е.Г.Н." edit
field DateOfPublish "Издаден на" date
field DateOfExpiry "Валиден до" date
field PublishedBy "Издаден от" edit
field ServiceBG_Id "ServiceBG_Id" edit
field Comment "Коментар" memo
field CodeByContragent "CodeByContragent" edit
field TransportType "Тип Транспорт" edit
section "Външна върговия"
field TransportCountry "TransportCountry" edit
field StatProcedure "StatProcedure" edit
field DealKind "DealKind" edit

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
    filter="SalesCode,=,<#Field(Code)#>,&dv_PurchLineDiscount.SalesType,=,0,)|" \
    "(SalesCode,=,<#Field(CustomerDisc_Group)#>,&dv_PurchLineDiscount.SalesType,=,1," \
    defaults="SalesCode=<#Field(Code)#>;SalesType=0"
)~",
                                                   {SCREEN_HANDLER(TfTestContragentCard, btnPopupClick),
                                                    SCREEN_HANDLER(TfTestContragentCard, pcMasterChange),
                                                    SCREEN_HANDLER(TfTestContragentCard, acCheckVATExecute),
                                                    SCREEN_HANDLER(TfTestContragentCard, miSendMailClick)});

// One handler serves all three buttons, because the menu is taken from the sender and not chosen
// by name. A further button needs only its own PopupMenu and the same OnClick line in the
// declaration. The sender has to be a control with a menu set, as neither is tested here.
void TfTestContragentCard::btnPopupClick(TObject *Sender)
{
    // The cast is not checked at run time, so this method may be bound only to events whose sender
    // is a TControl. The base type is enough, since just the height, the position and the menu are
    // used.
    auto *button = static_cast<TControl *>(Sender);
    // The point is the button's lower left corner in its own coordinates, so the menu drops down
    // below the button and leaves the caption visible. For btnPurch, 24 high at Left 112 and Top
    // 5, (0, 24) is the point (112, 29) of the panel. It is converted because Popup expects screen
    // coordinates, and it is computed at each click so that it follows a moved window.
    const TPoint p = button->ClientToScreen(TPoint{0, button->Height()});
    // The menu is the one the "set" lines gave to this button: btnSales, for example, opens
    // pmSales with the commands acPriceS and acDiscLineSale.
    button->PopupMenu()->Popup(p.X, p.Y);
}

// Runs through the OnChange line of pcMaster. The sender is left unnamed because it is not used:
// the log tells that the page changed, not which tab became active.
void TfTestContragentCard::pcMasterChange(TObject *)
{
    // Entries are appended and repeats are kept, so two page changes followed by the mail command
    // read page, page, mail. The handlers never clear the list, so a caller that wants only new
    // entries has to empty it or remember its size.
    Log << "page";
}

// Bound to the action acCheckVAT and not to a button, so whatever executes the action ends here.
// It only records the call: no service is asked and no field of the contragent changes.
void TfTestContragentCard::acCheckVATExecute(TObject *)
{
    // Each logging handler has a word of its own, which is all that tells the entries apart;
    // changing one changes what readers of Log must compare with.
    Log << "vat";
}

// The mail command asks before it opens the mail screen; the row's own opening runs after the question.
void TfTestContragentCard::miSendMailClick(TObject *Sender)
{
    // Written before the command runs, so the entry shows that the handler was reached, not that
    // the mail screen opened.
    Log << "mail";
    // The name must match the acSendMail command in the declaration, which opens form 2970 with
    // MailTo filled from the E_Mail field. That command names this very method as its handler, so
    // the call relies on RunCommand going straight to the opening; passing through the handler
    // again would recurse without end.
    RunCommand("acSendMail");
}
