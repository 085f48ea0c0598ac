/*
 * Declares the contragent list screen with its menus and supplies the few handlers that need code
 * of their own. The screen text gives the card menu's commands their restrictions and default
 * values from the current row through the <#Field(...)#> marks. The two trade buttons share one
 * click handler, which picks the menu by the button that was pressed. The mail command goes
 * another way: its handler gathers the addresses of the marked rows and opens the mail form
 * itself.
 */
#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"

// The names btnSalesMenu, pmSales and pmPurch are looked up as strings in btnMenuClick, so a
// renamed object must be renamed there too. In the discount filters the ")|(" closes one pair of
// conditions and opens the next: for code K1 and discount group G1 it reads (SalesCode = K1 and
// SalesType = 0) or (SalesCode = G1 and SalesType = 1).
CORVAN_SCREEN(TfBrContragentList, R"~(
set self Caption="Контрагенти"
set btnCard Caption="Контрагент"
object btnSalesMenu: TAdvGlowButton in pButtons Caption="Продажби" Align=alLeft Width=100
object btnPurchMenu: TAdvGlowButton in pButtons Caption="Доставки" Align=alLeft Width=100
object pmSales: TPopupMenu
object pmPurch: TPopupMenu
on btnSalesMenu.OnClick btnMenuClick
on btnPurchMenu.OnClick btnMenuClick
object miSeparator: TMenuItem in pmCard Caption="-"
command acRecs "Записи" handler=miRecsClick form=380 options=so_Normal in=pmCard needs=record \
    restrict="dv_ContragentEntry.Contragent_ID,=,<#Field(Id)#>,"
command acShowComments "Коментари" form=1190 options=so_Normal in=pmCard needs=record \
    restrict="N_CommentLine.TableRow_Id,=,<#Field(Id)#>," defaults="TableRow_Id=<#Field(Id)#>"
command acSales "Продажби" handler=miSalesClick form=10120 in=pmCard needs=record \
    restrict="D_SaleInvoiceHeader.Contragent_Id,=,<#Field(Id)#>,"
command acPurchs "Доставки" handler=miPurchsClick form=10020 in=pmCard needs=record \
    restrict="D_PurchInvoiceHeader.Contragent_Id,=,<#Field(Id)#>,"
command acRefNumbers "Съотв. номера " handler=miRefNumbersClick form=560 options=so_Normal in=pmCard needs=record \
    restrict="N_ItemCrossRef.Contragent_Id,=,<#Field(Id)#>,&N_ItemCrossRef.Cross_Ref_Type,=,0," \
    defaults="Cross_Ref_Type=0;Cross_Ref_TypeNo=<#Field(Code)#>"
command acConHistory "История на контрагент" handler=miConHistoryClick form=2060 in=pmCard needs=record \
    defaults="Contragent_Id=<#Field(Id)#>;N_Contragent_Code=<#Field(Code)#>;N_Contragent_Name=<#Field(Name)#>"
command acDeliveryAddress "Обекти на контрагенти" form=2730 options=so_Normal in=pmCard needs=record \
    restrict="N_DeliveryAddress.Contragent_Id,=,<#Field(Id)#>," \
    defaults="Contragent_Id=<#Field(Id)#>;N_Contragent_Code=<#Field(Code)#>;N_Contragent_Name=<#Field(Name)#>"
command acEShopUser "eShop Потребители" form=10900 options=so_Normal in=pmCard needs=record \
    restrict="N_ContragentEShopSettings.Contragent_Id,=,<#Field(Id)#>," defaults="Contragent_Id=<#Field(Id)#>"
object miMarketing: TMenuItem in pmCard Caption="Маркетинг"
command acOpportunity "Възможности" handler=miOpportunityClick form=2890 options=so_Normal in=miMarketing \
    needs=record \
    restrict="N_CRMOpportunity.RelatedToType,=,0,&N_CRMOpportunity.RelatedToType_Id,=,<#Field(Id)#>," \
    "&N_CRMOpportunity.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command acActivities "Дейности" handler=miActivitiesClick form=2920 options=so_Normal in=miMarketing needs=record \
    restrict="D_CRMActivities.RelatedToType,=,1,&D_CRMActivities.RelatedToType_Id,=,<#Field(Id)#>," \
    "&D_CRMActivities.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command acContact "Контакти" handler=miContactClick form=2900 options=so_Normal in=miMarketing needs=record \
    restrict="dv_CRMContacts.Contragent_Id,=,<#Field(Id)#>,&dv_CRMContacts.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command acGenerateOpportunity "Създай Възможност" handler=miGenerateOpportunityClick form=2891 options=so_NewRecord \
    in=miMarketing needs=record filter="1,=,1," \
    defaults="RelatedToType=0;RelatedToType_Id=<#Field(Id)#>;RelatedToType_Name=<#Field(Name)#>"
command acGenerateActivity "Създай Дейност" handler=miGenerateActivityClick form=2921 options=so_NewRecord \
    in=miMarketing needs=record filter="1,=,1," \
    defaults="RelatedToType=1;RelatedToType_Id=<#Field(Id)#>;RelatedToType_Name=<#Field(Name)#>"
command acGenerateContact "Създай Контакт" handler=miGenerateContactClick form=2901 options=so_NewRecord \
    in=miMarketing needs=record filter="1,=,1," \
    defaults="Contragent_Id=<#Field(Id)#>;Contragent_Name=<#Field(Name)#>;Contragent_Code=<#Field(Code)#>"
command acSendMail "Изпрати eMail " handler=miSendMailClick form=2970 options=so_Normal in=miMarketing needs=record
command acSalePrice "Цени" form=440 options=so_Normal in=pmSales needs=record \
    filter="N_SalesPrice.SalesCode,=,<#Field(Code)#>,&N_SalesPrice.SalesType,=,0," \
    defaults="SalesCode=<#Field(Code)#>"
command acSaleDiscountLine "Отстъпка по ред" form=620 options=so_Normal in=pmSales needs=record \
    filter="SalesCode,=,<#Field(Code)#>,&SalesType,=,0,)|(SalesCode,=,<#Field(CustomerDisc_Group)#>,&SalesType,=,1," \
    defaults="SalesCode=<#Field(Code)#>;SalesType=0"
command acPurchPrice "Цени" form=710 options=so_Normal in=pmPurch needs=record \
    filter="N_SalesPrice.SalesCode,=,<#Field(Code)#>,&N_SalesPrice.SalesType,=,0," \
    defaults="SalesCode=<#Field(Code)#>;SalesType=0"
command acDelivDiscount "Отстъпка по ред" form=720 options=so_Normal in=pmPurch needs=record \
    filter="SalesCode,=,<#Field(Code)#>,&N_SalesLineDiscount.SalesType,=,0,)|" \
    "(SalesCode,=,<#Field(CustomerDisc_Group)#>,&N_SalesLineDiscount.SalesType,=,1," \
    defaults="SalesCode=<#Field(Code)#>"
)~",
              {SCREEN_HANDLER(TfBrContragentList, btnMenuClick), SCREEN_HANDLER(TfBrContragentList, miSendMailClick)});

// Defined here, so the class's type information lives in the package.
TfBrContragentList::~TfBrContragentList() = default;

void TfBrContragentList::FormCreate(TObject *Sender)
{
    TfBaseBrowseCard::FormCreate(Sender);
    // The card sets the same constant in its own FormCreate. The two must stay equal, or a file
    // attached from the list would not be found on the card.
    prvAttachDocumentType = kContragentAttachmentType;
}

// Compares the sender with btnSalesMenu; whatever else is wired here gets the purchases menu, so a
// third button would need a branch of its own.
void TfBrContragentList::btnMenuClick(TObject *Sender)
{
    auto *button = static_cast<TControl *>(Sender);
    TPopupMenu *menu = Sender == static_cast<TObject *>(FindComponent(QStringLiteral("btnSalesMenu")))
        ? static_cast<TPopupMenu *>(FindComponent(QStringLiteral("pmSales")))
        : static_cast<TPopupMenu *>(FindComponent(QStringLiteral("pmPurch")));
    // The point (0, Height) is the button's lower left corner in its own coordinates. A button 24
    // high whose corner is at screen position 100,200 opens its menu at 100,224.
    const TPoint p = button->ClientToScreen(TPoint{0, button->Height()});
    menu->Popup(p.X, p.Y);
}

// Collects the addresses as "a;b;" and cuts the last separator at the end, which gives "a;b".
QString TfBrContragentList::SelectedMailAddresses()
{
    QString to;
    // A closed or empty list gives an empty string before the mail field is looked up.
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return to;
    TField *mail = cdsMaster->FieldByName(QStringLiteral("E_Mail"));
    if (dbgMaster->SelectedCount() == 0) {
        // The current row's address is not tested for blank: an empty one makes the text ";" and
        // the final cut turns it into an empty string.
        to = mail->AsString() + QLatin1Char(';');
    } else {
        // The mail field reads from the dataset's current row, so the loop has to move through the
        // marked rows. The user's row is remembered first, and the controls are switched off so
        // that the grid does not follow each jump.
        const TBookmark here = cdsMaster->GetBookmark();
        cdsMaster->DisableControls();
        for (int i = 0; i < dbgMaster->SelectedCount(); ++i) {
            cdsMaster->GotoBookmark(dbgMaster->SelectedBookmark(i));
            // Rows without an address are skipped, so no doubled ";" appears in the result.
            // Trimming serves the test alone; the address is added as it is stored.
            if (!mail->AsString().trimmed().isEmpty()) to += mail->AsString() + QLatin1Char(';');
        }
        // The return to the user's row comes before the controls are switched on again, so the
        // grid is redrawn at the place where it was.
        cdsMaster->GotoBookmark(here);
        cdsMaster->EnableControls();
    }
    // Cutting a character from an empty string leaves it empty, so marked rows that have no
    // address between them need no separate case.
    to.chop(1);
    return to;
}

// The mail goes to every selected row with an address (the current row when none is selected).
void TfBrContragentList::miSendMailClick(TObject *)
{
    TDefaultValues defaults;
    TDefaultValue to;
    // The same MailTo name as in the card's acSendMail command, which can fill it from one
    // record's E_Mail; here the value is the joined list.
    to.FieldName = QStringLiteral("MailTo");
    to.Value = Variant(SelectedMailAddresses());
    defaults.append(to);
    // The form opens even when no address was found, with MailTo empty.
    RequestForm(2970, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, this, this);
}
