// TfSettings (screen 2680): the client settings dialog. It edits the workstation's client ini file (server
// address and port, the custom database connection, devices, e-document provider, look) and the user's options
// kept in the settings document (IniOptions, ExportOptions). Opened from the main window by RequestForm as a
// child window; before the login the data module and the login dialog show it modally, limited to its
// connection page (ConnectionSettingsDialog.h).
//
// Pages: "Връзка" (server and database, with their tests), "Форми" (what is remembered per screen, clearing
// it, look), "Периферия" (fiscal printers, text and label printers, barcode, paint mixing), "Export" (the export
// options) and "еФактури" (the e-document provider). "Ok" saves every page as entered; "Изход" closes and puts
// back the style the dialog opened with.
#pragma once

#include "base/connection/LocalData.h"
#include "base/forms/BaseCommon.h"

#include <memory>

class IDMConnection;
struct TConnectionSettingsRequest;
class TAction;
class TActionList;
class TAdvOfficePage;
class TAdvOfficePager;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TRadioButton;
class TRadioGroup;
class TStringList;
class TStrings;

class STEMWERK_API TfSettings : public TfBaseCommon {
public:
    static constexpr int kFormId = 2680;
    explicit TfSettings(TComponent *AOwner);
    ~TfSettings() override;

    // ---- state ----
    int PrevSkin = 0;
    bool lcUseNewUpdater = false;
    TFiscalPrinerData prPrinterData[3];
    std::unique_ptr<TStringList> slTemp;
    int prSelectedFPIndex = 1;
    TShowOption pblShowOption;
    int pblForm_Id = 0;

    // ---- controls ----
    TAdvOfficePager *pcSettings = nullptr;
    TAdvOfficePage *tsConnection = nullptr;
    TAdvOfficePage *tsForms = nullptr;
    TAdvOfficePage *tsDevices = nullptr;
    TAdvOfficePage *tsExport = nullptr;
    TAdvOfficePage *tseDocuments = nullptr;
    TPanel *pButtons = nullptr;
    TButton *btnOK = nullptr;
    TButton *btnCancel = nullptr;
    TButton *btnHelp = nullptr;
    TActionList *alSettings = nullptr;
    TAction *acHelp = nullptr;
    // connection
    TLabel *Label21 = nullptr;
    TLabel *Label1 = nullptr;
    TComboBox *cbServerAddress = nullptr;
    TLabel *Label4 = nullptr;
    TEdit *edPort = nullptr;
    TButton *btnTest = nullptr;
    TLabel *Label3 = nullptr;
    TPanel *pConnectionKind = nullptr;
    TLabel *Label25 = nullptr;
    TRadioButton *rbUseStandart = nullptr;
    TRadioButton *rbUseCustom = nullptr;
    TGroupBox *gbDatabase = nullptr;
    TLabel *label29 = nullptr;
    TComboBox *cbDBServerName = nullptr;
    TLabel *Label30 = nullptr;
    TComboBox *cbDBName = nullptr;
    TLabel *Label26 = nullptr;
    TComboBox *cbAuthentication = nullptr;
    TLabel *lUser = nullptr;
    TComboBox *cbDBLogin = nullptr;
    TLabel *lPass = nullptr;
    TEdit *edDBPassword = nullptr;
    TButton *btnBDTest = nullptr;
    // forms
    TGroupBox *gbIniOptions = nullptr;
    TCheckBox *cbFilter = nullptr;
    TCheckBox *cbSortOrder = nullptr;
    TCheckBox *cbGrids = nullptr;
    TCheckBox *cbFormSize = nullptr;
    TCheckBox *cbApplyColorSettings = nullptr;
    TCheckBox *cbMaximizedWindows = nullptr;
    TGroupBox *gbDelete = nullptr;
    TButton *btnFilter = nullptr;
    TButton *btnGrids = nullptr;
    TButton *btnForms = nullptr;
    TGroupBox *gbLook = nullptr;
    TComboBox *cbSkin = nullptr;
    TComboBox *cbFontName = nullptr;
    TEdit *edFontSize = nullptr;
    TComboBox *cbDPI = nullptr;
    TCheckBox *cbTablet = nullptr;
    // devices
    TGroupBox *gbFiscalPrinter = nullptr;
    TButton *btnFiscalPrinter1 = nullptr;
    TButton *btnFiscalPrinter2 = nullptr;
    TButton *btnFiscalPrinter3 = nullptr;
    TComboBox *cbxFiscalPrinter = nullptr;
    TCheckBox *cbPrintDublicate = nullptr;
    TButton *btnFiscalSettings = nullptr;
    TButton *btnFiscalPrinterReport = nullptr;
    TButton *btnFiscalPrintMethodSelect = nullptr;
    TComboBox *cbTxtPrinter = nullptr;
    TComboBox *cbLabelPrinter = nullptr;
    TEdit *edBarcodeStart = nullptr;
    TEdit *edMesureBarcode = nullptr;
    TGroupBox *gbPaintsMix = nullptr;
    TComboBox *cbxPaintsMix = nullptr;
    TButton *btnPaintsMIXSettings = nullptr;
    // export
    TPanel *pExportKind = nullptr;
    TRadioButton *rbFixedLength = nullptr;
    TRadioButton *rbSeparated = nullptr;
    TGroupBox *gbSeparator = nullptr;
    TRadioButton *rbTab = nullptr;
    TRadioButton *rbComma = nullptr;
    TRadioButton *rbPointComma = nullptr;
    TRadioButton *rbOtherChar = nullptr;
    TEdit *edSymbol = nullptr;
    TCheckBox *cbExportCaption = nullptr;
    TEdit *edDrob = nullptr;
    TRadioGroup *rgExportComboType = nullptr;
    TRadioGroup *rgExportFormat = nullptr;
    // e-documents
    TComboBox *cbxeDocProvider = nullptr;
    TButton *btneDocSettings = nullptr;

    // ---- IBaseCommonIntf ----
    // Without the read right the refusal is logged, shown and the dialog closes (0); otherwise it shows as a child
    // window of the main window (3), whatever the show options ask.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption) override;
    // Only keeps the FormID; the dialog is not shown this way (0).
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                            Variant *ResultValues) override;
    void SetFormRights(int inForm_ID, bool SetFullIfNotDefined) override;
    bool CheckQueryFormID(int) override { return false; }

    // Only the connection page keeps its tab (True) or every page shows its tab again (False).
    void Set_OnlyConnectionSettings(bool Value);
    bool OnlyConnectionSettings() const { return FOnlyConnectionSettings; }
    // The captions of the connection page, the buttons, the help action and the pages from S_Captions in the
    // column "Caption" + temp; an empty value keeps the caption.
    void GetuSettingsCaptions(const QString &temp);
    // The same from the pre-login texts: cap_uSettings_<component>_ENG.
    void SetEnglishCaptions(const QStringList &LoginTexts);

    // The connection text of the database group.
    QString GetConnectionString() const;
    // Whether the application server answers at addr:port (the dialog's own test connection, closed again).
    bool TestConnection(int port, const QString &addr);
    // The found / not-found texts in the language of the ini file's section User.
    QString ServerFoundText(bool found) const;
    // The fiscal printer slot shown on the devices page.
    void LoadFiscalPrinter(int Index);
    // Reads every page (FormCreate's work).
    void LoadSettings();
    // Writes every page in the saving order.
    void SaveSettings();
    // Sections Devices and eDocuments, and the device objects.
    void LoadDevices();
    void SaveDevices();
    void LoadExportOptions();
    void SaveExportOptions();
    void LoadeDocuments();
    // Section Devices with the three slots (before a driver's settings screen is opened).
    void WriteFiscalSlots();

    // How long the test connection waits for the server (milliseconds); tests shorten it.
    static int &TestConnectTimeoutMs();
    // Re-creates the client's fiscal printer drivers from section Devices of the client ini file.
    static void CreateFiscalPrintersFromIni();
    // The device screens of a fiscal printer driver class: settings (Reports false) or reports; 0 for none.
    static int FiscalPrinterScreen(const QString &DriverClass, bool Reports);
    // The style names of the style box, by style number.
    static QStringList StyleNames();

    // ---- handlers ----
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    void btnOKClick(TObject *Sender);
    void btnCancelClick(TObject *Sender);
    void acHelpExecute(TObject *Sender);
    void AdvFormStyler1Change(TObject *Sender);
    void btnFilterClick(TObject *Sender);
    void btnGridsClick(TObject *Sender);
    void btnFormsClick(TObject *Sender);
    void btnTestClick(TObject *Sender);
    void btnBDTestClick(TObject *Sender);
    void cbAuthenticationChange(TObject *Sender);
    void rbUseStandartClick(TObject *Sender);
    void rbUseCustomClick(TObject *Sender);
    void rbExportKindClick(TObject *Sender);
    void btnFiscalPrinter1Click(TObject *Sender);
    void cbxFiscalPrinterDropDown(TObject *Sender);
    void cbxFiscalPrinterChange(TObject *Sender);
    void btnFiscalSettingsClick(TObject *Sender);
    void btnFiscalPrinterReportClick(TObject *Sender);
    void cbPrintDublicateClick(TObject *Sender);
    void btnFiscalPrintMethodSelectClick(TObject *Sender);
    void cbxPaintsMixDropDown(TObject *Sender);
    void cbxPaintsMixChange(TObject *Sender);
    void btnPaintsMIXSettingsClick(TObject *Sender);
    void cbxeDocProviderChange(TObject *Sender);
    void btneDocSettingsClick(TObject *Sender);

private:
    void buildControls();
    void openSelectForm(int ButtonId);
    void openDeviceScreen(int FormId, int Slot, const QString &DriverClass, bool WithOwner);
    void fillFromServerTable(TComboBox *Combo, const QString &Table, const QString &Fields);
    QString selectedId(TComboBox *Combo) const;
    void clearItems(TComboBox *Combo);
    bool FOnlyConnectionSettings = false;
    bool m_savedOk = false;
    bool m_loading = false;
    std::unique_ptr<IDMConnection> scTestConnection;
};

// Opens the dialog limited to the connection page, modally (installed as the connection settings opener).
STEMWERK_API int ShowConnectionSettingsDialog(TConnectionSettingsRequest &Request);
