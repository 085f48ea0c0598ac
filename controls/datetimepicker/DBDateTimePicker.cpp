#include "controls/datetimepicker/DBDateTimePicker.h"

#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/DeclVocabulary.h"

TDBDateTimePicker::TDBDateTimePicker(TComponent *AOwner) : TDateTimePicker(AOwner), FData(this)
{
    // The shared wiring shows the record, reports the read-only state and gives the focus to the picker when a
    // field asks for it (a required date left blank).
    FData.OnShowField = [this] { dataChange(this); };
    FData.SetUpdateData([this] { updateData(this); });
}

TDBDateTimePicker::~TDBDateTimePicker() = default;

void TDBDateTimePicker::dataChange(TObject *)
{
    // The record read again while a user's change puts it into edit is not shown over the value being typed: shown,
    // it would move the typing back to the start of its part (the minutes of "1430" would go into the hours).
    if (FInChange) return;
    if (TField *f = FData.Field()) SetDateTime(f->AsDateTime());
}

void TDBDateTimePicker::updateData(TObject *)
{
    if (TField *f = FData.Field()) f->SetAsDateTime(DateTime());
}

TDataSource *TDBDateTimePicker::getDataSource() const
{
    return FData.DataSource();
}

void TDBDateTimePicker::setDataSource(TDataSource *Value)
{
    // A freed data source detaches its links itself, so the picker keeps no dangling source.
    FData.SetDataSource(Value);
}

QString TDBDateTimePicker::getDataField() const
{
    return FData.DataField();
}

void TDBDateTimePicker::setDataField(const QString &Value)
{
    FData.SetDataField(Value);
}

TField *TDBDateTimePicker::getField() const
{
    return FData.Field();
}

bool TDBDateTimePicker::EffectiveReadOnly() const
{
    return FData.EffectiveReadOnly(false);
}

void TDBDateTimePicker::Change()
{
    // Putting the dataset into edit re-reads the record; the picker keeps showing the user's value through it.
    const TDateTime chosen = DateTime();
    // Only a link that can modify its field tries to edit (a read-only dataset or field is not asked).
    bool editing = false;
    {
        const bool was = FInChange;
        FInChange = true;
        try {
            editing = FData.BeginEdit();
        } catch (...) {
            FInChange = was;
            throw;
        }
        FInChange = was;
    }
    if (editing) {
        StoreDateTime(chosen);
        TDateTimePicker::Change();
        FData.Link()->Modify();
    }
}

void TDBDateTimePicker::DoEnter()
{
    TDateTimePicker::DoEnter();
}

void TDBDateTimePicker::DoExit()
{
    // A refused value raises here: the form keeps the focus in the picker and the error goes on.
    FData.UpdateOnExit();
    TDateTimePicker::DoExit();
}

void Register()
{
    RegisterComponentClass<TDBDateTimePicker>();
}

namespace {
const bool registered = (Register(), true);

// What a screen declaration may say of the picker: "object dtpDate: TDBDateTimePicker in pnl DataSource=dsMaster
// DataField=DocDate Kind=dtkDate", "on dtpDate.OnChange ...".
using V = const TDeclValue &;
const TDeclRegistration vocabulary =
    DeclClass<TDBDateTimePicker>()
        .Creatable()
        .Property("DataSource",
                  [](TDBDateTimePicker *c, V v) { c->SetDataSource(v.ComponentAs<TDataSource>("data source")); })
        .Property("DataField", [](TDBDateTimePicker *c, V v) { c->SetDataField(v.Text()); })
        .Property("Kind",
                  [](TDBDateTimePicker *c, V v) {
                      if (v.Text() == QLatin1String("dtkDate"))
                          c->SetKind(dtkDate);
                      else if (v.Text() == QLatin1String("dtkTime"))
                          c->SetKind(dtkTime);
                      else
                          v.Fail(QStringLiteral("unknown kind ") + v.Text() + QStringLiteral(" (dtkDate, dtkTime)"));
                  })
        .Property("DateFormat",
                  [](TDBDateTimePicker *c, V v) {
                      if (v.Text() == QLatin1String("dfShort"))
                          c->SetDateFormat(dfShort);
                      else if (v.Text() == QLatin1String("dfLong"))
                          c->SetDateFormat(dfLong);
                      else
                          v.Fail(QStringLiteral("unknown date format ") + v.Text() +
                                 QStringLiteral(" (dfShort, dfLong)"));
                  })
        .Property("Format", [](TDBDateTimePicker *c, V v) { c->SetFormat(v.Text()); })
        .Property("ShowCheckbox", [](TDBDateTimePicker *c, V v) { c->SetShowCheckbox(v.Bool()); })
        .Event("OnChange", &TDBDateTimePicker::OnChange);
}
