/*
 * Runs the dealer contact card: lays out its screen, keeps the contact's fields within the
 * edition's rules, loads the detail rows and checks the record before a save. A change of a name,
 * phone or e-mail field passes through handlers bound by AttachDynamicEvents, which share
 * pblInFieldChange as the guard against their own writes. Scrolling the master loads the vehicles
 * and interests, while the history comes when its page is opened. Commands that open an offer or a
 * calendar save the pending edit first and stop when pblSuccessSave stays false.
 */
#include "dealer/crm/uEdContactsVostrel.h"
#include "dealer/crm/DealerSql.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/services/SoapService.h"
#include "base/services/VatCheckService.h"
#include "base/utils/CommonUtilsIdentifiers.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/CommonUtilsNet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The "on" lines name their handlers as text, and each of those names has its SCREEN_HANDLER entry
// in the list below, so a renamed handler has to change in both places. The department box and
// label are hidden here with the sales person's, but FormCreate moves them to another page and
// shows them again.
CORVAN_DIALOG(TfEdContactsVostrel, "the dealer contact card, opened from the dealer contacts list (860330)", R"~(
set edSalesPerson_Id Visible=false
set lblSalesPerson_Id Visible=false
set edSalesPerson_Name Visible=false
set lblSalesPerson_Name Visible=false
set edDepartment Visible=false
set lblDepartment Visible=false
set edDoNotCall Visible=false
set edDoNotSendEmail Visible=false
set edUser_Id Visible=false
set lblUser_Id Visible=false
dataset cdsMaster
tab pcMaster tsMainData "Общи"
section "Клиент"
field _IndividualOrEntityPerson "Физ. или юрид, лице" combo
field _Contragent_BulstatEGN "Фирма Булстат/ЕГН" edit
field _VATRegistrationNo "ДДС номер" edit
field _UnknownEmail "Не е известен" check
field EshopUserName "Dealer (EShop)" edit Width=240
field DoNotSendOffers "Оферти" combo
field _DocumentForMarketingMsg "Съгласие за маркетинг" edit Width=240
field _Comment "Коментар" memo Width=320 Height=60
section "Предп. за контакт с клиент :"
field CustomerContactViaPhone "Телефон" check
field CustomerContactViaFax "Факс" check
field CustomerContactViaEMail "Ймейл" check
field CustomerContactViaPost "По пощата" check
tab pcMaster tsOtherData "Други"
field SocioProffCategory "Социално-проф. категория" combo
field MaritalStatus "Семейно положение" combo
field AgeByGroup "Възрастова група" combo
field DateOfBirth "Дата на раждане" date
field ChildrenCount "Брой деца" number
field Profession "Професия" edit Width=240
tab pcMaster tsInterest "Интерес/Автомобили"
object pcInterest: TPageControl in tsInterest Align=alClient
tab pcInterest tsOwnedVehicles "Притежавани автомобили"
object cdsDetail: TIncClientDataSet
object dsDetail: TDataSource DataSet=cdsDetail
object dbgDetail: TwwDBGrid in tsOwnedVehicles Align=alClient DataSource=dsDetail MultiSelect=true
tab pcInterest tsInterestVehicles "Проявен интерес"
object cdsDetaiInterest: TIncClientDataSet
object dsDetailInterest: TDataSource DataSet=cdsDetaiInterest
object dbgDetailInterest: TwwDBGrid in tsInterestVehicles Align=alClient DataSource=dsDetailInterest MultiSelect=true
tab pcMaster tsHistory "История"
object cdsHistory: TIncClientDataSet
object dsHistory: TDataSource DataSet=cdsHistory
object dbgHistory: TwwDBGrid in tsHistory Align=alClient DataSource=dsHistory ReadOnly=true
on dsDetail.OnStateChange dsDetailStateChange
on dsDetailInterest.OnStateChange dsDetailInterestStateChange
on cdsDetail.AfterInsert cdsDetailAfterInsert
on cdsDetail.AfterEdit cdsDetailAfterEdit
on cdsDetail.AfterDelete cdsDetailAfterDelete
on cdsDetaiInterest.AfterInsert cdsDetaiInterestAfterInsert
on cdsDetaiInterest.AfterEdit cdsDetaiInterestAfterEdit
on cdsDetaiInterest.AfterDelete cdsDetaiInterestAfterDelete
on cdsHistory.AfterOpen cdsHistoryAfterOpen
on dbgDetailInterest.OnDblClick dbgDetailInterestDblClick
object acGenOffer: TAction in AcListBase Caption="Оферта" Hint="Нова оферта"
object acSetCalendar: TAction in AcListBase Caption="Test Drive"
object acCheckVAT: TAction in AcListBase Caption="Провери в регистъра" ShortCut=F2
object acRefreshHistory: TAction in AcListBase Caption="Обнови историята"
object acChangesHistory: TAction in AcListBase Caption="История на промените"
on acGenOffer.OnExecute acGenOfferExecute
on acSetCalendar.OnExecute acSetCalendarExecute
on acCheckVAT.OnExecute acCheckVATExecute
on acRefreshHistory.OnExecute acRefreshHistoryExecute
on acChangesHistory.OnExecute acChangesHistoryExecute
object btnGenOffer: TButton in pMainHolder Action=acGenOffer Align=alLeft Width=90
object btnSetCalendarRecord: TButton in pMainHolder Action=acSetCalendar Align=alLeft Width=90
object btnCheckVAT: TButton in pMainHolder Action=acCheckVAT Align=alLeft Width=160
object miChangesHistory: TMenuItem in pmFuncitons Action=acChangesHistory
object btnCopyAddressToAddress2: TButton in tsMainData Caption="Копирай в Адрес2" Width=130 Height=22
on btnCopyAddressToAddress2.OnClick btnCopyAddressToAddress2Click
on edFirstName.OnKeyPress dbeFirstNameKeyPress
on edContragent_Name.OnKeyPress dbeContragent_NameKeyPress
on ed_UnknownEmail.OnClick dbcbUnknownEmailClick
)~",
              {SCREEN_HANDLER(TfEdContactsVostrel, dsDetailStateChange),
               SCREEN_HANDLER(TfEdContactsVostrel, dsDetailInterestStateChange),
               SCREEN_HANDLER(TfEdContactsVostrel, cdsDetailAfterInsert),
               SCREEN_HANDLER(TfEdContactsVostrel, cdsDetailAfterEdit),
               SCREEN_HANDLER(TfEdContactsVostrel, cdsDetailAfterDelete),
               SCREEN_HANDLER(TfEdContactsVostrel, cdsDetaiInterestAfterInsert),
               SCREEN_HANDLER(TfEdContactsVostrel, cdsDetaiInterestAfterEdit),
               SCREEN_HANDLER(TfEdContactsVostrel, cdsDetaiInterestAfterDelete),
               SCREEN_HANDLER(TfEdContactsVostrel, cdsHistoryAfterOpen),
               SCREEN_HANDLER(TfEdContactsVostrel, dbgDetailInterestDblClick),
               SCREEN_HANDLER(TfEdContactsVostrel, acGenOfferExecute),
               SCREEN_HANDLER(TfEdContactsVostrel, acSetCalendarExecute),
               SCREEN_HANDLER(TfEdContactsVostrel, acCheckVATExecute),
               SCREEN_HANDLER(TfEdContactsVostrel, acRefreshHistoryExecute),
               SCREEN_HANDLER(TfEdContactsVostrel, acChangesHistoryExecute),
               SCREEN_HANDLER(TfEdContactsVostrel, btnCopyAddressToAddress2Click),
               SCREEN_HANDLER(TfEdContactsVostrel, dbeFirstNameKeyPress),
               SCREEN_HANDLER(TfEdContactsVostrel, dbeContragent_NameKeyPress),
               SCREEN_HANDLER(TfEdContactsVostrel, dbcbUnknownEmailClick)});

TfEdContactsVostrel::~TfEdContactsVostrel() = default;

namespace {

// Stands in both e-mail fields for an address that is missing or declared unknown.
// _UnknownEmailState compares with it and the save fills it in, so both must use the same text.
const QString kNA = QStringLiteral("N/A");

// A flag set for the scope and put back after it.
struct TFlag {
    // A reference to the caller's own flag, so the destructor puts back that variable however the
    // scope is left, by return or by exception.
    bool &flag;
    // Read from the flag before the constructor's body overwrites it. Nested scopes therefore
    // unwind to the outer value and not simply to false.
    bool was;
    TFlag(bool &f, bool v) : flag(f), was(f) { flag = v; }
    ~TFlag() { flag = was; }
};

QString errorText(const std::exception &e)
{
    // The platform's Exception carries its message as a QString. Other standard exceptions have
    // only what(), which is read here as UTF-8.
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

bool editing(TDataSet *ds)
{
    // A null dataset counts as not being edited, so callers need no test of their own.
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

QString text(TDataSet *ds, const char *name)
{
    // A null or closed dataset and an absent field all give an empty string. Callers can compare
    // the result directly, but they can't tell an absent field from an empty one.
    TField *f = ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString() : QString();
}

// The text of a key with its "%s" replaced by the value.
QString formatted(const char *key, const QString &def, const QString &value)
{
    QString t = MessageTextOr(QString::fromLatin1(key), def);
    // Replaces the first "%s" alone, by position, so a "%s" inside the value stays as typed. A
    // translated message without the mark still shows the value, which is then appended: "Поле
    // %s!" with "X" gives "Поле X!", while "Поле " gives "Поле X".
    return t.contains(QLatin1String("%s")) ? t.replace(t.indexOf(QLatin1String("%s")), 2, value) : t + value;
}

void showError(const QString &msg)
{
    MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
}

// A field's change handler switched off while f runs (restored afterwards, also on failure).
template <class F> void withoutChange(TField *field, F f)
{
    // With no field, f isn't run at all. A caller whose f does more than write the field has to
    // handle that case itself, as ProcessSelectedRecords does.
    if (!field) return;
    // Copied before the handler is emptied, since both the normal and the failing way out put this
    // copy back.
    const TFieldNotifyEvent saved = field->OnChange;
    field->OnChange = TFieldNotifyEvent();
    try {
        f(field);
    } catch (...) {
        field->OnChange = saved;
        // Passed on after the handler is back, so the caller still learns of the failure and the
        // field keeps its rule for the next change.
        throw;
    }
    field->OnChange = saved;
}

}   // namespace

QString VIESFaultMessageKey(const QString &Fault)
{
    // Maps a fault text of the VAT service to the key of a translated message. Two fault texts
    // about concurrent requests share one key, so the user sees the same message for both.
    static const struct {
        const char *fault, *key;
    } map[] = {{"INVALID_INPUT", "err_VATorConuntryIsInvalid"},
               {"SERVICE_UNAVAILABLE", "err_ServiceUnavailable"},
               {"MS_UNAVAILABLE", "err_MS_Unavailable"},
               {"TIMEOUT", "err_MS_TimeOut"},
               {"SERVER_BUSY", "err_MS_ServerBusy"},
               {"\"GLOBAL_MAX_CONCURRENT_REQ\"", "err_GLOBAL_MAX_CONCURRENT_REQ"},
               {"\"MS_MAX_CONCURRENT_REQ\"", "err_GLOBAL_MAX_CONCURRENT_REQ"}};
    // The comparison is exact and case sensitive: "TIMEOUT" gives "err_MS_TimeOut", but "Timeout"
    // or a longer text around it finds nothing.
    for (const auto &m : map)
        if (Fault == QLatin1String(m.fault)) return QString::fromLatin1(m.key);
    // An empty key tells acCheckVATExecute to show the service's own fault text.
    return QString();
}

bool IsValidName(const QString &Text)
{
    for (const QChar c : Text) {
        const ushort u = c.unicode();
        // Refuses the codes 32 to 64 except the hyphen (45), and 91 to 96. That covers the space,
        // the digits and the usual punctuation, while Cyrillic letters lie far above these ranges
        // and pass. "Анна-Мария" is accepted, but "Анна Мария" fails at the space, code 32.
        if ((u >= 32 && u <= 64 && u != 45) || (u >= 91 && u <= 96)) return false;
    }
    // An empty text passes as well, so clearing a name raises no message here.
    return true;
}

bool IsValidCntrName(const QString &Text)
{
    for (const QChar c : Text) {
        const ushort u = c.unicode();
        // Wider than the rule for a person's name: the space (32), the digits (48 to 57), the
        // hyphen (45) and the full stop (46) are allowed. "Алфа-2 ООД." passes, while "А&Б" fails
        // at "&", code 38, and a name in straight quotes fails at code 34.
        if ((u >= 33 && u <= 47 && u != 45 && u != 46) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96)) return false;
    }
    return true;
}

QString CleanPhone(const QString &Text)
{
    // Keeps the order of the characters and drops the rest, so several numbers parted by ";" stay
    // apart: "+359 2/111;222" becomes "+3592111;222". Letters vanish without a substitute, and a
    // text of letters alone becomes empty.
    QString out;
    for (const QChar c : Text)
        if (c == u'+' || c == u';' || (c >= u'0' && c <= u'9')) out += c;
    return out;
}

void TfEdContactsVostrel::FormCreate(TObject *Sender)
{
    // The inherited step comes first, because the lines after it look up and move controls of the
    // inherited card.
    TfEdContacts::FormCreate(Sender);
    // The copy button stands right of the address section, level with the main address.
    if (auto *address = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edAddress")))) {
        // The address box's parent is taken as the section and the section's parent as the page.
        // The button goes on the page, beside the section and not inside it.
        TWinControl *section = address->Parent();
        TWinControl *page = section && section->Parent() ? section->Parent() : section;
        // False when the section has no parent of its own. The button then sits in the same parent
        // as the address box, and the coordinates need no shift by the section's position.
        const bool inSection = page != section;
        btnCopyAddressToAddress2->SetParent(page);
        // A box's Left and Top count from its parent, so the section's own position is added for a
        // button on the page. With the section at left 10, top 40 and width 600 and the address at
        // top 60, the button gets left 618 and top 100.
        btnCopyAddressToAddress2->SetBounds(
            (inSection ? section->Left() + section->Width() : address->Left() + address->Width()) + 8,
            (inSection ? section->Top() : 0) + address->Top(), 130, address->Height());
    }
    // The department is one of the client's data of the page "Други": its box moves there, under the profession.
    auto *department = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edDepartment")));
    // Looked up by name, like the other boxes here. A control that isn't found gives null, and the
    // move below is then left out in whole or for the label.
    auto *departmentLabel = dynamic_cast<TControl *>(FindComponent(QStringLiteral("lblDepartment")));
    auto *profession = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edProfession")));
    auto *professionLabel = dynamic_cast<TControl *>(FindComponent(QStringLiteral("lblProfession")));
    // Needs both boxes and a parent to move into. Otherwise the department stays hidden, as the
    // screen text set it.
    if (department && profession && profession->Parent()) {
        // Directly below the profession box with a gap of 4: a box at top 100 and height 22 puts
        // the department at 126.
        const int top = profession->Top() + profession->Height() + 4;
        // The parent is changed before the bounds, since the bounds are meant in the new parent's
        // coordinates.
        department->SetParent(profession->Parent());
        department->SetBounds(profession->Left(), top, profession->Width(), profession->Height());
        department->SetVisible(true);
        if (departmentLabel && professionLabel) {
            departmentLabel->SetParent(profession->Parent());
            // Keeps the label at the same offset from its box as the profession's label has from
            // its own. With the box at 126, a profession label at 103 and the profession box at
            // 100, the label lands at 126 + 103 - 100 = 129.
            departmentLabel->SetBounds(professionLabel->Left(), top + professionLabel->Top() - profession->Top(),
                                       professionLabel->Width(), professionLabel->Height());
            departmentLabel->SetVisible(true);
        }
    }
    // The client's activities come 32 at a time.
    cdsHistory->SetPacketRecords(32);
}

void TfEdContactsVostrel::FormShow(TObject *Sender)
{
    // The grids' saved views are loaded after the inherited show, and the e-mail boxes come last
    // because their state depends on the record shown.
    TfEdContacts::FormShow(Sender);
    DoLoadGridView(dbgDetail);
    DoLoadGridView(dbgDetailInterest);
    DoLoadGridView(dbgHistory);
    // Sets the e-mail boxes from the record's _UnknownEmail. No change event is needed for it, so
    // a card opened on a contact without an address starts with the boxes disabled.
    _UnknownEmailState(nullptr);
}

void TfEdContactsVostrel::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The counterpart of FormShow: the views of the same three grids are saved when the card
    // closes.
    TfEdContacts::FormClose(Sender, Action);
    DoSaveGridView(dbgDetail);
    DoSaveGridView(dbgDetailInterest);
    DoSaveGridView(dbgHistory);
}

void TfEdContactsVostrel::cdsHistoryAfterOpen(TDataSet *)
{
    // acRefreshHistoryExecute closes and opens this dataset at each refresh, so the grid's view is
    // loaded again here and not just once in FormShow.
    DoLoadGridView(dbgHistory);
}

// The owned vehicles and the interests of the current contact (datasets 1 and 2; the history has its own page).
void TfEdContactsVostrel::acGetDetailsExecute(TObject *)
{
    Screen()->SetCursor(crHourGlass);
    try {
        // Entry 0 is skipped, and so is the last entry, which is the history. With four entries
        // the loop takes 1 and 2. A dataset added to the list must keep the history last, because
        // acRefreshHistoryExecute finds it by that place too.
        for (int i = 1; i < pblUsedCDS.size() - 1; ++i) {
            TCDSOptions &e = pblUsedCDS[i];
            // An entry without a dataset, or a card without a server connection, is passed over
            // quietly.
            if (!e.CDS || !DM || !DM->ServerCalls()) continue;
            TFormData *entry = GetFromDataObject(QString::number(pblForm_Id), i);
            // The entry supplies the table name for the filter, so without it no request can be
            // built for this dataset.
            if (!entry) continue;
            // Detail rows are tied to the contact by Master_ID, qualified with the base table of
            // each dataset.
            const Variant filter = FilterRows().Where(entry->BaseTable + QStringLiteral(".Master_ID"),
                                                      QStringLiteral("="), Variant(text(cdsMaster, "ID")));
            Variant descr;
            // The last argument is 1 as long as no field description is held for the dataset and 0
            // afterwards, so scrolling through contacts doesn't ask for the same description
            // again. A result other than 0 leaves this dataset as it was and goes on with the next
            // one.
            if (DM->ServerCalls()->RequestData(pblForm_Id, i, e.ProviderName, filter, QString(), pblParams, descr,
                                               VarIsNull(e.vFieldsDescr) ? 1 : 0) != 0)
                continue;
            // A Null answer must not wipe the description kept from an earlier request.
            if (!VarIsNull(descr)) e.vFieldsDescr = descr;
            ShowRequestedData(e);
        }
        Application()->ProcessMessages();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContactsVostrel.acGetDetailsExecute"));
    }
    // Reached after a failure too, because the catch above logs the exception and doesn't pass it
    // on. The hourglass therefore doesn't stay.
    Screen()->SetCursor(crDefault);
}

void TfEdContactsVostrel::CDS_AfterScroll(TDataSet *DataSet)
{
    TfEdContacts::CDS_AfterScroll(DataSet);
    // Limited to the master in browse state, so a scroll event during an insert or edit doesn't
    // reload the detail rows under the user's unsaved changes.
    if (DataSet == static_cast<TDataSet *>(cdsMaster.get()) && cdsMaster->Active() && cdsMaster->State() == dsBrowse)
        acGetDetailsExecute(this);
}

void TfEdContactsVostrel::pcMasterChange(TObject *Sender)
{
    TfEdContacts::pcMasterChange(Sender);
    // The history is asked for when its page becomes active, since acGetDetailsExecute leaves it
    // out. A contact can be scrolled to without the cost of this query.
    if (pcMaster->ActivePage() == static_cast<TTabSheet *>(FindComponent(QStringLiteral("tsHistory"))))
        acRefreshHistoryExecute(this);
}

// The client's activities: those about this contact (RelatedToType 2).
void TfEdContactsVostrel::acRefreshHistoryExecute(TObject *)
{
    try {
        // The history is the last entry of the list. An index below 1 means there is no entry
        // besides the master, so there is nothing to load.
        const int index = pblUsedCDS.size() - 1;
        if (index < 1 || !DM || !DM->ServerCalls()) return;
        TCDSOptions &e = pblUsedCDS[index];
        const Variant filter = FilterRows()
                                   .Where(QStringLiteral("D_CRMActivities.RelatedToType"), QStringLiteral("="),
                                          Variant(QStringLiteral("2")))
                                   .And(QStringLiteral("D_CRMActivities.RelatedToType_Id"), QStringLiteral("="),
                                        Variant(text(cdsMaster, "Id")));
        Variant descr;
        // The field description is requested every time here, unlike for the vehicles. On a result
        // other than 0 the rows shown before stay in place, because the dataset hasn't been closed
        // yet.
        if (DM->ServerCalls()->RequestData(pblForm_Id, index, e.ProviderName, filter, QString(), Variant::Null(), descr,
                                           1) != 0)
            return;
        if (!VarIsNull(descr)) e.vFieldsDescr = descr;
        // An open dataset has to be closed first, as opening it again would otherwise fetch
        // nothing new. The opening also runs cdsHistoryAfterOpen.
        if (e.CDS->Active()) e.CDS->Close();
        e.CDS->Open();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContactsVostrel.acRefreshHistoryExecute"));
    }
}

// ---- details ------------------------------------------------------------------------------------------------------

void TfEdContactsVostrel::detailState(TObject *Sender)
{
    // The common end of both state handlers and of the dataset events below, so the two detail
    // datasets follow the same path.
    checkDetailState(Sender, false);
}

void TfEdContactsVostrel::dsDetailStateChange(TObject *Sender)
{
    detailState(Sender);
}

void TfEdContactsVostrel::dsDetailInterestStateChange(TObject *Sender)
{
    detailState(Sender);
}

// Gives a new detail row the next Line_No. Both detail datasets use it after an insert.
void TfEdContactsVostrel::numberLine(TDataSet *DataSet)
{
    try {
        TField *line = DataSet->FindField(QStringLiteral("Line_No"));
        // A dataset without Line_No needs no number, so this is not an error.
        if (!line) return;
        auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
        // Starting at 0 gives the first row of an empty dataset the number 1, and also when
        // DataSet is not a client dataset and no rows can be read.
        int highest = 0;
        if (cds) {
            // The rows other than the new one, read from a copy of the data.
            TClientDataSet copy(nullptr);
            // Walking a clone leaves the cursor of the original on the new row. Moving the
            // original would end its insert before the number is written.
            copy.CloneCursor(cds, true);
            for (copy.First(); !copy.Eof(); copy.Next())
                if (TField *n = copy.FindField(QStringLiteral("Line_No"))) highest = std::max(highest, n->AsInteger());
        }
        // Held true while the number is written, so field handlers that test the flag take this as
        // the program's change and not the user's.
        const TFlag flag(pblInFieldChange, true);
        line->SetAsInteger(highest + 1);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContactsVostrel.cdsDetailAfterInsert"));
    }
}

void TfEdContactsVostrel::cdsDetailAfterInsert(TDataSet *DataSet)
{
    // Calls detailState directly when detailStateUnreported answers true. The other dataset events
    // below use the same condition.
    if (detailStateUnreported(DataSet)) detailState(DataSet);
    // Comes after the state has been dealt with, since writing Line_No already changes the new
    // row.
    numberLine(DataSet);
}

void TfEdContactsVostrel::cdsDetailAfterEdit(TDataSet *DataSet)
{
    if (detailStateUnreported(DataSet)) detailState(DataSet);
}

void TfEdContactsVostrel::cdsDetailAfterDelete(TDataSet *DataSet)
{
    // A deletion is followed up as well, although no field of a remaining row changes.
    if (detailStateUnreported(DataSet)) detailState(DataSet);
}

void TfEdContactsVostrel::cdsDetaiInterestAfterInsert(TDataSet *DataSet)
{
    if (detailStateUnreported(DataSet)) detailState(DataSet);
    // Interests are numbered on their own, because numberLine reads the rows of the dataset it is
    // given.
    numberLine(DataSet);
}

void TfEdContactsVostrel::cdsDetaiInterestAfterEdit(TDataSet *DataSet)
{
    if (detailStateUnreported(DataSet)) detailState(DataSet);
}

void TfEdContactsVostrel::cdsDetaiInterestAfterDelete(TDataSet *DataSet)
{
    if (detailStateUnreported(DataSet)) detailState(DataSet);
}

bool TfEdContactsVostrel::CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert)
{
    // A contact with _FromDealer equal to "1" is refused whichever of the three changes is asked
    // for. The test needs a current record, so a closed or empty master goes on to the inherited
    // rules.
    if (cdsMaster->Active() && !cdsMaster->IsEmpty() && text(cdsMaster, "_FromDealer") == QLatin1String("1"))
        return false;
    return TfEdContacts::CheckDataModification(ForEdit, ForDelete, ForInsert);
}

void TfEdContactsVostrel::acInsertRecordExecute(TObject *Sender)
{
    // Calls the version of TfBaseEditMaster by name, so a step that TfEdContacts may add to an
    // insert is not run.
    TfBaseEditMaster::acInsertRecordExecute(Sender);
}

// Deletes either rows of the focused detail grid or the whole contact, depending on where the
// focus stands. A click into another control beforehand therefore changes what is deleted.
void TfEdContactsVostrel::acDeleteRecordExecute(TObject *)
{
    const QString refusal =
        RightMessage(QStringLiteral("err_DeleteNotAllowed"), QStringLiteral("Нямате право да изтривате в екран %s."));
    // Stands before the try, so this refusal reaches the caller. The right is needed for detail
    // rows too, and SYSADMIN has no exception from it here.
    if (!pblFormRights.DeleteRight) throw Exception(refusal);
    try {
        TWinControl *focused = ActiveControl();
        auto *grid = dynamic_cast<TwwDBGrid *>(focused);
        // While a cell is being edited the focus may be on an editor inside the grid, so the
        // parent of the focused control is tried as well.
        if (!grid && focused) grid = dynamic_cast<TwwDBGrid *>(focused->Parent());
        // The history is a read-only view of activities. Without this line the command would go on
        // and offer to delete the contact itself.
        if (grid == dbgHistory.get()) return;
        if (grid == dbgDetail.get() || grid == dbgDetailInterest.get()) {
            TDataSet *ds = grid->DataSource()->DataSet();
            // The dataset's Tag serves as its index when the right to delete its rows is looked
            // up.
            const int index = int(ds->Tag());
            // The right is a set of bits, of which drDelete is tested. The user SYSADMIN, in upper
            // or lower case, may delete without it.
            if (!(GetDetailCDSRight(index) & drDelete) && LocalData.UserId.toUpper() != QLatin1String("SYSADMIN")) {
                showError(refusal);
                // Caught by the handler at the end of this method, which logs it. The user has
                // already seen the text from showError, and no row has been touched yet.
                throw Exception(refusal);
            }
            // Puts the contact into edit before a row goes, so the deletion belongs to a change of
            // the contact that is still to be saved.
            if (!editing(cdsMaster)) acEditRecord->Execute();
            if (grid->SelectedCount() > 0) {
                QList<TBookmark> marks;
                // The bookmarks are copied before the first deletion, because deleting moves the
                // cursor and the grid's own selection can change with it.
                for (int i = 0; i < grid->SelectedCount(); ++i) marks << grid->SelectedBookmark(i);
                // A bookmark whose row is already gone is skipped, and the others are still
                // deleted.
                for (const TBookmark &b : marks)
                    if (ds->BookmarkValid(b)) {
                        ds->GotoBookmark(b);
                        ds->Delete();
                    }
                // Clears the selection, whose bookmarks now point to deleted rows.
                grid->UnselectAll();
            } else if (!ds->IsEmpty()) {
                // With nothing selected the current row is deleted. The selected or current detail
                // rows go without a question here; the one below concerns the whole contact.
                ds->Delete();
            }
            return;
        }
        if (MessageDlgEx(MessageTextOr(QStringLiteral("que_ConfirmDocumentDelete"),
                                       QStringLiteral("Сигурни ли сте, че желаете да изтриете документа?")),
                         mtWarning, MsgButtons({mbYes, mbNo}), 0) == mrYes)
            TfBaseEdit::acDeleteRecordExecute(this);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContactsVostrel.acDeleteRecordExecute"));
    }
}

// ---- commands -----------------------------------------------------------------------------------------------------

void TfEdContactsVostrel::acChangesHistoryExecute(TObject *)
{
    // The log is limited to this contact and to the current company, and the condition is passed
    // in the argument after the filter, which stays Null.
    const Variant restrict = FilterRows()
                                 .Where(QStringLiteral("N_CRMContactsChangesVostrel.CRMContact_Id"),
                                        QStringLiteral("="), Variant(text(cdsMaster, "Id")))
                                 .And(QStringLiteral("N_CRMContactsChangesVostrel.Comp_Id"), QStringLiteral("="),
                                      Variant(LocalData.CompanyID));
    RequestForm(860910, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr, TDefaultValues(), this, this);
}

bool TfEdContactsVostrel::savedFirst()
{
    // A contact that isn't being edited has nothing pending, so the command may go on at once.
    if (!editing(cdsMaster)) return true;
    // Reset first, so a true value left from an earlier save can't be taken for the result of this
    // one. When acSaveExecute returns early the flag stays false and the caller stops.
    pblSuccessSave = false;
    acSave->Execute();
    return pblSuccessSave;
}

void TfEdContactsVostrel::acGenOfferExecute(TObject *)
{
    try {
        // The offer takes its values from the contact, so pending changes are saved before they
        // are read.
        if (!savedFirst()) return;
        const QString user = text(cdsMaster, "User_Id");
        // A warning and no refusal: after OK the offer is opened even though another user serves
        // the contact. A contact without a user gets the warning too, with an empty name at its
        // end.
        if (user != LocalData.UserId)
            MessageDlgEx(MessageTextOr(QStringLiteral("msg_ContactIsOnDifSalesMan_VKLD"),
                                       QStringLiteral("Внимание - контакта се обслужва от потребител ")) +
                             user,
                         mtWarning, MsgButtons({mbOK}), 0);
        TDefaultValues defaults;
        // Appends one field and value to the list captured by reference. The values go to the new
        // offer as its defaults.
        auto add = [&defaults](const char *name, const Variant &value) {
            TDefaultValue d;
            d.FieldName = QString::fromLatin1(name);
            d.Value = value;
            defaults.append(d);
        };
        add("RelatedToType", Variant(0));
        // Read through text(), so a field absent from the dataset reaches the offer as an empty
        // default and doesn't stop the command.
        add("Contragent_BULSTAT", Variant(text(cdsMaster, "_Contragent_BulstatEGN")));
        add("Contragent_Id", Variant(text(cdsMaster, "Contragent_Id")));
        add("Contragent_Phone", Variant(text(cdsMaster, "Phone_Mobile")));
        add("Contragent_Name", Variant(text(cdsMaster, "FullName")));
        add("CRMContact_Id", Variant(text(cdsMaster, "Id")));
        RequestForm(860241, {so_NewRecord}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, this,
                    this);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContactsVostrel.acGenOfferExecute"));
    }
}

void TfEdContactsVostrel::acSetCalendarExecute(TObject *)
{
    try {
        // The calendar receives the contact's Id, which is read after this save.
        if (!savedFirst()) return;
        TDefaultValues defaults;
        TDefaultValue d;
        // The contact's Id is the one default handed over. The form is opened with so_Normal,
        // unlike the offer, which starts as a new record.
        d.FieldName = QStringLiteral("RelatedToType_Id");
        d.Value = Variant(text(cdsMaster, "Id"));
        defaults.append(d);
        RequestForm(860030, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, this,
                    this);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContactsVostrel.acSetCalendarExecute"));
    }
}

void TfEdContactsVostrel::dbgDetailInterestDblClick(TObject *)
{
    TField *id = cdsDetaiInterest->Active() ? cdsDetaiInterest->FindField(QStringLiteral("Id")) : nullptr;
    // Without rows there is no vehicle to open, so a double click in an empty grid does nothing.
    if (!id || id->IsNull()) return;
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("D_VehicleConfigHeaderVostrel.Id"), QStringLiteral("="), Variant(id->AsString()))
            .And(QStringLiteral("D_VehicleConfigHeaderVostrel.Comp_Id"), QStringLiteral("="),
                 Variant(text(cdsDetaiInterest, "_CRMOffer_Id")));
    RequestForm(860241, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr, TDefaultValues(), this, this);
}

void TfEdContactsVostrel::acCheckVATExecute(TObject *)
{
    // Brings a number still being typed into the field before it is read.
    CommitFocusedEditor();
    TField *vatField = cdsMaster->FindField(QStringLiteral("_VATRegistrationNo"));
    // An absent field and an empty one both end at the message below. After that test vatField
    // can't be null, which the later write relies on.
    QString vat = vatField ? vatField->AsString().trimmed() : QString();
    if (vat.isEmpty()) {
        showError(MessageTextOr(QStringLiteral("err_VATorConuntryIsInvalid"),
                                QStringLiteral("Невалиден ДДС номер или код на държава.")));
        return;
    }
    // A number that begins with a digit has no country code and is taken as Bulgarian: "123456789"
    // becomes "BG123456789". The completed number is also written to the record, and it stays
    // there when the check fails later.
    if (vat.at(0).isDigit()) {
        vat = QStringLiteral("BG") + vat;
        if (!editing(cdsMaster)) cdsMaster->Edit();
        vatField->SetAsString(vat);
    }
    // The first two characters go as the country and up to 25 after them as the number, so
    // "BG123456789" is sent as "BG" and "123456789". Other prefixes are passed on unchanged and
    // left to the service to judge.
    const TSoapAnswer answer =
        SoapCall(VatCheckService(), QStringLiteral("checkVat"),
                 {{QStringLiteral("countryCode"), vat.left(2)}, {QStringLiteral("vatNumber"), vat.mid(2, 25)}});
    // A fault is an answer of the service itself and is translated where a key is known.
    // TSoapStatus::Error is handled apart because its text is in ErrorText.
    if (answer.Status == TSoapStatus::Fault) {
        const QString key = VIESFaultMessageKey(answer.FaultString);
        showError(key.isEmpty() ? answer.FaultString : MessageTextOr(key, answer.FaultString));
        return;
    }
    if (answer.Status == TSoapStatus::Error) {
        showError(answer.ErrorText);
        return;
    }
    // The call succeeded, but the register doesn't confirm the number. Name and address stay as
    // they were.
    if (!answer.Bool(QStringLiteral("valid"))) {
        showError(MessageTextOr(QStringLiteral("inf_BulstatNoFound"),
                                QStringLiteral("ДДС номерът не е намерен в регистъра на ЕС.")));
        return;
    }
    // Done again here, because a number that already had its country code hasn't put the record
    // into edit.
    if (!editing(cdsMaster)) cdsMaster->Edit();
    // Replaces the name already in the record. The field's handler runs on this write, so
    // CntrNameOnChange applies its rule to the register's text as well.
    cdsMaster->FieldByName(QStringLiteral("Contragent_Name"))->SetAsString(answer.Text(QStringLiteral("name")));
    cdsMaster->FieldByName(QStringLiteral("Address"))->SetAsString(answer.Text(QStringLiteral("address")));
}

void TfEdContactsVostrel::btnCopyAddressToAddress2Click(TObject *)
{
    CommitFocusedEditor();
    // Without a main address nothing is copied, so an empty address can't wipe the second one.
    if (text(cdsMaster, "Address").isEmpty()) return;
    if (!editing(cdsMaster)) cdsMaster->Edit();
    const struct {
        const char *from, *to;
    } pairs[] = {{"Address", "AddressOther"},
                 {"City_Id", "CityOther_Id"},
                 {"City_Name", "CityOther_Name"},
                 {"ZIPCode", "ZIPCode_Other"}};
    // Past that test an empty source is copied too: with an address but no ZIP code, the second
    // ZIP code is cleared. A target field that isn't in the dataset is skipped.
    for (const auto &p : pairs)
        if (TField *to = cdsMaster->FindField(QString::fromLatin1(p.to))) to->SetAsString(text(cdsMaster, p.from));
}

void TfEdContactsVostrel::acSelectContactContragentExecute(TObject *Sender)
{
    // The inherited command runs first, and the typed name is read after it.
    TfEdContacts::acSelectContactContragentExecute(Sender);
    try {
        TField *name = cdsMaster->FieldByName(QStringLiteral("Contragent_Name"));
        const QString typed = name->AsString().trimmed();
        // The typed text may stand anywhere in the name: "Алфа" searches for "%Алфа%". With
        // nothing typed the selector opens without a filter.
        const Variant filter = typed.isEmpty()
            ? Variant::Null()
            : FilterRows().Where(QStringLiteral("c.Name"), QStringLiteral("LIKE"), Variant(u'%' + typed + u'%'));
        // A local copy goes to the selector, so the member pblInFieldChange is not handed over
        // itself.
        bool inSelector = pblInFieldChange;
        // The two field lists pair up by position: Id with Contragent_Id, Name with
        // Contragent_Name, and so on. A field added to one needs its partner at the same place in
        // the other.
        GetSelector(410, QStringLiteral("Id,Name,BULSTAT,VATRegistrationNo"),
                    QStringLiteral("Contragent_Id,Contragent_Name,_Contragent_BulstatEGN,_VATRegistrationNo"),
                    cdsMaster, filter, Variant::Null(), false, inSelector, false, {so_SelectSingle}, TDefaultValues(),
                    this, QStringLiteral("<#NoField#>"));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdContactsVostrel.acSelectContactContragentExecute"));
    }
}

void TfEdContactsVostrel::dbeContragent_NameKeyPress(TObject *Sender, QChar &Key)
{
    // Code 13 is Enter. Other keys pass through untouched, so typing goes on as usual.
    if (Key != QChar(13)) return;
    auto *edit = dynamic_cast<TCustomEdit *>(Sender);
    // An empty box doesn't open the selector by Enter; the command itself still can, and then
    // shows an unfiltered list.
    if (edit && !edit->Text().trimmed().isEmpty()) acSelectContactContragent->Execute();
}

// Takes over the selected records with the contragent name's change handler switched off, so a
// name chosen from the list isn't held to the rule for typed names.
bool TfEdContactsVostrel::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                 const TShowOption &inShowOption, bool inSelectWithoutClose)
{
    TField *name = cdsMaster->FindField(QStringLiteral("Contragent_Name"));
    // Handled before withoutChange, which wouldn't run the function for a null field, and the
    // selection would be lost.
    if (!name) return TfBaseEdit::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectWithoutClose);
    bool result = false;
    withoutChange(name, [&](TField *) {
        result = TfBaseEdit::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectWithoutClose);
    });
    return result;
}

// ---- field rules --------------------------------------------------------------------------------------------------

void TfEdContactsVostrel::AttachDynamicEvents(TDataSet *DS)
{
    // The edition's handlers are set after the inherited ones. A field has one OnChange, so for
    // the fields named below these replace what was there.
    TfEdContacts::AttachDynamicEvents(DS);
    // The rules concern fields of the contact itself, so the detail datasets keep the inherited
    // handlers.
    if (DS != cdsMaster) return;
    auto bind = [DS](const char *name, TFieldNotifyEvent handler) {
        // A field absent from the dataset is skipped, and the rest are still bound.
        if (TField *f = DS->FindField(QString::fromLatin1(name))) f->OnChange = handler;
    };
    m_emailChange = TFieldNotifyEvent(this, &TfEdContactsVostrel::EMailOnChange);
    bind("EMail", m_emailChange);
    bind("EMail_Other", m_emailChange);
    bind("FirstName", TFieldNotifyEvent(this, &TfEdContactsVostrel::NameOnChange));
    bind("MiddleName", TFieldNotifyEvent(this, &TfEdContactsVostrel::NameOnChange));
    bind("Contragent_Name", TFieldNotifyEvent(this, &TfEdContactsVostrel::CntrNameOnChange));
    bind("Phone_Home", TFieldNotifyEvent(this, &TfEdContactsVostrel::PhoneOnChange));
    bind("Phone_Mobile", TFieldNotifyEvent(this, &TfEdContactsVostrel::PhoneOnChange));
    bind("Phone_Office", TFieldNotifyEvent(this, &TfEdContactsVostrel::PhoneOnChange));
    // The same method also serves the check box's click and the form's show, with a null field, so
    // it must not use its argument.
    bind("_UnknownEmail", TFieldNotifyEvent(this, &TfEdContactsVostrel::_UnknownEmailState));
}

// The common end of the name and e-mail handlers: an invalid value is reported and the stored one
// put back. Its write changes the same field and so calls the handler again, and the flag tells
// that second call to do nothing.
void TfEdContactsVostrel::checkedChange(TField *Sender, bool valid, const char *key, const QString &def)
{
    if (pblInFieldChange) {
        // The call that finds the flag set also clears it, so one raised flag covers one change.
        pblInFieldChange = false;
        return;
    }
    if (valid) return;
    showError(MessageTextOr(QString::fromLatin1(key), def));
    pblInFieldChange = true;
    // The value the record had before it went into editing (none in a new record).
    const Variant stored = cdsMaster->State() == dsInsert ? Variant::Null() : Sender->OldValue();
    // Runs the handler once more, now with pblInFieldChange true. That inner call returns at the
    // top, so the old value isn't checked and no second message appears.
    Sender->SetValue(stored);
    // Covers the case in which the write ran no handler and the flag would still be set, silencing
    // the next real change.
    pblInFieldChange = false;
}

void TfEdContactsVostrel::NameOnChange(TField *Sender)
{
    checkedChange(Sender, IsValidName(Sender->AsString()), "inf_NotValidNameVostrel",
                  QStringLiteral("Името може да съдържа само букви и тире."));
}

void TfEdContactsVostrel::CntrNameOnChange(TField *Sender)
{
    checkedChange(Sender, IsValidCntrName(Sender->AsString()), "inf_NotValidCntrNameVostrel",
                  QStringLiteral("Името на контрагента съдържа непозволен знак."));
}

void TfEdContactsVostrel::EMailOnChange(TField *Sender)
{
    // With the e-mail marked unknown the check is off, which lets _UnknownEmailState write "N/A"
    // through this handler without a message.
    const bool unknown = text(cdsMaster, "_UnknownEmail") == QLatin1String("1");
    const QString mail = Sender->AsString();
    // An empty address is accepted here, and the save later turns it into "N/A".
    checkedChange(Sender, unknown || mail.isEmpty() || IsValidEmail(mail), "errNotValidEmailVostrel",
                  QStringLiteral("Невалиден e-mail адрес."));
}

void TfEdContactsVostrel::PhoneOnChange(TField *Sender)
{
    // Returns without clearing the flag, unlike checkedChange, because whoever set it restores it.
    if (pblInFieldChange) return;
    // Set for the rest of the method, so the corrected value written below enters the handler
    // again and leaves at once.
    const TFlag flag(pblInFieldChange, true);
    const QString typed = Sender->AsString();
    const QString clean = CleanPhone(typed);
    // A phone that already has the right form causes no message and no second write.
    if (clean == typed) return;
    showError(MessageTextOr(QStringLiteral("inf_NotValidPhoneNo"),
                            QStringLiteral("Телефонът може да съдържа само цифри, \"+\" и \";\".")));
    // The phone is corrected and not put back to its old value as a name is: "088/123 456" becomes
    // "088123456".
    Sender->SetAsString(clean);
}

void TfEdContactsVostrel::dbeFirstNameKeyPress(TObject *, QChar &Key)
{
    // Applies the rule of IsValidName to a single character. Backspace (8) is let through by name,
    // and a refused key becomes 0, so it isn't typed. Pasted text doesn't pass here and is left to
    // NameOnChange.
    if (Key != QChar(8) && !IsValidName(QString(Key))) Key = QChar(0);
}

void TfEdContactsVostrel::dbcbUnknownEmailClick(TObject *)
{
    // Follows a click directly, in addition to the field's own change handler.
    _UnknownEmailState(nullptr);
}

void TfEdContactsVostrel::_UnknownEmailState(TField *)
{
    if (!cdsMaster->Active()) return;
    TField *mail = cdsMaster->FindField(QStringLiteral("EMail"));
    TField *other = cdsMaster->FindField(QStringLiteral("EMail_Other"));
    // The two addresses are handled as a pair, so when either field is absent nothing is changed,
    // not even the boxes.
    if (!mail || !other) return;
    auto *mailBox = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edEMail")));
    auto *otherBox = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edEMail_Other")));
    const bool unknown = text(cdsMaster, "_UnknownEmail") == QLatin1String("1");
    if (unknown) {
        // Writes only where a value differs. Showing a contact that already has "N/A" in both
        // fields thus doesn't put it into edit.
        if (mail->AsString() != kNA || other->AsString() != kNA) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            mail->SetAsString(kNA);
            other->SetAsString(kNA);
        }
    } else if (editing(cdsMaster)) {
        // Once the mark is taken off, both addresses are emptied for new input, with their
        // handlers off so that clearing isn't treated as typing. Outside an edit the values stay,
        // and only the boxes below change.
        withoutChange(mail, [](TField *f) { f->Clear(); });
        withoutChange(other, [](TField *f) { f->Clear(); });
    }
    // The boxes follow the mark in every state: disabled while the address is unknown, enabled
    // otherwise.
    if (mailBox) mailBox->SetEnabled(!unknown);
    if (otherBox) otherBox->SetEnabled(!unknown);
}

// ---- save ---------------------------------------------------------------------------------------------------------

void TfEdContactsVostrel::acSaveExecute(TObject *Sender)
{
    // The returns below leave it false, which is how savedFirst learns that the save was refused.
    pblSuccessSave = false;
    // Has to come before the number and the other fields are read, or the checks would see the
    // value from before the last typing.
    CommitFocusedEditor();
    const QString number = text(cdsMaster, "_Contragent_BulstatEGN").trimmed();

    // The Bulstat or personal number, when the company checks them; a failure here does not stop the save.
    if (!(DM && DM->Gl_ImportData)) {
        try {
            Variant setup;
            // Reads one field of the current company's setup into setup. Both uses take a result
            // above 0 as a value found.
            auto readSetup = [&setup](const QString &field) {
                return DM->GetServerMethods()->RequestValue(0, QStringLiteral("C_CompanySetup"), field,
                                                            FilterRows().Where(QStringLiteral("C_CompanySetup.Id"),
                                                                               QStringLiteral("="),
                                                                               Variant(LocalData.CompanyID)),
                                                            setup, false);
            };
            // A negative CheckBulstat means the setting hasn't been read yet. Once read it stays
            // in LocalData, so later saves don't ask the server, and when nothing is found the
            // next save tries again.
            if (LocalData.CheckBulstat < 0 && readSetup(QStringLiteral("CheckBulstat")) > 0)
                LocalData.CheckBulstat = qint8(VarToStr(setup).toInt());
            // Checked when the setting is 1, outside an import and with a number present. It is
            // enough that the number is correct as one of the two kinds, since a client may be a
            // company or a person.
            if (!pblShowOption.Contains(so_ImportData) && LocalData.CheckBulstat == 1 && !number.isEmpty() &&
                !isCorrectBulstat(number) && !isCorrectEGN(number)) {
                // The company's ForeignBulstat is accepted as it stands, though it fails both
                // checks. It is read only at this point, so a correct number costs no request.
                const QString foreign = readSetup(QStringLiteral("ForeignBulstat")) > 0 ? VarToStr(setup) : QString();
                if (number != foreign.trimmed() &&
                    MessageDlgEx(
                        formatted("err_InvalidFieldValue", QStringLiteral("Въвели сте невалидна стойност на поле %s!"),
                                  MessageTextOr(QStringLiteral("str_Bulstat"), QStringLiteral("Идентификационен №"))),
                        mtError, MsgButtons({mbYes, mbNo}), 0) != mrYes)
                    return;
            }
        } catch (const std::exception &e) {
            TELException(errorText(e), QStringLiteral("TfEdContactsVostrel.acSaveExecute"));
        }
    }

    // The number among the dealer's other contacts.
    if (!number.isEmpty()) {
        // A number used by another contact of the same dealer stops the save with no choice,
        // unlike the wider search further down. The contact's own Id goes along with the request.
        const QStringList ids = DealerDuplicateNumbers(text(cdsMaster, "_Dealer_Id"), text(cdsMaster, "Id"), number);
        if (!ids.isEmpty()) {
            showError(formatted("err_DuplicateBulstatInClientsVostrel",
                                QStringLiteral("Този Булстат/ЕГН вече е въведен при контакт на дилъра: %s"),
                                ids.join(QStringLiteral(",\r\n"))));
            return;
        }
    }

    // The client kind.
    TField *kind = cdsMaster->FindField(QStringLiteral("_IndividualOrEntityPerson"));
    // Zero means that no kind is chosen, and a value that isn't a number also counts as 0 through
    // the default. When the dataset lacks the field, the check is left out.
    if (kind && VarToIntDef(kind->Value(), 0) == 0) {
        showError(formatted("err_IndOrEntityNotFilledVostrel",
                            QStringLiteral("Изберете дали клиентът е физическо или юридическо лице (%s)."),
                            kind->DisplayText()));
        return;
    }

    // Missing addresses stand as "N/A".
    for (const char *name : {"EMail", "EMail_Other"})
        if (TField *f = cdsMaster->FindField(QString::fromLatin1(name)); f && f->AsString().trimmed().isEmpty()) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            // Written with the handler off, because EMailOnChange would otherwise check "N/A" as
            // an address when the e-mail isn't marked unknown.
            withoutChange(f, [](TField *x) { x->SetAsString(kNA); });
        }

    // Phones, e-mails and the number among all contacts: the user may go on.
    const QList<TContactDuplicate> found = ContactDuplicates(
        text(cdsMaster, "Id"), text(cdsMaster, "Phone_Mobile"), text(cdsMaster, "Phone_Home"), text(cdsMaster, "EMail"),
        text(cdsMaster, "EMail_Other"), number, text(cdsMaster, "_IndividualOrEntityPerson"));
    if (!found.isEmpty()) {
        QString msg = QStringLiteral("Някой от данните които сте въвели, вече се използват в други контакти:");
        for (const TContactDuplicate &d : found)
            msg += QStringLiteral("\r\n") + d.Field + QStringLiteral(" - ") + d.Name + QStringLiteral(" (") + d.Id +
                QLatin1Char(')');
        msg += QStringLiteral("\r\nЖелаете ли да продължите?");
        // Anything but Yes ends the save, also closing the box. The record stays in edit with the
        // "N/A" values already filled in.
        if (MessageDlgEx(msg, mtWarning, MsgButtons({mbYes, mbNo}), 0) != mrYes) return;
    }

    // The change log names the user of this save.
    if (editing(cdsMaster))
        if (TField *stamp = cdsMaster->FindField(QStringLiteral("C_User_Id"))) {
            // The user's Id is written by the program, so the flag is up for this one write and is
            // put back before the inherited save starts.
            const TFlag flag(pblInFieldChange, true);
            stamp->SetAsString(LocalData.UserId);
        }
    // Reached only when no check above has refused, with the values completed and the user's Id in
    // place.
    TfEdContacts::acSaveExecute(Sender);
    // Brings the e-mail boxes back in line with the record as it stands after the save.
    _UnknownEmailState(nullptr);
}
