/*
 * Sets up three browsers over archived journal lines, which differ in the journal type they return
 * and in how they treat the post command. FormCreate points the filter entries at the batch and at
 * that type, the drop-down offers the batches of the type, and BuildTabFilter turns the chosen
 * batch into a condition on the archive. The condition is left in pblRestrictFilter, which the
 * physical inventory print reads later.
 */
#include "inventory/journals/uPostItemJournal.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Menus.h"

CORVAN_SCREEN(TfPostItemJournal, R"~(
set self Caption="Осчетоводени журнали артикули" Width=980 Height=560
set btnPosting Visible=false
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
)~",
              {SCREEN_HANDLER(TfPostItemJournal, FormCreate), SCREEN_HANDLER(TfPostItemJournal, acPostDocumentExecute),
               SCREEN_HANDLER(TfPostItemJournal, dbcbBatchNameDropDown)});

CORVAN_SCREEN(TfPostPhysInventoryJournal, R"~(
set self Caption="Осчетоводени журнали физ. инвентаризация" Width=980 Height=560
set btnPosting Visible=false
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
)~",
              {SCREEN_HANDLER(TfPostPhysInventoryJournal, FormCreate),
               SCREEN_HANDLER(TfPostPhysInventoryJournal, acPostDocumentExecute),
               SCREEN_HANDLER(TfPostPhysInventoryJournal, dbcbBatchNameDropDown)});

CORVAN_SCREEN(TfPostItemRevalJournal, R"~(
set self Caption="Осчетоводени журнали преоценка" Width=980 Height=560
set btnPosting Visible=false
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
)~",
              {SCREEN_HANDLER(TfPostItemRevalJournal, FormCreate),
               SCREEN_HANDLER(TfPostItemRevalJournal, dbcbBatchNameDropDown)});

namespace {
// Takes the message of an Exception as the QString it already is; the what() text of other
// exceptions is read as UTF-8.
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}
}   // namespace

void TfPostedJournalBase::FormCreate(TObject *Sender)
{
    TfBaseEditGridJournal::FormCreate(Sender);
    pblStrBatchCopyFields = QStringLiteral("Series_Id,Post_Series_Id");
    pblStrBatchCopyDefValsFldNames = QStringLiteral("Series_Id,Post_Series_Id");
    FilterControlInfo &batch = prFilterControls[kBatchEntry];
    batch.fField = QStringLiteral("Batch_Id");
    batch.fDisplayField = QStringLiteral("Batchname");
    batch.fDisplayFieldSourceFormId = 810;
    FilterControlInfo &type = prFilterControls[kJournalTypeEntry];
    type.fField = QStringLiteral("JournalType");
    // PostedJournalType is pure here, so the concrete screen gives the value: 0, 2 or 3.
    type.fValue = Variant(PostedJournalType());
}

void TfPostedJournalBase::dbcbBatchNameDropDown(TObject *)
{
    try {
        const int type = JournalType();
        // Type 0 is a real journal type, hence the test against -1 and not against 0; a negative
        // type offers the batches unrestricted.
        const Variant restrict = type > -1
            ? Variant(FilterRows().Where(QStringLiteral("JournalType"), QStringLiteral("="), Variant(type)))
            : Variant::Null();
        DoExecuteControlSelector(prFilterControls[kBatchEntry].fDisplayFieldSourceFormId, QStringLiteral("Id"),
                                 static_cast<TwwDBComboBox *>(dbcbBatchName), Variant::Null(), restrict,
                                 TDefaultValues(), pblStrBatchCopyFields);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".dbcbBatchNameDropDown"));
    }
}

Variant TfPostedJournalBase::BuildTabFilter(Variant &)
{
    // Starts from the original restriction on each call. Adding to the last result would join the
    // conditions of two batches chosen one after the other, and no line belongs to both.
    pblRestrictFilter = GetAllFilter(pblOriginalRestrictFilter, pblFormRights.SecurityFilter);
    const Variant batch = BatchId();
    // A null or blank batch adds no condition, so the original restriction and the security filter
    // stand alone.
    if (VarIsNull(batch) || VarToStr(batch).trimmed().isEmpty()) return Variant::Null();
    pblRestrictFilter = GetAllFilter(pblRestrictFilter,
                                     FilterRows().Where(QStringLiteral("G_ItemJrnlLine_Archive.Batch_Id"),
                                                        QStringLiteral("="), Variant(VarToStr(batch))));
    return Variant::Null();
}

// Refuses edit, delete and insert alike, whatever the arguments ask for.
bool TfPostedJournalBase::CheckDataModification(bool, bool, bool)
{
    return false;
}

void TfPostItemJournal::FormCreate(TObject *Sender)
{
    TfPostedJournalBase::FormCreate(Sender);
    // The null test covers a screen without this menu item.
    if (miPost) miPost->SetAction(nullptr);
}

void TfPostItemJournal::acPostDocumentExecute(TObject *)
{
    // Posted lines post nothing.
}

void TfPostPhysInventoryJournal::acPostDocumentExecute(TObject *)
{
    // Posted lines post nothing.
}

Variant TfPostPhysInventoryJournal::BuildRaveFilter(const QString &, int, const QString &)
{
    // Ignores its arguments and uses pblRestrictFilter as BuildTabFilter last left it, so the
    // chosen batch limits the print too.
    return GetAllFilter(pblRestrictFilter, pblFilter);
}
