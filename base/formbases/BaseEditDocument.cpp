#include "base/formbases/BaseEditDocument.h"

#include "base/connection/DataModule.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/VATTotals.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvStyles.h"
#include "platform/ui/Menus.h"

// The two menu buttons beside OK and Cancel: "Документ" drops down the document commands, "Ред" the line commands
// that descendants add.
static const TScreenDeclaration EditDocumentDeclaration(typeid(TfBaseEditDocument), R"~(
set acLoadOperationTemplate Caption="Зареди от шаблон"
set acSaveOperationTemplate Caption="Запази като шаблон"
object acTestPosting: TAction in AcListBase Caption="Пробно осчетoводяване"
object pmDocument: TPopupMenu
object acLoadCopyTemplate1: TMenuItem in pmDocument Action=acLoadCopyTemplate Caption="Копиране на документ"
object miAttachFile: TMenuItem in pmDocument Action=acAttachFile Caption="Прикачени файлове"
object separator1: TMenuItem in pmDocument Caption="-"
object miLoadOperationTemplate: TMenuItem in pmDocument Action=acLoadOperationTemplate
object miSaveOperationTemplate: TMenuItem in pmDocument Action=acSaveOperationTemplate
object pmLine: TPopupMenu
object btnLine: TAdvGlowButton in pMainHolder Caption="Ред" Align=alRight Width=90 PopupMenu=pmLine
object btnDocument: TAdvGlowButton in pMainHolder Caption="Документ" Align=alRight Width=90 PopupMenu=pmDocument
on btnDocument.OnClick PopUpButtonClick
on btnLine.OnClick PopUpButtonClick
on acPostDocument.OnExecute acPostDocumentExecute
on acPostAndPrintDocument.OnExecute acPostAndPrintDocumentExecute
)~",
                                                        {
#define H(m) SCREEN_HANDLER(TfBaseEditDocument, m)
                                                            H(FormCreate),
                                                            H(FormDestroy),
                                                            H(acPostDocumentExecute),
                                                            H(acPostAndPrintDocumentExecute),
                                                            H(acSaveExecute),
                                                            H(acCancelExecute),
                                                            H(dsMasterStateChange),
                                                            H(cdsDetailAfterInsert),
#undef H
                                                        });

TfBaseEditDocument::~TfBaseEditDocument()
{
    delete VatGroups;
}

void TfBaseEditDocument::FormCreate(TObject *Sender)
{
    TfBaseEditMasterDetail::FormCreate(Sender);
    if (!VatGroups) VatGroups = new TVATTotals(LocalData.PrecisionAmount);
    sBarcodeItemFieldName = QStringLiteral("Code");
}

void TfBaseEditDocument::FormDestroy(TObject *Sender)
{
    TfBaseEditMasterDetail::FormDestroy(Sender);
    delete VatGroups;
    VatGroups = nullptr;
}

void TfBaseEditDocument::CustomUpdateActionState()
{
    TfBaseEditMasterDetail::CustomUpdateActionState();
    if (acReCalcDocument) acReCalcDocument->SetEnabled(true);
}

// The bodies below are filled by the document base's own work; until then they pass to the card's steps.
void TfBaseEditDocument::acPostDocumentExecute(TObject *) {}
void TfBaseEditDocument::acPostAndPrintDocumentExecute(TObject *) {}
void TfBaseEditDocument::acSaveExecute(TObject *Sender)
{
    TfBaseEditMasterDetail::acSaveExecute(Sender);
}
void TfBaseEditDocument::acCancelExecute(TObject *Sender)
{
    TfBaseEditMasterDetail::acCancelExecute(Sender);
}
void TfBaseEditDocument::dsMasterStateChange(TObject *Sender)
{
    TfBaseEditMasterDetail::dsMasterStateChange(Sender);
}
void TfBaseEditDocument::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditMasterDetail::cdsDetailAfterInsert(DataSet);
}
void TfBaseEditDocument::SetCopyInfo(TCopyInfoSet &lcCopyInfo)
{
    TfBaseEditMasterDetail::SetCopyInfo(lcCopyInfo);
}
void TfBaseEditDocument::BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType)
{
    TfBaseEditMasterDetail::BarcodeCallBack(Barcode, Quantity, CodeType);
}
void TfBaseEditDocument::SetNewLineFieldFocus() {}
QString TfBaseEditDocument::SpellNumberVehicle(double)
{
    return QString();
}
void TfBaseEditDocument::postPrologue(bool) {}
void TfBaseEditDocument::checkInDocument() {}

static void Initialization()
{
    RegisterFormClass<TfBaseEditDocument>(
        QStringLiteral("the base of the document screens: packages derive their documents from it, it is no screen "
                       "itself"));
}
static const TUnitSection unit("uBaseEditDocument", Initialization);
