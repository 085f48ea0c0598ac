// Helpers of the dataset layer's tests: a small dataset and a recorder of the event trace.
#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"

#include <QtCore/QStringList>
#include <memory>

// Fields: Id (integer, required), Name (string 40), Price (float), Made (date-time).
inline std::unique_ptr<TClientDataSet> MakeDataSet(int records = 3)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetName(QStringLiteral("cdsTest"));
    // The last argument makes Id required, and the tests of failing posts depend on it.
    ds->AddFieldDef(QStringLiteral("Id"), TFieldType::ftInteger, 0, true);
    ds->AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 40);
    ds->AddFieldDef(QStringLiteral("Price"), TFieldType::ftFloat);
    ds->AddFieldDef(QStringLiteral("Made"), TFieldType::ftDateTime);
    ds->CreateDataSet();
    // With the default of 3 the prices are 1.5, 3 and 4.5. Made is left unset, and a count of 0
    // gives an open dataset without records.
    for (int i = 1; i <= records; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
        ds->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Име %1").arg(i));
        ds->FieldByName(QStringLiteral("Price"))->SetAsFloat(i * 1.5);
        ds->Post();
    }
    // Clears the inserts from the change log, so tests count only their own changes.
    ds->MergeChangeLog();
    // Appending leaves the cursor on the last record; tests expect to start at record 1.
    ds->First();
    return ds;
}

// Records the dataset's events, a data source's notifications and the fields' OnValidate/OnChange.
class TraceRecorder {
public:
    // Overwrites handlers already assigned to these slots. The lambdas capture this, so a recorder
    // must not be copied or moved once built.
    explicit TraceRecorder(TClientDataSet *ds) : m_ds(ds), m_src(ds)
    {
        auto hook = [this](TDataSetNotifyEvent &ev, const char *name) {
            const QString n = QString::fromLatin1(name);
            ev = TDataSetNotifyEvent([this, n](TDataSet *) { trace << n; });
        };
        hook(ds->BeforeOpen, "BeforeOpen");
        hook(ds->AfterOpen, "AfterOpen");
        hook(ds->BeforeClose, "BeforeClose");
        hook(ds->AfterClose, "AfterClose");
        hook(ds->BeforeInsert, "BeforeInsert");
        hook(ds->AfterInsert, "AfterInsert");
        hook(ds->BeforeEdit, "BeforeEdit");
        hook(ds->AfterEdit, "AfterEdit");
        hook(ds->BeforePost, "BeforePost");
        hook(ds->AfterPost, "AfterPost");
        hook(ds->BeforeCancel, "BeforeCancel");
        hook(ds->AfterCancel, "AfterCancel");
        hook(ds->BeforeDelete, "BeforeDelete");
        hook(ds->AfterDelete, "AfterDelete");
        hook(ds->BeforeScroll, "BeforeScroll");
        hook(ds->AfterScroll, "AfterScroll");
        // mid(2) cuts the two-letter prefix of the state name, so dsEdit is recorded as
        // "State:Edit".
        m_src.OnStateChange = TNotifyEvent(
            [this](TObject *) { trace << QStringLiteral("State:") + DataSetStateName(m_src.State()).mid(2); });
        // A null field means the whole record changed and gives a plain "DataChange"; otherwise
        // the field's name is added.
        m_src.OnDataChange = TDataChangeEvent([this](TObject *, TField *f) {
            trace << (f ? QStringLiteral("DataChange:") + f->FieldName() : QStringLiteral("DataChange"));
        });
        HookFields();
    }
    // Field handlers are attached again after every open (fields are created on open).
    void HookFields()
    {
        if (!m_ds->Active()) return;
        for (TField *f : m_ds->Fields()) {
            f->OnValidate =
                TFieldNotifyEvent([this](TField *s) { trace << QStringLiteral("Validate:") + s->FieldName(); });
            f->OnChange = TFieldNotifyEvent([this](TField *s) { trace << QStringLiteral("Change:") + s->FieldName(); });
        }
    }
    TDataSource &Source() { return m_src; }
    QStringList trace;

private:
    TClientDataSet *m_ds;
    // Declared after m_ds and attached to the dataset on construction, before its handlers are
    // set.
    TDataSource m_src;
};
