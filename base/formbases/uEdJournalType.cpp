/*
 * Hooks three field validators onto the grid's master dataset, so a forbidden pair of account
 * kinds or a malformed period is refused as the value is written. AttachDynamicEvents installs
 * them after the inherited step. The two kind validators share one symmetrical check, each naming
 * the opposite field, and the period validator reads the JournalType of the same record. A refusal
 * is an exception thrown out of OnValidate.
 */
#include "base/formbases/uEdJournalType.h"

#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDates.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

CORVAN_SCREEN(TfEdJournalType, R"~(
set self Caption="Видове журнали" Width=900 Height=420
set tsMaster Caption="Видове журнали"
)~");

namespace {

// A kind read as an integer, Null (or no field) as 0.
int kindOf(TField *field)
{
    // The 0 given for Null is itself a contragent kind, so an unfilled side counts as one: typing
    // 1 while the other side is empty is refused, typing 2 is accepted.
    return !field || field->IsNull() ? 0 : field->AsInteger();
}

bool contragentKind(int kind)
{
    return kind == 0 || kind == 1;
}

void refuseContragentPair(TField *changed, const QString &otherName)
{
    TDataSet *ds = changed->DataSet();
    if (contragentKind(kindOf(changed)) && contragentKind(kindOf(ds ? ds->FindField(otherName) : nullptr)))
        throw Exception(base_helpers::messageText(
            "err_AccountAndBanAccountNotContr",
            QStringLiteral(
                "Вид с-ка или вид кореспондираща с-ка тряба да бъдат счетоводна с-ка или парични средства ")));
}

}   // namespace

void TfEdJournalType::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGridMed::AttachDynamicEvents(DS);
    if (!DS || DS != cdsMaster) return;
    if (TField *f = DS->FindField(QStringLiteral("AccountType")))
        f->OnValidate = TFieldNotifyEvent(this, &TfEdJournalType::FieldAccountTypeOnValidate);
    if (TField *f = DS->FindField(QStringLiteral("Bal_AccountType")))
        f->OnValidate = TFieldNotifyEvent(this, &TfEdJournalType::FieldBalAccountTypeOnValidate);
    if (TField *f = DS->FindField(QStringLiteral("AccPeriod")))
        f->OnValidate = TFieldNotifyEvent(this, &TfEdJournalType::FieldAccPeriodOnValidate);
}

void TfEdJournalType::FieldAccountTypeOnValidate(TField *Sender)
{
    refuseContragentPair(Sender, QStringLiteral("Bal_AccountType"));
}

void TfEdJournalType::FieldBalAccountTypeOnValidate(TField *Sender)
{
    refuseContragentPair(Sender, QStringLiteral("AccountType"));
}

void TfEdJournalType::FieldAccPeriodOnValidate(TField *Sender)
{
    TDataSet *ds = Sender->DataSet();
    TField *type = ds ? ds->FindField(QStringLiteral("JournalType")) : nullptr;
    // A missing or Null journal type, or one other than 6, lets any period text through.
    if (!type || type->IsNull() || type->AsInteger() != 6) return;
    if (!ValidatePeriod(Sender->AsString()))
        throw Exception(base_helpers::messageText("err_WrongAccPeriod",
                                                  QStringLiteral("Въвели сте некоректна стойност за период!")));
}
