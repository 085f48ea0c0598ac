/*
 * Builds and runs the about box. AfterConstruction looks up the declared controls, styles them and
 * binds the events; showing then fills in the version and translates the captions. Escape and the
 * exit label share one closing path, while the link label and the maker's picture share one click
 * handler. That handler passes the site's address to a replaceable opener function.
 */
#include "shell/About.h"
#include "base/utils/CommonUtilsMessages.h"

#include "base/connection/DataModule.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/uLogin.h"
#include "base/forms/FormClasses.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsSystem.h"
#include "base/utils/ErrLogUtils.h"

#include "shell/AboutPictures.h"

// The object names here are the keys AfterConstruction looks up, and the types must match its
// casts. There are no "on" lines because the events are bound in code.
static const TScreenDeclaration AboutDeclaration(typeid(TfAbout), R"~(
set self Caption="За програмата" Width=440 Height=400 KeyPreview=true
object pAbout: TPanel Align=alClient
object imgLogo: TImage in pAbout Left=170 Top=24 Width=100 Height=100
object lbTitle: TLabel in pAbout Caption="ИНТЕГРИРАНА СИСТЕМА ЗА ФИРМЕНО УПРАВЛЕНИЕ - КОРВАН" Left=20 Top=140 Width=400 Height=20
object lbMaker: TLabel in pAbout Caption="Разработка и поддръжка: Корван Софтуер ООД, София" Left=20 Top=176 Width=400 Height=18
object imgQuillaset: TImage in pAbout Left=20 Top=210 Width=48 Height=48
object lbLink: TLabel in pAbout Caption="corvan.example.bg" Left=80 Top=226 Width=300 Height=18
object lbVersionInfo: TLabel in pAbout Caption="Версия " Left=20 Top=300 Width=300 Height=18
object lbExit: TLabel in pAbout Caption="Изход" Left=370 Top=360 Width=50 Height=18
)~");

// The pictures are PNG files of shell/resources, built into the program.
QByteArray TfAbout::ProductPicture()
{
    // fromRawData does not copy, so the array must outlive every QByteArray made from it. The
    // sizeof gives the picture's length only while k_about_product is an array, not a pointer.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(k_about_product), sizeof(k_about_product));
}

QByteArray TfAbout::MakerPicture()
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(k_about_maker), sizeof(k_about_maker));
}

TfAbout::TfAbout(TComponent *AOwner) : TfBaseCommon(AOwner) {}

void TfAbout::AfterConstruction()
{
    TfBaseCommon::AfterConstruction();
    // These casts are unchecked and the pointers are used without null tests below, so a control
    // renamed or retyped in the declaration must be changed here as well.
    imgLogo = static_cast<TImage *>(FindComponent("imgLogo"));
    imgQuillaset = static_cast<TImage *>(FindComponent("imgQuillaset"));
    lbTitle = static_cast<TLabel *>(FindComponent("lbTitle"));
    lbMaker = static_cast<TLabel *>(FindComponent("lbMaker"));
    lbLink = static_cast<TLabel *>(FindComponent("lbLink"));
    lbVersionInfo = static_cast<TLabel *>(FindComponent("lbVersionInfo"));
    lbExit = static_cast<TLabel *>(FindComponent("lbExit"));
    pblAddToadvActiveWinTab = false;
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    lbTitle->Font()->SetStyle(lbTitle->Font()->Style() | fsBold);
    lbLink->Font()->SetColor(clBlue);
    lbLink->Font()->SetStyle(lbLink->Font()->Style() | fsUnderline);
    lbLink->SetCursor(crHandPoint);
    lbExit->SetCursor(crHandPoint);
    imgQuillaset->SetCursor(crHandPoint);
    // Replaces the declared caption, which lacks the scheme, with the very address that a click
    // opens.
    lbLink->SetCaption(MakerSite());
    imgLogo->SetCenter(true);
    imgLogo->SetPictureData(ProductPicture());
    imgQuillaset->SetCenter(true);
    imgQuillaset->SetPictureData(MakerPicture());
    OnShow = TNotifyEvent(this, &TfAbout::AboutShow);
    OnClose = TCloseEvent(this, &TfAbout::AboutClose);
    OnKeyPress = TKeyPressEvent(this, &TfAbout::AboutKeyPress);
    lbExit->OnClick = TNotifyEvent(this, &TfAbout::lbExitClick);
    lbLink->OnClick = TNotifyEvent(this, &TfAbout::imgQuillasetClick);
    imgQuillaset->OnClick = TNotifyEvent(this, &TfAbout::imgQuillasetClick);
}

// A modal call blocks until the box closes and returns its modal result; a non-modal one returns 0
// at once, while the box is still open.
TModalResult TfAbout::DoShowForm(int Form_Id, const TShowOption &ShowOption)
{
    pblFormId = Form_Id;
    if (ShowOption.Contains(so_ShowModal)) return ShowModal();
    Show();
    return 0;
}

void TfAbout::AboutShow(TObject *Sender)
{
    TfBaseCommon::FormShow(Sender);
    // The text after the comma is the fallback label, used when no message is found for
    // "strVersion".
    const QString label = MessageTextOr(QStringLiteral("strVersion"), QStringLiteral("Версия "));
    lbVersionInfo->SetCaption(label + ClientVersionText());
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfAbout::AboutClose(TObject *Sender, TCloseAction &Action)
{
    Screen()->SetCursor(crDefault);
    TfBaseCommon::FormClose(Sender, Action);
}

void TfAbout::AboutKeyPress(TObject *, QChar &Key)
{
    // Character 27 is Escape. Clearing Key marks it as handled, and the form sees it before the
    // focused control because the declaration sets KeyPreview.
    if (Key == QChar(27)) {
        Key = QChar();
        lbExitClick(this);
    }
}

void TfAbout::lbExitClick(TObject *)
{
    // A modal box ends by its modal result, which ShowModal hands back to DoShowForm; a non-modal
    // one has no such loop and must be closed directly.
    if (Modal())
        SetModalResult(mrCancel);
    else
        Close();
}

void TfAbout::imgQuillasetClick(TObject *)
{
    // A failing opener is logged here, so the exception does not leave the click handler and the
    // box stays open.
    try {
        OpenAddress()(MakerSite());
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("fAbout.imgQuillasetClick"));
    }
}

QString TfAbout::MakerSite()
{
    return QStringLiteral("https://corvan.example.bg");
}

// Returns a reference to the one static function object, so assigning to it replaces the opener
// for the rest of the process, for instance to record the address instead of starting a browser.
std::function<void(const QString &)> &TfAbout::OpenAddress()
{
    static std::function<void(const QString &)> open = [](const QString &address) {
        // The quotes keep the address a single argument of the shell command.
        ExecuteShellCommand(QStringLiteral("xdg-open \"") + address + QLatin1Char('"'), true);
    };
    return open;
}

void RegisterAboutBox()
{
    RegisterFormClass<TfAbout>(
        QStringLiteral("the about box opens from the Help menu (screen 11990), never from a navigation tree"));
}
