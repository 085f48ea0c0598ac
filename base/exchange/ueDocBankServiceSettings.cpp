/*
 * Lets the user choose where the provider's documents go, a local folder or an FTP server, and
 * keeps that choice in one section of the client ini. The screen is declared as text, and a small
 * table of extra control properties lets that text set up the radio group, the spin edit and the
 * password mask. DoShowForm fills the controls from the ini through slTemp and a
 * TTransferLocation, and btnOkClick takes the same path back. Both do so only while LocalData
 * names kProvider as the current provider; otherwise the dialog still opens and closes, but the
 * ini stays as it was.
 */
#include "base/exchange/ueDocBankServiceSettings.h"

#include "base/exchange/TransferLocationIni.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsNet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/uSelectDirectory.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DeclVocabulary.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

namespace {
using V = const TDeclValue &;

// The controls the screen declares that the base vocabulary does not create or set.
const TDeclRegistration eDocVocabulary[] = {
    DeclClass<TRadioGroup>()
        .Property("Items",
                  [](TRadioGroup *c, V v) {
                      // One declared string carries all the captions, so a caption can't itself
                      // contain a bar: "A|B" adds A as index 0 and B as index 1.
                      for (const QString &s : v.Text().split(u'|')) c->Items()->Add(s);
                  })
        .Property("ItemIndex", [](TRadioGroup *c, V v) { c->SetItemIndex(v.Int()); })
        .Property("Columns", [](TRadioGroup *c, V v) { c->SetColumns(v.Int()); }),
    DeclClass<TSpinEdit>()
        .Creatable()
        .Property("MinValue", [](TSpinEdit *c, V v) { c->SetMinValue(v.Int()); })
        .Property("MaxValue", [](TSpinEdit *c, V v) { c->SetMaxValue(v.Int()); })
        .Property("Value", [](TSpinEdit *c, V v) { c->SetValue(v.Int()); }),
    DeclClass<TCustomEdit>().Property(
        "PasswordChar", [](TCustomEdit *c, V v) { c->SetPasswordChar(v.Text().isEmpty() ? QChar() : v.Text().at(0)); }),
};

// Serves both as the value compared with LocalData.eDocClassProvider and as the ini section name,
// so changing it would also lose sight of settings already saved.
const QString kProvider = QStringLiteral("TBSeDocument");

// Without a data module the built-in text is used alone; with one, the same built-in text goes
// along as the second argument of the lookup.
QString text(const char *key)
{
    const QString k = QString::fromLatin1(key);
    return DM ? DM->GetMessageText(k, BuiltInText(k)) : BuiltInText(k);
}

// Exception already holds its message as a QString, so it is taken as it is; any other
// std::exception gives bytes, which are read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}
}   // namespace

// The order of rgOption's items is part of the logic: index 0 is the local folder and index 1 is
// FTP, and the handlers test those numbers. The two panels share one rectangle and start hidden,
// so rgOptionClick has to run before either is seen. Both OK buttons lead to btnOkClick and both
// cancel buttons to btnCancelClick.
CORVAN_DIALOG(TfeDocBankServiceSettings,
              "the bank-service e-document provider's settings, opened by the client settings dialog", R"~(
set self Caption="Настройки" Width=440 Height=300
object rgOption: TRadioGroup Left=8 Top=8 Width=416 Height=64 Caption="Mестоположение на папка за фактури" \
    Items="Локална директория|FTP сървър" Columns=2
object pLocalDirectory: TPanel Left=8 Top=80 Width=416 Height=170 Visible=false
object lblLocalDir: TLabel in pLocalDirectory Left=8 Top=12 Width=90 Height=18 Caption="Локална дир."
object edtLocalDir: TEdit in pLocalDirectory Left=100 Top=10 Width=270 Height=24
object btnGetFilePath: TButton in pLocalDirectory Left=376 Top=10 Width=32 Height=24 Caption="..."
object btnOkLocal: TButton in pLocalDirectory Left=238 Top=134 Width=82 Height=28 Caption="Ок"
object btnCancelLocal: TButton in pLocalDirectory Left=326 Top=134 Width=82 Height=28 Caption="Отказ" Cancel=true
object pFTP: TPanel Left=8 Top=80 Width=416 Height=170 Visible=false
object lblFtpAddress: TLabel in pFTP Left=8 Top=12 Width=90 Height=18 Caption="IP Адрес:"
object edFtpAddress: TEdit in pFTP Left=100 Top=10 Width=308 Height=24
object lblFtpUserName: TLabel in pFTP Left=8 Top=42 Width=90 Height=18 Caption="Потр. име"
object edFtpUserName: TEdit in pFTP Left=100 Top=40 Width=308 Height=24
object lblFtpPass: TLabel in pFTP Left=8 Top=72 Width=90 Height=18 Caption="Парола"
object edFtpPass: TEdit in pFTP Left=100 Top=70 Width=308 Height=24 PasswordChar="*"
object lblPort: TLabel in pFTP Left=8 Top=102 Width=90 Height=18 Caption="Порт"
object edPort: TSpinEdit in pFTP Left=100 Top=100 Width=90 Height=24 MinValue=0 MaxValue=65535 Value=21
object btnTest: TButton in pFTP Left=8 Top=134 Width=82 Height=28 Caption="Тест"
object btnOk: TButton in pFTP Left=238 Top=134 Width=82 Height=28 Caption="Ок"
object btnCancel: TButton in pFTP Left=326 Top=134 Width=82 Height=28 Caption="Отказ" Cancel=true
on rgOption.OnClick rgOptionClick
on btnGetFilePath.OnClick btnGetFilePathClick
on btnOkLocal.OnClick btnOkClick
on btnCancelLocal.OnClick btnCancelClick
on btnOk.OnClick btnOkClick
on btnCancel.OnClick btnCancelClick
on btnTest.OnClick btnTestClick
)~",
              {SCREEN_HANDLER(TfeDocBankServiceSettings, FormCreate),
               SCREEN_HANDLER(TfeDocBankServiceSettings, rgOptionClick),
               SCREEN_HANDLER(TfeDocBankServiceSettings, btnGetFilePathClick),
               SCREEN_HANDLER(TfeDocBankServiceSettings, btnOkClick),
               SCREEN_HANDLER(TfeDocBankServiceSettings, btnCancelClick),
               SCREEN_HANDLER(TfeDocBankServiceSettings, btnTestClick)});

void TfeDocBankServiceSettings::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    // Opened by the client settings dialog (or a provider's DoConfig): it opens over its owner.
    SetPosition(poOwnerFormCenter);
    slTemp.Clear();
    TuneComponentGroups(this);
}

// Returns mrNone on every path, so a caller can't tell OK from cancel by the result; what was
// accepted is found in the ini.
TModalResult TfeDocBankServiceSettings::DoShowForm(int Form_Id, const TShowOption &, const Variant &, const Variant &,
                                                   TSelectionList &, const TDefaultValues &, const Variant &)
{
    try {
        pblForm_Id = Form_Id;
        // Local folder is the starting choice, and it stands when another provider is current.
        rgOption->SetItemIndex(0);
        if (LocalData.eDocClassProvider == kProvider) {
            slTemp.Clear();
            GetSectionFromIni(CorvanClientINIFileName, kProvider, slTemp);
            const TTransferLocation l = ReadTransferLocation(slTemp);
            // Only the controls of the stored kind are filled. With a local folder stored, a fresh
            // form keeps its declared port 21 and empty FTP fields.
            if (l.Ftp) {
                rgOption->SetItemIndex(1);
                edFtpAddress->SetText(l.Address);
                edPort->SetValue(l.Port);
                edFtpUserName->SetText(l.UserName);
                edFtpPass->SetText(l.Password);
            } else {
                edtLocalDir->SetText(l.LocalDirectory);
            }
        }
        // Called directly to bring up the panel that matches the index just set; the handler
        // ignores its sender, so null will do.
        rgOptionClick(nullptr);
        Show();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfeDocBankServiceSettings.DoShowForm"));
    }
    return mrNone;
}

void TfeDocBankServiceSettings::rgOptionClick(TObject *)
{
    // Each panel is tested against its own index, so with nothing selected (-1) both stay hidden.
    pFTP->SetVisible(rgOption->ItemIndex() == 1);
    pLocalDirectory->SetVisible(rgOption->ItemIndex() == 0);
}

void TfeDocBankServiceSettings::btnGetFilePathClick(TObject *)
{
    edtLocalDir->SetText(SelectDirecoryDlg(edtLocalDir->Text()));
}

void TfeDocBankServiceSettings::btnOkClick(TObject *)
{
    try {
        QString folder = edtLocalDir->Text().trimmed();
        // Ends the folder with a separator of either kind: "C:\Docs" becomes "C:\Docs/", while
        // "C:\Docs\" is kept. An empty folder stays empty, since adding the slash would turn it
        // into the root "/".
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        edtLocalDir->SetText(folder);
        if (LocalData.eDocClassProvider == kProvider) {
            // slTemp still holds the lines DoShowForm read; without clearing, the new ones would
            // be appended after them.
            slTemp.Clear();
            TTransferLocation l;
            // Index 1 gives FTP; 0 and -1 both give local. The fields below are copied from both
            // panels whichever is chosen, and the flag tells which kind applies.
            l.Ftp = rgOption->ItemIndex() > 0;
            l.LocalDirectory = folder;
            l.Address = edFtpAddress->Text();
            l.Port = edPort->Value();
            l.UserName = edFtpUserName->Text();
            l.Password = edFtpPass->Text();
            AppendTransferLocation(slTemp, l);
            SaveSectionToIni(CorvanClientINIFileName, kProvider, slTemp);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfeDocBankServiceSettings.btnOkClick"));
    }
    Close();
}

void TfeDocBankServiceSettings::btnCancelClick(TObject *)
{
    Close();
}

void TfeDocBankServiceSettings::btnTestClick(TObject *)
{
    QString why;
    // Tries the values now on screen, so a server can be checked before OK, and nothing is saved
    // here.
    if (TestFTPConnection(edFtpAddress->Text(), edFtpUserName->Text(), edFtpPass->Text(), edPort->Value(), &why))
        MessageDlg(text("inf_OperationSuccess"), mtInformation, {mbOK}, 0);
    else   // the user reads why: the server and what it answered (the password is never part of it)
        MessageDlg(text("inf_OperationError") + QStringLiteral("\r\n") + why, mtError, {mbOK}, 0);
}
