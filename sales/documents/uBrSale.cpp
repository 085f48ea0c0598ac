#include "sales/documents/uBrSale.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

CORVAN_SCREEN(TfBrSale, R"~(
set self Caption="Документи за продажба"
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true Align=alLeft \
    Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
)~",
              {SCREEN_HANDLER(TfBrSale, btnPostClick)});

void TfBrSale::FormShow(TObject *Sender)
{
    TfBaseBrowseCardDocument::FormShow(Sender);
    pblPostForm_id = 10120;
}

void TfBrSale::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfBrSale::acPostDocumentExecute(TObject *Sender)
{
    TfBaseBrowseCardDocument::acPostDocumentExecute(Sender);
    ShowNotAvailableYet(QStringLiteral("TfBrSale.acPostDocumentExecute"),
                        QStringLiteral("Осчетоводяването на документи за продажба"));
}

void TfBrSale::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfBaseBrowseCardDocument::acPostAndPrintDocumentExecute(Sender);
    ShowNotAvailableYet(QStringLiteral("TfBrSale.acPostAndPrintDocumentExecute"),
                        QStringLiteral("Осчетоводяването на документи за продажба"));
}
