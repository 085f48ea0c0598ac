/*
 * Holds an address box and passes its text to the desktop's web browser; the window draws no page
 * itself, it only reports the outcome in its label and status bar. The GO button and the opening
 * with dialog parameters both end in GoToAdress, which hands the address over and shows the result
 * through ShowOpened. When opened with parameters, the box is filled from the caller's value first
 * and from the company's stored address only if it is still empty. MakeMdiChild and ShowOpened
 * serve the web reports screen too.
 */
#include "nomenclatures/web/uBcWebBrowser.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "nomenclatures/web/WebAddress.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

CORVAN_SCREEN(TfWebBrowser, R"~(
set self Caption="Corvan Browser" KeyPreview=true Width=760 Height=170
object pAddres: TPanel Align=alTop Height=36
object lblAddress: TLabel in pAddres Caption="Report Server Address" Left=8 Top=10 Width=140 Height=15
object edtAddress: TEdit in pAddres Left=152 Top=6 Width=520 Height=23
object btnGo: TButton in pAddres Caption="GO" Default=true Left=680 Top=5 Width=60 Height=25
object lblPage: TLabel Align=alClient Caption="Страниците се отварят в уеб браузъра на работния плот."
object sbMain: TStatusBar Align=alBottom Height=22
on self.OnKeyPress FormKeyPress
on btnGo.OnClick btnGoClick
)~",
              {SCREEN_HANDLER(TfWebBrowser, FormKeyPress), SCREEN_HANDLER(TfWebBrowser, btnGoClick)});

namespace web_browser_detail {
void MakeMdiChild(TForm *Form)
{
    TCustomForm *main = Application()->MainForm();
    // The style stays as it was when there is no main form, when the form is the main form itself,
    // or when the main form is not an MDI one.
    if (main && main != Form && main->FormStyle() == fsMDIForm) Form->SetFormStyle(fsMDIChild);
}

void ShowOpened(TLabel *Label, TStatusBar *Status, const QString &Address, bool Opened, const QString &Error)
{
    // A label reads "&" as the mark of its access key: the address's own are doubled to be shown.
    QString text = Opened ? QStringLiteral("Отворено в уеб браузъра: %1").arg(Address) : Error;
    // The doubling runs on the finished text, so it also covers an error that quotes the address:
    // "?a=1&b=2" is set as "?a=1&&b=2".
    Label->SetCaption(text.replace(QLatin1Char('&'), QLatin1String("&&")));
    Status->SetPanelText(0, Opened ? QStringLiteral("Отворено") : QStringLiteral("Грешка"));
}
}   // namespace web_browser_detail

using namespace web_browser_detail;

TfWebBrowser::~TfWebBrowser() = default;

void TfWebBrowser::AfterConstruction()
{
    TfBaseCommon::AfterConstruction();
    // ShowOpened writes its one-word result into panel 0, the first one added here.
    for (int width : {80, 100, 130, 50}) sbMain->AddPanel(QString(), width);
    lblPage->SetWordWrap(true);   // a long address goes over several lines
}

void TfWebBrowser::GoToAdress(const QString &address)
{
    QString error;
    const bool opened = OpenInDesktopBrowser(address, error);
    // A refusal does not end the method: the same error text goes on to the label.
    if (!opened) TELException(error, "TfWebBrowser.GoToAdress");
    ShowOpened(lblPage, sbMain, address, opened, error);
}

TModalResult TfWebBrowser::DoShowForm(int Form_Id, const TShowOption &ShowOption)
{
    MakeMdiChild(this);
    return TfBaseCommon::DoShowForm(Form_Id, ShowOption);
}

TModalResult TfWebBrowser::DoShowForm(int Form_Id, const TShowOption &, const TDialogParams &DialogParams, Variant *)
{
    pblFormId = Form_Id;
    // Checked before the window is changed or shown, so a refused user sees none of it.
    if (!pblFormRights.ReadRight) throw Exception(RightRefusal(Form_Id));
    {
        THourGlassCursor wait;
        if (TFormData *entry = GetFromDataObject(QString::number(Form_Id), 0)) {
            pblFormCaption = entry->Caption;
            SetCaption(pblFormCaption);
        }
        // The loop does not stop at a match: if the name occurs twice, the last value wins.
        for (const TDefaultValue &d : DialogParams.DefValues)
            if (d.FieldName.compare(QLatin1String("GoToWebAddress"), Qt::CaseInsensitive) == 0)
                edtAddress->SetText(VarToStr(d.Value));
        MakeMdiChild(this);
        Show();
        Variant v;
        const Variant filter = VarArrayOf({VarArrayOf({Variant(QStringLiteral("C_CompanySetup.id")), Variant("="),
                                                       Variant(LocalData.CompanyID), Variant(QStringLiteral(" "))})});
        // Asked even when the caller gave an address; the test for an empty box below is what
        // keeps the caller's. A result below 1 leaves the box alone and shows no error.
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("C_CompanySetup"),
                                                 QStringLiteral("WebReportAddress"), filter, v, false) >= 1) {
            const Variant value = VarIsArray(v) ? v[VarArrayLowBound(v)] : v;
            if (!VarIsNull(value) && edtAddress->Text().isEmpty()) edtAddress->SetText(VarToStr(value));
        }
        // With neither address the window stays open on its initial text, waiting for GO.
        if (!edtAddress->Text().isEmpty()) GoToAdress(edtAddress->Text());
    }
    SetFocus();
    return 0;
}

void TfWebBrowser::FormShow(TObject *Sender)
{
    TfBaseCommon::FormShow(Sender);
    if (edtAddress->CanFocus()) edtAddress->SetFocus();
}

void TfWebBrowser::FormKeyPress(TObject *, QChar &Key)
{
    // KeyPreview gives the form the key before the focused control; clearing it keeps Escape from
    // reaching the address box.
    if (Key.unicode() == VK_ESCAPE) {
        Key = QChar();
        Close();
    }
}

void TfWebBrowser::btnGoClick(TObject *)
{
    // An empty box is not filtered out here: OpenInDesktopBrowser refuses it and the label shows
    // why.
    GoToAdress(edtAddress->Text());
}
