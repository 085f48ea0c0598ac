/*
 * Runs the dealer settings card, whose values live in two places: most are fields of cdsMaster,
 * while the card-reader folder, the A2A address, port and dealer id and the parts-catalogue folder
 * are kept in the workstation's INI file. The INI values are read into plain edits on show, on
 * each page change and after a save, and a change by the user puts the dataset into edit so that
 * the card counts as changed. Saving runs the base class first and then writes the INI section.
 * The card also tests the A2A connection with the values in the edits, and loads, exports and
 * clears the logo held in the DealerLogo field. The screen text at the end builds the controls and
 * binds them to these methods.
 */
#include "dealer/integration/uEdVostrelSettings.h"

#include "dealer/integration/uReadKeyData.h"
#include "dealer/integration/uVostrelDMSUtils.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DirectoryPicker.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

#include <QtCore/QFile>

namespace vostrel {

// Sends one test request and turns the outcome into a text for the user and an error flag. The
// checks run from the transport inwards: stopped, not connected, connected but no data, not an A2A
// answer, and last the return code. A later check relies on the earlier ones having passed.
TA2ATestResult TestA2AConnection(const QString &Host, const QString &Port, const QString &DealerId, int WaitMs,
                                 int ReadTimeoutMs, const std::function<bool()> &Stopped)
{
    const QString connectError = QStringLiteral("Грешка при свързване с A2A сървър");
    const QString notAdded = QStringLiteral("IP адресът ви не е добавен в A2A сървъра!");
    const QString notA2A = QStringLiteral("На този адрес и порт не отговаря A2A сървър.");
    const TA2AExchange x = RunA2AExchange(Host.trimmed(), Port.trimmed(),
                                          StringToWin1251(BuildQXTRequest(QStringLiteral("1"), DealerId.trimmed())),
                                          ReadTimeoutMs, WaitMs, true, Stopped);
    // An empty text is the sign for a test the user broke off; acTestA2AExecute then shows no
    // message.
    if (x.Stopped) return {};
    if (!x.Connected) return {connectError, true};
    if (x.NoFirstData) return {notAdded, true};
    // Only an A2A envelope's start tag with its return code answers the test: a banner, an HTTP answer or any other
    // text of another service on the port is no A2A server.
    const QString head = QString::fromLatin1(x.Head).trimmed().toLower();
    // The blank after a2a keeps out longer tag names that merely begin the same way, and an
    // incomplete head is refused even if its start looks right.
    if (!x.HeadComplete || !head.startsWith(QLatin1String("<a2a ")) || !head.contains(QLatin1String("returncode=\"")))
        return {notA2A, true};
    // This code and the next are matched without a closing quote, so text after the four digits
    // does not matter. Success further down needs exactly 0000 between its quotes.
    if (head.contains(QLatin1String("returncode=\"0105")))
        return {QStringLiteral("Неправилно настроено Id на дилър в корван!"), true};
    if (head.contains(QLatin1String("returncode=\"0201")))
        return {QStringLiteral("Несъответствие между Id на дилър в корван и A2A !"), true};
    if (!head.contains(QLatin1String("returncode=\"0000\"")))
        return {QStringLiteral("A2A сървърът отказа заявката (%1).")
                    .arg(head.section(QLatin1String("returncode=\""), 1).section(QLatin1Char('"'), 0, 0)),
                true};
    return {QStringLiteral("Връзката е успешна"), false};
}

}   // namespace vostrel

namespace {

// The order is tied to the edits arrays in GetForeignIntfSettings and acSaveExecute, which pair
// key and edit by index: 3 is Dealer_Id and edDealerID. A key added or moved here needs the same
// change in both arrays and in their loop limit of 5.
const char *const kIniKeys[] = {"CardReaderPath", "A2AServerIp", "A2AServerPort", "Dealer_Id", "MirthexExePath"};
// The parts-catalogue folder is read by later screens under this name too.
const QString kPartsCatalogueOtherKey = QStringLiteral("DialtrexExePath");

// An Exception carries its message as a QString already; for other exceptions the bytes of what()
// are read as UTF-8.
QString errorText(const std::exception &e)
{
    const auto *x = dynamic_cast<const Exception *>(&e);
    return x ? x->Message() : QString::fromUtf8(e.what());
}

}   // namespace

TfEdVostrelSettings::~TfEdVostrelSettings() = default;

// Fills the five edits from the INI section, overwriting whatever was typed and not saved. A
// section that cannot be read is logged and leaves the edits empty.
void TfEdVostrelSettings::GetForeignIntfSettings()
{
    // SetText can fire OnChange, and edForeignChange must not take this loading for the user's
    // typing. The flag therefore has to stay set until the last edit is filled.
    pblIsLoadFromINI = true;
    TStringList dms;
    try {
        GetSectionFromIni(CorvanClientINIFileName, vostrel::kDmsSection, dms);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdVostrelSettings.GetForeignIntfSettings"));
        // Drops lines that may have been read before the failure, so the edits do not show half a
        // section.
        dms.Clear();
    }
    TEdit *edits[] = {edCardReaderFolder, edA2AServerIp, edA2AServerPort, edDealerID, edMirthexExePath};
    for (int i = 0; i < 5; ++i) edits[i]->SetText(dms.Values(QLatin1String(kIniKeys[i])));
    pblIsLoadFromINI = false;
}

void TfEdVostrelSettings::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    GetForeignIntfSettings();
    showLogo();
}

void TfEdVostrelSettings::pcMasterChange(TObject *Sender)
{
    // The reload after the base handler means that INI values typed and not saved are lost on
    // every page change: BG00017 turns back into the stored BG0001. The dataset stays in edit all
    // the same.
    TfBaseEditMaster::pcMasterChange(Sender);
    GetForeignIntfSettings();
}

void TfEdVostrelSettings::acSaveExecute(TObject *Sender)
{
    // The dataset is saved first, so an exception that leaves the base method also keeps the INI
    // section from being written.
    TfBaseEditMaster::acSaveExecute(Sender);
    TStringList dms;
    TEdit *edits[] = {edCardReaderFolder, edA2AServerIp, edA2AServerPort, edDealerID, edMirthexExePath};
    // Builds lines such as Dealer_Id=BG0001, the form in which GetForeignIntfSettings looks them
    // up again by key.
    for (int i = 0; i < 5; ++i) dms.Add(QLatin1String(kIniKeys[i]) + QLatin1Char('=') + edits[i]->Text());
    // The same folder goes out under a second key, six lines in all; with only one of them
    // written, the two readers could see different folders.
    dms.Add(kPartsCatalogueOtherKey + QLatin1Char('=') + edMirthexExePath->Text());
    try {
        SaveSectionToIni(CorvanClientINIFileName, vostrel::kDmsSection, dms);
    } catch (const std::exception &e) {
        // A failed write is only logged here. The reload below then puts the values that are
        // really stored back into the edits, so the user sees that the typed ones were not kept.
        TELException(errorText(e), QStringLiteral("TfEdVostrelSettings.acSaveExecute"));
    }
    GetForeignIntfSettings();
}

// These edits are bound to no dataset field, so typing alone would leave the card unchanged in the
// eyes of the base class. Putting cdsMaster into edit makes it count as changed; loading from the
// INI file and a closed dataset are passed over.
void TfEdVostrelSettings::edForeignChange(TObject *)
{
    if (pblIsLoadFromINI || !cdsMaster || !cdsMaster->Active()) return;
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
}

// Tests what stands in the edits now, saved or not; only the read timeout comes from the stored
// section. The result's text stays in strA2ATest as well as being shown.
void TfEdVostrelSettings::acTestA2AExecute(TObject *)
{
    // Cleared first, so a test that is broken off or throws does not leave the previous result
    // behind.
    strA2ATest.clear();
    try {
        TStringList dms;
        try {
            GetSectionFromIni(CorvanClientINIFileName, vostrel::kDmsSection, dms);
        } catch (...) {
            // An unreadable section does not stop the test; the timeout is then worked out from an
            // empty list.
            dms.Clear();
        }
        // The user's cancel: the card closed (its close button, Esc) while the gateway is waited for.
        TWeak<TfEdVostrelSettings> self(this);
        // The 2000 is the wait in milliseconds, passed apart from the read timeout. The last
        // argument is asked during the exchange and stops it once the card is destroyed or hidden.
        const vostrel::TA2ATestResult r =
            vostrel::TestA2AConnection(edA2AServerIp->Text(), edA2AServerPort->Text(), edDealerID->Text(), 2000,
                                       vostrel::A2AReadTimeoutMs(dms), [self] { return !self || !self->Visible(); });
        // The card may have been destroyed during the wait, so this check must come before any
        // member is touched, strA2ATest included.
        if (!self) return;
        strA2ATest = r.Text;
        if (r.Text.isEmpty()) return;
        if (r.Error) {
            TELException(r.Text, QStringLiteral("TfEdVostrelSettings.acTestA2A"));
            MessageDlgEx(r.Text, mtError, MsgButtons({mbOK}), 0);
        } else {
            MessageDlgEx(r.Text, mtInformation, MsgButtons({mbOK}), 0);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdVostrelSettings.acTestA2A"));
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), 0);
    }
}

// Stores the card-reader folder at once, without the card's save, and into the client INI file.
// Only this one key is handed over, so changes in the other edits are not written by it.
void TfEdVostrelSettings::btnImportRegistryClick(TObject *)
{
    const QString folder = edCardReaderFolder->Text().trimmed();
    // Refuses an empty text and anything of up to two characters after trimming: "C:" has 2 and is
    // turned away, "C:\" has 3 and passes. Whether the folder exists is not checked.
    if (folder.size() <= 2) {
        ShowMessage(QStringLiteral("Въведете път към папка"));
        return;
    }
    TStringList dms;
    dms.Add(keycard::kIniKey + QLatin1Char('=') + keycard::WithTrailingSeparator(folder));
    try {
        SaveSectionToIni(CorvanClientINIFileName, vostrel::kDmsSection, dms);
        ShowMessage(QStringLiteral("Папката на карточетеца е записана в настройките на работното място: %1")
                        .arg(keycard::WithTrailingSeparator(folder)));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdVostrelSettings.btnImportRegistryClick"));
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), 0);
    }
}

// Lets the user pick a folder for the given edit. dir goes in as the starting folder and comes
// back as the choice; on cancel neither the edit nor the dataset changes.
void TfEdVostrelSettings::chooseFolder(TEdit *Edit)
{
    QString dir = Edit->Text().trimmed();
    if (dir.isEmpty()) dir = QStringLiteral("/");
    if (!PickDirectory(QStringLiteral("Изберете папка"), QStringLiteral("Избор"), dir)) return;
    // Done before the text is set, so the card counts as changed even when the same folder is
    // picked again and the text stays equal.
    if (cdsMaster && cdsMaster->Active() && cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert)
        cdsMaster->Edit();
    Edit->SetText(dir);
}

void TfEdVostrelSettings::btnLocalDirClick(TObject *)
{
    chooseFolder(edCardReaderFolder);
}

void TfEdVostrelSettings::btnMirthexDirClick(TObject *)
{
    chooseFolder(edMirthexExePath);
}

// Brings the image in line with the DealerLogo field. With a closed dataset, no such field or a
// null value the image is cleared, so that a former logo does not stay on view.
void TfEdVostrelSettings::showLogo()
{
    if (!imgDealerLogo) return;
    TField *f = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("DealerLogo")) : nullptr;
    if (f && !f->IsNull())
        imgDealerLogo->SetPictureData(f->AsBytes());
    else
        imgDealerLogo->Clear();
}

void TfEdVostrelSettings::cdsMasterAfterScrollLogo(TDataSet *)
{
    // The image is a plain TImage without a data source, so a move to another record has to
    // refresh it by hand.
    showLogo();
}

// Takes the chosen file's bytes into the DealerLogo field as they are, without converting them.
// They reach the database only when the card is saved.
void TfEdVostrelSettings::acDealerLogoLoadExecute(TObject *)
{
    TFileDialogRequest request;
    request.Filter =
        QStringLiteral("ALL(*.jpeg, *.jpg, *.ico, *.bmp, *.wmf, *.emf)|*.jpeg;*.jpg;*.ico;*.bmp;*.wmf;*.wmf;*.emf;"
                       "|JPEG(*.jpeg, *.jpg)|*.jpeg;*.jpg|ICO(*.ico)|*.ico|BMP(*.bmp)|*.bmp|WMF(*.wmf)|*.wmf"
                       "|EMF(*.emf)|*.emf");
    if (!UIService()->OpenFileDialog(request)) return;
    QFile f(request.FileName);
    // The file is opened before the dataset is touched, so an unreadable file is reported and
    // leaves the card unchanged.
    if (!f.open(QIODevice::ReadOnly)) {
        MessageDlgEx(QStringLiteral("Файлът %1 не може да бъде прочетен: %2").arg(request.FileName, f.errorString()),
                     mtError, MsgButtons({mbOK}), 0);
        return;
    }
    const QByteArray bytes = f.readAll();
    // A field can be assigned only while its record is in edit or insert, and calling Edit in
    // either state is not needed.
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
    cdsMaster->FieldByName(QStringLiteral("DealerLogo"))->SetAsBytes(bytes);
    showLogo();
}

// Writes the stored bytes to the chosen file without converting them: the jpg extension is only
// the dialog's default and says nothing about the format of the picture inside.
void TfEdVostrelSettings::acDealerLogoExportExecute(TObject *)
{
    try {
        TFileDialogRequest request;
        request.DefaultExt = QStringLiteral("jpg");
        request.Filter = QStringLiteral("Image file (*.jpg)|*.jpg");
        if (!UIService()->SaveFileDialog(request)) return;
        QFile f(request.FileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(QStringLiteral("%1: %2").arg(request.FileName, f.errorString()));
        const QByteArray bytes = cdsMaster->FieldByName(QStringLiteral("DealerLogo"))->AsBytes();
        // A write that falls short, on a full disk for instance, is raised like a failed open, so
        // both end in the same catch and are logged there.
        if (f.write(bytes) != bytes.size())
            throw Exception(QStringLiteral("%1: %2").arg(request.FileName, f.errorString()));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdVostrelSettings.acDealerLogoExportExecute"));
    }
}

void TfEdVostrelSettings::acDealerLogoClearExecute(TObject *)
{
    TField *f = cdsMaster->FieldByName(QStringLiteral("DealerLogo"));
    // With no logo there is nothing to clear, and returning before Edit keeps the card from
    // counting as changed.
    if (f->IsNull()) return;
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
    f->Clear();
    showLogo();
}

// The names in this text tie the screen to the class: an "on" line names a method that must also
// stand in the handler list after the text. The order of the tabs fixes their indexes, so
// tsForeign is page 2, and a tab put before it would shift the index the window test clicks. The
// name edits are placed by hand beside their code fields: a code edit at 240 with width 100 ends
// at 340, and the name starts at 346. The edits of tsForeign that have no DataField are the ones
// filled from the INI file.
CORVAN_SCREEN(TfEdVostrelSettings, R"~(
set self Caption="Настройки на дилърската версия" Width=640 Height=520
object acTestA2A: TAction in AcListBase Caption="Тест А2А/QXT"
object acDealerLogoLoad: TAction in AcListBase Caption="Зареди" Hint="Отвори"
object acDealerLogoExport: TAction in AcListBase Caption="Експорт" Hint="Запази"
object acDealerLogoClear: TAction in AcListBase Caption="Изчисти" Hint="Изтриване"
on acTestA2A.OnExecute acTestA2AExecute
on acDealerLogoLoad.OnExecute acDealerLogoLoadExecute
on acDealerLogoExport.OnExecute acDealerLogoExportExecute
on acDealerLogoClear.OnExecute acDealerLogoClearExecute
dataset cdsMaster
tab pcMaster tsMainData "Основни"
field GlobalLocationNo "Глобален номер на локация" edit ReadOnly=true Left=240
field N_Contragent_Code "Глобален код на контрагент" edit ReadOnly=true Left=240 Width=100
field Supplier_Code "Заявка за автомобил/Доставчик" edit ReadOnly=true Left=240 Width=100
field DocToSupplier_Code "Заявка за автомобил/Тип документ" edit ReadOnly=true Left=240 Width=100
field Quintor_CAR "Quintor Vostrel Account" edit Left=240
field Quintor_PVN "Quintor Pravona Account" edit Left=240
field PromoPointsAccaunt "Счет. сметка за промо точки" edit Left=240
field NormoPrice_VAT "Цена за нормочас с ДДС" number Left=240
object edN_Contragent_Name: TDBEdit in tsMainData DataSource=dsMaster DataField=N_Contragent_Name ReadOnly=true \
    Left=346 Top=34 Width=240 Height=21
object edSupplier_Name: TDBEdit in tsMainData DataSource=dsMaster DataField=Supplier_Name ReadOnly=true \
    Left=346 Top=60 Width=240 Height=21
object edDocToSupplier_Name: TDBEdit in tsMainData DataSource=dsMaster DataField=DocToSupplier_Name ReadOnly=true \
    Left=346 Top=86 Width=240 Height=21
object lblDealerLogo: TLabel in tsMainData Caption="Лого на дилърството" Left=8 Top=220 Width=225 Height=15
object imgDealerLogo: TImage in tsMainData Left=240 Top=220 Width=120 Height=80
object btnLogoLoad: TButton in tsMainData Action=acDealerLogoLoad Left=370 Top=220 Width=90 Height=25
object btnLogoExport: TButton in tsMainData Action=acDealerLogoExport Left=370 Top=248 Width=90 Height=25
object btnLogoClear: TButton in tsMainData Action=acDealerLogoClear Left=370 Top=276 Width=90 Height=25
tab pcMaster tsSeries "Числени Серии"
field VehicleRequsetSeries_Id "Серия заявки автомобили" edit ReadOnly=true
field WarrantyClaimSeries_Id "Серия Warranty Claim" edit ReadOnly=true
field VehConfigSeries_Id "Серия Конфигуратор" edit ReadOnly=true
field ReclamationSeries_Id "Серия Рекламации" edit ReadOnly=true
field TestDriveSerie_Id "Серия Тест Драйв" edit ReadOnly=true
field PreliminarySeries_id "Серия за предварителна серв. пор." edit ReadOnly=true
field CarInspectionSerie_Id "Серия свидетелство за преглед" edit ReadOnly=true
field MainServiceOrderSerie_Id "Серия сервизни поръчки Вострел/Келмар" edit ReadOnly=true
tab pcMaster tsForeign "Външни интерфейси"
field MyVostrelLoginURL "MyVostrelLoginURL" edit ReadOnly=true Width=320
field ORZURL "ORZURL" edit ReadOnly=true Width=320
object lbCardReaderFolder: TLabel in tsForeign Caption="lbCardReaderFolder" Left=8 Top=70 Width=155 Height=15
object edCardReaderFolder: TEdit in tsForeign Left=170 Top=67 Width=260 Height=21
object btnLocalDir: TButton in tsForeign Caption="..." Left=434 Top=66 Width=28 Height=23
object btnImportRegistry: TButton in tsForeign Caption="Запиши в регистрите" Left=466 Top=66 Width=150 Height=23
object lbA2AServerIp: TLabel in tsForeign Caption="lbA2AServerIp" Left=8 Top=96 Width=155 Height=15
object edA2AServerIp: TEdit in tsForeign Left=170 Top=93 Width=200 Height=21
object lbA2AServerPort: TLabel in tsForeign Caption="lbA2AServerPort" Left=8 Top=122 Width=155 Height=15
object edA2AServerPort: TEdit in tsForeign Left=170 Top=119 Width=80 Height=21
object lbDealerID: TLabel in tsForeign Caption="lbDealerID" Left=8 Top=148 Width=155 Height=15
object edDealerID: TEdit in tsForeign Left=170 Top=145 Width=120 Height=21
object btnTestA2A: TButton in tsForeign Action=acTestA2A Left=300 Top=144 Width=130 Height=23
object lbMirthexExePath: TLabel in tsForeign Caption="lbMirthexExePath" Left=8 Top=174 Width=155 Height=15
object edMirthexExePath: TEdit in tsForeign Left=170 Top=171 Width=260 Height=21
object btnMirthexDir: TButton in tsForeign Caption="..." Left=434 Top=170 Width=28 Height=23
on edCardReaderFolder.OnChange edForeignChange
on edA2AServerIp.OnChange edForeignChange
on edA2AServerPort.OnChange edForeignChange
on edDealerID.OnChange edForeignChange
on edMirthexExePath.OnChange edForeignChange
on btnImportRegistry.OnClick btnImportRegistryClick
on btnLocalDir.OnClick btnLocalDirClick
on btnMirthexDir.OnClick btnMirthexDirClick
tab pcMaster tsOther "Други"
field N1Descr "N1Descr" memo
field NoN1Descr "NoN1Descr" memo
section "My Vostrel"
field MyVostrelEmail1 "MyVostrelEmail1" edit ReadOnly=true
field MyVostrelEmail2 "MyVostrelEmail2" edit ReadOnly=true
section "Pelvadrum"
field PelvadrumURL "PelvadrumURL" edit ReadOnly=true Width=320
tab pcMaster tsOfferTexts "Текстове за оферти"
field TermsAndCond "TermsAndCond" memo
field Text1 "Text1" memo
field Text2 "Text2" memo
field Text4 "Text4" memo
)~",
              {SCREEN_HANDLER(TfEdVostrelSettings, acTestA2AExecute),
               SCREEN_HANDLER(TfEdVostrelSettings, acDealerLogoLoadExecute),
               SCREEN_HANDLER(TfEdVostrelSettings, acDealerLogoExportExecute),
               SCREEN_HANDLER(TfEdVostrelSettings, acDealerLogoClearExecute),
               SCREEN_HANDLER(TfEdVostrelSettings, edForeignChange),
               SCREEN_HANDLER(TfEdVostrelSettings, btnImportRegistryClick),
               SCREEN_HANDLER(TfEdVostrelSettings, btnLocalDirClick),
               SCREEN_HANDLER(TfEdVostrelSettings, btnMirthexDirClick)});
