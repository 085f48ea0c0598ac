/*
 * Opens two follow-up screens from a finished check's card, filtered by ids read from the card's
 * current rows. Both handlers read the ids through value(), turn a missing id into a null filter,
 * and pass the card itself on to RequestForm. An error while opening a screen is written to the
 * log and no message is shown from here.
 */
#include "inventory/warehousecheck/uEdPostDocumentForCheck.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

// The allocation action's OnExecute is bound to miAlocationClick, and its menu item runs through
// that action, so menu and action share one handler in spite of the click-style name.
CORVAN_DIALOG(TfEdPostDocumentForCheck, "the card of a finished warehouse check: its list (664) opens it", R"~(
set self Caption="Проверен документ"
object acShowLogs: TAction in AcListBase Caption="Покажи сканиранията"
object miPostedLineSeparator: TMenuItem in pmLine Caption="-"
object miShowLogs: TMenuItem in pmLine Action=acShowLogs
object acAlocation: TAction in AcListBase Caption="Разпределение"
object miAlocation: TMenuItem in pmLine Action=acAlocation
on acShowLogs.OnExecute acShowLogsExecute
on acAlocation.OnExecute miAlocationClick
dataset cdsMaster
tab pcMaster tsMainData "Документ"
section "Проверен документ"
field DocumentNo "Документ №" edit Enabled=false
field DocumentDate "Дата" date Enabled=false
field DocumentType "Вид документ" combo Enabled=false
field Sender_Code "Изпращащ обект" edit Enabled=false
field Sender_Name "Изпращащ обект (име)" edit Enabled=false Width=240
field Receiver_Code "Получаващ обект" edit Enabled=false
field Receiver_Name "Получаващ обект (име)" edit Enabled=false Width=240
field PostingDate "Приключен на" date Enabled=false
)~",
              {SCREEN_HANDLER(TfEdPostDocumentForCheck, acShowLogsExecute),
               SCREEN_HANDLER(TfEdPostDocumentForCheck, miAlocationClick)});

namespace {
// A missing or closed dataset and an unknown field all give an empty string instead of an
// exception, so callers need to test isEmpty() and nothing else.
QString value(TDataSet *ds, const char *name)
{
    TField *f = ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}
}   // namespace

TfEdPostDocumentForCheck::~TfEdPostDocumentForCheck() = default;

void TfEdPostDocumentForCheck::acShowLogsExecute(TObject *)
{
    try {
        // The line's filter and the check's filter travel as separate arguments, and either is
        // null when its id is empty. A check without lines therefore still opens its log with the
        // check's filter alone.
        const QString line = value(cdsDetail, "Id"), check = value(cdsMaster, "Id");
        RequestForm(
            11930, TShowOption{so_Normal},
            line.isEmpty() ? Variant::Null()
                           : FilterRows()
                                 .Where(QStringLiteral("DocumentForCheckLine_Id"), QStringLiteral("="), Variant(line))
                                 .Rows(),
            check.isEmpty()
                ? Variant::Null()
                : FilterRows().Where(QStringLiteral("DocumentForCheck_Id"), QStringLiteral("="), Variant(check)).Rows(),
            Variant::Null(), nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdPostDocumentForCheck.acShowLogsExecute"));
    }
}

void TfEdPostDocumentForCheck::miAlocationClick(TObject *)
{
    try {
        const QString check = value(cdsMaster, "Id");
        // The allocation rows point to the check through Master_Id, so the check's own Id is the
        // value compared. The filter goes in the same argument position as the check's filter in
        // acShowLogsExecute.
        RequestForm(11920, TShowOption{so_Normal}, Variant::Null(),
                    check.isEmpty() ? Variant::Null()
                                    : FilterRows()
                                          .Where(QStringLiteral("D_PostDocumentForCheckSubDetail.Master_Id"),
                                                 QStringLiteral("="), Variant(check))
                                          .Rows(),
                    Variant::Null(), nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdPostDocumentForCheck.miAlocationClick"));
    }
}
