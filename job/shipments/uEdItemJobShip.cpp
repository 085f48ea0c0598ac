/*
 * Keeps a shipment line's amounts in step while it is typed and posts the grid's lines, with or
 * without printing. A change in a bound field goes through its handler and rule() to JobLineRules,
 * which works on cdsMaster. Both posting commands share postLines(), which asks, posts line by
 * line and hands back the Ids that went through; the command then refreshes the grid. For
 * printing, printedLines holds those Ids while the print form is chosen, and BuildRaveFilter()
 * turns them into the filter.
 */
#include "job/shipments/uEdItemJobShip.h"

#include "job/lines/JobLineRules.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

CORVAN_SCREEN(TfEdItemJobShip, R"~(
set self Caption="Изписване на стоки към проекти" Width=980 Height=520
object pnlPostButtons: TPanel in pMainHolder Align=alLeft Width=130
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pnlPostButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alLeft Width=110 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
on acPostDocument.OnExecute acPostDocumentExecute
on acPostAndPrintDocument.OnExecute acPostAndPrintDocumentExecute
)~",
              {SCREEN_HANDLER(TfEdItemJobShip, btnPostClick), SCREEN_HANDLER(TfEdItemJobShip, acPostDocumentExecute),
               SCREEN_HANDLER(TfEdItemJobShip, acPostAndPrintDocumentExecute)});

TfEdItemJobShip::~TfEdItemJobShip() = default;

// Runs one amount rule with pblInCalcField held. A rule writes to the same record, and a write to
// another bound field would call that field's handler; the flag makes that inner call return at
// once, so the rules do not set each other off.
template <class F> void TfEdItemJobShip::rule(const char *proc, F f)
{
    if (pblInFieldChange || pblInCalcField) return;
    pblInCalcField = true;
    try {
        f();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdItemJobShip.") + QString::fromLatin1(proc));
    }
    pblInCalcField = false;
}

void TfEdItemJobShip::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGrid::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    auto bind = [&](const char *name, void (TfEdItemJobShip::*handler)(TField *)) {
        // A field the data set lacks is skipped without a message, so a misspelt name here shows
        // only as amounts that do not follow.
        if (TField *f = DS->FindField(QString::fromLatin1(name))) f->OnChange = TFieldNotifyEvent(this, handler);
    };
    bind("UnitCost", &TfEdItemJobShip::ValueFieldsOnChange);
    bind("Quantity", &TfEdItemJobShip::ValueFieldsOnChange);
    bind("UnitPrice", &TfEdItemJobShip::PriceOnChange);
    bind("Discount", &TfEdItemJobShip::PriceOnChange);
    bind("QtyPerUnit", &TfEdItemJobShip::QtyPerUnitOnChange);
}

void TfEdItemJobShip::ValueFieldsOnChange(TField *)
{
    rule("ValueFieldsOnChange", [&] { JobLineRules::ValueFieldsChanged(cdsMaster, LocalData.PrecisionAmount); });
}

void TfEdItemJobShip::PriceOnChange(TField *)
{
    rule("PriceOnChange", [&] { JobLineRules::PriceChanged(cdsMaster, LocalData.PrecisionAmount); });
}

void TfEdItemJobShip::QtyPerUnitOnChange(TField *)
{
    rule("QtyPerUnitOnChange", [&] { JobLineRules::UnitFactorChanged(cdsMaster, LocalData.PrecisionAmount); });
}

void TfEdItemJobShip::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// True also after a refusal, so that the caller still refreshes: with lines A, B, C and B refused,
// Posted is A alone and C is never sent.
bool TfEdItemJobShip::postLines(QStringList &Posted)
{
    const QString proc = QStringLiteral("TfEdItemJobShip.acPostDocumentExecute");
    Posted.clear();
    try {
        // Both checks are needed: a record still being edited is not in ChangeCount yet. The
        // server gets just the line's Id, so values not saved would not be part of the posting.
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert || cdsMaster->ChangeCount() > 0)
            throw Exception(MessageTextOr(QStringLiteral("err_SaveBeforePost"),
                                          QStringLiteral("Има незаписани промени. \r\nМоля, запишете или откажете "
                                                         "промените преди осчетоводяване.")));
    } catch (const std::exception &e) {
        ReportCommandFailure(e, proc);
        return false;
    }
    if (MessageDlgEx(
            MessageTextOr(QStringLiteral("que_PostData"), QStringLiteral("Желаете ли да осчетоводите данните?")),
            mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
        return false;
    // The lines' codes first: the grid is read again after the posting.
    QStringList ids;
    // An empty grid gives no Ids: nothing is sent, the result is true and Posted is empty, so the
    // callers neither report success nor print.
    for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next())
        ids << cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    Screen()->SetCursor(crHourGlass);
    try {
        for (const QString &id : ids) {
            if (DM->GetServerMethods()->PostJobJournal(id) <= 0)
                throw Exception(MessageTextOr(QStringLiteral("err_PostingDocument"),
                                              QStringLiteral("Грешка при осчетоводяване на документа!")));
            Posted << id;
        }
    } catch (const std::exception &e) {
        // Set back before the message, which would otherwise appear under the hourglass; the same
        // call further down serves the way without a refusal.
        Screen()->SetCursor(crDefault);
        ReportCommandFailure(e, proc);
    }
    Screen()->SetCursor(crDefault);
    return true;
}

void TfEdItemJobShip::acPostDocumentExecute(TObject *)
{
    QStringList posted;
    // Counted before the posting, as the refresh changes RecordCount. With three lines and two
    // posted the numbers differ and no success is reported; the refusal has been shown already.
    const int lines = cdsMaster->RecordCount();
    if (!postLines(posted)) return;
    try {
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdItemJobShip.acPostDocumentExecute"));
    }
    if (!posted.isEmpty() && posted.size() == lines)
        ReportCommandDone(this, QStringLiteral("Осчетоводени редове: %1.").arg(posted.size()));
}

// Posted first, so that only what the server took is printed; the grid is read again after the print.
void TfEdItemJobShip::acPostAndPrintDocumentExecute(TObject *)
{
    const QString proc = QStringLiteral("TfEdItemJobShip.acPostAndPrintDocumentExecute");
    try {
        // Checked before anything is posted: a user without the right would otherwise end up with
        // posted lines and no print.
        CheckPrintRight();
    } catch (const std::exception &e) {
        ReportCommandFailure(e, proc);
        return;
    }
    QStringList posted;
    if (!postLines(posted)) return;
    if (!posted.isEmpty()) {
        // Set just around the choice of the form; left filled, it would make a later print take
        // these lines again instead of the current one.
        printedLines = posted;
        ChoosePrintForm(false);
        printedLines.clear();
    }
    try {
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
}

// Posted lines SHIP-1 and SHIP-2 give the one condition G_LJobEntry.SourceLine_Id IN (SHIP-1,
// SHIP-2). Without them the current line's Id is used, and if the data set is closed or has no Id
// field, a single empty value, so the IN list has at least one member.
Variant TfEdItemJobShip::BuildRaveFilter(const QString &, int, const QString &)
{
    TVariantArray lines;
    if (!printedLines.isEmpty()) {
        for (const QString &id : printedLines) lines << Variant(id);
    } else if (TField *id = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr) {
        lines << Variant(id->AsString());   // a line not posted yet has no entry to print
    }
    if (lines.isEmpty()) lines << Variant(QString());
    return VarArrayOf({VarArrayOf({Variant(QStringLiteral("G_LJobEntry.SourceLine_Id")), Variant(QStringLiteral("IN")),
                                   Variant(lines), Variant(QString())})});
}
