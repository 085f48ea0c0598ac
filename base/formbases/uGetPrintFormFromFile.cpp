/*
 * Lets the user choose a print form file and type its description, and keeps both in the dialog's
 * edits for the caller to read after the modal loop ends. AfterConstruction makes the file dialog
 * that edFilePathDropDown later runs; the chosen file is not opened here, only its path is taken.
 */
#include "base/formbases/uGetPrintFormFromFile.h"

#include "base/connection/MultiLangCaptions.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QFileInfo>

// ModalResult 1 and 2 are mrOk and mrCancel, so both buttons end the modal loop without click
// handlers; Default and Cancel tie them to Enter and Esc.
static const TScreenDeclaration GetPrintFormFromFileDeclaration(typeid(TfGetPrintFormFromFile), R"~(
set self Caption="Нова печатна форма" Width=480 Height=200
object pGetPrintFormFromFile: TAdvPanel Align=alClient
object gbTxtFormi: TGroupBox in pGetPrintFormFromFile Left=8 Top=8 Width=456 Height=100
object Label1: TLabel in gbTxtFormi Caption="Описание" Left=12 Top=24 Width=100 Height=15
object edDescription: TEdit in gbTxtFormi Left=120 Top=20 Width=320 Height=23
object Label2: TLabel in gbTxtFormi Caption="Път към файла" Left=12 Top=60 Width=100 Height=15
object edFilePath: TComboBox in gbTxtFormi Left=120 Top=56 Width=320 Height=23
object btnOK: TAdvGlowButton in pGetPrintFormFromFile Caption="&Ok" Default=true ModalResult=1 Left=278 Top=124 \
    Width=90 Height=28
object btnCancel: TAdvGlowButton in pGetPrintFormFromFile Caption="&Отказ" Cancel=true ModalResult=2 Left=374 \
    Top=124 Width=90 Height=28
on edFilePath.OnDropDown edFilePathDropDown
)~",
                                                                {
#define H(m) SCREEN_HANDLER(TfGetPrintFormFromFile, m)
                                                                    H(FormCreate),
                                                                    H(FormShow),
                                                                    H(FormClose),
                                                                    H(edFilePathDropDown),
#undef H
                                                                });

void TfGetPrintFormFromFile::AfterConstruction()
{
    // The inherited call goes first because the panel is used below.
    TfBaseCommon::AfterConstruction();
    // The form owns the dialog and frees it with itself.
    OpenDlg = new TOpenDialog(this);
    OpenDlg->SetName(QStringLiteral("OpenDlg"));
    // Each description is followed by its mask; the first pair, *.rav, is the one preselected.
    OpenDlg->SetFilter(QStringLiteral("Графични печатни форми (*.RAV)|*.rav|Текстови печатни форми (*.TXT)|*.txt"));
    SetBorderStyle(bsDialog);
    pGetPrintFormFromFile->SetCaptionVisible(false);
}

void TfGetPrintFormFromFile::FormCreate(TObject *Sender)
{
    TfBaseCommon::FormCreate(Sender);
    pblAddToadvActiveWinTab = false;
}

void TfGetPrintFormFromFile::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfGetPrintFormFromFile::FormClose(TObject *, TCloseAction &Action)
{
    // caHide keeps the edits alive for the caller; caFree would destroy them before they are read.
    Action = caHide;
}

void TfGetPrintFormFromFile::edFilePathDropDown(TObject *)
{
    if (OpenDlg->Execute()) edFilePath->SetText(QFileInfo(OpenDlg->FileName()).absoluteFilePath());
}
