#include "sales/documents/uBrSale.h"

#include "base/formbases/uWMSUtils.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "sales/documents/SalePosting.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

#include <memory>
#include <vector>

CORVAN_SCREEN(TfBrSale, R"~(
set self Caption="Документи за продажба"
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object miSep1: TMenuItem in pmPost Caption="-"
object acSendForCheck: TAction in AcListBase Caption="Изпрати за проверка"
object miSendForCheck: TMenuItem in pmPost Action=acSendForCheck
on acSendForCheck.OnExecute acSendForCheckExecute
object btnPost: TAdvGlowButton in pButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true Align=alLeft \
    Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
)~",
              {SCREEN_HANDLER(TfBrSale, btnPostClick), SCREEN_HANDLER(TfBrSale, acSendForCheckExecute)});

void TfBrSale::FormShow(TObject *Sender)
{
    TfBaseBrowseCardDocument::FormShow(Sender);
    pblPostForm_id = 10120;
}

void TfBrSale::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfBrSale::acSendForCheckExecute(TObject *)
{
    SendDocumentsForCheck(this, dbgMaster, 0, 0, 0);
}

void TfBrSale::acPostDocumentExecute(TObject *Sender)
{
    postDocuments(false, Sender);
}

void TfBrSale::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postDocuments(true, Sender);
}

QString TfBrSale::GetPrintDocumentType(const QString &)
{
    return QStringLiteral("2");
}

void TfBrSale::GetPrintDocument(Variant &Result)
{
    TfBaseBrowseCardDocument::GetPrintDocument(Result);
    try {
        const Variant forms = SalePosting::PostedInvoicePrintDocuments();
        if (VarIsArray(forms)) Result = forms;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrSale.GetPrintDocument");
    }
}

void TfBrSale::postDocuments(bool AndPrint, TObject *Sender)
{
    const QString proc = AndPrint ? QStringLiteral("TfBrSale.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfBrSale.acPostDocumentExecute");
    // The documents are taken before the question, so that a second command while they are being posted finds
    // them held and does nothing.
    QList<TBookmark> marks;
    if (dbgMaster && dbgMaster->SelectedCount() > 0) {
        for (int i = 0; i < dbgMaster->SelectedCount(); ++i) marks << dbgMaster->SelectedBookmark(i);
    } else if (cdsMaster->Active() && !cdsMaster->IsEmpty()) {
        marks << cdsMaster->GetBookmark();
    }
    QStringList ids;
    for (const TBookmark &mark : marks) {
        cdsMaster->GotoBookmark(mark);
        ids << SalePosting::ReadSaleDoc(cdsMaster).Id;
    }
    ids.removeAll(QString());
    if (ids.isEmpty()) return;
    std::vector<std::unique_ptr<SalePosting::TPostGuard>> guards;
    for (const QString &id : ids) {
        guards.push_back(std::make_unique<SalePosting::TPostGuard>(id));
        if (!guards.back()->Held()) return;
    }
    if (AndPrint)
        TfBaseBrowseCardDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfBaseBrowseCardDocument::acPostDocumentExecute(Sender);
    Screen()->SetCursor(crHourGlass);
    QStringList told;
    try {
        for (const TBookmark &mark : marks) {
            cdsMaster->GotoBookmark(mark);
            Variant result;
            if (SalePosting::PostDocument(this, cdsMaster, AndPrint, proc, result, &told))
                AfterPostDocument(result, AndPrint);
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
    Screen()->SetCursor(crDefault);
    if (!told.isEmpty()) MessageDlgEx(told.join(QLatin1Char('\n')), mtInformation, MsgButtons({mbOK}), 0);
    try {
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
}
