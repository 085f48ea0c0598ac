/*
 * Declares the two list screens in text blocks and implements what those blocks hand to code:
 * dropping down the functions menu and gathering mail addresses. The contact list puts its entries
 * into pmFuncitons, the menu declared by the base, so the base's button handler serves both. Mail
 * runs from the action acSendMail through miSendMailClick to SelectedMailAddresses, whose text
 * goes to form 2970 as a default value.
 */
#include "crm/contacts/uBrContacts.h"

#include "crm/contacts/uEdContacts.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The base of the CRM lists, registered itself too: the CRM teams' list (2940) is the base with nothing added.
CORVAN_SCREEN(TfBaseBrowseCardCRM, R"~(
object pmFuncitons: TPopupMenu
object btnFunctions: TButton in pButtons Caption="Функции" Align=alRight Width=90
on btnFunctions.OnClick btnFunctionsClick
)~",
              {SCREEN_HANDLER(TfBaseBrowseCardCRM, btnFunctionsClick)});

// RelatedToType ties a record to its contact: 1 for opportunities, 2 for activities. The restrict
// texts filter on it and the creating commands write the same number as a default, so a record
// made here shows up in the matching list. Change both sides together.
CORVAN_SCREEN(TfBrContacts, R"~(
set self Caption="Контакти"
set btnCard Caption="Контакт"
dataset cdsMaster
command miOpportunity "Възможности" handler=miOpportunityClick form=2890 options=so_Normal in=pmFuncitons needs=record \
    restrict="N_CRMOpportunity.RelatedToType,=,1,&N_CRMOpportunity.RelatedToType_Id,=,<#Field(Id)#>," \
    "&N_CRMOpportunity.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command miActivities "Дейности" handler=miActivitiesClick form=2920 options=so_Normal in=pmFuncitons needs=record \
    restrict="D_CRMActivities.RelatedToType,=,2,&D_CRMActivities.RelatedToType_Id,=,<#Field(Id)#>," \
    "&D_CRMActivities.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
object miContactsSeparator: TMenuItem in pmFuncitons Caption="-"
command miGenerateOpportunity "Създай Възможност" handler=miGenerateOpportunityClick form=2891 \
    options=so_NewRecord in=pmFuncitons needs=record filter="1,=,1," \
    defaults="RelatedToType=1;RelatedToType_Id=<#Field(Id)#>;RelatedToType_Name=<#Field(FullName)#>"
command miGenerateActivity "Създай Дейност" handler=miGenerateActivityClick form=2921 options=so_NewRecord \
    in=pmFuncitons needs=record filter="1,=,1," \
    defaults="RelatedToType=2;RelatedToType_Id=<#Field(Id)#>;RelatedToType_Name=<#Field(FullName)#>"
object acSendMail: TAction in AcListBase Caption="Изпрати eMail "
object miSendMail: TMenuItem in pmFuncitons Action=acSendMail
on acSendMail.OnExecute miSendMailClick
)~",
              {SCREEN_HANDLER(TfBrContacts, miSendMailClick)});

TfBaseBrowseCardCRM::~TfBaseBrowseCardCRM() = default;

// The menu drops from the button's lower left corner; a Sender that is no control places it at
// screen point 0,0.
void TfBaseBrowseCardCRM::btnFunctionsClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmFuncitons->Popup(at.X, at.Y);
}
TfBrContacts::~TfBrContacts() = default;

void TfBrContacts::FormCreate(TObject *Sender)
{
    TfBaseBrowseCardCRM::FormCreate(Sender);
    // The list's attached files are those of its card.
    prvAttachDocumentType = kCRMContactAttachmentType;
}

QString TfBrContacts::SelectedMailAddresses()
{
    QString to;
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return to;
    TField *mail = cdsMaster->FieldByName(QStringLiteral("EMAIL"));
    if (dbgMaster->SelectedCount() == 0) {
        to = mail->AsString() + QLatin1Char(';');
    } else {
        // Reading a marked row moves the dataset to it, so the current row is remembered and the
        // bound controls are held still during the walk.
        const TBookmark here = cdsMaster->GetBookmark();
        cdsMaster->DisableControls();
        try {
            for (int i = 0; i < dbgMaster->SelectedCount(); ++i) {
                cdsMaster->GotoBookmark(dbgMaster->SelectedBookmark(i));
                if (!mail->AsString().trimmed().isEmpty()) to += mail->AsString() + QLatin1Char(';');
            }
        } catch (...) {
            // DisableControls needs its matching EnableControls on the failing path too, before
            // the exception goes on.
            cdsMaster->EnableControls();
            throw;
        }
        cdsMaster->GotoBookmark(here);
        cdsMaster->EnableControls();
    }
    // Takes off the last separator: "a;b;" becomes "a;b". A current row without an address gives
    // ";" and so ends as an empty text, and chopping an empty text changes nothing.
    to.chop(1);
    return to;
}

// The address text is computed in code because several marked rows may feed it, while a
// <#Field()#> default names a single field.
void TfBrContacts::miSendMailClick(TObject *)
{
    TDefaultValues defaults;
    TDefaultValue to;
    to.FieldName = QStringLiteral("MailTo");
    to.Value = Variant(SelectedMailAddresses());
    defaults.append(to);
    RequestForm(2970, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, this, this);
}
