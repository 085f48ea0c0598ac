/*
 * Runs the fiscal printers' settings and report windows: ini sections are edited and saved,
 * drivers are rebuilt, and reports are requested from them. A settings window takes slot and type
 * from its parameters in DoShowForm, fills its controls from section "type_slot", and on OK
 * rewrites that section before replacing the driver held in LocalData.FiscalPrinters. So
 * DoShowForm must run before the OK handler, which relies on the remembered slot and type. The
 * report windows keep only the slot and send each print request through WithPrinter, which looks
 * the driver up again at every click, so a driver replaced in the meantime is picked up.
 */
#include "device/fiscal/uFiscalDialogs.h"

#include "device/fiscal/uComFiscalPrinters.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/DeviceFactories.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/exchange/TransferLocationIni.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/uSelectDirectory.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DeclVocabulary.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace {

using V = const TDeclValue &;

// The controls these screens declare that the base vocabulary does not create.
const TDeclRegistration fiscalVocabulary[] = {
    DeclClass<TRadioGroup>()
        .Property("Items",
                  [](TRadioGroup *c, V v) {
                      // One declared string carries the captions, cut at each "|": "a|b" gives two
                      // buttons with indexes 0 and 1. A caption therefore can't contain that
                      // character, and reordering the captions changes what an ItemIndex means to
                      // the handlers.
                      for (const QString &s : v.Text().split(u'|')) c->Items()->Add(s);
                  })
        .Property("ItemIndex", [](TRadioGroup *c, V v) { c->SetItemIndex(v.Int()); })
        .Property("Columns", [](TRadioGroup *c, V v) { c->SetColumns(v.Int()); }),
    DeclClass<TRadioButton>().Creatable().Property("Checked", [](TRadioButton *c, V v) { c->SetChecked(v.Bool()); }),
    DeclClass<TSpinEdit>()
        .Creatable()
        .Property("MinValue", [](TSpinEdit *c, V v) { c->SetMinValue(v.Int()); })
        .Property("MaxValue", [](TSpinEdit *c, V v) { c->SetMaxValue(v.Int()); })
        .Property("Value", [](TSpinEdit *c, V v) { c->SetValue(v.Int()); }),
    DeclClass<TDateTimePicker>().Creatable(),
    DeclClass<TCustomEdit>().Property(
        "PasswordChar", [](TCustomEdit *c, V v) { c->SetPasswordChar(v.Text().isEmpty() ? QChar() : v.Text().at(0)); }),
};

// Gives the text to report for a caught exception. The platform's Exception carries its message as
// a QString, so it is tried first; another std::exception only has the bytes of what(), which are
// read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Looks a text up by key through the data module, or returns def as it stands while there is no
// data module (DM null), so the windows can still show or compare something.
QString messageText(const QString &key, const QString &def)
{
    return DM ? DM->GetMessageText(key, def) : def;
}

// Slot and type of the parameter rows ("PrinterIdx", slot) and ("PrinterType", type), read by position.
void readParams(const Variant &Params, int &Slot, QString &Type)
{
    // Slot 1 is the result for missing, empty or malformed parameters. Type gets no such default:
    // without a usable second row the caller's variable keeps what it held.
    Slot = 1;
    if (!VarIsArray(Params) || Params.Count() < 1) return;
    // The rows are found by position, not by the name in their first element, so the caller must
    // send the slot row first and the type row second. Indexes are counted from LowBound, which
    // makes arrays starting at 0 or at 1 work alike.
    const Variant first = Params[Params.LowBound()];
    // The value is the row's second element. A row such as ("PrinterIdx", 2) gives slot 2; a row
    // with one element is passed over, and a value that isn't a whole number gives 1.
    if (VarIsArray(first) && first.Count() > 1) Slot = VarToIntDef(first[first.LowBound() + 1], 1);
    if (Params.Count() > 1) {
        const Variant second = Params[Params.LowBound() + 1];
        if (VarIsArray(second) && second.Count() > 1) Type = VarToStr(second[second.LowBound() + 1]);
    }
}

// Copies the platform's string list into the Qt list that CreateFiscalPrinterObject takes, keeping
// the order of the lines.
QStringList linesOf(const TStringList &l)
{
    QStringList lines;
    for (int i = 0; i < l.Count(); ++i) lines << l.Strings(i);
    return lines;
}

// Builds the ini section name that loading and saving must share: type "TFPZeka" in slot 2 gives
// "TFPZeka_2". Changing the form here would cut existing installations off from their saved
// settings.
QString sectionOf(const QString &type, int slot)
{
    return type + QLatin1Char('_') + QString::number(slot);
}

// The slot's driver freed and made again from the saved lines.
void remakePrinter(const QString &type, const TStringList &lines, int slot)
{
    // Slots count from 1 while the array counts from 0, and three are accepted: slot 3 is element
    // 2. A number outside 1 to 3 leaves the drivers untouched, although the caller has already
    // saved the section.
    if (slot < 1 || slot > 3) return;
    TComponent *old = LocalData.FiscalPrinters[slot - 1].FPComp;
    // The slot is emptied before the delete, so nobody who looks at LocalData while the old driver
    // is being destroyed, or after a failed creation, finds a pointer to a freed object.
    LocalData.FiscalPrinters[slot - 1].FPComp = nullptr;
    delete old;
    // Runs after the old driver is gone, so two drivers never hold the slot's folder or port
    // together. It works from the lines just saved, without reading the ini file again.
    CreateFiscalPrinterObject(type, linesOf(lines), slot);
}

// Value of a "name=value" line of the section; the name is a plain Latin-1 literal.
QString lineValue(const TStringList &l, const char *name)
{
    return l.Values(QString::fromLatin1(name));
}

// The types whose section DoShowForm loads into the file-drop window. For another type the window
// still opens, but with its controls as declared and both location panels hidden.
const char *const kFileDropTypes[] = {"TFPEltrade",       "TFPDatecsMP55", "TFPDaisyMicroC", "TFPDatecsFP600",
                                      "TFPEltradeCustom", "TFPZeka",       "TPFAccent"};
// Pairs of a message key and the type name used when that key has no text. The OK handler compares
// the window's type with the looked-up text, not with the second column directly.
const char *const kFileDropTypeKeys[][2] = {{"c_EltradeType", "TFPEltrade"},
                                            {"c_DatecsMP55", "TFPDatecsMP55"},
                                            {"c_DaisyMicroC", "TFPDaisyMicroC"},
                                            {"c_DatecsFP600", "TFPDatecsFP600"},
                                            {"c_Zeka", "TFPZeka"},
                                            {"c_Accent", "TPFAccent"}};

}   // namespace

// ---- the file-drop settings ----

CORVAN_DIALOG(TfFiscalPrinterSettings, "the file-drop fiscal printer's settings, opened by the client settings dialog",
              R"~(
set self Caption="Настройки на фискален принтер" Width=470 Height=330
object rgOption: TRadioGroup Left=8 Top=8 Width=446 Height=64 Caption="Mестоположение на папка за печат" \
    Items="Локална директория|FTP сървър" Columns=2
object pLocalDirectory: TPanel Left=8 Top=80 Width=446 Height=132 Visible=false
object lblLocalDir: TLabel in pLocalDirectory Left=8 Top=8 Width=300 Height=18 Caption="Директория за печат:"
object edLocalDir: TEdit in pLocalDirectory Left=8 Top=30 Width=390 Height=24
object btnLocalDir: TButton in pLocalDirectory Left=404 Top=30 Width=32 Height=24 Caption="..."
object pFTP: TPanel Left=8 Top=80 Width=446 Height=132 Visible=false
object lblFtpAddress: TLabel in pFTP Left=8 Top=10 Width=140 Height=18 Caption="IP Адрес:"
object edFtpAddress: TEdit in pFTP Left=156 Top=8 Width=280 Height=24
object lblFtpUserName: TLabel in pFTP Left=8 Top=40 Width=140 Height=18 Caption="Потребителелско име"
object edFtpUserName: TEdit in pFTP Left=156 Top=38 Width=280 Height=24
object lblFtpPass: TLabel in pFTP Left=8 Top=70 Width=140 Height=18 Caption="Парола"
object edFtpPass: TEdit in pFTP Left=156 Top=68 Width=280 Height=24 PasswordChar="*"
object lblPort: TLabel in pFTP Left=8 Top=100 Width=140 Height=18 Caption="Порт"
object edPort: TSpinEdit in pFTP Left=156 Top=98 Width=100 Height=24 MinValue=0 MaxValue=65565 Value=21
object lblReaderWait: TLabel Left=16 Top=222 Width=300 Height=18 Caption="Изчакване на програмата за печат (сек.)"
object edReaderWait: TSpinEdit Left=320 Top=220 Width=80 Height=24 MinValue=0 MaxValue=3600 Value=30
object btnOk: TButton Left=196 Top=262 Width=82 Height=28 Caption="Ок" Default=true
object btnCancel: TButton Left=284 Top=262 Width=82 Height=28 Caption="Отказ" Cancel=true
object btnHelp: TButton Left=372 Top=262 Width=82 Height=28 Caption="Помощ" Action=acHelp
on rgOption.OnClick rgOptionClick
on btnLocalDir.OnClick btnLocalDirClick
on btnOk.OnClick btnOkClick
on btnCancel.OnClick btnCancelClick
)~",
              {SCREEN_HANDLER(TfFiscalPrinterSettings, FormCreate),
               SCREEN_HANDLER(TfFiscalPrinterSettings, rgOptionClick),
               SCREEN_HANDLER(TfFiscalPrinterSettings, btnLocalDirClick),
               SCREEN_HANDLER(TfFiscalPrinterSettings, btnOkClick),
               SCREEN_HANDLER(TfFiscalPrinterSettings, btnCancelClick)});

void TfFiscalPrinterSettings::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    // Opened by the client settings dialog: it opens over that dialog (over the main window without one).
    SetPosition(poOwnerFormCenter);
    slTemp.Clear();
}

// Loads the section of the requested slot and type into the controls and shows the window without
// waiting for it. The slot and type stay in prPrinterIdx and prPrinterType, since btnOkClick needs
// them to write back to the same section.
TModalResult TfFiscalPrinterSettings::DoShowForm(int Form_Id, const TShowOption &, const Variant &, const Variant &,
                                                 TSelectionList &, const TDefaultValues &, const Variant &Params)
{
    try {
        readParams(Params, prPrinterIdx, prPrinterType);
        // The list is a member shared with the OK handler, so lines of an earlier showing are
        // dropped before the section is read.
        slTemp.Clear();
        GetSectionFromIni(CorvanClientINIFileName, sectionOf(prPrinterType, prPrinterIdx), slTemp);
        pblForm_Id = Form_Id;
        bool known = false;
        for (const char *t : kFileDropTypes) known = known || prPrinterType == QLatin1String(t);
        if (known) {
            // Only the fields of the mode in use are filled: the address, port, user and password
            // for FTP, or the folder for local mode. The other panel keeps its declared values
            // until the user switches to it.
            const TTransferLocation l = ReadTransferLocation(slTemp);
            if (l.Ftp) {
                rgOption->SetItemIndex(1);
                edFtpAddress->SetText(l.Address);
                edPort->SetValue(l.Port);
                edFtpUserName->SetText(l.UserName);
                edFtpPass->SetText(l.Password);
            } else {
                rgOption->SetItemIndex(0);
                edLocalDir->SetText(l.LocalDirectory);
            }
            // Both panels are declared invisible, so the click handler is called by hand to show
            // the one that belongs to the loaded mode. It ignores its sender, which is why null
            // will do.
            rgOptionClick(nullptr);
            bool ok = false;
            // A missing or non-numeric ReaderWaitSeconds leaves the declared 30 in the spin edit.
            // A stored 0 is a real value and is loaded as such: it makes the writers give up at
            // once.
            const int wait = lineValue(slTemp, "ReaderWaitSeconds").trimmed().toInt(&ok);
            if (ok) edReaderWait->SetValue(wait);
        }
        SetFormStyle(fsNormal);
        Show();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfFiscalPrinterSettings.DoShowForm"));
    }
    // The window isn't modal: Show comes back while it is still open, so mrNone says nothing about
    // whether the user later presses OK or Cancel.
    return mrNone;
}

// Shows the panel of the chosen mode. The two share one place on the window, so at most one may be
// visible; with nothing chosen (index -1) both are hidden.
void TfFiscalPrinterSettings::rgOptionClick(TObject *)
{
    pFTP->SetVisible(rgOption->ItemIndex() == 1);
    pLocalDirectory->SetVisible(rgOption->ItemIndex() == 0);
}

void TfFiscalPrinterSettings::btnLocalDirClick(TObject *)
{
    edLocalDir->SetText(SelectDirecoryDlg(edLocalDir->Text()));
}

// Collects the controls into section lines, saves them, then rebuilds the slot's driver, so the
// new settings work without a restart. The order matters: the driver is made from the same slTemp
// that was saved.
void TfFiscalPrinterSettings::btnOkClick(TObject *)
{
    try {
        QString folder = edLocalDir->Text().trimmed();
        // The drivers build a path by appending the file name straight to the folder, so a
        // separator must end it: "D:/bons" becomes "D:/bons/", while "D:\bons\" is kept. An empty
        // folder stays empty, because "/" alone would name the root; the reading side then uses
        // its default folder.
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        edLocalDir->SetText(folder);
        slTemp.Clear();
        bool ours = false;
        // True as soon as one key's text equals the type. The lookup passes through messageText,
        // so with no data module the names in the table's second column decide.
        for (const auto &k : kFileDropTypeKeys)
            ours = ours || prPrinterType == messageText(QString::fromLatin1(k[0]), QString::fromLatin1(k[1]));
        if (ours) {
            TTransferLocation l;
            // Index 1 is the FTP caption and 0 the local one, as DoShowForm sets them. An index of
            // -1 counts as local too.
            l.Ftp = rgOption->ItemIndex() > 0;
            // Folder and FTP values are both handed over whatever the mode; Ftp tells which of
            // them applies.
            l.LocalDirectory = folder;
            l.Address = edFtpAddress->Text();
            l.Port = edPort->Value();
            l.UserName = edFtpUserName->Text();
            l.Password = edFtpPass->Text();
            AppendTransferLocation(slTemp, l);
            // Added apart from the transfer location because the wait applies in both modes. The
            // name must match the one DoShowForm reads.
            slTemp.Add(QStringLiteral("ReaderWaitSeconds=%1").arg(edReaderWait->Value()));
        }
        SaveSectionToIni(CorvanClientINIFileName, sectionOf(prPrinterType, prPrinterIdx), slTemp);
        remakePrinter(prPrinterType, slTemp, prPrinterIdx);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfFiscalPrinterSettings.btnOkClick"));
    }
    Close();
}

void TfFiscalPrinterSettings::btnCancelClick(TObject *)
{
    Close();
}

// ---- the COM settings ----

CORVAN_DIALOG(TfDatecsFiscalPrinterSettings, "the COM fiscal printer's settings, opened by the client settings dialog",
              R"~(
set self Caption="Настройки на фискален принтер" Width=640 Height=470
object acTestFiscalDriverConnect: TAction in AcListBase Caption="Тест"
object gbConnection: TGroupBox Left=8 Top=8 Width=300 Height=230 Caption="Връзка"
object lblComputer: TLabel in gbConnection Left=8 Top=24 Width=120 Height=18 Caption="Компютър"
object edtFPComputer: TEdit in gbConnection Left=132 Top=22 Width=160 Height=24
object lblDriver: TLabel in gbConnection Left=8 Top=54 Width=120 Height=18 Caption="Драйвер"
object edtFPDriver: TEdit in gbConnection Left=132 Top=52 Width=160 Height=24
object lblPort: TLabel in gbConnection Left=8 Top=84 Width=120 Height=18 Caption="Порт"
object edtFPPort: TEdit in gbConnection Left=132 Top=82 Width=80 Height=24
object lblSpeed: TLabel in gbConnection Left=8 Top=114 Width=120 Height=18 Caption="Скорост"
object edtFPSpeed: TEdit in gbConnection Left=132 Top=112 Width=80 Height=24
object lblByte: TLabel in gbConnection Left=8 Top=144 Width=120 Height=18 Caption="Размер на byte-a"
object edtFPByte: TEdit in gbConnection Left=132 Top=142 Width=80 Height=24
object lblTimeOut: TLabel in gbConnection Left=8 Top=174 Width=120 Height=18 Caption="Време за достъп"
object edtFPTimeOut: TEdit in gbConnection Left=132 Top=172 Width=80 Height=24
object btnTest: TButton in gbConnection Left=216 Top=196 Width=76 Height=26 Action=acTestFiscalDriverConnect
object gbOperator: TGroupBox Left=8 Top=246 Width=300 Height=124 Caption="Оператор"
object lblOperCode: TLabel in gbOperator Left=8 Top=24 Width=120 Height=18 Caption="Код"
object edtOperCode: TSpinEdit in gbOperator Left=132 Top=22 Width=80 Height=24 MinValue=1 MaxValue=4 Value=1
object lblOperator: TLabel in gbOperator Left=8 Top=54 Width=120 Height=18 Caption="Оператор"
object edtOperator: TEdit in gbOperator Left=132 Top=52 Width=160 Height=24
object lblPassword: TLabel in gbOperator Left=8 Top=84 Width=120 Height=18 Caption="Парола"
object edtPassword: TEdit in gbOperator Left=132 Top=82 Width=160 Height=24 PasswordChar="*"
object gbCheck: TGroupBox Left=316 Top=8 Width=308 Height=362 Caption="Касов бон"
object lblFormat: TLabel in gbCheck Left=8 Top=22 Width=290 Height=18 Caption="Формат на бона"
object edtFiscalCheckFormat: TEdit in gbCheck Left=8 Top=42 Width=290 Height=24
object lblHeader: TLabel in gbCheck Left=8 Top=72 Width=290 Height=18 Caption="Заглавна част на касов бон (до 6 реда)"
object mHeader: TMemo in gbCheck Left=8 Top=92 Width=290 Height=100
object lblFooter: TLabel in gbCheck Left=8 Top=196 Width=290 Height=18 Caption="Крайна част на касов бон (до 2 реда)"
object mFooter: TMemo in gbCheck Left=8 Top=216 Width=290 Height=44
object gbFreeLine: TGroupBox in gbCheck Left=8 Top=264 Width=290 Height=90 Caption="Празен ред"
object cbHeader: TCheckBox in gbFreeLine Left=8 Top=18 Width=270 Height=18 Caption="След заглавна част на касов бон"
object cbTaxNo: TCheckBox in gbFreeLine Left=8 Top=36 Width=270 Height=18 Caption="След данъчен номер"
object cbFooter: TCheckBox in gbFreeLine Left=8 Top=54 Width=270 Height=18 Caption="След крайна част на касов бон"
object cbTotal: TCheckBox in gbFreeLine Left=8 Top=72 Width=270 Height=18 Caption="Преди тотал"
object btnOk: TButton Left=366 Top=392 Width=82 Height=28 Caption="Ок" Default=true
object btnCancel: TButton Left=454 Top=392 Width=82 Height=28 Caption="Отказ" Cancel=true
object btnHelp: TButton Left=542 Top=392 Width=82 Height=28 Caption="Помощ" Action=acHelp
on acTestFiscalDriverConnect.OnUpdate acTestFiscalDriverConnectUpdate
on acTestFiscalDriverConnect.OnExecute acTestFiscalDriverConnectExecute
on btnOk.OnClick btnOkClick
on btnCancel.OnClick btnCancelClick
)~",
              {SCREEN_HANDLER(TfDatecsFiscalPrinterSettings, FormCreate),
               SCREEN_HANDLER(TfDatecsFiscalPrinterSettings, acTestFiscalDriverConnectUpdate),
               SCREEN_HANDLER(TfDatecsFiscalPrinterSettings, acTestFiscalDriverConnectExecute),
               SCREEN_HANDLER(TfDatecsFiscalPrinterSettings, btnOkClick),
               SCREEN_HANDLER(TfDatecsFiscalPrinterSettings, btnCancelClick)});

void TfDatecsFiscalPrinterSettings::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    SetPosition(poOwnerFormCenter);
    slTemp.Clear();
    TuneComponentGroups(this);
}

// Fills the window from the section of a COM printer and shows it without waiting. As in the
// file-drop window, the slot and type remain in members for the OK handler.
TModalResult TfDatecsFiscalPrinterSettings::DoShowForm(int Form_Id, const TShowOption &, const Variant &,
                                                       const Variant &, TSelectionList &, const TDefaultValues &,
                                                       const Variant &Params)
{
    try {
        readParams(Params, prPrinterIdx, prPrinterType);
        slTemp.Clear();
        GetSectionFromIni(CorvanClientINIFileName, sectionOf(prPrinterType, prPrinterIdx), slTemp);
        pblForm_Id = Form_Id;
        // Only these two types are loaded; for another one the window opens with the values its
        // declaration gives.
        if (prPrinterType == QLatin1String("TFPDatecs") || prPrinterType == QLatin1String("TFPDatecs8")) {
            edtFPComputer->SetText(lineValue(slTemp, "ComputerName"));
            edtFPDriver->SetText(lineValue(slTemp, "DriverName"));
            edtFPPort->SetText(lineValue(slTemp, "Port"));
            edtFPSpeed->SetText(lineValue(slTemp, "BaudRate"));
            edtFPByte->SetText(lineValue(slTemp, "Byte"));
            edtFPTimeOut->SetText(lineValue(slTemp, "TimeOut"));
            edtFiscalCheckFormat->SetText(lineValue(slTemp, "FiscalCheckFormat"));
            // Header and footer are each stored in one ini line, with "<EOL>" in place of the line
            // breaks that a "name=value" line can't hold. The same steps turn either of them back
            // into memo lines.
            for (auto [memo, key] : {std::pair{mHeader.get(), "HeaderText"}, std::pair{mFooter.get(), "FooterText"}}) {
                // The saving side ends every line with the mark, so "Shop<EOL>Sofia<EOL>" must
                // lose its last one, or the split would add an empty line at each opening. As the
                // loop strips all closing marks, blank lines at the end of the text vanish as
                // well; blank lines in the middle stay. 5 is the length of "<EOL>".
                QString text = lineValue(slTemp, key);
                while (text.endsWith(QStringLiteral("<EOL>"))) text.chop(5);
                memo->Lines()->Clear();
                // Splitting an empty string still yields one empty piece, so without this test an
                // empty header would load as one blank line and be saved back as "<EOL>".
                if (!text.isEmpty())
                    for (const QString &l : text.split(QStringLiteral("<EOL>"))) memo->Lines()->Add(l);
            }
            // Only the exact text "1" ticks a box; a missing line, "0" or "true" leaves it clear.
            // The OK handler writes "1" or "0".
            cbHeader->SetChecked(lineValue(slTemp, "HeaderFreeLine") == QLatin1String("1"));
            cbTaxNo->SetChecked(lineValue(slTemp, "TaxNoFreeLine") == QLatin1String("1"));
            cbFooter->SetChecked(lineValue(slTemp, "FooterFreeLine") == QLatin1String("1"));
            cbTotal->SetChecked(lineValue(slTemp, "TotalFreeLine") == QLatin1String("1"));
            bool ok = false;
            const int code = lineValue(slTemp, "OperatorCode").trimmed().toInt(&ok);
            // Operator 1 stands in for a missing or unreadable code.
            edtOperCode->SetValue(ok ? code : 1);
            // Name and password are kept encoded in the section. The format constant must be the
            // same one the OK handler passes to StrEncode, otherwise saved values no longer
            // decode.
            edtOperator->SetText(StrDecode(lineValue(slTemp, "OperName"), c_FormatMIME64Ini));
            edtPassword->SetText(StrDecode(lineValue(slTemp, "OperPass"), c_FormatMIME64Ini));
        }
        SetFormStyle(fsNormal);
        Show();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfDatecsFiscalPrinterSettings.DoShowForm"));
    }
    return mrNone;
}

// Keeps the test action, and with it the button bound to it, disabled while the driver name is
// empty, since the test has nothing to create without it.
void TfDatecsFiscalPrinterSettings::acTestFiscalDriverConnectUpdate(TObject *)
{
    acTestFiscalDriverConnect->SetEnabled(!edtFPDriver->Text().isEmpty());
}

// Tries the driver and computer names as typed, before they are saved. Failures are caught here
// and shown in a message box, not passed to TELException, because the answer is meant for the user
// who pressed the button.
void TfDatecsFiscalPrinterSettings::acTestFiscalDriverConnectExecute(TObject *)
{
    try {
        // Made and released at once: nothing is called on it, nothing is saved.
        std::unique_ptr<IFiscalDispatch> test = CreateFiscalDispatch(edtFPDriver->Text(), edtFPComputer->Text());
        if (test)
            MessageDlg(messageText(QStringLiteral("msg_ConnectingSuccesful"), QStringLiteral("OK")), mtInformation,
                       {mbOK}, 0);
    } catch (const std::exception &e) {
        // The general text comes first and the exception's own text on the next line, so the cause
        // given by the failed creation stays visible.
        MessageDlg(messageText(QStringLiteral("err_ConnectingDriver"), QString()) + QStringLiteral("\r\n") +
                       errorText(e),
                   mtError, {mbOK}, 0);
    }
}

// Writes the whole section anew from the controls and then replaces the slot's driver. Every name
// added here must match the one DoShowForm reads, and a value that gets no line here isn't in the
// list that is saved.
void TfDatecsFiscalPrinterSettings::btnOkClick(TObject *)
{
    try {
        slTemp.Clear();
        auto add = [this](const char *key, const QString &value) {
            slTemp.Add(QString::fromLatin1(key) + QLatin1Char('=') + value);
        };
        add("ComputerName", edtFPComputer->Text());
        add("DriverName", edtFPDriver->Text());
        add("Port", edtFPPort->Text());
        add("BaudRate", edtFPSpeed->Text());
        add("Byte", edtFPByte->Text());
        add("TimeOut", edtFPTimeOut->Text());
        add("FiscalCheckFormat", edtFiscalCheckFormat->Text());
        // Joins at most the given number of memo lines, each followed by "<EOL>": with a limit of
        // 2, the lines A, B, C give "A<EOL>B<EOL>" and C is dropped. An empty memo gives an empty
        // value.
        auto eol = [](TMemo *m, int most) {
            QString s;
            for (int i = 0; i < m->Lines()->Count() && i < most; ++i)
                s += m->Lines()->Strings(i) + QStringLiteral("<EOL>");
            return s;
        };
        // The limits 6 and 2 are the ones the labels above the two memos announce; change label
        // and limit together.
        add("HeaderText", eol(mHeader, 6));
        add("FooterText", eol(mFooter, 2));
        add("HeaderFreeLine", cbHeader->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
        add("TaxNoFreeLine", cbTaxNo->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
        add("FooterFreeLine", cbFooter->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
        add("TotalFreeLine", cbTotal->Checked() ? QStringLiteral("1") : QStringLiteral("0"));
        add("OperatorCode", QString::number(edtOperCode->Value()));
        add("OperName", StrEncode(edtOperator->Text(), c_FormatMIME64Ini));
        add("OperPass", StrEncode(edtPassword->Text(), c_FormatMIME64Ini));
        SaveSectionToIni(CorvanClientINIFileName, sectionOf(prPrinterType, prPrinterIdx), slTemp);
        // The section name uses the type the window was opened with, but the driver is made from
        // the type recorded for the slot in LocalData. The range test protects the array access;
        // outside 1 to 3 the type is empty and remakePrinter returns without using it.
        const QString type =
            prPrinterIdx >= 1 && prPrinterIdx <= 3 ? LocalData.FiscalPrinters[prPrinterIdx - 1].FPType : QString();
        remakePrinter(type, slTemp, prPrinterIdx);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfDatecsFiscalPrinterSettings.btnOkClick"));
    }
    Close();
}

void TfDatecsFiscalPrinterSettings::btnCancelClick(TObject *)
{
    Close();
}

// ---- the report screens ----

CORVAN_DIALOG(TfFiscalPrinterReport, "the fiscal printer's report screen, opened by the client settings dialog", R"~(
set self Caption="Отчети за фискален принтер" Width=520 Height=390
object lblInOut: TLabel Left=12 Top=8 Width=490 Height=18 Caption="Зареждане/Изтегляне на сума в/от касата"
object bvInOut: TBevel Left=12 Top=28 Width=490 Height=2
object pInOut: TPanel Left=12 Top=34 Width=220 Height=52
object rbInAmount: TRadioButton in pInOut Left=0 Top=2 Width=210 Height=22 Caption="Зареждане на каса" Checked=true
object rbOutAmount: TRadioButton in pInOut Left=0 Top=26 Width=210 Height=22 Caption="Изтегляне от каса"
object lblAmount: TLabel Left=240 Top=40 Width=40 Height=18 Caption="Сума"
object edInOutAmount: TEdit Left=284 Top=36 Width=110 Height=24
object btnInOutAmountExecute: TButton Left=410 Top=34 Width=92 Height=28 Caption="Изпълни"
object lblCopy: TLabel Left=12 Top=94 Width=490 Height=18 Caption="Копие на фискален бон"
object bvCopy: TBevel Left=12 Top=114 Width=490 Height=2
object lblCopyText: TLabel Left=12 Top=124 Width=390 Height=18 Caption="Печат на копие на последно отпечатан фискален бон"
object btnFiscalCheck: TButton Left=410 Top=120 Width=92 Height=28 Caption="Печат"
object lblAccount: TLabel Left=12 Top=156 Width=490 Height=18 Caption="Дневен финансов отчет"
object bvAccount: TBevel Left=12 Top=176 Width=490 Height=2
object lblAccountText: TLabel Left=12 Top=182 Width=390 Height=18 Caption="Печат на дневен финансов отчет с нулиране "
object lblAccountText2: TLabel Left=12 Top=200 Width=390 Height=18 Caption="на фискалния принтер"
object btnAccountReport: TButton Left=410 Top=184 Width=92 Height=28 Caption="Печат"
object lblInfo: TLabel Left=12 Top=228 Width=490 Height=18 Caption="Информационен отчет"
object bvInfo: TBevel Left=12 Top=248 Width=490 Height=2
object lblInfoText: TLabel Left=12 Top=254 Width=390 Height=18 Caption="Печат на дневен финансов отчет без нулиране "
object lblInfoText2: TLabel Left=12 Top=272 Width=390 Height=18 Caption="на фискалния принтер"
object btnInfoReport: TButton Left=410 Top=256 Width=92 Height=28 Caption="Печат"
object Button1: TButton Left=322 Top=316 Width=86 Height=28 Caption="Изход" Cancel=true
object btnHelp: TButton Left=416 Top=316 Width=86 Height=28 Caption="Помощ" Action=acHelp
on edInOutAmount.OnKeyPress edInOutAmountKeyPress
on btnInOutAmountExecute.OnClick btnInOutAmountExecuteClick
on btnFiscalCheck.OnClick btnFiscalCheckClick
on btnAccountReport.OnClick btnAccountReportClick
on btnInfoReport.OnClick btnInfoReportClick
on Button1.OnClick Button1Click
)~",
              {SCREEN_HANDLER(TfFiscalPrinterReport, FormCreate),
               SCREEN_HANDLER(TfFiscalPrinterReport, edInOutAmountKeyPress),
               SCREEN_HANDLER(TfFiscalPrinterReport, btnInOutAmountExecuteClick),
               SCREEN_HANDLER(TfFiscalPrinterReport, btnFiscalCheckClick),
               SCREEN_HANDLER(TfFiscalPrinterReport, btnAccountReportClick),
               SCREEN_HANDLER(TfFiscalPrinterReport, btnInfoReportClick),
               SCREEN_HANDLER(TfFiscalPrinterReport, Button1Click)});

void TfFiscalPrinterReport::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    TuneComponentGroups(this);
}

// Only the slot is kept, as WithPrinter finds the driver by it; the type is read into a local
// because readParams delivers both. A slot below 1 becomes 1, while one above 3 is kept and is
// reported as an unassigned printer on the first request.
TModalResult TfFiscalPrinterReport::DoShowForm(int Form_Id, const TShowOption &, const Variant &, const Variant &,
                                               TSelectionList &, const TDefaultValues &, const Variant &Params)
{
    pblForm_Id = Form_Id;
    QString type;
    readParams(Params, pblPrinterIdx, type);
    if (pblPrinterIdx < 1) pblPrinterIdx = 1;
    SetPosition(poScreenCenter);
    Show();
    return mrNone;
}

// Common path of the report buttons: finds the slot's driver, hands its printer interface to Call
// and catches what either step throws, so no handler needs its own try block. The pointer is valid
// only during Call and must not be stored, since saving the settings deletes the driver.
void TfFiscalPrinterReport::WithPrinter(const char *Handler, const std::function<void(IFiscalPrinterIntf *)> &Call)
{
    // The error is filed under "class.handler", so Handler should be the name of the calling
    // method.
    const QString procedure = ClassName() + QLatin1Char('.') + QString::fromLatin1(Handler);
    try {
        // The slot is tested before it is used as an index; an impossible slot and an empty one
        // both end as null and get the same message.
        TComponent *driver =
            pblPrinterIdx >= 1 && pblPrinterIdx <= 3 ? LocalData.FiscalPrinters[pblPrinterIdx - 1].FPComp : nullptr;
        // Thrown inside the try block on purpose: the missing printer is reported by the catch
        // below, like an error from the driver itself. The built-in text serves as the fall-back
        // for the message lookup.
        if (!driver)
            throw Exception(messageText(QStringLiteral("err_FiscalPrinterNotAssigned"),
                                        BuiltInText(QStringLiteral("err_FiscalPrinterNotAssigned"))));
        // A driver without this interface is passed over: Call doesn't run and nothing is
        // reported.
        if (auto *printer = Supports<IFiscalPrinterIntf>(driver)) Call(printer);
    } catch (const std::exception &e) {
        TELException(errorText(e), procedure);
    }
}

// Lets through backspace (8), digits and both decimal signs; setting Key to the null character
// discards any other key. It judges single characters, so "1,,2" can still be typed, and the form
// of the whole text is tested when the amount is executed.
void TfFiscalPrinterReport::edInOutAmountKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(8) || Key.isDigit() || Key == QLatin1Char('.') || Key == QLatin1Char(',')) return;
    Key = QChar();
}

void TfFiscalPrinterReport::btnFiscalCheckClick(TObject *)
{
    WithPrinter("btnFiscalCheckClick", [](IFiscalPrinterIntf *p) { p->PrintLastFiscalCheck(); });
}

// The report that zeroes the daily totals, as the window's label says. Its neighbour
// btnInfoReportClick prints without zeroing, so the two calls must not be exchanged.
void TfFiscalPrinterReport::btnAccountReportClick(TObject *)
{
    WithPrinter("btnAccountReportClick", [](IFiscalPrinterIntf *p) { p->PrintDayReportWithAnnul(); });
}

void TfFiscalPrinterReport::btnInfoReportClick(TObject *)
{
    WithPrinter("btnInfoReportClick", [](IFiscalPrinterIntf *p) { p->PrintDayReportWithoutAnnul(); });
}

// Turns the typed text into a signed amount and passes it to the driver. Empty text and zero end
// without a message; text in the wrong form gets one.
void TfFiscalPrinterReport::btnInOutAmountExecuteClick(TObject *)
{
    // The amount as typed: a decimal comma or point; a text that is no amount is told and nothing is printed.
    const QString text = edInOutAmount->Text().trimmed();
    if (text.isEmpty()) return;
    QString decimal = text;
    decimal.replace(QLatin1Char(','), QLatin1Char('.'));
    // Accepts 1 to 12 digits with an optional point and up to two decimals, or a point followed by
    // one or two digits: "12,50", "12." and ",5" pass. "1,234.50" becomes "1.234.50" and fails, as
    // do "1.234", a lone point and a minus sign; the direction comes from the radio buttons alone.
    static const QRegularExpression amountForm(QStringLiteral("^\\d{1,12}(\\.\\d{0,2})?$|^\\.\\d{1,2}$"));
    bool ok = amountForm.match(decimal).hasMatch();
    const double amount = ok ? decimal.toDouble(&ok) : 0;
    if (!ok || !std::isfinite(amount)) {
        MessageDlg(QStringLiteral("Сумата \"%1\" не е число (до два знака след десетичната запетая).").arg(text),
                   mtError, {mbOK}, 0);
        return;
    }
    // "0" or "0,00" has the right form but moves no money, so the driver isn't called.
    if (amount == 0) return;
    // The sign carries the direction: 12.5 with the pay-in button checked calls CashInOut(12.5),
    // with the pay-out button CashInOut(-12.5).
    WithPrinter("btnInOutAmountExecuteClick",
                [this, amount](IFiscalPrinterIntf *p) { p->CashInOut(rbInAmount->Checked() ? amount : -amount); });
}

void TfFiscalPrinterReport::Button1Click(TObject *)
{
    Close();
}

// ---- the period report ----

CORVAN_DIALOG(TfFiscalPrinterReportWithPeriod,
              "the COM fiscal printer's report screen, opened by the client settings dialog", R"~(
set self Height=470
set Button1 Top=396
set btnHelp Top=396
object lblPeriod: TLabel Left=12 Top=300 Width=490 Height=18 Caption="Информационен отчет"
object bvPeriod: TBevel Left=12 Top=320 Width=490 Height=2
object lblPeriodText: TLabel Left=12 Top=328 Width=230 Height=18 Caption="Печат на финансов отчет за период"
object lblFrom: TLabel Left=12 Top=356 Width=24 Height=18 Caption="От"
object dpStartPeriod: TDateTimePicker Left=40 Top=352 Width=110 Height=24
object lblTo: TLabel Left=158 Top=356 Width=24 Height=18 Caption="до"
object dpEndPeriod: TDateTimePicker Left=186 Top=352 Width=110 Height=24
object pKind: TPanel Left=304 Top=328 Width=100 Height=52
object rbtnShortReport: TRadioButton in pKind Left=0 Top=2 Width=96 Height=22 Caption="Съкратен" Checked=true
object rbtnDetailReport: TRadioButton in pKind Left=0 Top=26 Width=96 Height=22 Caption="Детайлен"
object btnInfoReportByPeriod: TButton Left=410 Top=340 Width=92 Height=28 Caption="Печат"
on btnInfoReportByPeriod.OnClick btnInfoReportByPeriodClick
)~",
              {SCREEN_HANDLER(TfFiscalPrinterReportWithPeriod, FormCreate),
               SCREEN_HANDLER(TfFiscalPrinterReportWithPeriod, btnInfoReportByPeriodClick)});

void TfFiscalPrinterReportWithPeriod::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    InitPeriod();
    TuneComponentGroups(this);
}

// Proposes a whole calendar month. Before the 15th it is the previous month, from the 15th on the
// current one: 10 March 2024 gives 1 to 29 February 2024, and 15 March gives 1 to 31 March.
void TfFiscalPrinterReportWithPeriod::InitPeriod()
{
    const TDateTime today = Date();
    int y = YearOf(today), m = MonthOf(today);
    if (DayOf(today) < 15) {
        // Stepping back from January gives month 0, which is turned into December of the year
        // before: 5 January 2024 proposes 1 to 31 December 2023.
        if (--m == 0) {
            m = 12;
            --y;
        }
    }
    dpStartPeriod->SetDate(EncodeDate(y, m, 1));
    // The last day is calculated from year and month, so leap years are covered; the year must
    // already be corrected at this point.
    dpEndPeriod->SetDate(EncodeDate(y, m, DaysInAMonth(y, m)));
}

void TfFiscalPrinterReportWithPeriod::btnInfoReportByPeriodClick(TObject *)
{
    // DateOf cuts off a time of day the pickers may hold, so the driver gets whole dates. The
    // radio buttons choose between the detailed and the short form.
    WithPrinter("btnInfoReportByPeriodClick", [this](IFiscalPrinterIntf *p) {
        p->PrintReportByPeriod(DateOf(dpStartPeriod->Date()), DateOf(dpEndPeriod->Date()),
                               rbtnDetailReport->Checked() ? fprtDetail : fprtSimple);
    });
}

// ---- the month and year report ----

CORVAN_DIALOG(TfFiscalPrinterReportDatecsMP55,
              "the file-drop fiscal printer's report screen, opened by the client settings dialog", R"~(
set self Height=470
set Button1 Top=396
set btnHelp Top=396
object lblPeriod: TLabel Left=12 Top=300 Width=490 Height=18 Caption="Информационен отчет"
object bvPeriod: TBevel Left=12 Top=320 Width=490 Height=2
object pKind: TPanel Left=12 Top=328 Width=100 Height=52
object rbtnShortReport: TRadioButton in pKind Left=0 Top=2 Width=96 Height=22 Caption="Съкратен" Checked=true
object rbtnDetailReport: TRadioButton in pKind Left=0 Top=26 Width=96 Height=22 Caption="Детайлен"
object lblYear: TLabel Left=120 Top=332 Width=50 Height=18 Caption="Година"
object eYear: TSpinEdit Left=176 Top=328 Width=80 Height=24 MinValue=2000 MaxValue=2100
object lblMonth: TLabel Left=120 Top=360 Width=50 Height=18 Caption="Месец"
object cbMonths: TComboBox Left=176 Top=356 Width=120 Height=24 \
    Items=" януари| февруари| март| април| май| юни| юли| август| септември| октомври| ноември| декември"
object lblMonthReport: TLabel Left=304 Top=332 Width=60 Height=18 Caption="Месечен"
object btnMonthReport: TButton Left=410 Top=326 Width=92 Height=26 Caption="Печат"
object lblYearReport: TLabel Left=304 Top=362 Width=60 Height=18 Caption="Годишен"
object btnYearReport: TButton Left=410 Top=356 Width=92 Height=26 Caption="Печат"
on btnMonthReport.OnClick btnMonthReportClick
on btnYearReport.OnClick btnYearReportClick
)~",
              {SCREEN_HANDLER(TfFiscalPrinterReportDatecsMP55, FormCreate),
               SCREEN_HANDLER(TfFiscalPrinterReportDatecsMP55, btnMonthReportClick),
               SCREEN_HANDLER(TfFiscalPrinterReportDatecsMP55, btnYearReportClick)});

// Preselects the month before the current one, together with its year, so in January the year
// shown is last year's.
void TfFiscalPrinterReportDatecsMP55::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    // With this style the user can only pick from the list, not type. The month handler depends on
    // it, because it looks the box's text up among the items.
    cbMonths->SetStyle(csDropDownList);
    const TDateTime m = GetPeviousMonth(Date());
    // The items start with January at index 0, so the month number less one is the index: February
    // gives 1.
    cbMonths->SetItemIndex(MonthOf(m) - 1);
    eYear->SetValue(YearOf(m));
    TuneComponentGroups(this);
}

// First day of the month before the given date. 31 March 2024 gives 1 February 2024, with no
// trouble from a missing day 31; any day in January 2024 gives 1 December 2023.
TDateTime TfFiscalPrinterReportDatecsMP55::GetPeviousMonth(TDateTime Date)
{
    int y = YearOf(Date), m = MonthOf(Date) - 1;
    if (m == 0) {
        m = 12;
        --y;
    }
    return EncodeDate(y, m, 1);
}

void TfFiscalPrinterReportDatecsMP55::btnMonthReportClick(TObject *)
{
    WithPrinter("btnMonthReportClick", [this](IFiscalPrinterIntf *p) {
        const int year = eYear->Value();
        // The reverse of the preselection: the item's position plus one is the month number, so
        // December at index 11 gives 12. The items must stay in calendar order.
        const int month = cbMonths->Items()->IndexOf(cbMonths->Text()) + 1;
        // The chosen month travels in the second date, while the first is 1 January of the year
        // whatever the month: March 2024 is sent as 1 January 2024 and 1 March 2024.
        p->PrintReportByPeriod(EncodeDate(year, 1, 1), EncodeDate(year, month, 1),
                               rbtnDetailReport->Checked() ? fprtDetail : fprtSimple);
    });
}

void TfFiscalPrinterReportDatecsMP55::btnYearReportClick(TObject *)
{
    WithPrinter("btnYearReportClick", [this](IFiscalPrinterIntf *p) {
        // A zero second date is what sets the year request apart from the month request, which
        // passes a real date there; only the year of the first date varies.
        p->PrintReportByPeriod(EncodeDate(eYear->Value(), 1, 1), TDateTime(0),
                               rbtnDetailReport->Checked() ? fprtDetail : fprtSimple);
    });
}
