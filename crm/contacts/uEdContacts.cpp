/*
 * Runs the contact card: its declared fields and menus, the check list of characteristics, phone
 * key filtering, the link to a contragent and the creation of a new one. The check list is not
 * bound to data: FormShow fills it from the record's Characteristics text, a click puts the record
 * into edit, and acSaveExecute writes the checked codes back before the base saves. The
 * contragent's id, name and code belong together, so a change of the name by hand drops the other
 * two. Failures in most of these steps are handed to TELException with the method's name.
 */
#include "crm/contacts/uEdContacts.h"

#include "crm/contacts/CRMSetup.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The check list is made by the card; the declaration vocabulary learns the class for the tests that look it up.
const bool registered = [] {
    // The lambda runs during static initialisation, and the constant exists to trigger it. The
    // lookup first avoids registering a class that is already known.
    if (!GetClass(TComponent::ClassNameOf(typeid(TCheckListBox)))) RegisterComponentClass<TCheckListBox>();
    return true;
}();
}   // namespace

// Four phone boxes share one key handler, so a further number field needs its own "on" line to be
// filtered. The opportunity and activity commands carry RelatedToType 1 and 2 both in their
// restrict texts and in their defaults, and these must stay equal for a created record to appear
// in its list.
CORVAN_SCREEN(TfEdContacts, R"~(
object btnFunction: TButton in pMainHolder Caption="Функции" Align=alLeft Width=110
object pmFuncitons: TPopupMenu
on btnFunction.OnClick btnFunctionClick
dataset cdsMaster
tab pcMaster tsMainData "Общи"
section "Контакт"
field Id "Код" edit
field Title "Обръщение" combo
field FirstName "Име" edit Width=240
field MiddleName "Презиме" edit Width=240
field LastName "Фамилия" edit Width=240
field Contragent_Name "Контрагент" edit Width=320
field Contragent_Code "Код на контрагент" edit
field Position "Длъжност" edit Width=240
field Department "Отдел" edit Width=240
field N_WorkArea_Description "Сфера на дейност" edit Width=240
field SalesPerson_Id "Търговец" selector
field SalesPerson_Name "Име на търговец" edit Width=240
section "Телефони"
field Phone_Office "Служебен телефон" edit
field Phone_Mobile "Мобилен телефон" edit
field Phone_Home "Домашен телефон" edit
field Fax "Факс" edit
field DoNotCall "Да не се звъни" check
section "Адрес"
field City_Id "Град" selector
field City_Name "Име на град" edit
field Address "Адрес" edit Width=320
field ZIPCode "Пощенски код" edit
field CityOther_Id "Друг град" selector
field CityOther_Name "Име на друг град" edit
field AddressOther "Друг адрес" edit Width=320
field ZIPCode_Other "Друг пощенски код" edit
section "Интернет"
field EMail "E-mail" edit Width=280
field EMail_Other "Друг e-mail" edit Width=280
field WebSite "Уеб сайт" edit Width=280
field DoNotSendEmail "Без e-mail" check
tab pcMaster tsCharacteristic "Характеристики"
tab pcMaster tsOtherData "Други"
field LeadSource "Източник" edit Width=240
field Campaign_ID "Кампания" edit
field Assistant "Асистент" edit Width=240
field AssistantPhone "Телефон на асистента" edit
field User_Id "Създал" edit
field CreateDate "Дата на създаване" date
field Description "Описание" memo Width=420 Height=120
object acSelectContactContragent: TAction in AcListBase Caption="..." Hint="Избор на контрагент"
on acSelectContactContragent.OnExecute acSelectContactContragentExecute
object btnSelectContactContragent: TButton in tsMainData Action=acSelectContactContragent Width=24 Height=22 \
    ShowHint=true
on edPhone_Home.OnKeyPress dbePhone_HomeKeyPress
on edPhone_Mobile.OnKeyPress dbePhone_HomeKeyPress
on edPhone_Office.OnKeyPress dbePhone_HomeKeyPress
on edFax.OnKeyPress dbePhone_HomeKeyPress
command miOpportunity "Възможности" handler=miOpportunityClick form=2890 options=so_Normal in=pmFuncitons \
    needs=record restrict="N_CRMOpportunity.RelatedToType,=,1,&N_CRMOpportunity.RelatedToType_Id,=,<#Field(Id)#>," \
    "&N_CRMOpportunity.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command miActivities "Дейности" handler=miActivitiesClick form=2920 options=so_Normal in=pmFuncitons needs=record \
    restrict="D_CRMActivities.RelatedToType,=,2,&D_CRMActivities.RelatedToType_Id,=,<#Field(Id)#>," \
    "&D_CRMActivities.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
object miAttachFile: TMenuItem in pmFuncitons Action=acAttachFile Caption="Прикачени файлове"
object miFunctionsSeparator: TMenuItem in pmFuncitons Caption="-"
object acGenerateContragent: TAction in AcListBase Caption="Създай Контрагент"
object miGenerateContragent: TMenuItem in pmFuncitons Action=acGenerateContragent
on acGenerateContragent.OnExecute miGenerateContragentClick
command miGenerateOpportunity "Създай Възможност" handler=miGenerateOpportunityClick form=2891 \
    options=so_NewRecord in=pmFuncitons needs=record filter="1,=,1," \
    defaults="RelatedToType=1;RelatedToType_Id=<#Field(Id)#>;RelatedToType_Name=<#Field(FullName)#>"
command miGenerateActivity "Създай Дейност" handler=miGenerateActivityClick form=2921 options=so_NewRecord \
    in=pmFuncitons needs=record filter="1,=,1," \
    defaults="RelatedToType=2;RelatedToType_Id=<#Field(Id)#>;RelatedToType_Name=<#Field(FullName)#>"
command miSendMail "Изпрати eMail " handler=miSendMailClick form=2970 options=so_Normal in=pmFuncitons needs=record \
    defaults="MailTo=<#Field(EMail)#>"
)~",
              {SCREEN_HANDLER(TfEdContacts, acSelectContactContragentExecute),
               SCREEN_HANDLER(TfEdContacts, dbePhone_HomeKeyPress), SCREEN_HANDLER(TfEdContacts, btnFunctionClick),
               SCREEN_HANDLER(TfEdContacts, miGenerateContragentClick)});

TfEdContacts::~TfEdContacts() = default;

// Codes below 0x20 pass so that control keys such as Backspace (0x08) and Enter (0x0D) keep
// working in the box. A space (0x20) and a hyphen (0x2D) lie above that limit and are refused; ";"
// lets one field hold several numbers.
bool IsPhoneKey(QChar Key)
{
    return Key == u'+' || Key == u';' || (Key >= u'0' && Key <= u'9') || Key.unicode() < 0x20;
}

namespace {
// Takes the text of the platform's Exception from Message, and reads what() of other exceptions as
// UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Makes a quoted literal with inner apostrophes doubled: O'K becomes 'O''K'.
// GetSelectedCharacteristic writes codes in this form and LoadCharacteristic compares in it, so a
// change here must still match the texts already stored.
QString quoted(const QString &id)
{
    QString q = id;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}
}   // namespace

// The check list is built in code and placed on the page tsCharacteristic, with its click event
// wired by hand because the declaration does not mention it.
void TfEdContacts::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    prvAttachDocumentType = kCRMContactAttachmentType;
    cboxListCharacteristic = new TCheckListBox(this);
    cboxListCharacteristic->SetName(QStringLiteral("cboxListCharacteristic"));
    cboxListCharacteristic->SetParent(tsCharacteristic);
    cboxListCharacteristic->SetBounds(8, 8, 560, 260);
    cboxListCharacteristic->OnClickCheck = TNotifyEvent(this, &TfEdContacts::cboxListCharacteristicClick);
    // The chooser's button stands right of the contragent's name.
    if (auto *name = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edContragent_Name")))) {
        // The button is declared on tsMainData, but Left and Top count from the parent, so it
        // first moves to the name box's parent. A box at 100 with width 320 puts it at 424.
        // Without that box it stays where it was declared.
        btnSelectContactContragent->SetParent(name->Parent());
        btnSelectContactContragent->SetBounds(name->Left() + name->Width() + 4, name->Top(), 24, name->Height());
    }
}

// The checks are set from the record's field before the base's own FormShow work runs.
void TfEdContacts::FormShow(TObject *Sender)
{
    LoadCharacteristic();
    TfBaseEditMaster::FormShow(Sender);
}

// Hooks the contragent name's change event on the master dataset; other datasets get just the
// base's wiring. The handler found there is kept in m_contragentNameChange, because assigning
// OnChange replaces it.
void TfEdContacts::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditMaster::AttachDynamicEvents(DS);
        if (DS != cdsMaster) return;
        if (TField *name = DS->FindField(QStringLiteral("Contragent_Name"))) {
            m_contragentNameChange = name->OnChange;
            name->OnChange = TFieldNotifyEvent(this, &TfEdContacts::ContragentNameOnChange);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContacts.AttachDynamicEvents"));
    }
}

void TfEdContacts::ContragentNameOnChange(TField *Sender)
{
    // The handler that was replaced runs first, whatever is decided below.
    if (m_contragentNameChange) m_contragentNameChange(Sender);
    // Changes made while pblInFieldChange is set leave the id and code as they are.
    if (pblInFieldChange) return;
    TField *id = cdsMaster->FindField(QStringLiteral("Contragent_Id"));
    // With no id there is no chosen contragent to undo, so a code typed by hand stays.
    if (!id || id->IsNull()) return;
    // A name typed by hand is no longer the chosen contragent's.
    id->Clear();
    if (TField *code = cdsMaster->FindField(QStringLiteral("Contragent_Code"))) code->Clear();
}

// The order matters: the contact gets its number, then the checks are written into the record, and
// the base saves last. Both numbering failures end before the base is reached, so nothing is saved
// by this call.
void TfEdContacts::acSaveExecute(TObject *Sender)
{
    try {
        // Edit is called just when the record is in neither state, so a new record stays in
        // dsInsert.
        auto edit = [this] {
            if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
        };
        switch (NumberFromCRMSetup(cdsMaster, QStringLiteral("ContactsSeries_Id"))) {
        case TCRMNumbering::NoSeries:
            // No series numbers the contact: a code must be typed, the server keeps no contact without one.
            MessageDlgEx(MessageTextOr(QStringLiteral("err_CRMContactWithoutCode"),
                                       QStringLiteral("В настройката на CRM няма серия за контакти. Въведете код на "
                                                      "контакта.")),
                         mtError, MsgButtons({mbOK}), 0);
            return;
        case TCRMNumbering::Failed:
            MessageDlgEx(MessageTextOr(QStringLiteral("err_CRMContactSeries"),
                                       QStringLiteral("Не може да се вземе следващ номер от серията за контакти.")),
                         mtError, MsgButtons({mbOK}), 0);
            // The throw goes to the catch below, which passes it to TELException and returns
            // without saving.
            throw Exception(QStringLiteral("Ne moje da generira seria za ContactsId"));
        default:
            break;
        }
        if (TField *list = cdsMaster->FindField(QStringLiteral("Characteristics"))) {
            const QString selected = GetSelectedCharacteristic();
            // Comparing first keeps an unchanged set of checks from putting the record into edit.
            // The comparison is of whole texts, so the order of codes counts.
            if (list->AsString() != selected) {
                edit();
                list->SetAsString(selected);
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContacts.acSaveExecute"));
        return;
    }
    // Stands outside the try, so an exception from the base's save goes to the caller.
    TfBaseEditMaster::acSaveExecute(Sender);
}

// Joins the checked codes in list order, each quoted: БЮЛ and КЛЮЧ give 'БЮЛ','КЛЮЧ'. With nothing
// checked the text is empty. The code comes from the TIdStore attached to the item, since the item
// itself shows the description.
QString TfEdContacts::GetSelectedCharacteristic() const
{
    QStringList ids;
    for (int i = 0; i < cboxListCharacteristic->Items()->Count(); ++i)
        if (cboxListCharacteristic->Checked(i))
            if (auto *store = dynamic_cast<TIdStore *>(cboxListCharacteristic->Items()->Objects(i)))
                ids << quoted(store->id);
    return ids.join(u',');
}

// Rebuilds the check list from the current company's characteristics and checks those named in the
// record.
void TfEdContacts::LoadCharacteristic()
{
    Screen()->SetCursor(crHourGlass);
    try {
        QStringList stored;
        // The pieces keep their quotes and are upper-cased: 'бюл','КЛЮЧ' gives 'БЮЛ' and 'КЛЮЧ'.
        // The comparison below treats each code the same way, so letter case does not matter.
        if (TField *list = cdsMaster->FindField(QStringLiteral("Characteristics")))
            for (const QString &one : list->AsString().split(u',', Qt::SkipEmptyParts)) stored << one.toUpper();
        // The items go before the stores, because they hold plain pointers into m_characteristics.
        cboxListCharacteristic->Items()->Clear();
        m_characteristics.clear();
        Variant rows;
        const int n = DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_CRMCharacteristic"), QStringLiteral("Id,Description"),
            FilterRows().Where(QStringLiteral("N_CRMCharacteristic.Comp_Id"), QStringLiteral("="),
                               Variant(LocalData.CompanyID)),
            rows, true);
        if (n <= 0 || !VarIsArray(rows)) return;
        for (const Variant &row : rows.Elements()) {
            // A row that is no array or has fewer than two values is passed over, as both the code
            // and the description are read from it.
            if (!VarIsArray(row) || row.Elements().size() < 2) continue;
            const QString id = VarToStr(row.Elements()[0]);
            const QString description = VarToStr(row.Elements()[1]);
            m_characteristics.push_back(std::make_unique<TIdStore>(id, description));
            // m_characteristics keeps the store alive while the item carries a bare pointer to it.
            // The check is set at the index AddObject returns, so it lands on this item wherever
            // the list put it.
            const int at = cboxListCharacteristic->Items()->AddObject(description, m_characteristics.back().get());
            cboxListCharacteristic->SetChecked(at, stored.contains(quoted(id).toUpper()));
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContacts.LoadCharacteristic"));
    }
    Screen()->SetCursor(crDefault);
}

// A check touches no field by itself, so the record is put into edit here to mark the change; the
// text is written later by acSaveExecute.
void TfEdContacts::cboxListCharacteristicClick(TObject *)
{
    if (cdsMaster->Active() && cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
}

// Opens selector 410 narrowed by what is typed in the name box: "Агро" searches for names LIKE
// "%Агро%", and an empty box passes no filter. The two field lists pair up by position, Id with
// Contragent_Id, Name with Contragent_Name and Code with Contragent_Code, so they must be changed
// together.
void TfEdContacts::acSelectContactContragentExecute(TObject *)
{
    try {
        TField *name = cdsMaster->FieldByName(QStringLiteral("Contragent_Name"));
        const QString typed = name->AsString().trimmed();
        // The contragent list reads its table as "c".
        const Variant filter = typed.isEmpty()
            ? Variant::Null()
            : FilterRows().Where(QStringLiteral("c.Name"), QStringLiteral("LIKE"), Variant(u'%' + typed + u'%'));
        bool inSelector = pblInFieldChange;
        GetSelector(410, QStringLiteral("Id,Name,Code"),
                    QStringLiteral("Contragent_Id,Contragent_Name,Contragent_Code"), cdsMaster, filter, Variant::Null(),
                    false, inSelector, false, {so_SelectSingle}, TDefaultValues(), this, QStringLiteral("<#NoField#>"));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContacts.acSelectContactContragentExecute"));
    }
}

void TfEdContacts::dbePhone_HomeKeyPress(TObject *, QChar &Key)
{
    // Key is a reference, and setting it to 0 drops the character before it reaches the box.
    if (!IsPhoneKey(Key)) Key = QChar(0);
}

void TfEdContacts::btnFunctionClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    // The point 0,Height in the button's own coordinates is its lower left corner, turned into
    // screen coordinates for the menu.
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmFuncitons->Popup(at.X, at.Y);
}

// Creates a contragent from this contact by way of a copy template: finds the template leading
// from this form to form 411, opens 411 with a new record, then has that card copy the contact's
// data into itself.
void TfEdContacts::miGenerateContragentClick(TObject *)
{
    try {
        Variant found;
        const int n = DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), Variant(pblForm_Id))
                .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="), Variant(411))
                .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="),
                     Variant(LocalData.CompanyID)),
            found, false);
        // Exactly one template must match; with none or with two the id stays empty, the message
        // is shown and the throw below keeps form 411 from opening.
        const QString templateId = n == 1 ? VarToStr(found).trimmed() : QString();
        if (templateId.isEmpty()) {
            const QString text = MessageTextOr(QStringLiteral("err_NotFountCopyTemplate"),
                                               QStringLiteral("Не е намерен шаблон за копиране.")) +
                QStringLiteral("\r\n") +
                MessageTextOr(QStringLiteral("err_NoUniqueRecord"), QStringLiteral("Записът не е еднозначен.")) +
                QStringLiteral("\r\n") +
                MessageTextOr(QStringLiteral("inf_CallSystemAdministrator"),
                              QStringLiteral("Обърнете се към системния администратор."));
            MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
            throw Exception(text);
        }
        RequestForm(411, {so_NewRecord}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, TDefaultValues(),
                    this, this);
        // The new card is the newest screen this card called.
        TCustomForm *opened = nullptr;
        // The caller test passes over screens opened from elsewhere, and the loop stops at its
        // first match.
        for (int i = Screen()->FormCount() - 1; i >= 0 && !opened; --i)
            if (auto *b = dynamic_cast<IBaseIntf *>(Screen()->Forms(i)); b && b->GetFormCaller() == this)
                opened = Screen()->Forms(i);
        // If no such screen was found, opened is null, the cast gives null too and the copy is
        // skipped.
        if (auto *b = dynamic_cast<IBaseIntf *>(opened)) {
            b->ProcessCopyData(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), templateId, pblForm_Id, false,
                               true, nullptr);
            // The link to this card is cut after the copy, so the new card stands on its own and a
            // later search by caller does not pick it again.
            b->SetFormCaller(nullptr);
            b->UpdateActionState();
            opened->BringToFront();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContacts.miGenerateContragentClick"));
    }
}
