/*
 * Declares two screens, a list of service items and the card that edits one item, and gives the
 * card its rules. Opening the card wires key and click handlers, then fills the check list of
 * extras from the server. Field events do most of the work while the record is edited: a make
 * clears the model, a model may supply a VIN pattern, a VIN may supply make and model, and a
 * warranty start or length recomputes its end. These events set one another's fields, so their
 * guards and order matter. Saving checks and normalizes the record first and reaches the base
 * class's save only if nothing refused it.
 */
#include "service/items/uServiceItem.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/utils/uCorvanUtilsQuantities.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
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
// The check list of extras is made by the card; the declaration vocabulary learns the class for the tests.
const bool registered = [] {
    // The class is registered only if GetClass does not find it yet, so a registration made
    // elsewhere is not repeated.
    if (!GetClass(TComponent::ClassNameOf(typeid(TCheckListBox)))) RegisterComponentClass<TCheckListBox>();
    return true;
}();

// The message is taken as a QString from the platform's own Exception; other standard exceptions
// give theirs through what(), read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Makes a quoted literal by doubling the apostrophes inside and putting one at each end: O'Neil
// becomes 'O''Neil'. The same form is used for the server function's arguments and for the ids
// kept in vExtras, so a change here affects both.
QString quoted(const QString &value)
{
    QString q = value;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// Each warranty period: its start, its months and its end.
struct TPeriod {
    // These are field names of the record. AttachDynamicEvents hooks the start and the months, and
    // WarrantyEndDateSet writes the end; the end itself is not hooked, so an end date typed by
    // hand stays until its start or months change.
    const char *start, *months, *end;
};
constexpr TPeriod kPeriods[] = {{"WarrantyStartDate", "WarrantyPeriod", "WarrantyEndDate"},
                                {"vStrengthStartDate", "vStrengthPeriod", "vStrengthEndDate"},
                                {"vCorrosionStartDate", "vCorrosionPeriod", "vCorrosionEndDate"}};
// Each annulment box and the description it enables.
constexpr std::pair<const char *, const char *> kAnnuls[] = {{"WarrantyAnnul", "WarrantyAnnulDescription"},
                                                             {"vStrengthAnnul", "vStrengthAnnulDescription"},
                                                             {"vCorrosionAnnul", "vCorrosionAnnulDescription"}};
}   // namespace

// The menu argument must be a string literal, because it is joined to its neighbours at compile
// time. Each command line ends with its own line break, so the macro can follow other declaration
// text directly. The commands need a record, and they pass its Id on as a filter or restriction
// and as the default of the opened form.
#define SERVICE_ITEM_COMMANDS(menu)                                                                                                  \
    "command miComponents \"Компоненти\" handler=miComponentsClick form=2310 options=so_Normal in=" menu                             \
    " needs=record filter=\"SrvItem_Id,=,<#Field(Id)#>,\" defaults=\"SrvItem_Id=<#Field(Id)#>\"\n"                                   \
    "command miHistory \"История на сервизно изделие\" handler=miHistoryClick form=10490 options=so_Normal in=" menu                 \
    " needs=record restrict=\"D_PostServiceOrderHeader.SrvItem_Id,=,<#Field(Id)#>,\" "                                               \
    "defaults=\"SrvItem_Id=<#Field(Id)#>\"\n"                                                                                        \
    "command acSrvItemComment \"Коментари\" handler=acSrvItemCommentExecute form=1190 options=so_Normal in=" menu                    \
    " needs=record restrict=\"N_CommentLine.TableRow_Id,=,<#Field(Id)#>,\" defaults=\"TableRow_Id=<#Field(Id)#>\"\n"                 \
    "command miSrvItemManage \"Управление на сервизно изделие\" handler=miSrvItemManageClick form=11540 " \
    "options=so_Normal in=" menu " needs=record filter=\"1,=,2,\" defaults=\"SrvItem_Id=<#Field(Id)#>\"\n"                           \
    "command acTransire \"Пътни листа\" handler=acTransireExecute form=11720 options=so_Normal in=" menu                             \
    " needs=record restrict=\"D_Transire.SrvItem_id,=,<#Field(Id)#>,\" defaults=\"SrvItem_Id=<#Field(Id)#>\"\n"

// The list puts the shared commands into pmCard, while the card below puts the same ones into its
// own pupSrvItem.
CORVAN_SCREEN(TfBrServiceItem,
              "set self Caption=\"Сервизни изделия\"\n"
              "set btnCard Caption=\"Серв.изд.\"\n"
              "dataset cdsMaster\n" SERVICE_ITEM_COMMANDS("pmCard"));

// FormCreate and enableAnnulDescriptions find controls by name, as "ed" plus the field name
// (edRegistrationNo, edSerialNo, edWarrantyAnnul) or by the tab name tsOthers. Renaming a field or
// that tab here gives no compile error; the lookup just finds nothing and the behaviour is
// silently gone. The tab tsOthers declares no fields because the check list of extras is put on it
// in code.
CORVAN_DIALOG(TfEdServiceItem, "the service item card its list opens (a new vehicle, Ctrl+Enter on a row)", R"~(
object btnSrvItem: TButton in pMainHolder Caption="Серв.изд." Align=alLeft Width=110
object pupSrvItem: TPopupMenu
object miAttachedFiles: TMenuItem in pupSrvItem Action=acAttachFile Caption="Прикачени файлове"
on btnSrvItem.OnClick btnSrvItemClick
dataset cdsMaster
tab pcMaster tsMainData "Основни данни"
section "Сервизно изделие"
field Id "Код" edit
field Description "Описание" edit Width=360
field Make_Id "Марка" selector
field N_MakeAndModel_MakeDescr "Марка описание" edit Beside=1 Width=200
field Model_Id "Модел" selector
field N_MakeAndModel_ModelDescr "Модел описание" edit Beside=1 Width=200
field N_MakeAndModel_SubModelDescr "Модификация" edit Width=240
field SerialNo "Сериен " edit Width=240
field RegistrationNo "Регистрационен" edit
field _EngineNo "Двигател" edit
field LastServiceDate "Посл. дата серв." date
field CounterValue "Брояч" edit
field Colour "Цвят" edit
field ProductionDate "Дата произв." date
field SrvItemGroup_Id "Група" edit
field Class "Клас" combo
tab pcMaster tsCustomer "Клиент"
field N_Contragent_Code "Код на клиент" selector
field N_Contragent_Name "Клиент" edit Width=320
field N_Contragent_Bulstat "Идент. No" edit
field ContactPerson "Лице за контакт" edit Width=240
field ContactPhone "Телефон" edit
field ContactEmail "E-mail" edit Width=240
tab pcMaster tsVendor "Доставчик"
field N_Vendor_Code "Код на доставчик" selector
field N_Vendor_Name "Доставчик" edit Width=320
field VendorItemNo "СЕ код" edit
field VendorItemName "СЕ име" edit Width=320
tab pcMaster tsWarrant "Гаранция"
section "Общи"
field WarrantyStartDate "Гаранция начало" date
field WarrantyPeriod "Месеци" edit
field WarrantyEndDate "Гаранция край" date
field WarrantyKilometers "Километри" edit
field WarrantyAnnul "Анулирана" check
field WarrantyAnnulDescription "Причина" edit Width=320
section "Силова група"
field vStrengthStartDate "Начало(силова)" date
field vStrengthPeriod "Месеци(силова)" edit
field vStrengthEndDate "Край(силова)" date
field vStrengthKilometers "Километри(силова)" edit
field vStrengthAnnul "Анулирана(силова)" check
field vStrengthAnnulDescription "Причина(силова)" edit Width=320
section "Корозия"
field vCorrosionStartDate "Начало(корозия)" date
field vCorrosionPeriod "Месеци(корозия)" edit
field vCorrosionEndDate "Край(корозия)" date
field vCorrosionKilometers "Километри(корозия)" edit
field vCorrosionAnnul "Анулирана(корозия)" check
field vCorrosionAnnulDescription "Причина(корозия)" edit Width=320
field vGuarantyDescription "Описание на гаранцията " memo Width=420 Height=60
tab pcMaster tsOthers "Екстри"
tab pcMaster tsOtherData "Други данни"
field Priority "Приоритет" combo
field ResponseTime "Време за отг" edit
field InstallationDate "Дата на инст." date
field PreferredResource_Id "Ресурс" selector
field Comment "Коментар" memo Width=420 Height=60
field IsMadeByService "Създаден в сервиз" check
field WarningNote "Забележка" memo Width=420 Height=60
)~" SERVICE_ITEM_COMMANDS("pupSrvItem"),
              {SCREEN_HANDLER(TfEdServiceItem, btnSrvItemClick)});

TfBrServiceItem::~TfBrServiceItem() = default;
TfEdServiceItem::~TfEdServiceItem() = default;

void TfEdServiceItem::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    prvAttachDocumentType = 19;
    // The card is passed as the owner of the check list; the parent set below decides only where
    // it is shown.
    cboxListExtras = new TCheckListBox(this);
    cboxListExtras->SetName(QStringLiteral("cboxListExtras"));
    if (auto *page = dynamic_cast<TWinControl *>(FindComponent(QStringLiteral("tsOthers"))))
        cboxListExtras->SetParent(page);
    cboxListExtras->SetBounds(8, 8, 560, 260);
    // The handler filters single key presses. Text that reaches the field in another way is
    // checked again in acSaveExecute.
    if (auto *reg = dynamic_cast<TWinControl *>(FindComponent(QStringLiteral("edRegistrationNo"))))
        reg->OnKeyPress = TKeyPressEvent(this, &TfEdServiceItem::dbeRegistrNoKeyPress);
    // The VIN's edit writes its letters upper-cased.
    if (auto *vin = dynamic_cast<TWinControl *>(FindComponent(QStringLiteral("edSerialNo"))))
        vin->OnKeyPress = TKeyPressEvent(this, &TfEdServiceItem::dbeVINKeyPress);
    // The click handler covers the user's own change of a box; AttachDynamicEvents hooks the same
    // fields for changes made through the record.
    for (const auto &[box, description] : kAnnuls) {
        (void)description;
        if (auto *c = dynamic_cast<TControl *>(FindComponent(QStringLiteral("ed") + QLatin1String(box))))
            c->OnClick = TNotifyEvent(this, &TfEdServiceItem::AnnulClick);
    }
}

void TfEdServiceItem::FormShow(TObject *Sender)
{
    // The extras are loaded before the base class shows the form. The annulment state is applied
    // last, so it has the final word on which descriptions are enabled.
    LoadExtras();
    TfBaseEditMaster::FormShow(Sender);
    enableAnnulDescriptions();
}

// A description is enabled only while its box holds 1 in the record. A missing field, 0 or an
// empty value disables it. The state is read from the dataset and not from the check box, so the
// result is the same whichever event led here.
void TfEdServiceItem::enableAnnulDescriptions()
{
    for (const auto &[box, description] : kAnnuls) {
        TField *f = cdsMaster->FindField(QLatin1String(box));
        if (auto *c = dynamic_cast<TControl *>(FindComponent(QStringLiteral("ed") + QLatin1String(description))))
            c->SetEnabled(f && f->AsInteger() == 1);
    }
}

void TfEdServiceItem::AnnulClick(TObject *)
{
    enableAnnulDescriptions();
}

// Puts the card's handlers on the fields of cdsMaster; other datasets get only the base class's
// treatment. Handlers already on the OnChange events are kept and run first by the new ones, so
// the base class's work is not lost.
void TfEdServiceItem::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditMaster::AttachDynamicEvents(DS);
        if (DS != cdsMaster) return;
        if (TField *f = DS->FindField(QStringLiteral("Make_Id"))) {
            // The present handler must be read before the next line replaces it, since
            // MakeIdOnChange calls it through m_makeChange.
            m_makeChange = f->OnChange;
            f->OnChange = TFieldNotifyEvent(this, &TfEdServiceItem::MakeIdOnChange);
        }
        // This event is assigned outright: unlike the OnChange events here, no earlier OnValidate
        // handler is kept or called.
        if (TField *f = DS->FindField(QStringLiteral("SerialNo")))
            f->OnValidate = [this](TField *Field) { SerialNoOnValidate(Field); };
        if (TField *f = DS->FindField(QStringLiteral("Model_ID"))) {
            m_modelChange = f->OnChange;
            f->OnChange = TFieldNotifyEvent(this, &TfEdServiceItem::ModelOnChange);
        }
        // One method serves the start and months fields of all three periods, so the earlier
        // handlers are kept as pairs with their field. The list is emptied first so that it holds
        // only pairs from the latest attachment.
        m_dateChanges.clear();
        for (const TPeriod &p : kPeriods)
            for (const char *name : {p.start, p.months})
                if (TField *f = DS->FindField(QLatin1String(name))) {
                    m_dateChanges.emplace_back(f, f->OnChange);
                    f->OnChange = TFieldNotifyEvent(this, &TfEdServiceItem::WarrantyEndDateSet);
                }
        // The annulment boxes enable their descriptions also when the record changes them.
        for (const auto &[box, description] : kAnnuls) {
            (void)description;
            if (TField *f = DS->FindField(QLatin1String(box))) {
                const TFieldNotifyEvent before = f->OnChange;
                // The earlier handler is captured by value in the lambda, so each annulment field
                // keeps its own without a member for it.
                f->OnChange = [this, before](TField *Sender) {
                    if (before) before(Sender);
                    enableAnnulDescriptions();
                };
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceItem.AttachDynamicEvents"));
    }
}

// Clears the model and its two descriptions whenever the make changes, since a model belongs to a
// make. The earlier handler runs before that, even on a nested call, and only the clearing is
// guarded against running again.
void TfEdServiceItem::MakeIdOnChange(TField *Sender)
{
    if (m_makeChange) m_makeChange(Sender);
    // Its own clearing does not run it again. The field's chooser runs it with the screen's field-change flag set
    // (while it looks the make up), so that flag does not stop it: a make chosen clears the model as one typed.
    if (m_inMakeChange) return;
    m_inMakeChange = true;
    // The flag may already be set by the field's chooser, so its old value is saved and put back;
    // setting it to false at the end would end the chooser's own protection too early.
    const bool before = pblInFieldChange;
    pblInFieldChange = true;
    try {
        for (const char *name : {"Model_Id", "N_MakeAndModel_ModelDescr", "N_MakeAndModel_SubModelDescr"})
            if (TField *f = Sender->DataSet()->FindField(QLatin1String(name))) f->Clear();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceItem.MakeIdOnChange"));
    }
    // Reached after an error too, because the catch above does not rethrow. Otherwise
    // m_inMakeChange would stay set and later makes would no longer clear the model.
    pblInFieldChange = before;
    m_inMakeChange = false;
}

// Fills an empty make and model from what CheckVIN finds, element 0 being the make and element 1
// the model. A VIN without a match changes nothing and is not refused here. For example,
// WVWZZZ1KZ8W123456 with both fields empty gives make 1 and model 11 in the tests' data.
void TfEdServiceItem::SerialNoOnValidate(TField *Field)
{
    try {
        Variant found;
        if (!CheckVIN(Field->AsString(), found) || !VarIsArray(found) || found.Elements().size() < 2) return;
        const Variant make = found.Elements()[0], model = found.Elements()[1];
        TDataSet *ds = Field->DataSet();
        TField *makeField = ds->FindField(QStringLiteral("Make_Id"));
        TField *modelField = ds->FindField(QStringLiteral("Model_id"));
        // The make must be set before the model: setting it runs MakeIdOnChange, which clears the
        // model, so a model set first would be lost. For the same reason the model's own null test
        // has to come after this line.
        if (makeField && makeField->IsNull() && !VarIsNull(make)) makeField->SetValue(make);
        if (modelField && modelField->IsNull() && !VarIsNull(model)) modelField->SetValue(model);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceItem.SerialNoOnValidate"));
    }
}

// Asks the server for the chosen model's VIN pattern and puts it into the VIN only while that is
// empty, so a VIN already entered survives a change of model. Writing the pattern in turn runs
// SerialNoOnValidate.
void TfEdServiceItem::ModelOnChange(TField *Sender)
{
    if (m_modelChange) m_modelChange(Sender);
    try {
        TDataSet *ds = Sender->DataSet();
        // The model is looked up in the record's own company; the client's current company is used
        // only if the dataset has no such field.
        TField *company = ds->FindField(QStringLiteral("Comp_id"));
        Variant pattern;
        const int n = DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_Model"), QStringLiteral("SerialNoPatern"),
            FilterRows()
                .Where(QStringLiteral("N_Model.Id"), QStringLiteral("="), Variant(Sender->AsString()))
                .And(QStringLiteral("N_Model.Comp_Id"), QStringLiteral("="),
                     Variant(company ? company->AsString() : LocalData.CompanyID)),
            pattern, false);
        TField *vin = ds->FindField(QStringLiteral("SerialNo"));
        if (n > 0 && vin && vin->AsString().isEmpty() && !VarIsNull(pattern)) vin->SetValue(pattern);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceItem.ModelOnChange"));
    }
}

// Recomputes the end of the one period whose start or months changed. A start of 15.03.2024 with
// 24 months gives 15.03.2026. If either value is empty, the end date is left as it was and not
// cleared.
void TfEdServiceItem::WarrantyEndDateSet(TField *Sender)
{
    // The earlier handler is found by field pointer and runs first, before the null test below, so
    // it also hears of a cleared field.
    for (const auto &[f, before] : m_dateChanges)
        if (f == Sender && before) before(Sender);
    try {
        if (Sender->IsNull()) return;
        const QString name = Sender->FieldName();
        for (const TPeriod &p : kPeriods) {
            // Names are compared without regard to case, so the dataset may spell them differently
            // from the table above.
            if (name.compare(QLatin1String(p.start), Qt::CaseInsensitive) != 0 &&
                name.compare(QLatin1String(p.months), Qt::CaseInsensitive) != 0)
                continue;
            TDataSet *ds = Sender->DataSet();
            TField *start = ds->FindField(QLatin1String(p.start));
            TField *months = ds->FindField(QLatin1String(p.months));
            TField *end = ds->FindField(QLatin1String(p.end));
            if (!start || !months || !end || start->IsNull() || months->IsNull()) return;
            // The cast drops a fraction of a month, so 24.5 counts as 24. IncMonth keeps the day
            // where it can and otherwise takes the last day of the month: 31.01.2023 plus 1 month
            // is 28.02.2023.
            end->SetAsDateTime(IncMonth(start->AsDateTime(), int(months->AsFloat())));
            return;
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceItem.WarrantyEndDateSet"));
    }
}

// Accepts ASCII letters, digits and the blank, so a Cyrillic letter that looks like a Latin one is
// refused. Code 8 is Backspace, let through because the key handler asks here too; the check at
// saving excludes it again.
bool TfEdServiceItem::IsRegistrationChar(QChar c)
{
    const ushort u = c.unicode();
    return u == 8 || u == ' ' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

void TfEdServiceItem::dbeRegistrNoKeyPress(TObject *, QChar &Key)
{
    // A key set to zero is dropped, so the refused character does not appear in the box.
    if (!IsRegistrationChar(Key)) Key = QChar(0);
}

void TfEdServiceItem::dbeVINKeyPress(TObject *, QChar &Key)
{
    // Here toUpper changes letters of any alphabet, whereas the save upper-cases only Latin ones.
    Key = Key.toUpper();
}

// Rebuilds the check list from the server's extras and ticks those named in vExtras. That field
// holds quoted ids separated by commas, such as 'A1','B2', and each stored piece is compared with
// its quotes on, ignoring case.
void TfEdServiceItem::LoadExtras()
{
    Screen()->SetCursor(crHourGlass);
    try {
        QStringList stored;
        if (TField *list = cdsMaster->FindField(QStringLiteral("vExtras")))
            for (const QString &one : list->AsString().split(u',', Qt::SkipEmptyParts)) stored << one.toUpper();
        // The items point at objects owned by m_extras, so the list is emptied before the objects
        // are destroyed.
        cboxListExtras->Items()->Clear();
        m_extras.clear();
        Variant rows;
        const int n = DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_VehicleExtras"), QStringLiteral("Id,Description"), Variant::Null(), rows, true);
        if (n > 0 && VarIsArray(rows))
            for (const Variant &row : rows.Elements()) {
                // The rows need both an id and a description; a shorter one is skipped.
                if (!VarIsArray(row) || row.Elements().size() < 2) continue;
                const QString id = VarToStr(row.Elements()[0]), description = VarToStr(row.Elements()[1]);
                // Each id is a separate heap object, so the plain pointer handed to the list stays
                // valid while m_extras grows.
                m_extras.push_back(std::make_unique<TIdStore>(id, description));
                const int at = cboxListExtras->Items()->AddObject(description, m_extras.back().get());
                cboxListExtras->SetChecked(at, stored.contains(quoted(id).toUpper()));
            }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceItem.LoadExtras"));
    }
    // Placed after the catch so that the hourglass goes away after a failed load as well.
    Screen()->SetCursor(crDefault);
}

// Builds the value for vExtras in the format LoadExtras reads. With A1 and B2 ticked it gives
// 'A1','B2'; with nothing ticked it gives an empty string. The ids follow the order of the list,
// not the order of ticking.
QString TfEdServiceItem::GetSelectedExtras() const
{
    QStringList ids;
    for (int i = 0; i < cboxListExtras->Items()->Count(); ++i)
        if (cboxListExtras->Checked(i))
            if (auto *store = dynamic_cast<TIdStore *>(cboxListExtras->Items()->Objects(i))) ids << quoted(store->id);
    return ids.join(u',');
}

// Prepares the record and then hands over to the base class's save. Each early return leaves the
// card unsaved: a VIN already in use, a bad registration number, or an exception.
void TfEdServiceItem::acSaveExecute(TObject *Sender)
{
    try {
        // The steps below write to fields, so the dataset must be in edit or insert state even
        // when the user has changed nothing.
        if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
        auto text = [this](const char *name) {
            TField *f = cdsMaster->FindField(QLatin1String(name));
            return f ? f->AsString() : QString();
        };
        // The VIN is another item's of the company (the server's function counts them).
        TField *vin = cdsMaster->FindField(QStringLiteral("SerialNo"));
        if (vin && !vin->IsNull()) {
            // The function call is built as text and passed where other requests name a table. For
            // company 1 and item СИ000002 with no vModification_No, the arguments read
            // ('1','СИ000002','', and then the quoted VIN. The item's own Id goes along with the
            // VIN.
            const QString call =
                MessageTextOr(QStringLiteral("proc_CheckVehicleSerialNo"), QStringLiteral("fn_CheckVehicleSerialNo")) +
                u'(' + quoted(LocalData.CompanyID) + u',' + quoted(text("Id")) + u',' +
                quoted(text("vModification_No")) + u',' + quoted(vin->AsString()) + u')';
            Variant count;
            DM->GetServerMethods()->RequestValue(0, call, QStringLiteral("RecordCount"), Variant::Null(), count, false);
            // A null or zero count lets the save go on; only a positive one stops it.
            if (!VarIsNull(count) && count.ToInt() > 0) {
                MessageDlgEx(MessageTextOr(QStringLiteral("err_VINAlreadyExist"),
                                           QStringLiteral("Вече има сервизно изделие с този VIN!")),
                             mtError, MsgButtons({mbOK}), 0);
                return;
            }
        }
        // The focused editor writes what it holds into the record as the focus leaves it and comes back.
        if (!pblIsImport && Visible()) {
            TWinControl *focused = ActiveControl();
            // The button serves only as a place for the focus to go. If it already has the focus,
            // the editor has been left and there is nothing to do.
            if (focused && focused != static_cast<TWinControl *>(btnOk) && btnOk && btnOk->CanFocus()) {
                btnOk->SetFocus();
                if (focused->CanFocus()) focused->SetFocus();
            }
        }
        TField *reg = cdsMaster->FindField(QStringLiteral("RegistrationNo"));
        if (reg && !reg->AsString().isEmpty()) {
            // Looks at the stored value, which may not have come through the key filter. CA-7181
            // is refused for its hyphen, while an empty number is accepted.
            for (QChar c : reg->AsString())
                if (c.unicode() == 8 || !IsRegistrationChar(c)) {
                    MessageDlgEx(MessageTextOr(QStringLiteral("err_InvalidRegistrationNo"),
                                               QStringLiteral("Невалиден регистрационен номер!")),
                                 mtError, MsgButtons({mbOK}), 0);
                    return;
                }
        }
        // Only Latin letters are upper-cased.
        auto upperLatin = [](QString s) {
            // In ASCII a capital stands 32 below its small letter: b is 98 and B is 66. Cyrillic
            // letters fall outside the range and stay as they are.
            for (QChar &c : s)
                if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
            return s;
        };
        // Written only when the text differs, so a number already in capitals causes no field
        // change: "ca 71b" becomes "CA 71B", which is then left alone.
        if (reg && upperLatin(reg->AsString()) != reg->AsString()) reg->SetAsString(upperLatin(reg->AsString()));
        // The VIN is written back whatever its letters' case: its check then fills a make or a model still empty
        // from the VIN's template.
        if (vin && !vin->IsNull()) vin->SetAsString(upperLatin(vin->AsString()));
        if (TField *extras = cdsMaster->FindField(QStringLiteral("vExtras"))) {
            const QString selected = GetSelectedExtras();
            // Ticks live only in the control until this point; the comparison avoids a needless
            // change of the record.
            if (extras->AsString() != selected) extras->SetAsString(selected);
        }
        TField *id = cdsMaster->FindField(QStringLiteral("Id"));
        // Only a blank code gets a number from the server; a code already there, typed or saved
        // earlier, is kept.
        if (id && id->AsString().trimmed().isEmpty()) {
            // A new item without a series of its own takes the company's series of service items.
            QString series = text("Series_Id");
            if (series.isEmpty()) {
                Variant setup;
                // The setup row is found by the company's id. The series it gives is also written
                // to the record, so the item keeps the series its number came from.
                if (DM->GetServerMethods()->RequestValue(
                        0, QStringLiteral("C_VehicleSetup"), QStringLiteral("SrvItemSerie_Id"),
                        FilterRows().Where(QStringLiteral("C_VehicleSetup.Id"), QStringLiteral("="),
                                           Variant(LocalData.CompanyID)),
                        setup, false) > 0)
                    series = VarToStr(setup);
                if (TField *f = cdsMaster->FindField(QStringLiteral("Series_Id")); f && !series.isEmpty())
                    f->SetAsString(series);
            }
            QString no;
            // Only a result of 0 is taken as a number delivered; with another result the Id stays
            // blank and the record goes on to the base class that way.
            if (DM->GetServerMethods()->GetNextSerieNo(series, LocalData.BGId, no) == 0) id->SetAsString(no);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceItem.acSaveExecute"));
        // The base class's save is not reached after an error, so a half-prepared record is not
        // sent on.
        return;
    }
    TfBaseEditMaster::acSaveExecute(Sender);
}

void TfEdServiceItem::btnSrvItemClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    // Height() is the button's lower edge in its own coordinates, so the menu opens right under
    // its left corner. A sender that is not a control gives the screen's origin.
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pupSrvItem->Popup(at.X, at.Y);
}
