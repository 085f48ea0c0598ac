#include "shell/About.h"

#include "connection/DataModule.h"
#include "connection/MultiLangCaptions.h"
#include "connection/uLogin.h"
#include "forms/FormClasses.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"
#include "utils/CommonUtilsSystem.h"
#include "utils/ErrLogUtils.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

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

namespace {

const QColor kProductBlue(0x1F, 0x3A, 0x6B);
const QColor kProductGold(0xD9, 0x9A, 0x1E);

QByteArray pngOf(const QImage &img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QByteArray TfAbout::ProductPicture(int Size)
{
    QImage img(Size, Size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Size / 100.0;
    // A dark blue disc, an open white ring in it and a gold point where the ring opens.
    p.setPen(Qt::NoPen);
    p.setBrush(kProductBlue);
    p.drawEllipse(QRectF(2 * s, 2 * s, 96 * s, 96 * s));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 10 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(24 * s, 24 * s, 52 * s, 52 * s), 50 * 16, 260 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kProductGold);
    const QPointF c(74 * s, 50 * s);
    const qreal r = 8 * s;
    p.drawPolygon(QPolygonF({c + QPointF(0, -r), c + QPointF(r, 0), c + QPointF(0, r), c + QPointF(-r, 0)}));
    p.end();
    return pngOf(img);
}

QByteArray TfAbout::MakerPicture(int Size)
{
    QImage img(Size, Size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Size / 48.0;
    // A gold tile with three dark blue bars of rising height.
    p.setPen(Qt::NoPen);
    p.setBrush(kProductGold);
    p.drawRoundedRect(QRectF(1 * s, 1 * s, 46 * s, 46 * s), 8 * s, 8 * s);
    p.setBrush(kProductBlue);
    p.drawRect(QRectF(11 * s, 24 * s, 7 * s, 14 * s));
    p.drawRect(QRectF(20.5 * s, 17 * s, 7 * s, 21 * s));
    p.drawRect(QRectF(30 * s, 10 * s, 7 * s, 28 * s));
    p.end();
    return pngOf(img);
}

TfAbout::TfAbout(TComponent *AOwner) : TfBaseCommon(AOwner) {}

void TfAbout::AfterConstruction()
{
    TfBaseCommon::AfterConstruction();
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
    lbLink->SetCaption(MakerSite());
    imgLogo->SetCenter(true);
    imgLogo->SetPictureData(ProductPicture(imgLogo->Width()));
    imgQuillaset->SetCenter(true);
    imgQuillaset->SetPictureData(MakerPicture(imgQuillaset->Width()));
    OnShow = TNotifyEvent(this, &TfAbout::AboutShow);
    OnClose = TCloseEvent(this, &TfAbout::AboutClose);
    OnKeyPress = TKeyPressEvent(this, &TfAbout::AboutKeyPress);
    lbExit->OnClick = TNotifyEvent(this, &TfAbout::lbExitClick);
    lbLink->OnClick = TNotifyEvent(this, &TfAbout::imgQuillasetClick);
    imgQuillaset->OnClick = TNotifyEvent(this, &TfAbout::imgQuillasetClick);
}

TModalResult TfAbout::DoShowForm(int Form_Id, const TShowOption &ShowOption)
{
    pblFormId = Form_Id;
    if (ShowOption.Contains(so_ShowModal))
        return ShowModal();
    Show();
    return 0;
}

void TfAbout::AboutShow(TObject *Sender)
{
    TfBaseCommon::FormShow(Sender);
    const QString label = DM ? DM->GetMessageText(QStringLiteral("strVersion"), QStringLiteral("Версия ")) : QStringLiteral("Версия ");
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
    if (Key == QChar(27)) {
        Key = QChar();
        lbExitClick(this);
    }
}

void TfAbout::lbExitClick(TObject *)
{
    if (Modal()) SetModalResult(mrCancel);
    else Close();
}

void TfAbout::imgQuillasetClick(TObject *)
{
    try {
        OpenAddress()(MakerSite());
    } catch (const std::exception &e) {
        TELException(dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).Message()
                                                           : QString::fromUtf8(e.what()),
                     QStringLiteral("fAbout.imgQuillasetClick"));
    }
}

QString TfAbout::MakerSite() { return QStringLiteral("https://corvan.example.bg"); }

std::function<void(const QString &)> &TfAbout::OpenAddress()
{
    static std::function<void(const QString &)> open = [](const QString &address) {
        ExecuteShellCommand(QStringLiteral("xdg-open \"") + address + QLatin1Char('"'), true);
    };
    return open;
}

void RegisterAboutBox() { RegisterFormClass<TfAbout>(); }
