/*
 * Lets the user type quantities beside the company's packages and sends the chosen ones to the
 * server for one document. Opening prepares the grid for typing in place and turns the button off
 * when no document was given. The click writes the pending edit, collects the rows with a
 * quantity, calls the server once per package and gathers the outcomes into one report. The typed
 * quantities live only in the master dataset and are thrown away after sending. The document and
 * its kind come from the default values the caller passed, which are read by position.
 */
#include "nomenclatures/packages/uSelectPackage.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"

CORVAN_SCREEN(TfSelectPackage, R"~(
set self Width=760 Height=520
set btnOK Caption="Добави"
set dbgMaster ReadOnly=false
)~");

TfSelectPackage::~TfSelectPackage() = default;

void TfSelectPackage::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseBrowseCardDocument::AttachDynamicEvents(DS);
    // Called with a dataset to attach to; the quantity handler belongs to the master rows alone.
    if (DS != cdsMaster) return;
    if (TField *f = DS->FindField(QStringLiteral("QtyToAdd")))
        f->OnChange = TFieldNotifyEvent([this](TField *s) { QtyToAddOnChange(s); });
}

void TfSelectPackage::QtyToAddOnChange(TField *Sender)
{
    // Keeps a cleared quantity at 0 instead of null. Should this write raise the change event
    // again, the value is no longer null and the handler ends there.
    if (Sender && Sender->IsNull()) Sender->SetAsFloat(0);
}

// Allows editing existing rows only, and only while the grid has the focus. Inserting and deleting
// are refused, since the rows are the company's packages and just their quantity is typed here.
bool TfSelectPackage::CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert)
{
    return ForEdit && !ForDelete && !ForInsert && ActiveControl() == dbgMaster;
}

void TfSelectPackage::FormShow(TObject *Sender)
{
    TfBaseBrowseCardDocument::FormShow(Sender);
    btnOK->SetVisible(true);
    // Both the field and the grid have to accept input before a quantity can be typed.
    if (TField *f = cdsMaster->FindField(QStringLiteral("QtyToAdd"))) f->SetReadOnly(false);
    // The packages' code is their "Код", not a document's hidden key: shown at its width.
    if (TField *id = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr) {
        id->OnGetText = {};
        dbgMaster->SetColumnWidth(QStringLiteral("Id"), 14);
    }
    // The company is the session's own: a key of the rows, not a column to read.
    if (dbgMaster->HasColumn(QStringLiteral("Comp_Id"))) dbgMaster->SetColumnVisible(QStringLiteral("Comp_Id"), false);
    // The description at a width that leaves the quantity in view.
    if (dbgMaster->HasColumn(QStringLiteral("Description")))
        dbgMaster->SetColumnWidth(QStringLiteral("Description"), 40);
    // The quantity is typed in place (a digit is the quantity, not the start of a search).
    dsMaster->SetAutoEdit(true);
    // Run by hand for the column that is selected at opening, so the grid is already writable if
    // that is the quantity.
    dbgMasterColEnter(dbgMaster);
    // Opened without a document (from the menu), there is nothing to add the packages to: "Добави" is off and its
    // hint says where packages are added.
    if (documentId().isEmpty()) {
        btnOK->SetEnabled(false);
        btnOK->SetHint(QStringLiteral("Пакетите се добавят към документ: отворете този прозорец от документа."));
        btnOK->SetShowHint(true);
    }
}

QString TfSelectPackage::documentId() const
{
    // The name is checked as well as the position: a first default value with another name counts
    // as no document. The size test comes first, so an empty list is not indexed.
    if (pblDefaultValues.isEmpty() ||
        pblDefaultValues[0].FieldName.compare(QLatin1String("Id"), Qt::CaseInsensitive) != 0)
        return QString();
    return VarToStr(pblDefaultValues[0].Value);
}

void TfSelectPackage::dbgMasterColEnter(TObject *Sender)
{
    // The base class runs first, so that whatever it decides for the column is overridden here for
    // the quantity.
    TfBaseBrowseCardDocument::dbgMasterColEnter(Sender);
    TField *field = dbgMaster->SelectedField();
    if (field && field->FieldName().compare(QLatin1String("QtyToAdd"), Qt::CaseInsensitive) == 0)
        dbgMaster->SetReadOnly(false);
}

namespace {
// Makes a text literal for the SQL statement, doubling each quote inside it: O'Neil becomes
// 'O''Neil'. Without the doubling, a quote in a value would end the literal early.
QString quoted(const QString &v)
{
    return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}
}   // namespace

void TfSelectPackage::btnOKClick(TObject *)
{
    try {
        // The focus leaves the grid and comes back, so that a quantity still in the cell's editor is written.
        if (ActiveControl() == dbgMaster && btnOK->CanFocus()) {
            btnOK->SetFocus();
            dbgMaster->SetFocus();
        }
        // The loop below moves through the rows, so the open edit is posted first and its quantity
        // is counted.
        if (cdsMaster->State() == dsEdit) cdsMaster->Post();
        const QString doc = documentId();
        if (doc.isEmpty()) return;
        // A caller that gives only the document's id gets kind 0, a sale document.
        const QString kind = pblDefaultValues.size() > 1 ? VarToStr(pblDefaultValues[1].Value) : QStringLiteral("0");
        struct TPack {
            QString id, description, qty;
        };
        QList<TPack> packs;
        // Remembers the current row, because collecting the quantities walks the whole dataset;
        // the user is back on the same row if the dialog stays open.
        const TBookmark at = cdsMaster->GetBookmark();
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next()) {
            TField *q = cdsMaster->FieldByName(QStringLiteral("QtyToAdd"));
            // Null, zero and negative quantities are left out. The rest become text with up to 15
            // significant digits and a decimal point whatever the locale, so 2 gives "2" and 0.5
            // gives "0.5".
            if (!q->IsNull() && q->AsFloat() > 0)
                packs.append({cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(),
                              cdsMaster->FieldByName(QStringLiteral("Description"))->AsString(),
                              QString::number(q->AsFloat(), 'g', 15)});
        }
        cdsMaster->GotoBookmark(at);
        if (packs.isEmpty()) {
            MessageDlgEx(MessageTextOr(QStringLiteral("err_NoQtyToAddPack"),
                                       QStringLiteral("Не е въведено количество за нито един пакет.")),
                         mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        QStringList report;
        for (const TPack &p : packs) {
            const QString sql = QStringLiteral("exec usp_AddPackageToDoc ") +
                QStringList{quoted(LocalData.CompanyID), quoted(p.id), quoted(p.qty), quoted(doc), quoted(kind),
                            quoted(LocalData.UserId)}
                    .join(QStringLiteral(", "));
            // The inner try is per package: an exception for one becomes its line in the report,
            // and the packages after it are still sent.
            try {
                Variant answer;
                if (DM->GetServerMethods()->RequestValue(-1, sql, QStringLiteral("Result,ErrMsg"), Variant::Null(),
                                                         answer, false) < 1 ||
                    answer.IsNull())
                    continue;
                // The two requested columns come back as an array whose first index is asked for,
                // not assumed: the result is at lo and the error text at lo + 1.
                const int lo = VarIsArray(answer) ? VarArrayLowBound(answer) : 0;
                bool ok = false;
                // Only 1 means added. An answer that is not an array, or a result that is not a
                // number, gives 0 and is reported as an error.
                const int result = VarIsArray(answer) ? VarToStr(answer[lo]).toInt(&ok) : 0;
                if (result == 1)
                    report << p.description + QLatin1Char(' ') +
                            MessageTextOr(QStringLiteral("msg_PackIsAdded"),
                                          QStringLiteral("е добавен към документа."));
                else
                    report << MessageTextOr(QStringLiteral("err_AddingPack"),
                                            QStringLiteral("Грешка при добавяне на пакет")) +
                            QLatin1Char(' ') + p.description + QStringLiteral(": ") +
                            (VarIsArray(answer) ? VarToStr(answer[lo + 1]) : QString());
            } catch (const std::exception &e) {
                report << MessageTextOr(QStringLiteral("err_AddingPack"),
                                        QStringLiteral("Грешка при добавяне на пакет")) +
                        QLatin1Char(' ') + p.description + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        }
        // Kept in the field before the message is shown, so it can still be read after the message
        // is answered.
        pblLastReport = report.join(QStringLiteral("\r\n"));
        MessageDlgEx(pblLastReport, mtInformation, MsgButtons({mbOK}), HelpContext());
        // The quantities were only input for the calls above, so they are discarded before closing
        // and do not remain as unsaved changes.
        if (cdsMaster->ChangeCount() > 0) cdsMaster->CancelUpdates();
        // The cast gives null when there is no caller or it lacks the interface, and then no
        // refresh is asked for.
        if (auto *caller = dynamic_cast<IBaseIntf *>(GetFormCaller())) caller->Refresh();
        Close();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfSelectPackage.btnOKClick");
    }
}
