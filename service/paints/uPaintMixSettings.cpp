/*
 * Edits the paint-mixing driver's settings, kept in the client ini section that bears the driver's
 * type name from LocalData. On opening, the section is read into slTemp and fills either the
 * folder or the FTP fields, and rgOptionClick shows the panel that belongs to the choice. On OK,
 * slTemp is rebuilt from the fields, written to the section, and the same lines are handed to a
 * newly made driver in place of the old one. Without a chosen driver the form still opens, but OK
 * stores nothing.
 */
#include "service/paints/uPaintMixSettings.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/DeviceFactories.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsNet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/utils/uSelectDirectory.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

// StrEncode on saving and StrDecode on loading must get the same value, or logins already stored
// could not be read back.
constexpr int kBase64 = 4196;

QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// The first line starting with the key wins, in any letter case: "pmixport=2121" gives "2121" for
// PMixPort. A missing key and an empty value look the same to the caller, an empty string.
QString value(const TStringList &List, const char *Key)
{
    // The equals sign belongs to the prefix, so a longer key that merely begins with this one does
    // not match.
    const QString prefix = QString::fromLatin1(Key) + QLatin1Char('=');
    for (int i = 0; i < List.Count(); ++i)
        if (List.Strings(i).startsWith(prefix, Qt::CaseInsensitive)) return List.Strings(i).mid(prefix.size());
    return QString();
}

// The type name doubles as the section name, so both ways of having no driver are ruled out before
// anything is read or written under it.
bool chosen()
{
    return !LocalData.PaintMIXType.isEmpty() && LocalData.PaintMIXType != QLatin1String("None");
}

}   // namespace

// The two panels share one rectangle and start hidden, so just one may be visible at a time. The
// order of rgOption's items matters: the index is stored as PMixLocation, 0 for the folder and 1
// for FTP.
CORVAN_DIALOG(TfPaintMixSettings, "the paint-mixing driver's settings, opened by the client settings dialog", R"~(
set self Caption="Настройки на бои" Width=440 Height=300
object rgOption: TRadioGroup Left=8 Top=8 Width=416 Height=64 Caption="Mестоположение на папка за печат" \
    Items="Локална директория|FTP сървър" Columns=2
object pLocalDirectory: TPanel Left=8 Top=80 Width=416 Height=130 Visible=false
object lblLocalDir: TLabel in pLocalDirectory Left=8 Top=12 Width=150 Height=18 Caption="Директория за печат:"
object edtLocalDir: TEdit in pLocalDirectory Left=8 Top=34 Width=362 Height=24
object btnGetFilePath: TButton in pLocalDirectory Left=376 Top=34 Width=32 Height=24 Caption="..."
object pFTP: TPanel Left=8 Top=80 Width=416 Height=130 Visible=false
object lblFtpAddress: TLabel in pFTP Left=8 Top=12 Width=130 Height=18 Caption="IP Адрес:"
object edFtpAddress: TEdit in pFTP Left=140 Top=10 Width=268 Height=24
object lblPort: TLabel in pFTP Left=8 Top=42 Width=130 Height=18 Caption="Порт"
object edPort: TSpinEdit in pFTP Left=140 Top=40 Width=90 Height=24 MinValue=0 MaxValue=65535 Value=21
object lblFtpUserName: TLabel in pFTP Left=8 Top=72 Width=130 Height=18 Caption="Потребителелско име"
object edFtpUserName: TEdit in pFTP Left=140 Top=70 Width=268 Height=24
object lblFtpPass: TLabel in pFTP Left=8 Top=102 Width=130 Height=18 Caption="Парола"
object edFtpPass: TEdit in pFTP Left=140 Top=100 Width=268 Height=24 PasswordChar="*"
object btnOk: TButton Left=166 Top=222 Width=82 Height=28 Caption="Ок" Default=true
object btnCancel: TButton Left=254 Top=222 Width=82 Height=28 Caption="Отказ" Cancel=true
object btnHelp: TButton Left=342 Top=222 Width=82 Height=28 Caption="Помощ" Action=acHelp
on rgOption.OnClick rgOptionClick
on btnGetFilePath.OnClick btnGetFilePathClick
on btnOk.OnClick btnOkClick
on btnCancel.OnClick btnCancelClick
)~",
              {SCREEN_HANDLER(TfPaintMixSettings, FormCreate), SCREEN_HANDLER(TfPaintMixSettings, rgOptionClick),
               SCREEN_HANDLER(TfPaintMixSettings, btnGetFilePathClick), SCREEN_HANDLER(TfPaintMixSettings, btnOkClick),
               SCREEN_HANDLER(TfPaintMixSettings, btnCancelClick)});

TfPaintMixSettings::~TfPaintMixSettings() = default;

void TfPaintMixSettings::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    SetPosition(poOwnerFormCenter);
    slTemp.Clear();
    TuneComponentGroups(this);
}

TModalResult TfPaintMixSettings::DoShowForm(int Form_Id, const TShowOption &, const Variant &, const Variant &,
                                            TSelectionList &, const TDefaultValues &, const Variant &)
{
    try {
        pblForm_Id = Form_Id;
        rgOption->SetItemIndex(0);
        if (chosen()) {
            slTemp.Clear();
            GetSectionFromIni(CorvanClientINIFileName, LocalData.PaintMIXType, slTemp);
            // Anything but "1", a missing key included, counts as the local folder.
            if (value(slTemp, "PMixLocation").trimmed() == QLatin1String("1")) {
                rgOption->SetItemIndex(1);
                edFtpAddress->SetText(value(slTemp, "PMixAddress"));
                const int port = value(slTemp, "PMixPort").trimmed().toInt();
                // toInt gives 0 for missing or non-numeric text, and the field then falls back to
                // the standard FTP port.
                edPort->SetValue(port != 0 ? port : 21);
                edFtpUserName->SetText(StrDecode(value(slTemp, "PMixUserName"), kBase64));
                edFtpPass->SetText(StrDecode(value(slTemp, "PMixPassword"), kBase64));
            } else {
                edtLocalDir->SetText(value(slTemp, "PMixPath"));
            }
        }
        // Called directly so that the panel of the loaded choice is visible before the form
        // appears.
        rgOptionClick(nullptr);
        Show();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfPaintMixSettings.DoShowForm"));
    }
    // The same result after success and after a reported error; what the user decides is handled
    // in the button handlers.
    return mrNone;
}

void TfPaintMixSettings::rgOptionClick(TObject *)
{
    // Testing both panels against 1 keeps them opposite, even when no item is selected (-1).
    pFTP->SetVisible(rgOption->ItemIndex() == 1);
    pLocalDirectory->SetVisible(rgOption->ItemIndex() != 1);
}

void TfPaintMixSettings::btnGetFilePathClick(TObject *)
{
    const QString dir = SelectDirecoryDlg(edtLocalDir->Text());
    // An empty answer leaves the folder typed so far in place.
    if (!dir.isEmpty()) edtLocalDir->SetText(dir);
}

void TfPaintMixSettings::btnOkClick(TObject *)
{
    try {
        QString folder = edtLocalDir->Text().trimmed();
        // "D:\mix" becomes "D:\mix\", while "D:/mix/" stays as it is. An empty folder stays empty,
        // since a lone separator would point to the root of the drive.
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('\\');
        edtLocalDir->SetText(folder);
        slTemp.Clear();
        if (chosen()) {
            // Only the keys of the selected location follow, so the new driver is not given the
            // other one's values.
            slTemp.Add(QStringLiteral("PMixLocation=%1").arg(rgOption->ItemIndex()));
            if (rgOption->ItemIndex() == 1) {
                slTemp.Add(QStringLiteral("PMixAddress=") + edFtpAddress->Text().trimmed());
                // The login is encoded exactly as typed, without the trimming the address gets,
                // because spaces may be part of a password.
                slTemp.Add(QStringLiteral("PMixUserName=") + StrEncode(edFtpUserName->Text(), kBase64));
                slTemp.Add(QStringLiteral("PMixPassword=") + StrEncode(edFtpPass->Text(), kBase64));
                slTemp.Add(QStringLiteral("PMixPort=%1").arg(edPort->Value()));
            } else {
                slTemp.Add(QStringLiteral("PMixPath=") + folder);
            }
            SaveSectionToIni(CorvanClientINIFileName, LocalData.PaintMIXType, slTemp);
            if (DM && DM->PaintMIX) {
                delete DM->PaintMIX;
                // Cleared at once, so that a failure while making the new driver leaves no pointer
                // to the deleted one.
                DM->PaintMIX = nullptr;
            }
            QStringList params;
            for (int i = 0; i < slTemp.Count(); ++i) params << slTemp.Strings(i);
            CreatePaintsMIXObject(LocalData.PaintMIXType, params);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfPaintMixSettings.btnOkClick"));
    }
    // Reached after a reported error as well, so the form closes either way.
    Close();
}

void TfPaintMixSettings::btnCancelClick(TObject *)
{
    Close();
}

void TfPaintMixSettings::btnTestClick(TObject *)
{
    QString why;
    // Tries the values as they stand in the fields, before anything is saved; on failure the
    // reason is added below the message.
    if (TestFTPConnection(edFtpAddress->Text(), edFtpUserName->Text(), edFtpPass->Text(), edPort->Value(), &why))
        MessageDlgEx(
            MessageTextOr(QStringLiteral("inf_OperationSuccess"), QStringLiteral("Операцията завърши успешно.")),
            mtInformation, MsgButtons({mbOK}), 0);
    else
        MessageDlgEx(
            MessageTextOr(QStringLiteral("inf_OperationError"), QStringLiteral("Операцията не завърши успешно.")) +
                QStringLiteral("\r\n") + why,
            mtError, MsgButtons({mbOK}), 0);
}
