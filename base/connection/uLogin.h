// The login: the dialog TfLogin (company, business group, user, password, language), the interactive and the
// command-line login of the data module, the language suffixes of the texts, and the user's last choices kept
// in the client ini file.
#pragma once

#include "base/StemwerkExport.h"
#include "base/utils/CommonUtilsIds.h"
#include "platform/ui/Forms.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TButton;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TStrings;
class TrdmCorvanClient;

// The list items carry id holders (TIdStore, utils/CommonUtilsIds.h): company, business group and language
// items the record id, user items the user code and, as Code, the user's authentication type.

// The password edit holds the digest itself (set by a fingerprint login), and the server address and port the
// connection settings showed when the connection button was last used.
extern STEMWERK_API bool EncriptedPassword;
extern STEMWERK_API QString address;
extern STEMWERK_API int port;

class STEMWERK_API TfLogin : public TForm {
public:
    explicit TfLogin(TComponent *AOwner);
    ~TfLogin() override;
    // While the dialog is shown modally a request to hide it is answered without hiding: only its own buttons
    // (or the end of its modal loop) take it off the screen.
    void SetVisible(bool v) override;

    TPanel *pLogin = nullptr;
    TButton *btnOk = nullptr;
    TButton *btnCancel = nullptr;
    TButton *btnConnection = nullptr;
    TGroupBox *gbxLoginInfo = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label3 = nullptr;
    TLabel *Label4 = nullptr;
    TLabel *lbLanguage = nullptr;
    TComboBox *cbObject = nullptr;
    TComboBox *cbUser = nullptr;
    TComboBox *cbCompany = nullptr;
    TComboBox *cbLanguage = nullptr;
    TEdit *ebPassword = nullptr;
    TButton *btnFingerPrint = nullptr;
    QString langSurf;   // suffix of the dialog's captions: empty for Bulgarian, else "_" and a code

    // Fills the lists from the server and selects the choices remembered in the client ini file.
    void LoadCombosFromIni();
    // Selects the first item whose id is id; none leaves the selection.
    static void SelectCombo(TComboBox *combo, const QString &id);
    // The captions of the buttons on pLogin and the labels of gbxLoginInfo from S_Captions in column "Caption"+lang.
    void GetuLoginCaptions(const QString &lang);
    // Enables the fingerprint button (types 1, 2) and the password (types 0, 2) for the chosen user's type.
    void ChangeAuthenticationType();
    // The id holder of the chosen item of a list, or none.
    static TIdStore *Selected(TComboBox *combo);

    void FormShow(TObject *Sender);
    void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    void cbCompanyChange(TObject *Sender);
    void cbObjectChange(TObject *Sender);
    void cbUserChange(TObject *Sender);
    void cbLanguageChange(TObject *Sender);
    void btnCancelClick(TObject *Sender);
    void btnConnectionClick(TObject *Sender);
    void btnFingerPrintClick(TObject *Sender);

private:
    void clearList(TComboBox *combo);
    void fillList(TComboBox *combo, const Variant &rows, bool userRows);
    bool fillUsers(const QString &group, const QString &company);
    TrdmCorvanClient &server();
};

// The suffix of a language list text ("ENGLISH" gives "_ENG", "БЪЛГАРСКИ" none). A text not in the table keeps
// previous. "МАКЕДОНСКИ" gives "_MKD" only for the dialog's captions (dialogCaptions), else keeps previous.
STEMWERK_API QString LanguageSuffixOf(const QString &listText, const QString &previous, bool dialogCaptions);
// The suffix the client ini's section User names: the first entry whose name contains "Language" and whose
// value contains ENG, DEU, FRA, RON, GRE, SUR, MKD or TUR gives "_" and that code; otherwise none.
STEMWERK_API QString LanguageSuffixFromIni(const TStrings &userSection);

// The command line's switches and values (arguments after the program's name), read in pairs.
// "--login-file <path>" reads user, password, company, object and language from a file only the user can read,
// which it removes (the restart after the client's update, base/update/RestartLogin.h).
struct STEMWERK_API TAutoLoginArgs {
    QString Action, UserName, Password, CompanyID, LanguageId, BGId, InfoFileName;
    bool FromLoginFile = false;
};
STEMWERK_API TAutoLoginArgs ParseAutoLoginArgs(const QStringList &args, const QString &exeFolder);
// The arguments the command-line login reads; by default the program's own (after its name). Tests set them.
STEMWERK_API void SetLoginCommandLine(const QStringList &args);
STEMWERK_API QStringList LoginCommandLine();

// Writes section User of the client ini file: User, Object, Company, Language, LogInWidth, in this order.
STEMWERK_API void SaveUserInIni(const QString &User, const QString &Object, const QString &Company,
                                const QString &Language, int LogInWidth);

// The client's own version text, as the server compares it for the update offer.
STEMWERK_API QString ClientVersionText();
