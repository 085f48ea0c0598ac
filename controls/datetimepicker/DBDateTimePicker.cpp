#include "datetimepicker/DBDateTimePicker.h"

#include "data/DataSource.h"
#include "data/Field.h"

TDBDateTimePicker::TDBDateTimePicker(TComponent *AOwner) : TDateTimePicker(AOwner), FDataLink(new TFieldDataLink)
{
    FDataLink->OnDataChange = [this] { dataChange(this); };
    FDataLink->OnUpdateData = [this] { updateData(this); };
    // The link's control is the picker: a field asked to take the focus (a required date left blank) gives it
    // to the picker.
    FDataLink->OnFocusControl = [this] {
        if (CanFocus()) SetFocus();
    };
}

TDBDateTimePicker::~TDBDateTimePicker()
{
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FDataLink->OnFocusControl = nullptr;
    FDataLink.reset();
}

void TDBDateTimePicker::dataChange(TObject *)
{
    if (TField *f = FDataLink->Field()) SetDateTime(f->AsDateTime());
}

void TDBDateTimePicker::updateData(TObject *)
{
    if (TField *f = FDataLink->Field()) f->SetAsDateTime(DateTime());
}

TDataSource *TDBDateTimePicker::getDataSource() const { return FDataLink->DataSource(); }

void TDBDateTimePicker::setDataSource(TDataSource *Value)
{
    // A freed data source detaches its links itself, so the picker keeps no dangling source.
    FDataLink->SetDataSource(Value);
}

QString TDBDateTimePicker::getDataField() const { return FDataLink->FieldName(); }

void TDBDateTimePicker::setDataField(const QString &Value) { FDataLink->SetFieldName(Value); }

TField *TDBDateTimePicker::getField() const { return FDataLink->Field(); }

void TDBDateTimePicker::Change()
{
    // Putting the dataset into edit re-reads the record into the picker; the user's value is kept over it.
    const TDateTime chosen = DateTime();
    // Only a link that can modify its field tries to edit (a read-only dataset or field is not asked).
    if (FDataLink->CanModify() && FDataLink->Edit()) {
        StoreDateTime(chosen);
        TDateTimePicker::Change();
        FDataLink->Modify();
    }
}

void TDBDateTimePicker::DoEnter() { TDateTimePicker::DoEnter(); }

void TDBDateTimePicker::DoExit()
{
    // A refused value raises here: the form keeps the focus in the picker and the error goes on.
    FDataLink->UpdateRecord();
    TDateTimePicker::DoExit();
}

void Register() { RegisterComponentClass<TDBDateTimePicker>(); }

namespace {
const bool registered = (Register(), true);
}
