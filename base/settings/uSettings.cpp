/*
 * Implements the client settings dialog, which loads the workstation's INI sections and the user's
 * settings document into five pages of controls and writes them back on Ok. FormCreate calls
 * LoadSettings to fill the pages; btnOKClick checks the port and calls SaveSettings, which writes
 * just the connection page when Set_OnlyConnectionSettings has limited the dialog. prPrinterData
 * holds the dialog's own copy of the three fiscal printer slots, while picking a device or
 * provider replaces the running driver object in LocalData or the data module at once, ahead of
 * Ok. m_loading keeps change handlers quiet while code fills the controls.
 * ShowConnectionSettingsDialog runs the same dialog before the login and is reached through a hook
 * set in Initialization.
 */
#include "base/settings/uSettings.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/ConnectionSettingsDialog.h"
#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/SessionTexts.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uFiscalPrinterByMethod.h"
#include "base/forms/DeviceFactories.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/HelpTopics.h"
#include "base/forms/Packages.h"
#include "base/settings/uSelectForm.h"
#include "base/utils/ueDocumentFactory.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIniNames.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SQLConnection.h"
#include "platform/report/ReportPrinters.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/InstalledFonts.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvStyles.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

#include <QtXml/QDomDocument>

using namespace CorvanIni;

namespace {

const QString kProcCreate = QStringLiteral("uSettings.FormCreate");
const QString kProcOK = QStringLiteral("uSettings.btnOKClick");

QString errorText(const std::exception &e)
{
    return ErrorMessageOf(e);
}

// Runs body; a failure is logged under procName and goes no further.
template <class F> void logged(const QString &procName, F &&body)
{
    // EAbort ends the body without a log entry, so its handler stands ahead of the general one,
    // which would log it.
    try {
        body();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(errorText(e), procName);
    }
}

TStringList iniSection(const QString &section)
{
    // Nothing is kept between calls, so a caller gets the section as it stands at that moment. A
    // section without lines comes back with Count() 0, which the device handlers take to mean "not
    // configured yet".
    TStringList lines;
    GetSectionFromIni(CorvanClientINIFileName, section, lines);
    return lines;
}

QStringList linesOf(const TStringList &list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list.Strings(i);
    return out;
}

// The value of the first line of the section, or empty.
QString firstValue(const TStringList &section)
{
    if (section.Count() == 0) return QString();
    return section.ValueFromIndex(0);
}

IMainFormIntf *mainWindow()
{
    // Gives null both when there is no main form and when it does not offer IMainFormIntf, so
    // callers test the result before using it.
    TCustomForm *main = Application()->MainForm();
    return main ? Supports<IMainFormIntf>(main) : nullptr;
}

// Frees a dialog made for one modal showing once the caller is done with it (unless it went already).
template <class T> struct TFreeAfter {
    // A reference, not a copy: the TWeak has to be declared before the guard, because locals are
    // destroyed in reverse order and the destructor still reads it. The guard also frees the
    // dialog when an exception leaves the block.
    const TWeak<T> &form;
    ~TFreeAfter()
    {
        if (T *f = form.get()) f->Free();
    }
};

void freeObject(TComponent *&object)
{
    // The caller's pointer is set to null before Free runs, so code called during the destruction
    // finds no driver rather than a half-destroyed one. A null pointer is accepted.
    TComponent *o = object;
    object = nullptr;
    if (o) o->Free();
}

// One fiscal printer driver: key looks up its class name in the message texts, fallback is the
// name used without a data module, and the two numbers are the FormIDs of its settings and report
// screens. Drivers may share screens; openDeviceScreen passes the class name along to tell them
// apart.
struct TDeviceScreens {
    const char *key;
    const char *fallback;
    int settings;
    int reports;
};
// The first row whose name matches wins in FiscalPrinterScreen. isAccent refers to the last row by
// its index 7, so inserting or reordering rows means changing that index too.
const TDeviceScreens kDeviceScreens[] = {
    {"c_DatecsType", "TFPDatecs", 116, 2810},
    {"c_Datecs8Type", "TFPDatecs8", 116, 2810},
    {"c_EltradeType", "TFPEltrade", 117, 2812},
    {"c_DatecsMP55", "TFPDatecsMP55", 117, 2812},
    {"c_DaisyMicroC", "TFPDaisyMicroC", 117, 2812},
    {"c_DatecsFP600", "TFPDatecsFP600", 117, 2812},
    {"c_Zeka", "TFPZeka", 3750, 118},
    {"c_Accent", "TPFAccent", 117, 2812},
};

QString typeText(const TDeviceScreens &row)
{
    // The fallback also goes to GetMessageText as the default, so both paths work from the same
    // built-in name.
    const QString fallback = QString::fromLatin1(row.fallback);
    return DM ? DM->GetMessageText(QString::fromLatin1(row.key), fallback) : fallback;
}

bool isAccent(const QString &DriverClass)
{
    return DriverClass == typeText(kDeviceScreens[7]);
}

const QString kWindowsAuthentication = val_WindowsAuthentication;

// The number of a text, or fallback.
int numberOr(const QString &text, int fallback)
{
    // Blanks around the number are dropped: " 2030 " gives 2030. Empty text, "20a" or a number too
    // large for an int gives the fallback.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// The position in this list is what the file stores under key_DPI: 0 for the default, 1 for 125%,
// up to 3 for 175%. Reordering the names would change the meaning of values already saved.
const char *const kDpiNames[] = {"По подразбиране", "125%", "150%", "175%"};
// The font-size change (points added to every screen's fonts) the screens' layouts stand: their captions and fields
// stay readable and within their places from two points smaller to four larger.
constexpr int kMinFontStep = -2;
constexpr int kMaxFontStep = 4;
const char *const kFontNames[] = {"Segoe UI",    "Arial",       "Tahoma",          "Verdana",  "Times New Roman",
                                  "Courier New", "DejaVu Sans", "Liberation Sans", "Noto Sans"};

}

// ---- construction ----------------------------------------------------------------------------------------------

TfSettings::TfSettings(TComponent *AOwner) : TfBaseCommon(AOwner)
{
    buildControls();
}

TfSettings::~TfSettings()
{
    // These three combo boxes carry TIdStore objects beside their texts, which have to be deleted
    // by hand; the dialog's other combo boxes are filled with plain strings.
    for (TComboBox *c : {cbxFiscalPrinter, cbxPaintsMix, cbxeDocProvider}) clearItems(c);
}

void TfSettings::buildControls()
{
    SetName(QStringLiteral("fSettings"));
    SetCaption(QStringLiteral("Настройки"));
    SetBorderStyle(bsDialog);
    // Lets FormKeyDown see a key before the focused control does, which its handling of Escape
    // depends on.
    SetKeyPreview(true);
    SetBounds(0, 0, 560, 470);

    // Returns the control with its own type, so creation, placing and assignment fit in one
    // expression. Captions are UTF-8 because they hold Cyrillic text; a null caption leaves the
    // control's caption alone.
    auto make = [this](auto *control, const char *name, TWinControl *parent, int l, int t, int w, int h,
                       const char *caption = nullptr) {
        control->SetName(QString::fromLatin1(name));
        control->SetParent(parent);
        control->SetBounds(l, t, w, h);
        if (caption) control->SetCaption(QString::fromUtf8(caption));
        return control;
    };

    pButtons = make(new TPanel(this), "pButtons", this, 0, 0, 560, 44);
    pButtons->SetAlign(alBottom);
    pButtons->SetCaption(QString());
    pcSettings = make(new TAdvOfficePager(this), "pcSettings", this, 0, 0, 560, 420);
    pcSettings->SetAlign(alClient);
    // Pages take their index from the order of these calls. The connection page comes first, which
    // is why FormCreate can activate index 0.
    auto page = [&](const char *name, const char *caption) {
        auto *p = new TAdvOfficePage(this);
        p->SetName(QString::fromLatin1(name));
        p->SetPageControl(pcSettings);
        p->SetCaption(QString::fromUtf8(caption));
        return p;
    };
    tsConnection = page("tsConnection", "Връзка");
    tsForms = page("tsForms", "Форми");
    tsDevices = page("tsDevices", "Периферия");
    tsExport = page("tsExport", "Export");
    tseDocuments = page("tseDocuments", "еФактури");

    alSettings = new TActionList(this);
    alSettings->SetName(QStringLiteral("alSettings"));
    acHelp = new TAction(this);
    acHelp->SetName(QStringLiteral("acHelp"));
    acHelp->SetActionList(alSettings);
    acHelp->SetCaption(QStringLiteral("Помощ"));
    acHelp->SetShortCut(ShortCut(VK_F1, 0));
    acHelp->OnExecute = TNotifyEvent(this, &TfSettings::acHelpExecute);

    btnOK = make(new TButton(this), "btnOK", pButtons, 250, 8, 94, 28, "Ok");
    btnOK->SetDefault(true);
    btnCancel = make(new TButton(this), "btnCancel", pButtons, 350, 8, 94, 28, "Изход");
    btnCancel->SetCancel(true);
    btnHelp = make(new TButton(this), "btnHelp", pButtons, 450, 8, 94, 28);
    // No caption was passed to make, since the button takes it from the action. The button and F1
    // both end in acHelpExecute.
    btnHelp->SetAction(acHelp);

    // ---- connection ----
    TWinControl *c = tsConnection;
    // The names of the labels, buttons and radio buttons on this page are also translation keys:
    // SetEnglishCaptions looks for "cap_uSettings_Label21_ENG", for instance. Renaming a control
    // here cuts it off from its text, and it would keep the built-in caption.
    Label21 = make(new TLabel(this), "Label21", c, 16, 12, 300, 18, "Сървър за приложения");
    Label1 = make(new TLabel(this), "Label1", c, 16, 40, 120, 18, "Адрес на сървъра");
    cbServerAddress = make(new TComboBox(this), "cbServerAddress", c, 140, 36, 220, 24);
    Label4 = make(new TLabel(this), "Label4", c, 16, 72, 120, 18, "Порт");
    edPort = make(new TEdit(this), "edPort", c, 140, 68, 80, 24);
    btnTest = make(new TButton(this), "btnTest", c, 370, 36, 80, 26, "Тест");
    Label3 = make(new TLabel(this), "Label3", c, 16, 108, 300, 18, "База данни");
    pConnectionKind = make(new TPanel(this), "pConnectionKind", c, 16, 130, 500, 30);
    pConnectionKind->SetCaption(QString());
    Label25 = make(new TLabel(this), "Label25", pConnectionKind, 4, 6, 160, 18, "Връзка с базата данни");
    rbUseStandart = make(new TRadioButton(this), "rbUseStandart", pConnectionKind, 170, 4, 140, 22, "Подразбран");
    rbUseCustom = make(new TRadioButton(this), "rbUseCustom", pConnectionKind, 320, 4, 160, 22, "Ръчно зададен");
    gbDatabase = make(new TGroupBox(this), "gbDatabase", c, 16, 166, 500, 190, "");
    label29 = make(new TLabel(this), "label29", gbDatabase, 12, 22, 150, 18, "Сървър за бази данни");
    cbDBServerName = make(new TComboBox(this), "cbDBServerName", gbDatabase, 170, 18, 220, 24);
    Label30 = make(new TLabel(this), "Label30", gbDatabase, 12, 52, 150, 18, "Име на базата данни");
    cbDBName = make(new TComboBox(this), "cbDBName", gbDatabase, 170, 48, 220, 24);
    Label26 = make(new TLabel(this), "Label26", gbDatabase, 12, 82, 150, 18, "Автентикация");
    cbAuthentication = make(new TComboBox(this), "cbAuthentication", gbDatabase, 170, 78, 220, 24);
    // A fixed list keeps the text equal to one of the two entries. cbAuthenticationChange goes by
    // the index and GetConnectionString by the text, and both need to agree.
    cbAuthentication->SetStyle(csDropDownList);
    lUser = make(new TLabel(this), "lUser", gbDatabase, 12, 112, 150, 18, "Потребител");
    cbDBLogin = make(new TComboBox(this), "cbDBLogin", gbDatabase, 170, 108, 220, 24);
    lPass = make(new TLabel(this), "lPass", gbDatabase, 12, 142, 150, 18, "Парола");
    edDBPassword = make(new TEdit(this), "edDBPassword", gbDatabase, 170, 138, 220, 24);
    edDBPassword->SetPasswordChar(QChar(0x2022));
    btnBDTest = make(new TButton(this), "btnBDTest", gbDatabase, 400, 18, 80, 26, "Тест");

    // ---- forms ----
    TWinControl *f = tsForms;
    gbIniOptions = make(new TGroupBox(this), "gbIniOptions", f, 12, 8, 250, 196, "Запомняне на настройки");
    int top = 22;
    // Places the check boxes one below another, 28 apart from 22 on. The sixth starts at 162 and
    // ends at 184, within the group's height of 196; a seventh would need a taller group.
    auto option = [&](const char *name, const char *caption) {
        auto *box = make(new TCheckBox(this), name, gbIniOptions, 12, top, 226, 22, caption);
        top += 28;
        return box;
    };
    cbFilter = option("cbFilter", "Филтри");
    cbSortOrder = option("cbSortOrder", "Сортиране");
    cbGrids = option("cbGrids", "Свойства на таблици");
    cbFormSize = option("cbFormSize", "Размер на форми");
    cbApplyColorSettings = option("cbApplyColorSettings", "Оцветяване");
    cbMaximizedWindows = option("cbMaximizedWindows", "Максимизирани прозорци");
    gbDelete = make(new TGroupBox(this), "gbDelete", f, 272, 8, 264, 120, "Изтриване на запазени настройки");
    make(new TLabel(this), "lDelFilter", gbDelete, 12, 26, 150, 18, "Филтри и сортиране");
    btnFilter = make(new TButton(this), "btnFilter", gbDelete, 170, 22, 80, 26, "Изтрий");
    make(new TLabel(this), "lDelGrids", gbDelete, 12, 56, 150, 18, "Свойства на таблици");
    btnGrids = make(new TButton(this), "btnGrids", gbDelete, 170, 52, 80, 26, "Изтрий");
    make(new TLabel(this), "lDelForms", gbDelete, 12, 86, 150, 18, "Размер на форми");
    btnForms = make(new TButton(this), "btnForms", gbDelete, 170, 82, 80, 26, "Изтрий");
    gbLook = make(new TGroupBox(this), "gbLook", f, 12, 212, 524, 160, "Изглед");
    make(new TLabel(this), "lSkin", gbLook, 12, 26, 100, 18, "Стил");
    cbSkin = make(new TComboBox(this), "cbSkin", gbLook, 120, 22, 200, 24);
    cbSkin->SetStyle(csDropDownList);
    make(new TLabel(this), "lFontName", gbLook, 12, 56, 100, 18, "Шрифт");
    cbFontName = make(new TComboBox(this), "cbFontName", gbLook, 120, 52, 200, 24);
    make(new TLabel(this), "lFontSize", gbLook, 330, 56, 60, 18, "Размер");
    edFontSize = make(new TEdit(this), "edFontSize", gbLook, 400, 52, 60, 24);
    make(new TLabel(this), "lDPI", gbLook, 12, 86, 100, 18, "Мащаб");
    cbDPI = make(new TComboBox(this), "cbDPI", gbLook, 120, 82, 200, 24);
    cbDPI->SetStyle(csDropDownList);
    for (const char *name : kDpiNames) cbDPI->Items()->Add(QString::fromUtf8(name));
    cbTablet = make(new TCheckBox(this), "cbTablet", gbLook, 120, 114, 200, 22, "Таблет");

    // ---- devices ----
    TWinControl *d = tsDevices;
    gbFiscalPrinter = make(new TGroupBox(this), "gbFiscalPrinter", d, 12, 8, 524, 110, "Фискален принтер");
    btnFiscalPrinter1 = make(new TButton(this), "btnFiscalPrinter1", gbFiscalPrinter, 12, 22, 30, 26, "1");
    btnFiscalPrinter2 = make(new TButton(this), "btnFiscalPrinter2", gbFiscalPrinter, 46, 22, 30, 26, "2");
    btnFiscalPrinter3 = make(new TButton(this), "btnFiscalPrinter3", gbFiscalPrinter, 80, 22, 30, 26, "3");
    // The tag is the slot number, 1 to 3. The three buttons share one handler, which reads the tag
    // to know which slot was picked.
    btnFiscalPrinter1->SetTag(1);
    btnFiscalPrinter2->SetTag(2);
    btnFiscalPrinter3->SetTag(3);
    cbxFiscalPrinter = make(new TComboBox(this), "cbxFiscalPrinter", gbFiscalPrinter, 120, 22, 220, 24);
    cbxFiscalPrinter->SetStyle(csDropDownList);
    btnFiscalPrintMethodSelect =
        make(new TButton(this), "btnFiscalPrintMethodSelect", gbFiscalPrinter, 346, 22, 30, 26, "$");
    btnFiscalPrintMethodSelect->SetHint(QStringLiteral("Методи на плащане по фискални принтери"));
    btnFiscalPrintMethodSelect->SetShowHint(true);
    cbPrintDublicate =
        make(new TCheckBox(this), "cbPrintDublicate", gbFiscalPrinter, 120, 56, 200, 22, "Печати дубликат");
    btnFiscalSettings = make(new TButton(this), "btnFiscalSettings", gbFiscalPrinter, 330, 56, 90, 26, "Настройки");
    btnFiscalPrinterReport =
        make(new TButton(this), "btnFiscalPrinterReport", gbFiscalPrinter, 424, 56, 90, 26, "Отчети");
    make(new TLabel(this), "lTxtPrinter", d, 16, 132, 150, 18, "Текстов принтер");
    cbTxtPrinter = make(new TComboBox(this), "cbTxtPrinter", d, 180, 128, 220, 24);
    make(new TLabel(this), "lLabelPrinter", d, 16, 162, 150, 18, "Принтер за етикети");
    cbLabelPrinter = make(new TComboBox(this), "cbLabelPrinter", d, 180, 158, 220, 24);
    make(new TLabel(this), "lBarcodeStart", d, 16, 192, 160, 18, "Начален символ на баркод");
    edBarcodeStart = make(new TEdit(this), "edBarcodeStart", d, 180, 188, 40, 24);
    // The data module keeps the start symbol as a single character, and SaveDevices takes just the
    // first one of this text.
    edBarcodeStart->SetMaxLength(1);
    make(new TLabel(this), "lMesureBarcode", d, 240, 192, 160, 18, "Цифри за теглови баркод");
    edMesureBarcode = make(new TEdit(this), "edMesureBarcode", d, 410, 188, 60, 24);
    gbPaintsMix = make(new TGroupBox(this), "gbPaintsMix", d, 12, 226, 524, 64, "Смесване на бои");
    cbxPaintsMix = make(new TComboBox(this), "cbxPaintsMix", gbPaintsMix, 12, 24, 300, 24);
    cbxPaintsMix->SetStyle(csDropDownList);
    btnPaintsMIXSettings = make(new TButton(this), "btnPaintsMIXSettings", gbPaintsMix, 330, 22, 90, 26, "Настройки");

    // ---- export ----
    TWinControl *e = tsExport;
    // The kind of export and the separator are two separate choices, each with its own parent
    // control. SaveExportOptions reads the separator buttons just when rbSeparated is ticked here.
    pExportKind = make(new TPanel(this), "pExportKind", e, 12, 8, 524, 30);
    pExportKind->SetCaption(QString());
    rbFixedLength = make(new TRadioButton(this), "rbFixedLength", pExportKind, 4, 4, 200, 22, "Фиксирана дължина");
    rbSeparated =
        make(new TRadioButton(this), "rbSeparated", pExportKind, 210, 4, 300, 22, "С разделетел между полетата");
    gbSeparator = make(new TGroupBox(this), "gbSeparator", e, 12, 44, 524, 84, "Разделител");
    rbTab = make(new TRadioButton(this), "rbTab", gbSeparator, 12, 22, 120, 22, "Табулация");
    rbComma = make(new TRadioButton(this), "rbComma", gbSeparator, 140, 22, 120, 22, "Запетая");
    rbPointComma = make(new TRadioButton(this), "rbPointComma", gbSeparator, 270, 22, 200, 22, "Точка и запетая (;)");
    rbOtherChar = make(new TRadioButton(this), "rbOtherChar", gbSeparator, 12, 52, 120, 22, "Друг символ");
    edSymbol = make(new TEdit(this), "edSymbol", gbSeparator, 140, 50, 40, 24);
    cbExportCaption = make(new TCheckBox(this), "cbExportCaption", e, 16, 136, 240, 22, "Еxport  на заглавие");
    make(new TLabel(this), "lDrob", e, 16, 168, 120, 18, "Дробна част");
    edDrob = make(new TEdit(this), "edDrob", e, 140, 164, 60, 24);
    rgExportComboType = make(new TRadioGroup(this), "rgExportComboType", e, 12, 198, 250, 80, "Полета от падащ тип");
    rgExportComboType->Items()->Add(QStringLiteral("Числа"));
    rgExportComboType->Items()->Add(QStringLiteral("Текст"));
    rgExportFormat = make(new TRadioGroup(this), "rgExportFormat", e, 272, 198, 250, 100, "Еxport Format");
    // The item order is the stored "Dos" value: 0 ANSI, 1 DOS, 2 UTF-8. LoadExportOptions and
    // SaveExportOptions both rely on it.
    rgExportFormat->Items()->Add(QStringLiteral("ANSI"));
    rgExportFormat->Items()->Add(QStringLiteral("DOS"));
    rgExportFormat->Items()->Add(QStringLiteral("UTF-8"));

    // ---- e-documents ----
    make(new TLabel(this), "leDocProvider", tseDocuments, 16, 20, 150, 18, "Доставчик");
    cbxeDocProvider = make(new TComboBox(this), "cbxeDocProvider", tseDocuments, 170, 16, 240, 24);
    btneDocSettings = make(new TButton(this), "btneDocSettings", tseDocuments, 420, 14, 90, 26, "Настройки");

    // ---- events ----
    OnKeyDown = TKeyEvent(this, &TfSettings::FormKeyDown);
    // Handlers are attached after the controls have been made, so no property set above can start
    // a handler that would use a control not yet created.
    btnOK->OnClick = TNotifyEvent(this, &TfSettings::btnOKClick);
    btnCancel->OnClick = TNotifyEvent(this, &TfSettings::btnCancelClick);
    btnTest->OnClick = TNotifyEvent(this, &TfSettings::btnTestClick);
    btnBDTest->OnClick = TNotifyEvent(this, &TfSettings::btnBDTestClick);
    cbAuthentication->OnChange = TNotifyEvent(this, &TfSettings::cbAuthenticationChange);
    rbUseStandart->OnClick = TNotifyEvent(this, &TfSettings::rbUseStandartClick);
    rbUseCustom->OnClick = TNotifyEvent(this, &TfSettings::rbUseCustomClick);
    btnFilter->OnClick = TNotifyEvent(this, &TfSettings::btnFilterClick);
    btnGrids->OnClick = TNotifyEvent(this, &TfSettings::btnGridsClick);
    btnForms->OnClick = TNotifyEvent(this, &TfSettings::btnFormsClick);
    cbSkin->OnChange = TNotifyEvent(this, &TfSettings::AdvFormStyler1Change);
    for (TButton *b : {btnFiscalPrinter1, btnFiscalPrinter2, btnFiscalPrinter3})
        b->OnClick = TNotifyEvent(this, &TfSettings::btnFiscalPrinter1Click);
    cbxFiscalPrinter->OnDropDown = TNotifyEvent(this, &TfSettings::cbxFiscalPrinterDropDown);
    cbxFiscalPrinter->OnChange = TNotifyEvent(this, &TfSettings::cbxFiscalPrinterChange);
    btnFiscalSettings->OnClick = TNotifyEvent(this, &TfSettings::btnFiscalSettingsClick);
    btnFiscalPrinterReport->OnClick = TNotifyEvent(this, &TfSettings::btnFiscalPrinterReportClick);
    cbPrintDublicate->OnClick = TNotifyEvent(this, &TfSettings::cbPrintDublicateClick);
    btnFiscalPrintMethodSelect->OnClick = TNotifyEvent(this, &TfSettings::btnFiscalPrintMethodSelectClick);
    cbxPaintsMix->OnDropDown = TNotifyEvent(this, &TfSettings::cbxPaintsMixDropDown);
    cbxPaintsMix->OnChange = TNotifyEvent(this, &TfSettings::cbxPaintsMixChange);
    btnPaintsMIXSettings->OnClick = TNotifyEvent(this, &TfSettings::btnPaintsMIXSettingsClick);
    cbxeDocProvider->OnChange = TNotifyEvent(this, &TfSettings::cbxeDocProviderChange);
    btneDocSettings->OnClick = TNotifyEvent(this, &TfSettings::btneDocSettingsClick);
    rbFixedLength->OnClick = TNotifyEvent(this, &TfSettings::rbExportKindClick);
    rbSeparated->OnClick = TNotifyEvent(this, &TfSettings::rbExportKindClick);
}

int &TfSettings::TestConnectTimeoutMs()
{
    // One value shared by the whole program. It is returned by reference, so a caller can shorten
    // or lengthen the wait by assigning to the call's result.
    static int ms = 5000;
    return ms;
}

QStringList TfSettings::StyleNames()
{
    // The position is the skin number itself, 0 to 20, so the combo box index can go straight to
    // SetFormStyle and into the file. Number 8 has a name of its own but keeps its place.
    QStringList names;
    for (int i = 0; i <= 20; ++i)
        names << (i == 8 ? QStringLiteral("Системен") : QStringLiteral("Стил ") + QString::number(i));
    return names;
}

// ---- loading ---------------------------------------------------------------------------------------------------

void TfSettings::FormCreate(TObject *Sender)
{
    TfBaseCommon::FormCreate(Sender);
    pcSettings->SetActivePageIndex(0);
    // Has to be set before LoadSettings: LoadDevices reads prPrinterData[prSelectedFPIndex - 1],
    // so the value must already be 1 to 3. slTemp is needed by then as well.
    prSelectedFPIndex = 1;
    slTemp = std::make_unique<TStringList>();
    try {
        // A failure is logged and the dialog still opens, with the controls filled as far as
        // loading got.
        LoadSettings();
    } catch (const std::exception &e) {
        TELException(errorText(e), kProcCreate);
    }
}

void TfSettings::LoadSettings()
{
    // While the flag is set, the change handlers that test it return at once; otherwise filling a
    // combo box could free drivers or open screens.
    m_loading = true;
    // The destructor clears the flag on an exception as well. Without it a failed load would leave
    // those handlers dead for the rest of the dialog's life.
    struct TDone {
        bool &flag;
        ~TDone() { flag = false; }
    } done{m_loading};

    // 1. What the user's screens remember.
    cbFilter->SetChecked(IniOptions.Filter);
    cbSortOrder->SetChecked(IniOptions.SortOrder);
    cbGrids->SetChecked(IniOptions.GridProperties);
    cbFormSize->SetChecked(IniOptions.FormSize);
    cbApplyColorSettings->SetChecked(IniOptions.ApplyColorSettings);
    cbMaximizedWindows->SetChecked(IniOptions.MaximizedWindows);

    // 2. The application server.
    *slTemp = iniSection(sec_Server);
    // At least two lines are expected, the port and the address. With fewer, the fields stay empty
    // instead of showing a default port without a server.
    if (slTemp->Count() > 1) {
        // Port text that is no number is shown as 2030.
        edPort->SetText(QString::number(numberOr(slTemp->Values(key_ServerPort), 2030)));
        GetCbHistoryItemsFromIni(*slTemp, slTemp->Values(key_ServerAddress), hist_ServerAddressIndex, cbServerAddress);
    }

    // 3. The database.
    *slTemp = iniSection(sec_DBServer);
    // The order matters: cbAuthenticationChange takes index 0 to be Windows authentication.
    cbAuthentication->Items()->Clear();
    cbAuthentication->Items()->Add(val_WindowsAuthentication);
    cbAuthentication->Items()->Add(val_SqlServerAuthentication);
    // Fewer than two lines count as a database that was never set up, which selects the standard
    // connection and leaves the fields as they are.
    if (slTemp->Count() < 2) {
        rbUseStandart->SetChecked(true);
    } else {
        // Whatever is not exactly the Windows value, a missing key included, selects SQL Server
        // authentication.
        cbAuthentication->SetItemIndex(slTemp->Values(key_Authentication) == kWindowsAuthentication ? 0 : 1);
        // The counterpart of StrEncode in SaveSettings. Both must use the same format constant, or
        // a saved password no longer reads back.
        edDBPassword->SetText(StrDecode(slTemp->Values(key_Password), c_FormatMIME64));
        GetCbHistoryItemsFromIni(*slTemp, slTemp->Values(key_ServerName), hist_ServerNameIndex, cbDBServerName);
        GetCbHistoryItemsFromIni(*slTemp, slTemp->Values(key_DBName), hist_DBNameIndex, cbDBName);
        GetCbHistoryItemsFromIni(*slTemp, slTemp->Values(key_Login), hist_LoginIndex, cbDBLogin);
        if (numberOr(slTemp->Values(key_CustomConnection), 0) != 0)
            rbUseCustom->SetChecked(true);
        else
            rbUseStandart->SetChecked(true);
    }
    // slTemp still holds the database section here, so this must stay ahead of its next
    // reassignment. The value has no control on the pages; it is kept in lcUseNewUpdater so that
    // SaveSettings can write it back.
    const QString updater = slTemp->Values(key_UseNewUpdater);
    // No system here is older than the one the newer updater needs.
    lcUseNewUpdater = updater.isEmpty() ? true : updater == QLatin1String("1");
    // Brings the login fields and the database group in line with the loaded values directly,
    // without counting on the controls to fire their events.
    cbAuthenticationChange(this);
    gbDatabase->SetVisible(rbUseCustom->Checked());

    // 4. Devices.
    logged(kProcCreate, [&] { LoadDevices(); });
    // 5. Export options.
    logged(kProcCreate, [&] { LoadExportOptions(); });
    // 6. Label printers.
    logged(kProcCreate, [&] {
        // LoadDevices has already put the saved printer into the text. Replacing the items may
        // disturb it, so it is taken out first and put back after, which also keeps a printer that
        // is not installed at present.
        const QString chosen = cbLabelPrinter->Text();
        cbLabelPrinter->Items()->Assign(ReportPrinters().Printers());
        cbLabelPrinter->SetText(chosen);
    });
    // 7. The e-document provider.
    logged(kProcCreate, [&] { LoadeDocuments(); });
    // 8. Look.
    cbSkin->Items()->Assign(StyleNames());
    // The fonts installed on the machine; without a renderer to ask, the usual interface fonts.
    const QStringList installed = InstalledFontFamilies();
    if (!installed.isEmpty())
        cbFontName->Items()->Assign(installed);
    else
        for (const char *name : kFontNames) cbFontName->Items()->Add(QString::fromLatin1(name));
    *slTemp = iniSection(sec_Style);
    const QString font = slTemp->Values(key_FontName);
    // A saved font missing on this machine is added to the list, so that it shows as chosen and Ok
    // does not replace it with another.
    if (!font.isEmpty() && cbFontName->Items()->IndexOf(font) < 0) cbFontName->Items()->Add(font);
    cbFontName->SetText(font);
    if (slTemp->IndexOfName(key_FontSize) >= 0) edFontSize->SetText(slTemp->Values(key_FontSize));
    const int dpi = numberOr(slTemp->Values(key_DPI), 0);
    // A number outside the list falls back to the default: a saved 7 selects index 0, a saved 2
    // selects 150%.
    cbDPI->SetItemIndex(dpi >= 0 && dpi < cbDPI->Items()->Count() ? dpi : 0);
    cbTablet->SetChecked(slTemp->Values(key_Tablet) == QLatin1String("1"));
}

void TfSettings::LoadDevices()
{
    const TStringList dev = iniSection(sec_Devices);
    cbLabelPrinter->SetText(dev.Values(key_LabelPrinterName));
    // Slot 1 is first filled from the keys without a number. The loop then puts the numbered keys
    // over it when they name a printer, so a file with just the unnumbered keys still works and
    // the numbered ones win where both exist.
    prPrinterData[0].FPDublicate = dev.Values(key_FiscalPrinterDublicate) == QLatin1String("1");
    prPrinterData[0].FPName = dev.Values(key_FPName);
    prPrinterData[0].FPType = dev.Values(key_FPType);
    for (int n = 1; n <= 3; ++n) {
        const QString name = dev.Values(Slot(key_FPName, n));
        // A slot without a name is left as it was, which for slot 1 means the unnumbered values
        // stay.
        if (name.isEmpty()) continue;
        TFiscalPrinerData &p = prPrinterData[n - 1];
        p.FPDublicate = dev.Values(Slot(key_FiscalPrinterDublicate, n)) == QLatin1String("1");
        p.FPName = name;
        p.FPType = dev.Values(Slot(key_FPType, n));
        p.FPMethods = dev.Values(Slot(key_FPMeth, n));
    }
    cbPrintDublicate->SetChecked(prPrinterData[prSelectedFPIndex - 1].FPDublicate);
    if (dev.Count() > 1) {
        GetCbHistoryItemsFromIni(dev, dev.Values(key_prn), hist_prnIndex, cbTxtPrinter);
        clearItems(cbxFiscalPrinter);
        // Just the remembered printer of slot 1 goes in. The full choice comes from the server
        // when the list is dropped down, so opening the dialog needs no request for it.
        if (!prPrinterData[0].FPName.isEmpty()) {
            cbxFiscalPrinter->Items()->AddObject(prPrinterData[0].FPName, new TIdStore(prPrinterData[0].FPType));
            cbxFiscalPrinter->SetItemIndex(0);
        }
        const QString mix = dev.Values(key_PMixName);
        if (!mix.isEmpty()) {
            clearItems(cbxPaintsMix);
            cbxPaintsMix->Items()->AddObject(mix, new TIdStore(dev.Values(key_PMixType)));
            cbxPaintsMix->SetItemIndex(0);
        }
        if (DM) {
            edBarcodeStart->SetText(QString(DM->gl_BarcodeStartSymbol));
            // An empty measure setting is shown as 0.
            edMesureBarcode->SetText(DM->gl_BarcodeMeasureSymbol.isEmpty() ? QStringLiteral("0")
                                                                           : DM->gl_BarcodeMeasureSymbol);
        }
    }
    // The file's own barcode values where it has them: before the login the data module holds none of its own.
    if (dev.IndexOfName(key_BarckodeStart) >= 0) edBarcodeStart->SetText(dev.Values(key_BarckodeStart));
    if (dev.IndexOfName(key_MesureBarcode) >= 0) edMesureBarcode->SetText(dev.Values(key_MesureBarcode));
}

void TfSettings::LoadExportOptions()
{
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    TStringList options;
    // Without a document, or without the node, the list stays empty and the defaults below apply:
    // no caption line, ANSI, two decimals, numbers for combo fields and fixed length.
    if (xml) GetNodeFromXml(xml, QStringLiteral("ExportOptions"), options);
    const QString caption = options.Values(QStringLiteral("Caption"));
    // SaveExportOptions writes -1 for yes, so a value other than empty, "0" or "false" in whatever
    // letter case counts as yes. "-1", "1" and "True" all tick the box.
    cbExportCaption->SetChecked(!caption.isEmpty() && caption != QLatin1String("0") &&
                                caption.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0);
    const QString dos = options.Values(QStringLiteral("Dos"));
    rgExportFormat->SetItemIndex(dos == QLatin1String("1") ? 1 : dos == QLatin1String("2") ? 2 : 0);
    const QString drob = options.Values(QStringLiteral("Drob"));
    edDrob->SetText(drob.isEmpty() ? QStringLiteral("2") : drob);
    rgExportComboType->SetItemIndex(options.Values(QStringLiteral("ExportComboType")) == QLatin1String("1") ? 1 : 0);
    const QString separator = options.Values(QStringLiteral("Separator"));
    // Fixed length needs no separator, so the group is disabled and its buttons are left
    // untouched.
    if (separator.isEmpty() || separator == QLatin1String("Fixed")) {
        rbFixedLength->SetChecked(true);
        gbSeparator->SetEnabled(false);
        return;
    }
    rbSeparated->SetChecked(true);
    gbSeparator->SetEnabled(true);
    if (separator == QLatin1String("tab")) {
        rbTab->SetChecked(true);
    } else if (separator == QLatin1String("Comma")) {
        rbComma->SetChecked(true);
    } else if (separator == QLatin1String("Point&Comma")) {
        rbPointComma->SetChecked(true);
    } else {
        // SaveExportOptions writes "Char" for this choice, but an unknown word lands here too and
        // then shows whatever is stored as the symbol.
        rbOtherChar->SetChecked(true);
        edSymbol->SetText(options.Values(QStringLiteral("Symbol")));
    }
}

void TfSettings::LoadeDocuments()
{
    // More than one item means the server's list is already in, so a repeated call does not ask
    // again.
    if (cbxeDocProvider->Items()->Count() > 1) return;
    if (!DM || LocalData.UserId.isEmpty()) return;   // the server's lists are read once logged in
    Variant rows;
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_eDocTypes"), QStringLiteral("Id, ProviderClass"),
                                             Variant::Null(), rows, true) < 1 ||
        !rows.IsArray())
        return;
    const TStringList section = iniSection(sec_eDocuments);
    const QString chosen = section.Values(key_eDocClassProvider);
    // Cleared after the server has answered, so a failed request leaves the combo box as it was.
    clearItems(cbxeDocProvider);
    for (const Variant &row : rows.Elements()) {
        if (!row.IsArray() || row.Count() < 2) continue;
        // The two columns are taken relative to LowBound, because a Variant array need not start
        // at 0.
        const QString id = VarToStr(row[row.LowBound()]);
        const QString cls = VarToStr(row[row.LowBound() + 1]);
        const int index = cbxeDocProvider->Items()->AddObject(id, new TIdStore(cls));
        if (!chosen.isEmpty() && cls == chosen) {
            cbxeDocProvider->SetItemIndex(index);
            // Makes the saved provider when there is none yet. One already in use is kept, so
            // opening the dialog does not replace it.
            if (!DM->eDocumentProvider) CreateeDocumentObject(cls, linesOf(section));
        }
    }
}

// ---- showing and closing ---------------------------------------------------------------------------------------

TModalResult TfSettings::DoShowForm(int Form_Id, const TShowOption &ShowOption)
{
    pblShowOption = ShowOption;
    try {
        pblForm_Id = Form_Id;
        pblFormId = Form_Id;
        // The right is checked before the window is shown: without it the refusal is logged, told
        // to the user, and the call returns 0, the same value as after an exception.
        if (!pblFormRights.ReadRight) {
            const QString text = RightRefusal(Form_Id);
            TELException(text, QStringLiteral("TfSettings.DoShowForm"));
            MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
            Close();
            return 0;
        }
        TCustomForm *main = Application()->MainForm();
        // The dialog becomes an MDI child just when the main window is an MDI frame, and this is
        // settled before Show.
        if (main && main != this && main->FormStyle() == fsMDIForm) SetFormStyle(fsMDIChild);
        Show();
        return 3;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfSettings.DoShowForm"));
    }
    return 0;
}

TModalResult TfSettings::DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &, Variant *)
{
    // This overload stores the option and the FormID and shows nothing. The stored pblForm_Id
    // still matters later: help uses it as the topic, and btnOKClick closes a non-modal dialog
    // when it is not 0.
    pblShowOption = ShowOption;
    pblForm_Id = Form_Id;
    pblFormId = Form_Id;
    return 0;
}

void TfSettings::SetFormRights(int inForm_ID, bool SetFullIfNotDefined)
{
    try {
        // The dialog has no node of its own in the menu tree (the main window's command opens it): a FormID the
        // tree does not list leaves the workstation's settings open to the user; a node that names the FormID
        // decides as for every screen.
        (void)SetFullIfNotDefined;
        TfBaseCommon::SetFormRights(inForm_ID, true);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("SetForm_IDRights"));
    }
}

void TfSettings::FormShow(TObject *Sender)
{
    TfBaseCommon::FormShow(Sender);
    // Focus is moved just to a control that is on show and enabled, since the address box may be
    // hidden or disabled at this point.
    if (cbServerAddress->Showing() && cbServerAddress->Enabled()) SetActiveControl(cbServerAddress);
    if (DM && DM->cdsCaptions() && DM->cdsCaptions()->Active()) {
        TForm *self = this;
        GetMultiLangCaptions(self);
    }
    // The skin in force when the dialog opens. FormClose goes back to it when nothing was saved,
    // and SaveSettings writes the skin key just when the choice differs from it.
    PrevSkin = Application()->MainForm() && Application()->MainForm() != this ? LocalData.Skin : GetAppSkin();
    // Selecting the current skin must not count as a pick, or AdvFormStyler1Change would restyle
    // the open windows. A number outside the list shows as no selection.
    m_loading = true;
    cbSkin->SetItemIndex(PrevSkin >= 0 && PrevSkin < cbSkin->Items()->Count() ? PrevSkin : -1);
    m_loading = false;
}

void TfSettings::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseCommon::FormClose(Sender, Action);
    // Shown modally, the dialog goes with its opener, which reads it after the loop.
    if (Modal()) Action = caHide;
    slTemp.reset();
    // Undoes the preview made by AdvFormStyler1Change. Opened with skin 3, tried 5 and then
    // cancelled: LocalData.Skin is 5, differs from 3, and the windows go back to 3. After a
    // successful Ok m_savedOk stops this, and without an applied pick LocalData.Skin still equals
    // PrevSkin and there is nothing to undo.
    if (!m_savedOk && cbSkin->ItemIndex() >= 0 && cbSkin->ItemIndex() != PrevSkin && LocalData.Skin != PrevSkin) {
        LocalData.Skin = PrevSkin;
        if (IMainFormIntf *main = mainWindow()) main->SetFormStyle(PrevSkin);
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (TCustomForm *form = Screen()->Forms(i); form && form != this)
                for (int k = 0; k < form->ComponentCount(); ++k)
                    if (auto *styler = dynamic_cast<TAdvFormStyler *>(form->Components(k))) styler->SetStyle(PrevSkin);
    }
    // The dialog is going away, so a failure to close the test connection has no use for the user
    // and is dropped.
    if (scTestConnection) {
        try {
            scTestConnection->Close();
        } catch (const std::exception &) {}
    }
}

void TfSettings::FormKeyDown(TObject *, Word &Key, TShiftState Shift)
{
    // Escape leaves the dialog from any control (an address box with the focus keeps the key otherwise).
    if (Key == VK_ESCAPE && Shift == 0) {
        // Zeroing the key marks it as handled, so that the cancel button does not act on the same
        // Escape a second time.
        Key = 0;
        btnCancelClick(this);
    }
}

void TfSettings::btnCancelClick(TObject *)
{
    if (Modal())
        SetModalResult(mrCancel);
    else
        Close();
}

void TfSettings::acHelpExecute(TObject *)
{
    ShowHelpTopic(pblForm_Id, QStringLiteral("TfSettings.acHelpExecute"));
}

void TfSettings::Set_OnlyConnectionSettings(bool Value)
{
    // Limits the dialog to the connection page or opens it up again. SaveSettings reads the same
    // flag, so hidden pages are not written either.
    if (Value == FOnlyConnectionSettings) return;
    FOnlyConnectionSettings = Value;
    for (TAdvOfficePage *p : {tsForms, tsDevices, tsExport, tseDocuments}) p->SetTabVisible(!Value);
    if (Value) pcSettings->SetActivePage(tsConnection);
}

void TfSettings::AdvFormStyler1Change(TObject *)
{
    // Acts on a pick by the user in a visible dialog, not on values set while loading.
    if (m_loading || !Visible()) return;
    IMainFormIntf *main = mainWindow();
    if (!main || cbSkin->ItemIndex() < 0) return;
    const int style = cbSkin->ItemIndex();
    // The pick is shown at once on the main window and on the style components of the other open
    // forms, but it goes to the file just on Ok. LocalData.Skin is updated here because FormClose
    // compares it with PrevSkin to see whether there is something to undo.
    main->SetFormStyle(style);
    LocalData.Skin = style;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (TCustomForm *form = Screen()->Forms(i); form && form != this)
            for (int k = 0; k < form->ComponentCount(); ++k)
                if (auto *styler = dynamic_cast<TAdvFormStyler *>(form->Components(k))) styler->SetStyle(style);
}

// ---- captions ---------------------------------------------------------------------------------------------------

namespace {
// The components whose captions another language replaces: the dialog, the connection page's labels, buttons and
// radio buttons, the database group's labels and buttons, the button bar, the help action and the pages.
QList<TComponent *> translatedComponents(TfSettings *f)
{
    // ControlCount covers direct children and not deeper ones, so the panel and the group that sit
    // inside the connection page are listed as parents of their own.
    QList<TComponent *> list{f};
    for (TWinControl *parent :
         {static_cast<TWinControl *>(f->tsConnection), static_cast<TWinControl *>(f->pConnectionKind),
          static_cast<TWinControl *>(f->gbDatabase), static_cast<TWinControl *>(f->pButtons)})
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl *c = parent->Controls(i);
            // Edits and combo boxes are left out, because their text is a value the user entered
            // and not a caption.
            if (dynamic_cast<TLabel *>(c) || dynamic_cast<TButton *>(c) || dynamic_cast<TRadioButton *>(c)) list << c;
        }
    list << f->acHelp;
    for (int i = 0; i < f->pcSettings->PageCount(); ++i) list << f->pcSettings->Pages(i);
    return list;
}

void setCaptionOf(TComponent *c, const QString &caption)
{
    // An empty text means that no translation was found, and the built-in caption stays.
    if (caption.isEmpty()) return;
    // An action is a component but not a control, so it needs its own branch.
    if (auto *a = dynamic_cast<TCustomAction *>(c))
        a->SetCaption(caption);
    else if (auto *control = dynamic_cast<TControl *>(c))
        control->SetCaption(caption);
}
}

void TfSettings::GetuSettingsCaptions(const QString &temp)
{
    if (!DM) return;
    logged(QStringLiteral("TfSettings.GetuSettingsCaptions"), [&] {
        // One caption lookup per component. An exception ends the loop and is logged; the
        // components not reached keep their present captions.
        TrdmCorvanClient &server = *DM->GetServerMethods();
        for (TComponent *c : translatedComponents(this))
            setCaptionOf(c, ServerCaptionText(server, QStringLiteral("TfSettings"), c->Name(), temp));
    });
}

void TfSettings::SetEnglishCaptions(const QStringList &LoginTexts)
{
    // The lines are "key=caption" pairs, which lets Values find them by key. The OK button, for
    // example, looks for "cap_uSettings_btnOK_ENG", and a missing key gives empty text, which
    // setCaptionOf ignores.
    TStringList texts;
    for (const QString &line : LoginTexts) texts.Add(line);
    for (TComponent *c : translatedComponents(this))
        setCaptionOf(c, texts.Values(QStringLiteral("cap_uSettings_") + c->Name() + QStringLiteral("_ENG")));
}

// ---- the connection page ----------------------------------------------------------------------------------------

QString TfSettings::GetConnectionString() const
{
    // With Windows authentication, server SRV and database DB the result is "Data
    // Source=SRV;Initial Catalog=DB;Integrated Security=SSPI;Persist Security Info = False;". With
    // another authentication text, the login and password from the page take the place of the SSPI
    // part.
    QString s = QStringLiteral("Data Source=") + cbDBServerName->Text() + QStringLiteral(";") +
        QStringLiteral("Initial Catalog=") + cbDBName->Text() + QStringLiteral(";");
    if (cbAuthentication->Text() != kWindowsAuthentication)
        s += QStringLiteral("User Id=") + cbDBLogin->Text() + QStringLiteral(";") + QStringLiteral("Password=") +
            edDBPassword->Text() + QStringLiteral(";") + QStringLiteral("Persist Security Info = True;");
    else
        s += QStringLiteral("Integrated Security=SSPI;") + QStringLiteral("Persist Security Info = False;");
    return s;
}

namespace {
void openTestConnection(std::unique_ptr<IDMConnection> &connection, const QString &addr, const QString &port)
{
    if (!connection) connection = std::make_unique<TDMSQLConnection>();
    // The object is reused from test to test. It is closed first so that the parameters below
    // apply to a fresh Open and not to a connection already made.
    if (connection->Connected()) connection->Close();
    // Text that IsWrongIP does not accept as an address goes through GetIP first; an accepted
    // address is used as it is.
    const QString host = IsWrongIP(addr) ? GetIP(addr) : addr;
    const QString timeout = QString::number(TfSettings::TestConnectTimeoutMs());
    connection->SetParam(QStringLiteral("HostName"), host);
    connection->SetParam(QStringLiteral("Port"), port);
    // The same limit covers connecting and waiting for an answer, so that testing an unreachable
    // server does not hold up the dialog for long. Open may still throw, and the callers deal with
    // that.
    connection->SetParam(QStringLiteral("ConnectTimeout"), timeout);
    connection->SetParam(QStringLiteral("CommunicationTimeout"), timeout);
    connection->Open();
}

void closeQuietly(std::unique_ptr<IDMConnection> &connection)
{
    // Closes the connection but keeps the object for the next test. Errors are dropped because the
    // answer has been worked out by then.
    if (!connection) return;
    try {
        connection->Close();
    } catch (const std::exception &) {}
}
}

bool TfSettings::TestConnection(int port, const QString &addr)
{
    if (scTestConnection && scTestConnection->Connected()) closeQuietly(scTestConnection);
    try {
        openTestConnection(scTestConnection, addr, QString::number(port));
    } catch (const std::exception &) {
        // Not reachable: answered below.
    }
    // The answer is read before the connection is closed; afterwards Connected() would no longer
    // tell whether the server was reached.
    const bool connected = scTestConnection && scTestConnection->Connected();
    closeQuietly(scTestConnection);
    return connected;
}

QString TfSettings::ServerFoundText(bool found) const
{
    TStringList user;
    try {
        user = iniSection(sec_User);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("fSettings.ServerFoundText"));
    }
    // The first value of the user section decides the language. An empty section, or one that
    // could not be read, counts as Bulgarian and gets the built-in text; a first value without
    // "BUL" leads to the English texts below.
    const bool bulgarian = user.Count() == 0 || firstValue(user).contains(QLatin1String("BUL"));
    if (bulgarian) return BuiltInText(found ? QStringLiteral("inf_ServerFound") : QStringLiteral("inf_ServerNotFound"));
    TStringList texts;
    if (DM)
        for (const QString &line : DM->plbslLogCont) texts.Add(line);
    const QString english =
        texts.Values(found ? QStringLiteral("inf_ServerFound_ENG") : QStringLiteral("inf_ServerNotFound_ENG"));
    // A pre-login text file without the key still gets an answer.
    if (!english.isEmpty()) return english;
    return found ? QStringLiteral("Connection to the server is established")
                 : QStringLiteral("Connection to the server is not established");
}

void TfSettings::btnTestClick(TObject *)
{
    try {
        const QString portText = edPort->Text().trimmed();
        bool ok = false;
        const int portNumber = portText.toInt(&ok);
        // Thrown by hand to reach the handler below, which explains to the user that the port must
        // be a whole number. Other failures are just logged.
        if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(portText));
        const bool found = TestConnection(portNumber, cbServerAddress->Text().trimmed());
        ShowMessage(ServerFoundText(found));
    } catch (const EConvertError &e) {
        TELException(errorText(e), QStringLiteral("fSettings.btnTestClick"));
        ShowMessage(QStringLiteral("Портът трябва да е цяло число (например 2030).\r\n") + errorText(e));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("fSettings.btnTestClick"));
    }
    closeQuietly(scTestConnection);
}

void TfSettings::btnBDTestClick(TObject *)
{
    try {
        try {
            // The test has two stages: reach the application server, then have that server try the
            // database. A failure here is swallowed because the Connected() test that follows
            // gives the answer.
            openTestConnection(scTestConnection, cbServerAddress->Text().trimmed(), edPort->Text().trimmed());
        } catch (const std::exception &) {}
        if (!scTestConnection || !scTestConnection->Connected()) {
            ShowMessage(ServerFoundText(false));
            closeQuietly(scTestConnection);
            return;
        }
        // The cast holds because openTestConnection makes a TDMSQLConnection. Creating another
        // class there means changing this line as well.
        auto &sql = static_cast<TDMSQLConnection &>(*scTestConnection);
        int result = 0;
        {
            // The inner block ends the server object's life before the connection it uses is
            // closed further down.
            TrdmCorvanClient server(sql.SQLConnection().DBXConnection());
            // The application server, not this workstation, opens the database with the string
            // built from the page. The second argument tells it whether the custom connection is
            // chosen. A result of 1 means success and other values are reported as not found.
            result = server.TestClientDBConnection(GetConnectionString(), rbUseCustom->Checked() ? 1 : 0);
        }
        if (result == 1) {
            ShowMessage(ServerFoundText(true));
        } else {
            const TStringList user = iniSection(sec_User);
            bool english = false;
            // The first line that names a language decides: "BUL" ends the search with Bulgarian,
            // "ENG" with English. Without either, the Bulgarian text is used.
            for (int i = 0; i < user.Count(); ++i) {
                const QString v = user.ValueFromIndex(i);
                if (v.contains(QLatin1String("BUL"))) break;
                if (v.contains(QLatin1String("ENG"))) {
                    english = true;
                    break;
                }
            }
            if (english) {
                TStringList texts;
                if (DM)
                    for (const QString &line : DM->plbslLogCont) texts.Add(line);
                QString text = texts.Values(QStringLiteral("inf_ServerNotFound_ENG"));
                if (text.isEmpty()) text = QStringLiteral("Connection to the server is not established");
                ShowMessage(text);
            } else {
                ShowMessage(BuiltInText(QStringLiteral("inf_ServerNotFound")));
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("fSettings.btnBDTestClick"));
        ShowMessage(ServerFoundText(false));
    }
    closeQuietly(scTestConnection);
}

void TfSettings::cbAuthenticationChange(TObject *)
{
    // Windows authentication needs no login or password, so those fields are disabled. With
    // nothing selected the index is -1 and they stay enabled.
    const bool windows = cbAuthentication->ItemIndex() == 0;
    for (TControl *c : {static_cast<TControl *>(cbDBLogin), static_cast<TControl *>(edDBPassword),
                        static_cast<TControl *>(lUser), static_cast<TControl *>(lPass)})
        c->SetEnabled(!windows);
}

void TfSettings::rbUseStandartClick(TObject *)
{
    // The other button is cleared by hand, so that the visibility set next is worked out from a
    // settled pair. rbUseCustomClick does the same the other way round.
    if (rbUseStandart->Checked()) rbUseCustom->SetChecked(false);
    gbDatabase->SetVisible(rbUseCustom->Checked());
}

void TfSettings::rbUseCustomClick(TObject *)
{
    if (rbUseCustom->Checked()) rbUseStandart->SetChecked(false);
    gbDatabase->SetVisible(rbUseCustom->Checked());
}

void TfSettings::rbExportKindClick(TObject *)
{
    gbSeparator->SetEnabled(rbSeparated->Checked());
}

// ---- the forms page ---------------------------------------------------------------------------------------------

void TfSettings::openSelectForm(int ButtonId)
{
    try {
        // Declared before the guard that refers to it. The weak pointer also covers the case where
        // the dialog is freed while it is being shown.
        const TWeak<TfSelectForm> select(New<TfSelectForm>(this));
        TFreeAfter<TfSelectForm> done{select};
        // Must come before FillListBox, which picks the nodes to look for by this number; with 0
        // it would list nothing.
        select->buttonId = ButtonId;
        select->FillListBox();
        select->ShowModal();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfSettings.btnDeleteClick"));
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), 0);
    }
}

void TfSettings::btnFilterClick(TObject *)
{
    openSelectForm(1);
}

void TfSettings::btnGridsClick(TObject *)
{
    openSelectForm(2);
}

void TfSettings::btnFormsClick(TObject *)
{
    openSelectForm(3);
}

// ---- the devices page -------------------------------------------------------------------------------------------

void TfSettings::clearItems(TComboBox *Combo)
{
    if (!Combo) return;
    // For combo boxes whose items carry TIdStore objects. They are deleted before Clear, which
    // would otherwise drop the last pointers to them.
    for (int i = 0; i < Combo->Items()->Count(); ++i) delete Combo->Items()->Objects(i);
    Combo->Items()->Clear();
}

QString TfSettings::selectedId(TComboBox *Combo) const
{
    // The visible text is the name, while the driver class sits in the object beside it. Without a
    // selection, or without such an object, the result is empty, which callers treat as no driver.
    if (!Combo || Combo->ItemIndex() < 0) return QString();
    auto *store = dynamic_cast<TIdStore *>(Combo->Items()->Objects(Combo->ItemIndex()));
    return store ? store->id : QString();
}

int TfSettings::FiscalPrinterScreen(const QString &DriverClass, bool Reports)
{
    // An empty or unknown class gives 0, and openDeviceScreen opens nothing for 0. The class
    // "TFPDatecs", when the message text does not rename it, gives 116 for settings and 2810 for
    // reports.
    if (DriverClass.isEmpty()) return 0;
    for (const TDeviceScreens &row : kDeviceScreens)
        if (DriverClass == typeText(row)) return Reports ? row.reports : row.settings;
    return 0;
}

void TfSettings::openDeviceScreen(int FormId, int Slot, const QString &DriverClass, bool WithOwner)
{
    if (FormId == 0) return;
    // The screen gets name and value pairs. For slot 2 with class "TFPEltrade" these are
    // PrinterIdx = 2 and PrinterType = "TFPEltrade", so a screen shared by several drivers knows
    // which slot and class it serves.
    const Variant params = VarArrayOf({VarArrayOf({Variant(QStringLiteral("PrinterIdx")), Variant(Slot)}),
                                       VarArrayOf({Variant(QStringLiteral("PrinterType")), Variant(DriverClass)})});
    RequestForm(FormId, {so_Normal}, Variant::Null(), Variant::Null(), params, nullptr, {}, WithOwner ? this : nullptr,
                WithOwner ? this : nullptr);
}

void TfSettings::WriteFiscalSlots()
{
    TStringList list;
    // Writes the slots from memory to the file ahead of Ok; the callers do this before they open a
    // driver's settings screen. Slots written here stay in the file even if the dialog is then
    // cancelled. SaveDevices writes the same four keys, so a new slot field has to be added in
    // both places and in the two loaders.
    for (int n = 1; n <= 3; ++n) {
        const TFiscalPrinerData &p = prPrinterData[n - 1];
        list.Add(Slot(key_FiscalPrinterDublicate, n) + (p.FPDublicate ? QStringLiteral("=1") : QStringLiteral("=0")));
        list.Add(Slot(key_FPName, n) + QLatin1Char('=') + p.FPName);
        list.Add(Slot(key_FPType, n) + QLatin1Char('=') + p.FPType);
        list.Add(Slot(key_FPMeth, n) + QLatin1Char('=') + p.FPMethods);
    }
    SaveSectionToIni(CorvanClientINIFileName, sec_Devices, list);
}

void TfSettings::btnFiscalPrinter1Click(TObject *Sender)
{
    auto *button = dynamic_cast<TButton *>(Sender);
    const int slot = button ? int(button->Tag()) : 1;
    // Other handlers use prSelectedFPIndex - 1 as an array index without checking it, so a number
    // outside 1 to 3 must not get past this line.
    if (slot < 1 || slot > 3) return;
    prSelectedFPIndex = slot;
    logged(QStringLiteral("TfSettings.btnFiscalPrinter1Click"), [&] { LoadFiscalPrinter(slot); });
}

void TfSettings::LoadFiscalPrinter(int Index)
{
    if (Index < 1 || Index > 3) return;
    clearItems(cbxFiscalPrinter);
    const TStringList dev = iniSection(sec_Devices);
    // Ticking the box from code must not run cbPrintDublicateClick as if the user had clicked it.
    m_loading = true;
    cbPrintDublicate->SetChecked(prPrinterData[Index - 1].FPDublicate);
    m_loading = false;
    const QString name = dev.Values(Slot(key_FPName, Index));
    // A slot without a saved printer leaves the combo box empty; its choices arrive when it is
    // dropped down.
    if (name.isEmpty()) return;
    cbxFiscalPrinter->Items()->AddObject(name, new TIdStore(dev.Values(Slot(key_FPType, Index))));
    cbxFiscalPrinter->SetItemIndex(0);
}

void TfSettings::fillFromServerTable(TComboBox *Combo, const QString &Table, const QString &Fields)
{
    // Up to one item means that just the remembered choice is present and the rows are still to be
    // fetched. With more, the list is complete and dropping it down again costs no request.
    if (Combo->Items()->Count() > 1 || !DM) return;
    Variant rows;
    if (DM->GetServerMethods()->RequestValue(0, Table, Fields, Variant::Null(), rows, true) < 1 || !rows.IsArray())
        return;
    // Remembered before rows are added, because Strings(0) alone would not tell later whether it
    // was there at the start.
    const QString remembered = Combo->Items()->Count() == 1 ? Combo->Items()->Strings(0) : QString();
    const bool hadOne = Combo->Items()->Count() == 1;
    for (const Variant &row : rows.Elements()) {
        if (!row.IsArray() || row.Count() < 2) continue;
        const QString id = VarToStr(row[row.LowBound()]);
        const QString cls = VarToStr(row[row.LowBound() + 1]);
        if (hadOne && id == remembered) {
            // The item shown moves to its row's place and stays chosen.
            const int index = Combo->Items()->IndexOf(remembered);
            if (index >= 0) {
                // Example: "B" is remembered and the rows are A, B, C. After row A the list is B,
                // A. Row B moves the old item to the end, giving A, B with index 1 selected, and
                // row C makes A, B, C. The moved item keeps its object, and no second "B" is
                // added.
                const int to = Combo->Items()->Count() - 1;
                Combo->Items()->Move(index, to);
                Combo->SetItemIndex(to);
            }
            continue;
        }
        Combo->Items()->AddObject(id, new TIdStore(cls));
    }
}

void TfSettings::cbxFiscalPrinterDropDown(TObject *)
{
    logged(QStringLiteral("TfSettings.cbxFiscalPrinterDropDown"), [&] {
        fillFromServerTable(cbxFiscalPrinter, QStringLiteral("S_FiscalPrinterSetup"),
                            QStringLiteral("ID, PrinterType"));
    });
}

void TfSettings::cbxFiscalPrinterChange(TObject *)
{
    if (m_loading) return;
    logged(QStringLiteral("TfSettings.cbxFiscalPrinterChange"), [&] {
        const int slot = prSelectedFPIndex;
        TFiscalPrinerData &client = LocalData.FiscalPrinters[slot - 1];
        // The old driver is freed before a new one is made for the slot, so that two driver
        // objects do not hold the same slot.
        freeObject(client.FPComp);
        TFiscalPrinerData &mine = prPrinterData[slot - 1];
        // The pick goes to the dialog's copy, which is saved later, and its class also goes to
        // LocalData at once for the running program.
        mine.FPName = cbxFiscalPrinter->Text();
        mine.FPType = selectedId(cbxFiscalPrinter);
        client.FPType = mine.FPType;
        const TStringList section = iniSection(mine.FPType);
        // A driver without a section of its own has not been configured. The slots are then
        // written to the file and its settings screen is opened; with a section, the driver object
        // is made right away from those lines.
        if (section.Count() == 0) {
            WriteFiscalSlots();
            openDeviceScreen(FiscalPrinterScreen(mine.FPType, false), slot, mine.FPType, true);
        } else {
            CreateFiscalPrinterObject(mine.FPType, linesOf(section), slot);
        }
    });
}

void TfSettings::btnFiscalSettingsClick(TObject *)
{
    logged(QStringLiteral("TfSettings.btnFiscalSettingsClick"), [&] {
        // Saves the slots first, so that the file already names the chosen printer when the
        // settings screen opens.
        WriteFiscalSlots();
        const QString type = prPrinterData[prSelectedFPIndex - 1].FPType;
        // isAccent turns the owner off: for that class the screen is requested without this dialog
        // as its owner, for the others with it.
        openDeviceScreen(FiscalPrinterScreen(type, false), prSelectedFPIndex, type, !isAccent(type));
    });
}

void TfSettings::btnFiscalPrinterReportClick(TObject *)
{
    logged(QStringLiteral("TfSettings.btnFiscalPrinterReportClick"), [&] {
        const QString type = prPrinterData[prSelectedFPIndex - 1].FPType;
        openDeviceScreen(FiscalPrinterScreen(type, true), prSelectedFPIndex, type, true);
    });
}

void TfSettings::cbPrintDublicateClick(TObject *)
{
    if (m_loading) return;
    // Changes the dialog's copy alone; the file gets the value from WriteFiscalSlots or
    // SaveDevices.
    prPrinterData[prSelectedFPIndex - 1].FPDublicate = cbPrintDublicate->Checked();
}

void TfSettings::btnFiscalPrintMethodSelectClick(TObject *)
{
    logged(QStringLiteral("TfSettings.btnFiscalPrintMethodSelectClick"), [&] {
        const TWeak<TfFiscalPrinterByMethod> methods(New<TfFiscalPrinterByMethod>(this));
        TFreeAfter<TfFiscalPrinterByMethod> done{methods};
        // The payment methods are edited on the dialog's copy of the three slots. They come back
        // just on Ok, and the extra test of the weak pointer covers a window freed during its
        // modal loop. They reach the file with the next write of the slots.
        methods->LoadPrinterIndex(prPrinterData, 3);
        if (methods->ShowModal() == mrOk && methods) methods->GetPrinterSettings(prPrinterData, 3);
    });
}

void TfSettings::cbxPaintsMixDropDown(TObject *)
{
    logged(QStringLiteral("TfSettings.cbxPaintsMixDropDown"), [&] {
        fillFromServerTable(cbxPaintsMix, QStringLiteral("S_PaintsMixInterfaceSettings"),
                            QStringLiteral("ID, PaintsMixType"));
    });
}

namespace {
bool paintsMixChosen(const QString &type)
{
    // The class "None" stands for no mixing interface in this code and is treated like an empty
    // choice: it gets no object and no settings screen.
    return !type.isEmpty() && type != QLatin1String("None");
}
}

void TfSettings::cbxPaintsMixChange(TObject *)
{
    if (m_loading) return;
    logged(QStringLiteral("TfSettings.cbxPaintsMixChange"), [&] {
        // The old object goes first, whatever is chosen next, so choosing "None" leaves the
        // program without one.
        if (DM) freeObject(DM->PaintMIX);
        LocalData.PaintMIXType = selectedId(cbxPaintsMix);
        const TStringList section =
            paintsMixChosen(LocalData.PaintMIXType) ? iniSection(LocalData.PaintMIXType) : TStringList();
        // An empty section has two causes. For a real class it means that nothing is configured
        // yet, and the settings screen opens; for "None" the lookup was skipped and nothing more
        // happens.
        if (section.Count() == 0) {
            if (paintsMixChosen(LocalData.PaintMIXType))
                RequestForm(4300, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, this,
                            this);
        } else {
            CreatePaintsMIXObject(LocalData.PaintMIXType, linesOf(section));
        }
    });
}

void TfSettings::btnPaintsMIXSettingsClick(TObject *)
{
    if (!paintsMixChosen(LocalData.PaintMIXType)) return;
    RequestForm(4300, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, this, this);
}

void TfSettings::cbxeDocProviderChange(TObject *)
{
    if (m_loading) return;
    logged(QStringLiteral("TfSettings.cbxeDocProviderChange"), [&] {
        // The previous provider has to go before the new one is made, since the data module has
        // one place for it.
        if (DM) freeObject(DM->eDocumentProvider);
        LocalData.eDocClassProvider = selectedId(cbxeDocProvider);
        const TStringList section = iniSection(sec_eDocuments);
        // The pick makes the provider at once (with the saved options, none before the first save), so that
        // "Настройки" configures it before the dialog is saved.
        CreateeDocumentObject(LocalData.eDocClassProvider, linesOf(section));
        if (section.Count() == 0 && LocalData.eDocClassProvider == QLatin1String("TBSeDocument"))
            RequestForm(3740, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, this, this);
    });
}

void TfSettings::btneDocSettingsClick(TObject *)
{
    logged(QStringLiteral("TfSettings.btneDocSettingsClick"), [&] {
        // Without a provider there is nothing to configure, and the button does nothing. One that
        // does not offer ieDocumentIntf is passed over by the next test.
        if (!DM || !DM->eDocumentProvider) return;
        if (auto *provider = Supports<ieDocumentIntf>(DM->eDocumentProvider)) provider->DoConfig(this);
    });
}

// ---- saving -----------------------------------------------------------------------------------------------------

void TfSettings::btnOKClick(TObject *)
{
    // A port that is no number of 1 to 65535 is refused here, before anything is saved.
    bool portOk = false;
    const QString portText = edPort->Text().trimmed();
    const uint portNumber = portText.toUInt(&portOk);
    // "0", "65536", "-1" and "abc" are refused, as is a leading plus sign, which is tested for
    // separately because the number conversion may let it through.
    if (!portOk || portNumber < 1 || portNumber > 65535 || portText.startsWith(u'+')) {
        // The page is brought forward first, since the port field can take the focus just when it
        // is on show.
        pcSettings->SetActivePage(tsConnection);
        MessageDlgEx(QStringLiteral("Портът на сървъра „%1“ не е число от 1 до 65535.").arg(portText), mtError,
                     MsgButtons({mbOK}), 0);
        if (edPort->CanFocus()) edPort->SetFocus();
        return;
    }
    try {
        SaveSettings();
        // Set after SaveSettings has returned, so a save that throws still counts as unsaved and
        // FormClose takes back a skin that was tried.
        m_savedOk = true;
        if (Modal())
            SetModalResult(mrOk);
        else if (pblForm_Id != 0)
            Close();
    } catch (const std::exception &e) {
        // The dialog stays open after a failure, so the user can correct the value and press Ok
        // again. The refusal of a font size in SaveSettings reaches the user here too.
        TELException(errorText(e), kProcOK);
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), 0);
    }
}

void TfSettings::SaveExportOptions()
{
    // Without a settings document neither the remembering options nor the export options can be
    // stored, and both are skipped.
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml) return;
    TStringList options;
    // Yes is written as -1, which LoadExportOptions reads as ticked because it is not empty, "0"
    // or "false".
    auto flag = [](bool v) { return v ? QStringLiteral("-1") : QStringLiteral("0"); };
    options.Add(QStringLiteral("Filter=") + flag(cbFilter->Checked()));
    options.Add(QStringLiteral("SortOrder=") + flag(cbSortOrder->Checked()));
    options.Add(QStringLiteral("Grids=") + flag(cbGrids->Checked()));
    options.Add(QStringLiteral("FormSize=") + flag(cbFormSize->Checked()));
    options.Add(QStringLiteral("ApplyColorSettings=") + flag(cbApplyColorSettings->Checked()));
    options.Add(QStringLiteral("MaximizedWindows=") + flag(cbMaximizedWindows->Checked()));
    SaveNodeToXml(xml, QStringLiteral("IniOptions"), options, false);

    TStringList exportOptions;
    // Stays "Fixed" unless rbSeparated is ticked. The words must match those compared in
    // LoadExportOptions, letter case included.
    QString separator = QStringLiteral("Fixed");
    if (rbSeparated->Checked()) {
        if (rbTab->Checked())
            separator = QStringLiteral("tab");
        else if (rbComma->Checked())
            separator = QStringLiteral("Comma");
        else if (rbPointComma->Checked())
            separator = QStringLiteral("Point&Comma");
        else
            separator = QStringLiteral("Char");
    }
    exportOptions.Add(QStringLiteral("Separator=") + separator);
    // The symbol is written empty for the other kinds, so a character typed earlier does not stay
    // behind with, say, a comma separator.
    exportOptions.Add(QStringLiteral("Symbol=") + (separator == QLatin1String("Char") ? edSymbol->Text() : QString()));
    exportOptions.Add(QStringLiteral("Caption=") + flag(cbExportCaption->Checked()));
    exportOptions.Add(QStringLiteral("Drob=") + edDrob->Text());
    exportOptions.Add(QStringLiteral("ExportComboType=") +
                      (rgExportComboType->ItemIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0")));
    // No selection (-1) ends as "0", ANSI.
    const int format = rgExportFormat->ItemIndex();
    exportOptions.Add(QStringLiteral("Dos=") +
                      (format == 1       ? QStringLiteral("1")
                           : format == 2 ? QStringLiteral("2")
                                         : QStringLiteral("0")));
    SaveNodeToXml(xml, QStringLiteral("ExportOptions"), exportOptions, false);
}

void TfSettings::SaveDevices()
{
    TStringList list;
    list.Add(key_LabelPrinterName + QLatin1Char('=') + cbLabelPrinter->Text());
    // LocalData is updated beside the file so that the running program uses the new printers
    // without a restart; the text printer follows further down.
    LocalData.LabelPrinterName = cbLabelPrinter->Text();
    const QString prn = cbTxtPrinter->Text();
    list.Add(key_prn + QLatin1Char('=') + prn);
    // The slots are written under the numbered keys, also for slot 1. Those are the keys the
    // loaders prefer over the unnumbered ones.
    for (int n = 1; n <= 3; ++n) {
        const TFiscalPrinerData &p = prPrinterData[n - 1];
        list.Add(Slot(key_FiscalPrinterDublicate, n) + (p.FPDublicate ? QStringLiteral("=1") : QStringLiteral("=0")));
        list.Add(Slot(key_FPName, n) + QLatin1Char('=') + p.FPName);
        list.Add(Slot(key_FPType, n) + QLatin1Char('=') + p.FPType);
        list.Add(Slot(key_FPMeth, n) + QLatin1Char('=') + p.FPMethods);
    }
    // An empty combo box means that no interface was remembered and the list was not filled, so
    // there is nothing to write.
    if (cbxPaintsMix->Items()->Count() > 0) {
        list.Add(key_PMixName + QLatin1Char('=') + cbxPaintsMix->Text());
        list.Add(key_PMixType + QLatin1Char('=') + selectedId(cbxPaintsMix));
        LocalData.PaintMIXName = cbxPaintsMix->Text();
        LocalData.PaintMIXType = selectedId(cbxPaintsMix);
    }
    list.Add(key_BarckodeStart + QLatin1Char('=') + edBarcodeStart->Text());
    list.Add(key_MesureBarcode + QLatin1Char('=') + edMesureBarcode->Text());
    if (DM) {
        DM->gl_BarcodeMeasureSymbol = edMesureBarcode->Text();
        // The start symbol is the first character of the text. Empty text has none, so the data
        // module then keeps its present symbol.
        if (!edBarcodeStart->Text().isEmpty()) DM->gl_BarcodeStartSymbol = edBarcodeStart->Text().at(0);
    }
    // The history lines are added to the same list and therefore must come before the section is
    // saved.
    SaveCbHistoryItemsToIni(hist_prnIndex, cbTxtPrinter, list);
    SaveSectionToIni(CorvanClientINIFileName, sec_Devices, list);
    LocalData.TxtPrintPath = prn;

    if (cbxeDocProvider->Items()->Count() > 0) {
        TStringList edoc;
        // Empty text clears the saved provider. Text that matches no item has index -1, adds no
        // line, and leaves the section alone.
        if (cbxeDocProvider->Text().isEmpty())
            edoc.Add(key_eDocClassProvider + QLatin1Char('='));
        else if (cbxeDocProvider->ItemIndex() >= 0)
            edoc.Add(key_eDocClassProvider + QLatin1Char('=') + selectedId(cbxeDocProvider));
        if (edoc.Count() > 0) SaveSectionToIni(CorvanClientINIFileName, sec_eDocuments, edoc);
    }
}

void TfSettings::SaveSettings()
{
    // Limited to the connection page (before the login), the dialog writes that page only: the other pages were
    // neither shown nor, before the login, all read (the data module holds no user's values yet), and writing
    // them would put values over the file's own that it never read.
    const bool allPages = !FOnlyConnectionSettings;
    // A font-size change outside what the screens stand is refused before anything is saved.
    if (allPages) {
        // Checked ahead of the first write, so a refusal leaves file and memory unchanged. Empty
        // text counts as no change and passes; "-2" and "4" pass, "5" and "1.5" do not. The
        // exception is shown by btnOKClick.
        const QString step = edFontSize->Text().trimmed();
        bool number = step.isEmpty();
        const int points = number ? 0 : step.toInt(&number);
        if (!number || points < kMinFontStep || points > kMaxFontStep) {
            if (edFontSize->CanFocus()) edFontSize->SetFocus();
            throw Exception(QStringLiteral("Размерът на шрифта е промяна в точки: цяло число от %1 до %2.")
                                .arg(kMinFontStep)
                                .arg(kMaxFontStep));
        }
    }
    // 1. The user's options and the export options.
    if (allPages) {
        IniOptions.Filter = cbFilter->Checked();
        IniOptions.SortOrder = cbSortOrder->Checked();
        IniOptions.GridProperties = cbGrids->Checked();
        IniOptions.FormSize = cbFormSize->Checked();
        IniOptions.ApplyColorSettings = cbApplyColorSettings->Checked();
        IniOptions.MaximizedWindows = cbMaximizedWindows->Checked();
        SaveExportOptions();
    }

    // 2. The application server.
    TStringList server;
    // The port and the address give the section the two lines that LoadSettings asks for before it
    // fills the page.
    server.Add(key_ServerPort + QLatin1Char('=') + edPort->Text().trimmed());
    server.Add(key_ServerAddress + QLatin1Char('=') + cbServerAddress->Text());
    SaveCbHistoryItemsToIni(hist_ServerAddressIndex, cbServerAddress, server);
    SaveSectionToIni(CorvanClientINIFileName, sec_Server, server);

    // 3. The database.
    TStringList db;
    db.Add(key_ServerName + QLatin1Char('=') + cbDBServerName->Text());
    db.Add(key_DBName + QLatin1Char('=') + cbDBName->Text());
    db.Add(key_Login + QLatin1Char('=') + cbDBLogin->Text());
    db.Add(key_Password + QLatin1Char('=') + StrEncode(edDBPassword->Text(), c_FormatMIME64));
    db.Add(key_Authentication + QLatin1Char('=') + cbAuthentication->Text());
    cbAuthenticationChange(this);
    db.Add(key_CustomConnection + (rbUseCustom->Checked() ? QStringLiteral("=1") : QStringLiteral("=0")));
    SaveCbHistoryItemsToIni(hist_ServerNameIndex, cbDBServerName, db);
    SaveCbHistoryItemsToIni(hist_LoginIndex, cbDBLogin, db);
    SaveCbHistoryItemsToIni(hist_DBNameIndex, cbDBName, db);
    // Writes back what LoadSettings read, or yes if the key was missing, as the pages offer no
    // control for it.
    db.Add(key_UseNewUpdater + (lcUseNewUpdater ? QStringLiteral("=1") : QStringLiteral("=0")));
    SaveSectionToIni(CorvanClientINIFileName, sec_DBServer, db);

    if (!allPages) return;

    // 4, 5. Devices and the e-document provider.
    SaveDevices();

    // 6. Look.
    TStringList style;
    style.Add(key_FontName + QLatin1Char('=') + cbFontName->Text());
    style.Add(key_FontSize + QLatin1Char('=') + edFontSize->Text());
    // No selection gives -1, which is stored as 0, the default scale.
    style.Add(key_DPI + QLatin1Char('=') + QString::number(qMax(0, cbDPI->ItemIndex())));
    style.Add(key_Tablet + (cbTablet->Checked() ? QStringLiteral("=1") : QStringLiteral("=0")));
    // The key is written just for a real change from the skin the dialog opened with; otherwise
    // the list holds no skin line.
    if (cbSkin->ItemIndex() >= 0 && cbSkin->ItemIndex() != PrevSkin)
        style.Add(key_Skin + QLatin1Char('=') + QString::number(cbSkin->ItemIndex()));
    SaveSectionToIni(CorvanClientINIFileName, sec_Style, style);

    // 7. The fiscal printer drivers as the file now names them.
    CreateFiscalPrintersFromIni();
}

void TfSettings::CreateFiscalPrintersFromIni()
{
    // Reads the file again, so it has to run after SaveDevices. The slots are filled in the same
    // two steps as in LoadDevices, unnumbered keys first and numbered ones over them, but into
    // LocalData, which the running program uses.
    const TStringList dev = iniSection(sec_Devices);
    TFiscalPrinerData *fp = LocalData.FiscalPrinters;
    fp[0].FPDublicate = dev.Values(key_FiscalPrinterDublicate) == QLatin1String("1");
    fp[0].FPName = dev.Values(key_FPName);
    fp[0].FPType = dev.Values(key_FPType);
    for (int n = 1; n <= 3; ++n) {
        const QString name = dev.Values(Slot(key_FPName, n));
        if (name.isEmpty()) continue;
        TFiscalPrinerData &p = fp[n - 1];
        p.FPName = name;
        p.FPType = dev.Values(Slot(key_FPType, n));
        p.FPMethods = dev.Values(Slot(key_FPMeth, n));
        p.FPDublicate = dev.Values(Slot(key_FiscalPrinterDublicate, n)) == QLatin1String("1");
    }
    // Replaces a slot's driver when it has both a class and saved lines. With either missing the
    // function returns before freeObject, so the present driver stays in place.
    auto create = [](const QString &type, const QString &section, int slot) {
        if (type.isEmpty()) return;
        const TStringList lines = iniSection(section);
        if (lines.Count() == 0) return;
        freeObject(LocalData.FiscalPrinters[slot - 1].FPComp);
        CreateFiscalPrinterObject(type, linesOf(lines), slot);
    };
    // Slot 1 is tried twice: first with the section named after the class alone, then in the loop
    // with the section that FiscalPrinterSection gives for slot 1. When the second has lines its
    // driver replaces the first one, otherwise the first one stays.
    create(fp[0].FPType, fp[0].FPType, 1);
    for (int n = 1; n <= 3; ++n)
        if (!fp[n - 1].FPType.isEmpty()) create(fp[n - 1].FPType, FiscalPrinterSection(fp[n - 1].FPType, n), n);
}

// ---- before the login -------------------------------------------------------------------------------------------

int ShowConnectionSettingsDialog(TConnectionSettingsRequest &Request)
{
    // Without an owner from the caller the application object owns the dialog; the guard below
    // frees it in both cases once the function ends.
    TComponent *owner = Request.Owner ? Request.Owner : static_cast<TComponent *>(Application());
    const TWeak<TfSettings> dialog(New<TfSettings>(owner));
    TFreeAfter<TfSettings> done{dialog};
    // English texts come from the lines passed in, needing no server. Otherwise the server is
    // asked just when an owner was given, and without one the built-in captions stay.
    if (Request.English)
        dialog->SetEnglishCaptions(Request.LoginTexts);
    else if (Request.Owner)
        dialog->GetuSettingsCaptions(Request.CaptionSuffix);
    // Taken before the dialog is shown, so the caller can compare them with Address and Port
    // afterwards and see whether the user changed the server.
    Request.AddressShown = dialog->cbServerAddress->Text();
    Request.PortShown = dialog->edPort->Text().trimmed().toInt();
    // Set before ShowModal, so the other pages are hidden from the start and Ok writes the
    // connection sections alone.
    dialog->Set_OnlyConnectionSettings(true);
    dialog->SetPosition(poScreenCenter);
    const int result = dialog->ShowModal();
    // If the dialog was freed during its modal loop, its fields can no longer be read. Address and
    // Port in the request are then left as the caller set them.
    if (!dialog) return result;
    Request.Address = dialog->cbServerAddress->Text();
    // Read after Cancel too, when the port has not been checked; text that is no number gives 0.
    // The caller needs the returned result to tell the cases apart.
    Request.Port = dialog->edPort->Text().trimmed().toInt();
    return result;
}

// ---- registration -----------------------------------------------------------------------------------------------

namespace {
void Initialization()
{
    RegisterFormClass<TfSettings>(QStringLiteral("the client settings dialog opens from the main window's settings "
                                                 "command (screen 2680) and, before the login, from the login "
                                                 "dialog and the data module"));
    // The login dialog and the data module can open this dialog through the stored function,
    // without including this unit's class.
    ConnectionSettingsOpener() = ShowConnectionSettingsDialog;
}
void Finalization()
{
    // Cleared so that the hook does not keep pointing at a function of a unit that has been shut
    // down.
    ConnectionSettingsOpener() = nullptr;
}
const TUnitSection unit("uSettings", Initialization, Finalization);
}
