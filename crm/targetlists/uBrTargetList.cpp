/*
 * Registers the target list browse screen and its card, and builds the row filter for the print
 * connections of both. Each screen's BuildRaveFilter passes its master dataset and form number to
 * TargetListPrintFilter, which runs printFilter and logs what it throws. The master dataset is
 * only read at its current row, never moved.
 */
#include "crm/targetlists/uBrTargetList.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

CORVAN_SCREEN(TfBrTargetList, R"~(
set self Caption="Целеви списъци"
set btnCard Caption="Списък"
)~");

CORVAN_SCREEN(TfEdTargetList, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Целеви списък"
field Caption "Наименование" edit Width=320
field Description "Описание" memo Width=420 Height=80
)~");

TfBrTargetList::~TfBrTargetList() = default;
TfEdTargetList::~TfEdTargetList() = default;

namespace {
Variant printFilter(TDataSet *Master, int ScreenForm_Id, const QString &FilterKey, int Form_Id, const QString &Doc_Id)
{
    const bool master = FilterKey.compare(QLatin1String("dscMaster"), Qt::CaseInsensitive) == 0;
    const bool detail = FilterKey.compare(QLatin1String("dscDetail"), Qt::CaseInsensitive) == 0;
    if (!master && !detail) return Variant::Null();
    QString id = Doc_Id;
    // On the screen's own form the current row overrides even a given Doc_Id. With a closed master
    // or no Id field the id becomes empty and still goes into the condition.
    if (Form_Id == ScreenForm_Id || id.trimmed().isEmpty()) {
        TField *own = Master && Master->Active() ? Master->FindField(QStringLiteral("Id")) : nullptr;
        id = own ? own->AsString() : QString();
    }
    // An even form number is taken as a list and the odd one after it as its card: 2930 gives
    // 2931, and 2931 stays 2931. Only the "dscDetail" lookup uses the result.
    const int card = Form_Id % 2 == 0 ? Form_Id + 1 : Form_Id;
    const TFormData *entry =
        master ? GetFromDataObject(QString::number(Form_Id), 0) : GetFromDataObject(QString::number(card), 1);
    if (!entry || entry->BaseTable.isEmpty()) return Variant::Null();
    return FilterRows().Where(entry->BaseTable + (master ? QStringLiteral(".Id") : QStringLiteral(".Master_Id")),
                              QStringLiteral("="), Variant(id));
}
}   // namespace

Variant TargetListPrintFilter(TDataSet *Master, int ScreenForm_Id, const QString &FilterKey, int Form_Id,
                              const QString &Doc_Id)
{
    try {
        return printFilter(Master, ScreenForm_Id, FilterKey, Form_Id, Doc_Id);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdTargetList.BuildRaveFilter"));
    }
    return Variant::Null();
}

Variant TfBrTargetList::BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id)
{
    return TargetListPrintFilter(cdsMaster.get(), pblForm_Id, FilterKey, Form_Id, Doc_Id);
}

Variant TfEdTargetList::BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id)
{
    return TargetListPrintFilter(cdsMaster.get(), pblForm_Id, FilterKey, Form_Id, Doc_Id);
}
