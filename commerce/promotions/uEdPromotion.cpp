/*
 * Registers the promotion list and card screens and gives the card its picture handling and
 * numbering. The Picture field of cdsMaster is the one store of the image: loading and clearing
 * write to it, and showPicture then redraws the image and label from it. Bytes travel through that
 * field as a string with one character per byte, so bytesAsBlob and PictureBytes must stay exact
 * inverses. Picture changes stay in the dataset until acSaveExecute, which fills in a blank Id
 * before handing over to the base class's save.
 */
#include "commerce/promotions/uEdPromotion.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportPictures.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

CORVAN_SCREEN(TfBrPromotion, R"~(
set self Caption="eShop Промоции"
set btnCard Caption="Промоция"
)~");

// The handler names in the "on" lines must match the SCREEN_HANDLER list at the end, and the
// object names match the members declared in the class. The picture page names no dataset field,
// so dbiPicture and lbPicture change when showPicture runs, not when the record does.
CORVAN_DIALOG(TfEdPromotion, "the promotion card: its list 10910 opens it", R"~(
dataset cdsMaster
tab pcMaster tsMainData "Общи"
section "Промоция"
field Id "Номер" edit
field Caption "Заглавие" edit Width=360
field StartingDate "От дата" date
field EndingDate "до" date
field Item_Id "Артикул" selector
field Item_Description "Описание на артикул" edit Width=320
field Priority "Приоритет" combo
field Available "Активна" check
field WebAddress "Уеб адрес" edit Width=360
field Description "Описание" memo Width=420 Height=80
tab pcMaster tsPicture "Снимка"
object dbiPicture: TImage in tsPicture Left=8 Top=8 Width=320 Height=240
object lbPicture: TLabel in tsPicture Left=8 Top=252 Width=420 Height=15
object acLoadPictures: TAction in AcListBase Caption="Зареди снимка" Hint="Зареди снимка"
object acClearPicture: TAction in AcListBase Caption="Изчисти" Hint="Изчисти"
object acSavePicture: TAction in AcListBase Caption="Запази във файл" Hint="Запази във файл"
on acLoadPictures.OnExecute acLoadPicturesExecute
on acClearPicture.OnExecute acClearPictureExecute
on acSavePicture.OnExecute acSavePictureExecute
object btnLoadPicture: TButton in tsPicture Action=acLoadPictures Left=340 Top=8 Width=130 Height=25
object btnClearPicture: TButton in tsPicture Action=acClearPicture Left=340 Top=38 Width=130 Height=25
object btnSavePicture: TButton in tsPicture Action=acSavePicture Left=340 Top=68 Width=130 Height=25
)~",
              {SCREEN_HANDLER(TfEdPromotion, acLoadPicturesExecute),
               SCREEN_HANDLER(TfEdPromotion, acClearPictureExecute),
               SCREEN_HANDLER(TfEdPromotion, acSavePictureExecute)});

TfBrPromotion::~TfBrPromotion() = default;
TfEdPromotion::~TfEdPromotion() = default;

namespace {
QString errorText(const std::exception &e)
{
    // Exception carries its text as a QString, so it is taken directly; other exceptions give
    // bytes that are read as UTF-8.
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}
// A new record is already in dsInsert and can take field values as it is, so callers call Edit
// only when this is false.
bool editing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}
QString bytesAsBlob(const QByteArray &b)
{
    QString s;
    s.reserve(b.size());
    // The cast to uchar keeps bytes from 0x80 up in the range U+0080 to U+00FF where char is
    // signed: 0xD7 becomes U+00D7 and not a sign-extended value.
    for (char c : b) s.append(QChar(uchar(c)));
    return s;
}
}   // namespace

QByteArray TfEdPromotion::PictureBytes() const
{
    TField *f = cdsMaster->FindField(QStringLiteral("Picture"));
    // A missing field and a null one both count as no picture.
    if (!f || f->IsNull()) return {};
    const QString s = f->AsString();
    QByteArray out;
    out.reserve(s.size());
    // The low eight bits of each character are the original byte, so U+00D7 gives back 0xD7. A
    // text conversion such as UTF-8 would turn it into two bytes and corrupt the picture.
    for (QChar c : s) out.append(char(c.unicode() & 0xff));
    return out;
}

// Must be called after each change of the Picture field. It leaves one of three states: empty with
// no caption, decoded with the byte count, or placeholder with a note. PictureShown is false for
// both the first and the last.
void TfEdPromotion::showPicture()
{
    const QByteArray bytes = PictureBytes();
    if (bytes.isEmpty()) {
        m_decoded = false;
        dbiPicture->Clear();
        lbPicture->SetCaption(QString());
        return;
    }
    m_decoded = PictureDecodes(bytes);
    if (m_decoded) {
        dbiPicture->SetPictureData(bytes);
        lbPicture->SetCaption(QStringLiteral("%1 байта").arg(bytes.size()));
    } else {
        // The placeholder goes to the image control alone. The field keeps the original bytes, so
        // saving the record or writing a file still yields what was loaded.
        dbiPicture->SetPictureData(PicturePlaceholder(160, 120));
        lbPicture->SetCaption(
            QStringLiteral("Снимката не може да бъде показана (%1 байта са запазени).").arg(bytes.size()));
    }
}

void TfEdPromotion::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    dbiPicture->SetStretch(true);
    // Runs after the base class's FormShow so that the picture is read from the record as that
    // call leaves it.
    showPicture();
}

bool TfEdPromotion::LoadPictureFile(const QString &FileName)
{
    const QFileInfo info(FileName);
    // The limit itself is accepted: 33554432 bytes load, 33554433 are refused. A file that does
    // not exist passes this test and is reported by the failed open below.
    if (info.exists() && info.size() > kPromotionPictureLimit) {
        QString text = MessageTextOr(QStringLiteral("err_PictureTooLarge"),
                                     QStringLiteral("Файлът е %s байта, а сървърът приема най-много %s байта. "
                                                    "Снимката не е заредена."));
        // Each replacement takes the first remaining %s, so the order matters: the file's size
        // first, then the limit. A replacement text for this message must keep both marks in that
        // order.
        text.replace(text.indexOf(QLatin1String("%s")), 2, QString::number(info.size()));
        text.replace(text.indexOf(QLatin1String("%s")), 2, QString::number(kPromotionPictureLimit));
        MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MessageDlgEx(QStringLiteral("Файлът „%1“ не може да бъде прочетен.").arg(FileName), mtError, MsgButtons({mbOK}),
                     0);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Reached once the whole file has been read, so a refused or unreadable file does not put the
    // record in edit.
    if (!editing(cdsMaster->State())) cdsMaster->Edit();
    cdsMaster->FieldByName(QStringLiteral("Picture"))->SetAsString(bytesAsBlob(bytes));
    showPicture();
    return true;
}

void TfEdPromotion::acLoadPicturesExecute(TObject *)
{
    TOpenDialog dlg(this);
    dlg.SetFilter(QStringLiteral("ALL(*.jpeg, *.jpg, *.ico, *.bmp, *.wmf, *.emf)|*.jpeg;*.jpg;*.ico;*.bmp;*.wmf;*.emf|"
                                 "JPEG(*.jpeg, *.jpg)|*.jpeg;*.jpg|ICO(*.ico)|*.ico|BMP(*.bmp)|*.bmp|WMF(*.wmf)|*.wmf|"
                                 "EMF(*.emf)|*.emf"));
    if (!dlg.Execute()) return;
    LoadPictureFile(dlg.FileName());
}

void TfEdPromotion::acClearPictureExecute(TObject *)
{
    if (!editing(cdsMaster->State())) cdsMaster->Edit();
    cdsMaster->FieldByName(QStringLiteral("Picture"))->Clear();
    showPicture();
}

QString TfEdPromotion::SavePictureFile(const QString &FileName, int FilterIndex)
{
    static const char *exts[] = {".jpg", ".ico", ".bmp", ".wmf"};
    // Filter indexes count from 1 and the array from 0; anything outside 1 to 4 falls back to the
    // first entry, so 7 gives ".jpg".
    const int k = FilterIndex >= 1 && FilterIndex <= 4 ? FilterIndex - 1 : 0;
    QString name = FileName;
    // The extension is added unless the name already ends with it in any letter case: "out4" with
    // filter 4 becomes "out4.wmf", while "A.JPG" with filter 1 stays. The bytes are not converted
    // to the format.
    if (!name.endsWith(QLatin1String(exts[k]), Qt::CaseInsensitive)) name += QString::fromLatin1(exts[k]);
    const QByteArray bytes = PictureBytes();
    QFile f(name);
    // The empty test comes first because opening for writing would create the file or truncate an
    // existing one. A short write also counts as failure.
    if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
    return name;
}

void TfEdPromotion::acSavePictureExecute(TObject *)
{
    // Checked before the dialog, so an empty result from SavePictureFile further down means that
    // writing failed, not that there was no picture.
    if (PictureBytes().isEmpty()) {
        MessageDlgEx(MessageTextOr(QStringLiteral("inf_NoPictureToSave"),
                                   QStringLiteral("Промоцията няма снимка, която да бъде записана във файл.")),
                     mtInformation, MsgButtons({mbOK}), 0);
        return;
    }
    TSaveDialog dlg(this);
    // The order of these four filters must match the extension array in SavePictureFile, which
    // receives the chosen index. The load dialog has an extra first entry, so its indexes do not
    // correspond.
    dlg.SetFilter(
        QStringLiteral("JPEG(*.jpeg, *.jpg)|*.jpeg;*.jpg|ICO(*.ico)|*.ico|BMP(*.bmp)|*.bmp|WMF(*.wmf)|*.wmf"));
    if (!dlg.Execute()) return;
    // The bytes are written as they are kept, under the extension of the chosen filter.
    if (SavePictureFile(dlg.FileName(), dlg.FilterIndex()).isEmpty())
        MessageDlgEx(
            MessageTextOr(QStringLiteral("c_UnSuccessfulFileSave"), QStringLiteral("Файлът не може да бъде записан.")),
            mtError, MsgButtons({mbOK}), 0);
}

void TfEdPromotion::acSaveExecute(TObject *Sender)
{
    TField *id = cdsMaster->FindField(QStringLiteral("Id"));
    // An Id that holds more than spaces skips the whole block, so saving an existing promotion or
    // one with a typed number draws nothing from the series.
    if (id && id->AsString().trimmed().isEmpty()) {
        TrdmCorvanClient *server = DM->GetServerMethods();
        Variant series;
        const int found = server->RequestValue(
            0, QStringLiteral("C_CommerceSetup"), QStringLiteral("PromotionSeries_Id"),
            FilterRows().Where(QStringLiteral("C_CommerceSetup.Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
            series, false);
        // Covers both a company without a setup row and a setup whose series is null or blank. The
        // return skips the base class's save, leaving the record open for a number to be typed.
        if (found != 1 || VarToStr(series).trimmed().isEmpty()) {
            // No series numbers the promotion: the number must be typed, the server keeps none without one.
            MessageDlgEx(MessageTextOr(QStringLiteral("err_PromotionWithoutCode"),
                                       QStringLiteral("В настройката на eShop няма серия за промоции. Въведете "
                                                      "номер на промоцията.")),
                         mtError, MsgButtons({mbOK}), 0);
            return;
        }
        QString no;
        try {
            // A negative result and a blank number are both turned into an exception, so they are
            // reported through the same handler as errors raised by the call itself. With ПР000002
            // as the last number, the next promotion gets ПР000003.
            if (server->GetNextSerieNo(VarToStr(series), LocalData.BGId, no) < 0 || no.trimmed().isEmpty())
                throw Exception(QStringLiteral("Ne moje da generira seria za PromotionId"));
            if (!editing(cdsMaster->State())) cdsMaster->Edit();
            id->SetAsString(no);
        } catch (const std::exception &e) {
            TELException(errorText(e), QStringLiteral("TfEdPromotion.acSaveExecute"));
        }
    }
    TfBaseEditMaster::acSaveExecute(Sender);
}
