/*
 * Shows and edits the company's setup row, with most fields bound by the layout text and the two
 * rounding precisions handled in code. FormCreate connects the spin boxes to their handlers,
 * FormShow fills them from the record, and a change goes through precisionChanged into the record.
 * Saving then reloads the settings the running client works with.
 */
#include "nomenclatures/companies/uEdCompanySetup.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ComCtrls.h"

// The precision boxes are plain objects, not field lines, so their values travel only through
// FormShow and precisionChanged. A new box of this kind needs its own lines in FormCreate and
// FormShow and a handler.
CORVAN_SCREEN(TfEdCompanySetup, R"~(
set self Caption="Настройки на компанията"
dataset cdsMaster
tab pcMaster tsMainData "Общи настройки"
section "Общи настройки"
field Currency_LCY "Местна валута" edit
field Currency_ACY "Допълнителна валута" edit
field CntrTemplate_Id "Шаблон контрагент" edit
field ItemTemplate_Id "Шаблон артикул" edit
field SrvTemplate_Id "Шаблон услуга" edit
field ForeignTaxNo "Чужд дан. No" edit
field ForeignBulstat "Чужд булстат" edit
field CheckBulstat "Проверка на булстат" check
field AllowNegativeQTY "Отрицателно количество" check
field CheckSalePostDate "Проверка дата документ" check
field RemoveAccountRecords "Изтр. на счет. записи при анулиране" check
field AccTransWithPosting "Трансфер м/у сметки при осч." check
field AnnulOnlyDirectPay "Анул. само директни плащания при анул. док" check
field DirectPayLimit "Лимит директно плащане" number
field UseThousandSeparator "Разделител на хилядни" check
object pnlPrecision: TPanel in tsMainData Align=alRight Width=210
object lbAmountPrecision: TLabel in pnlPrecision Caption="Точ. зак. на сума" Left=8 Top=9 Width=120 Height=15
object seAmountPrecision: TSpinEdit in pnlPrecision Left=132 Top=5 Width=60 Height=23 MinValue=0 MaxValue=10 \
    Hint="Точност закръгление на сума" ShowHint=true
object lbPricePrecision: TLabel in pnlPrecision Caption="Точ. зак. на цена" Left=8 Top=39 Width=120 Height=15
object sePricePrecision: TSpinEdit in pnlPrecision Left=132 Top=35 Width=60 Height=23 MinValue=0 MaxValue=10 \
    Hint="Точност закръгление на сума" ShowHint=true
tab pcMaster tsSeries "Номериране"
section "Hастройки числени серии"
field AbsoluteSeries_Id "Абсолютна серия" edit
field ContragentSeries_Id "Серия контрагенти" edit
field VATEntry_Series_Id "Серия ДДС записи" edit
field GLEntry_Series_Id "Серия счет. записи" edit
field BankEntry_Series_Id "Серия банкови записи" edit
field Transaction_Series_Id "Серия транзакции" edit
field Service_Series_Id "Серия услуги" edit
field DeliveryAddress_Series_Id "Серия обекти на контрагенти" edit
tab pcMaster tsOther "Други данни"
field WebReportAddress "Адрес на уеб справки" edit Width=320
field SumQtyWhenUseBarcode "Сума на к-вото при използване на баркод" check
)~");

TfEdCompanySetup::~TfEdCompanySetup() = default;

// The lambdas call the virtual handlers through this, so an override in a derived class is the one
// that runs.
void TfEdCompanySetup::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    seAmountPrecision->OnChange = TNotifyEvent([this](TObject *s) { seAmountPrecisionChange(s); });
    sePricePrecision->OnChange = TNotifyEvent([this](TObject *s) { sePricePrecisionChange(s); });
}

void TfEdCompanySetup::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // Should setting the value fire OnChange, precisionChanged finds the field equal to the box
    // and leaves the record alone.
    seAmountPrecision->SetValue(cdsMaster->FieldByName(QStringLiteral("PrecisionAmount"))->AsInteger());
    sePricePrecision->SetValue(cdsMaster->FieldByName(QStringLiteral("PrecisionPrice"))->AsInteger());
}

// Shared by both boxes; Field names the column the box's value goes to. Without an open, filled
// dataset the change is dropped.
void TfEdCompanySetup::precisionChanged(TSpinEdit *Box, const char *Field)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    TField *f = cdsMaster->FieldByName(QString::fromLatin1(Field));
    // A null field counts as different even from 0, so choosing 0 for an unset precision is
    // stored. With 2 in the field, a box at 2 returns here and a box at 3 goes on.
    if (!f->IsNull() && f->AsInteger() == Box->Value()) return;   // nothing to write
    // A row already being edited or inserted stays in that state; the Post below then also posts
    // the other changes pending in it.
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
    f->SetAsInteger(Box->Value());
    cdsMaster->Post();
}

void TfEdCompanySetup::seAmountPrecisionChange(TObject *)
{
    precisionChanged(seAmountPrecision, "PrecisionAmount");
}

void TfEdCompanySetup::sePricePrecisionChange(TObject *)
{
    precisionChanged(sePricePrecision, "PrecisionPrice");
}

void TfEdCompanySetup::acSaveExecute(TObject *Sender)
{
    // The save comes first, since reloading before it would read the old settings; if it throws,
    // the reload is skipped.
    TfBaseEditMaster::acSaveExecute(Sender);
    if (DM) DM->LoadCompanySettings();
}
