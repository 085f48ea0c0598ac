#include "base/connection/uLogin.h"
#include "base/connection/BuiltInTexts.h"
#include "base/connection/ConnectionSettingsDialog.h"
#include "base/connection/SessionState.h"
#include "base/connection/SessionTexts.h"
#include "base/connection/uFingerPrintScanners.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/uImportXMLSet.h"
#include "base/update/RestartLogin.h"
#include "base/update/uChangesLog.h"
#include "platform/net/NetErrors.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/connection/DataModule.h"
#include "base/utils/CommonUtilsSystem.h"
#include "base/utils/uCorvanIniNames.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include "platform/rtl/CodePages.h"
#include "platform/rtl/Hash.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

#include <optional>

using namespace CorvanIni;

bool EncriptedPassword = false;
QString address;
int port = 0;

namespace {

std::optional<QStringList> g_commandLine;
struct TConsumedLoginFile {
    QString FileName;
    TRestartLogin Login;
    QString Error;
};
std::optional<TConsumedLoginFile> g_restartLogin;

const QString kSysAdmin = QStringLiteral("SYSADMIN");

struct TLanguageRow {
    const char *text;
    const char *suffix;
};
// The language list's texts and their suffixes; "МАКЕДОНСКИ" is handled apart.
const TLanguageRow kLanguages[] = {
    {"БЪЛГАРСКИ", ""},  {"ENGLISH", "_ENG"}, {"DEUTSCH", "_DEU"}, {"FRANCAIS", "_FRA"},
    {"ROMANA", "_RON"}, {"GREECE", "_GRE"},  {"SRPSKI", "_SUR"},  {"TURKIYE", "_TUR"},
};

// A section of the client ini file; a file that cannot be read counts as empty (the failure is logged), so the
// dialog stays usable and nothing is written over the file's remembered values.
TStringList clientSection(const QString &section)
{
    TStringList lines;
    SessionLogged(QStringLiteral("TfLogin.ClientIni"),
                  [&] { GetSectionFromIni(CorvanClientINIFileName, section, lines); });
    return lines;
}

QString computerName()
{
    return GetComputerNetName();
}

QString systemUserName()
{
    return GetUserFromWindows();
}

Variant extraParams()
{
    return VarArrayOf({Variant(computerName()), Variant(systemUserName()), Variant(ClientVersionText())});
}

void errorBox(const QString &text)
{
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}

// The database the server works on, from section DBServer. -1 when the server refused the choice; raises when a
// call fails. The connection text holds the database password: it goes to the server only, never to a log.
int chooseDatabase(TrdmCorvanClient &server, const QString &customConnection)
{
    const TStringList db = clientSection(sec_DBServer);
    int result = 0;
    if (customConnection.isEmpty()) return 0;
    if (customConnection == QLatin1String("1")) {
        QString text = QStringLiteral("Data Source=") + db.Values(key_ServerName) + QStringLiteral(";") +
            QStringLiteral("Initial Catalog=") + db.Values(key_DBName) + QStringLiteral(";");
        if (db.Values(key_Authentication) == val_WindowsAuthentication)
            text += QStringLiteral("Integrated Security=SSPI;") + QStringLiteral("Persist Security Info = False;");
        else
            text += QStringLiteral("User Id=") + db.Values(key_Login) + QStringLiteral(";") +
                QStringLiteral("Password=") + StrDecode(db.Values(key_Password), 912) + QStringLiteral(";") +
                QStringLiteral("Persist Security Info = True;");
        result = server.SetDBCustomConnection(text, 1);
    } else {
        result = server.SetDBCustomConnection(QString(), 0);
    }
    if (result != -1) LocalData.ConString = server.GetConnectionString();
    return result;
}

// The database choice of the two logins: a refusal or failure ends the step without a message (logged without
// the connection text).
void loginDatabaseChoice(TDM &dm, const QString &procName)
{
    SessionLogged(procName, [&] {
        if (chooseDatabase(*dm.GetServerMethods(), clientSection(sec_DBServer).Values(key_CustomConnection)) == -1)
            throw Exception(QStringLiteral("The server refused the database named in the client settings"));
    });
}

// 32 hexadecimal digits: the form of a password digest.
bool isDigest(const QString &text)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return digest.match(text).hasMatch();
}

// Every read asks the data module for the proxy again: a call may reopen the connection and free the old one.
QString refusalText(TDM &dm, int answer, const QString &suffix)
{
    auto t = [&](const char *key) {
        return ServerConstantText(*dm.GetServerMethods(), QString::fromLatin1(key), suffix);
    };
    switch (answer) {
    case -1:
        return t("err_Login_Invalid");
    case -4:
        return t("err_NoCorectLoginData");
    case -5:
        return t("err_UserIsNotActive") + QStringLiteral("\n\r") + t("inf_CallSystemAdministrator");
    case -6:
        return t("err_SessionCountExceed") + QStringLiteral("\n\r") + t("inf_CallSystemAdministrator");
    default:
        return QString();
    }
}

// The update offer: nothing when the server names no other client version. The built-in updater always runs (the
// external updater program does not exist on this system, so UseNewUpdater counts as "0"): with element 6 not 0
// the user is asked first; the update window's modal result, mrNone when it was not shown.
TModalResult updateCheck(TDM &dm, const Variant &conf, const QString &suffix, const QString &procName)
{
    TModalResult result = mrNone;
    SessionLogged(procName, [&] {
        const QString question =
            ServerConstantText(*dm.GetServerMethods(), QStringLiteral("que_UpdateCorvanClient"), suffix);
        if (!conf.IsArray() || conf.Count() == 0 || conf.HighBound() <= 1) return;
        auto element = [&conf](int n) {
            return conf.HighBound() >= conf.LowBound() + n ? VarToStr(conf[conf.LowBound() + n]) : QString();
        };
        const QString expected = element(7);
        if (expected == ClientVersionText()) return;
        if (element(6).trimmed().toInt() != 0 &&
            MessageDlgEx(question, mtConfirmation, MsgButtons({mbYes, mbNo}), 0) != mrYes)
            return;
        result = ShowClientUpdate(&dm, {element(2), element(3), element(4), element(5), element(8)});
    });
    return result;
}

}   // namespace

// ---- free routines -----------------------------------------------------------------------------------------

QString LanguageSuffixOf(const QString &listText, const QString &previous, bool dialogCaptions)
{
    for (const TLanguageRow &row : kLanguages)
        if (listText == QString::fromUtf8(row.text)) return QString::fromLatin1(row.suffix);
    if (dialogCaptions && listText == QStringLiteral("МАКЕДОНСКИ")) return QStringLiteral("_MKD");
    return previous;
}

QString LanguageSuffixFromIni(const TStrings &userSection)
{
    static const char *const codes[] = {"ENG", "DEU", "FRA", "RON", "GRE", "SUR", "MKD", "TUR"};
    for (int i = 0; i < userSection.Count(); ++i) {
        if (!userSection.Names(i).contains(key_Language)) continue;
        const QString value = userSection.ValueFromIndex(i);
        for (const char *code : codes)
            if (value.contains(QLatin1String(code))) return QLatin1Char('_') + QLatin1String(code);
    }
    return QString();
}

TAutoLoginArgs ParseAutoLoginArgs(const QStringList &args, const QString &exeFolder)
{
    TAutoLoginArgs a;
    QString folder = exeFolder;
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString sw = args.at(i).toLower();
        const QString value = args.at(i + 1);
        if (sw == QLatin1String("-a"))
            a.Action = value;
        else if (sw == QLatin1String("-u"))
            a.UserName = value;
        else if (sw == QLatin1String("-p"))
            a.Password = value;
        else if (sw == QLatin1String("-c"))
            a.CompanyID = value;
        else if (sw == QLatin1String("-l"))
            a.LanguageId = value;
        else if (sw == QLatin1String("-b"))
            a.BGId = value;
        else if (sw == QLatin1String("-f"))
            a.InfoFileName = folder + QLatin1Char('/') + value + QLatin1Char('/') + QStringLiteral("Info_") + value +
                QStringLiteral(".xml");
        else if (sw == LoginFileSwitch()) {
            // The login of a client restarted after its update: read once from a file only the user can read.
            a.FromLoginFile = true;
            try {
                // Read when the command line was set, or now.
                if (g_restartLogin && g_restartLogin->FileName == value && !g_restartLogin->Error.isEmpty())
                    throw Exception(g_restartLogin->Error);
                const TRestartLogin l = g_restartLogin && g_restartLogin->FileName == value
                    ? g_restartLogin->Login
                    : ReadRestartLoginFile(value);
                a.UserName = l.UserName;
                a.Password = l.Password;
                a.CompanyID = l.CompanyID;
                a.BGId = l.BGId;
                a.LanguageId = l.LanguageId;
            } catch (const std::exception &e) {
                TELException(ErrorMessageOf(e), QStringLiteral("TDM.AutoServerLogin"));
            }
        }
    }
    return a;
}

void SetLoginCommandLine(const QStringList &args)
{
    g_commandLine = args;
    // The login file of a restart is read (and so removed) at once, whatever the session does next.
    g_restartLogin.reset();
    for (int i = 0; i + 1 < args.size(); i += 2)
        if (args.at(i).toLower() == LoginFileSwitch()) {
            TConsumedLoginFile consumed;
            consumed.FileName = args.at(i + 1);
            try {
                consumed.Login = ReadRestartLoginFile(consumed.FileName);
            } catch (const std::exception &e) {
                consumed.Error = ErrorMessageOf(e);
            }
            g_restartLogin = consumed;
        }
}

QStringList LoginCommandLine()
{
    if (g_commandLine) return *g_commandLine;
    return QCoreApplication::instance() ? QCoreApplication::arguments().mid(1) : QStringList();
}

void SaveUserInIni(const QString &User, const QString &Object, const QString &Company, const QString &Language,
                   int LogInWidth)
{
    SessionLogged(QStringLiteral("uDm.SaveUserInIni"), [&] {
        TStringList lines;
        lines.Add(key_User + QLatin1Char('=') + User);
        lines.Add(key_Object + QLatin1Char('=') + Object);
        lines.Add(key_Company + QLatin1Char('=') + Company);
        lines.Add(key_Language + QLatin1Char('=') + Language);
        lines.Add(key_LogInWidth + QLatin1Char('=') + QString::number(LogInWidth));
        SaveSectionToIni(CorvanClientINIFileName, sec_User, lines);
    });
}

QString ClientVersionText()
{
    return ClientBuildVersion();
}

QString TDM::GetMD5String(const QString &Str)
{
    // The 8-bit Cyrillic code page, as the server's stored digests were made; ASCII is the same in any.
    return MD5Hex(StringToWin1251(Str));
}

// ---- TfLogin -----------------------------------------------------------------------------------------------

TfLogin::TfLogin(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fLogin"));
    SetCaption(QStringLiteral("Log in"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetBounds(0, 0, 372, 292);

    pLogin = new TPanel(this);
    pLogin->SetName(QStringLiteral("pLogin"));
    pLogin->SetParent(this);
    pLogin->SetAlign(alClient);
    pLogin->SetCaption(QString());

    gbxLoginInfo = new TGroupBox(this);
    gbxLoginInfo->SetName(QStringLiteral("gbxLoginInfo"));
    gbxLoginInfo->SetParent(pLogin);
    gbxLoginInfo->SetBounds(10, 8, 344, 200);
    gbxLoginInfo->SetCaption(QString());

    auto label = [&](const char *name, const char *caption, int top) {
        auto *l = new TLabel(this);
        l->SetName(QString::fromLatin1(name));
        l->SetParent(gbxLoginInfo);
        l->SetBounds(12, top + 4, 90, 18);
        l->SetCaption(QString::fromUtf8(caption));
        return l;
    };
    auto combo = [&](const char *name, int top, TComboBoxStyle style) {
        auto *c = new TComboBox(this);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(gbxLoginInfo);
        c->SetBounds(108, top, 222, 24);
        c->SetStyle(style);
        return c;
    };
    Label1 = label("Label1", "Фирма", 16);
    cbCompany = combo("cbCompany", 16, csDropDownList);
    Label2 = label("Label2", "Обект", 50);
    cbObject = combo("cbObject", 50, csDropDownList);
    Label3 = label("Label3", "Потребител", 84);
    cbUser = combo("cbUser", 84, csDropDown);
    cbUser->SetText(kSysAdmin);
    Label4 = label("Label4", "Парола", 118);
    ebPassword = new TEdit(this);
    ebPassword->SetName(QStringLiteral("ebPassword"));
    ebPassword->SetParent(gbxLoginInfo);
    ebPassword->SetBounds(108, 118, 186, 24);
    ebPassword->SetPasswordChar(QChar(0x2022));
    btnFingerPrint = new TButton(this);
    btnFingerPrint->SetName(QStringLiteral("btnFingerPrint"));
    btnFingerPrint->SetParent(gbxLoginInfo);
    btnFingerPrint->SetBounds(300, 118, 30, 24);
    btnFingerPrint->SetCaption(QStringLiteral("F2"));
    btnFingerPrint->SetHint(QStringLiteral("Вход с пръстов отпечатък (F2)"));
    btnFingerPrint->SetShowHint(true);
    lbLanguage = label("lbLanguage", "Език", 152);
    cbLanguage = combo("cbLanguage", 152, csDropDownList);

    auto button = [&](const char *name, const char *caption, int left) {
        auto *b = new TButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(pLogin);
        b->SetBounds(left, 220, 100, 28);
        b->SetCaption(QString::fromUtf8(caption));
        return b;
    };
    btnConnection = button("btnConnection", "Връзка", 10);
    btnOk = button("btnOk", "Ok", 146);
    btnOk->SetDefault(true);
    btnOk->SetModalResult(mrOk);
    btnCancel = button("btnCancel", "Отказ", 254);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);

    cbCompany->OnChange = TNotifyEvent(this, &TfLogin::cbCompanyChange);
    cbObject->OnChange = TNotifyEvent(this, &TfLogin::cbObjectChange);
    cbUser->OnChange = TNotifyEvent(this, &TfLogin::cbUserChange);
    cbLanguage->OnChange = TNotifyEvent(this, &TfLogin::cbLanguageChange);
    btnCancel->OnClick = TNotifyEvent(this, &TfLogin::btnCancelClick);
    btnConnection->OnClick = TNotifyEvent(this, &TfLogin::btnConnectionClick);
    btnFingerPrint->OnClick = TNotifyEvent(this, &TfLogin::btnFingerPrintClick);
    OnShow = TNotifyEvent(this, &TfLogin::FormShow);
    OnKeyDown = TKeyEvent(this, &TfLogin::FormKeyDown);

    LoadCombosFromIni();
    EncriptedPassword = false;
}

TfLogin::~TfLogin()
{
    for (TComboBox *c : {cbObject, cbUser, cbCompany, cbLanguage}) clearList(c);
}

void TfLogin::SetVisible(bool v)
{
    if (!v && Modal()) return;
    TForm::SetVisible(v);
}

TrdmCorvanClient &TfLogin::server()
{
    // The data module that made the dialog, else the program's one.
    if (auto *owner = dynamic_cast<TDM *>(Owner())) return *owner->GetServerMethods();
    if (!DM) throw Exception(QStringLiteral("There is no data module"));
    return *DM->GetServerMethods();
}

TIdStore *TfLogin::Selected(TComboBox *combo)
{
    if (!combo || combo->ItemIndex() < 0) return nullptr;
    return dynamic_cast<TIdStore *>(combo->Items()->Objects(combo->ItemIndex()));
}

void TfLogin::clearList(TComboBox *combo)
{
    if (!combo) return;
    for (int i = 0; i < combo->Items()->Count(); ++i) delete combo->Items()->Objects(i);
    combo->Items()->Clear();
}

// Rows [id, name] (the name shown) or, for users, [code, authentication type] (the code shown).
void TfLogin::fillList(TComboBox *combo, const Variant &rows, bool userRows)
{
    if (!rows.IsArray()) return;
    for (const Variant &row : rows.Elements()) {
        if (!row.IsArray() || row.Count() < 2) continue;
        const QString first = VarToStr(row[row.LowBound()]);
        const QString second = VarToStr(row[row.LowBound() + 1]);
        combo->Items()->AddObject(userRows ? first : second, new TIdStore(first, userRows ? second : QString()));
    }
}

bool TfLogin::fillUsers(const QString &group, const QString &company)
{
    Variant rows;
    if (server().GetUsersList(group, company, rows) != 0) return false;
    clearList(cbUser);
    fillList(cbUser, rows, true);
    return true;
}

void TfLogin::SelectCombo(TComboBox *combo, const QString &id)
{
    for (int i = 0; i < combo->Items()->Count(); ++i)
        if (auto *s = dynamic_cast<TIdStore *>(combo->Items()->Objects(i)); s && s->id == id) {
            combo->SetItemIndex(i);
            return;
        }
}

void TfLogin::LoadCombosFromIni()
{
    for (TComboBox *c : {cbCompany, cbObject, cbLanguage}) clearList(c);
    TStringList user = clientSection(sec_User);
    if (user.Count() < 4) user.Add(QStringLiteral("Language=BUL"));
    QString rUser, rObject, rCompany;
    // The language is always read, so a first start (no section yet) shows the added BUL.
    const QString rLanguage = user.Values(key_Language);
    if (user.Count() > 3) {
        rUser = user.Values(key_User);
        rObject = user.Values(key_Object);
        rCompany = user.Values(key_Company);
        bool ok = false;
        const int width = user.Values(key_LogInWidth).trimmed().toInt(&ok);
        if (user.Count() > 4 && ok && width > 0) SetWidth(width);
    }
    Variant rows;
    server().GetCompaniesList(rows);
    fillList(cbCompany, rows, false);
    SelectCombo(cbCompany, rCompany);
    if (TIdStore *company = Selected(cbCompany)) {
        Variant groups;
        if (server().GetBGroupsList(company->id, groups) == 0) {
            fillList(cbObject, groups, false);
            SelectCombo(cbObject, rObject);
            // A company with one object has it chosen.
            if (cbObject->ItemIndex() < 0 && cbObject->Items()->Count() == 1) {
                cbObject->SetItemIndex(0);
                if (TIdStore *only = Selected(cbObject)) rObject = only->id;
            }
        }
        try {
            if (fillUsers(rObject, company->id)) {
                SelectCombo(cbUser, rUser);
                ChangeAuthenticationType();
            }
        } catch (const std::exception &) {
            // A user list that cannot be read leaves the typed user.
        }
    }
    Variant languages;
    if (server().GetLanguagesList(languages) == 0) {
        fillList(cbLanguage, languages, false);
        SelectCombo(cbLanguage, rLanguage);
    }
}

void TfLogin::GetuLoginCaptions(const QString &lang)
{
    QList<TControl *> controls;
    for (TControl *c :
         {static_cast<TControl *>(btnOk), static_cast<TControl *>(btnCancel), static_cast<TControl *>(btnConnection)})
        controls << c;
    for (TControl *c : {Label1, Label2, Label3, Label4, lbLanguage}) controls << c;
    for (TControl *c : controls) {
        const QString caption = ServerCaptionText(server(), QStringLiteral("TfLogin"), c->Name(), lang);
        if (!caption.isEmpty()) c->SetCaption(caption);
    }
}

void TfLogin::ChangeAuthenticationType()
{
    int type = 2;
    if (TIdStore *u = Selected(cbUser)) {
        bool ok = false;
        const int n = u->Code.trimmed().toInt(&ok);
        if (ok) type = n;
    }
    btnFingerPrint->SetEnabled(type == 1 || type == 2);
    ebPassword->SetEnabled(type == 0 || type == 2);
}

void TfLogin::FormShow(TObject *)
{
    if (ebPassword->Enabled())
        SetActiveControl(ebPassword);
    else if (btnFingerPrint->Enabled())
        SetActiveControl(btnFingerPrint);
    langSurf = LanguageSuffixFromIni(clientSection(sec_User));
    SessionLogged(QStringLiteral("TfLogin.FormShow"), [&] { GetuLoginCaptions(langSurf); });
    BringToFront();
}

void TfLogin::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    if (Key == VK_F2 && btnFingerPrint->Enabled()) {
        btnFingerPrint->Click();
        Key = 0;
    }
}

void TfLogin::cbCompanyChange(TObject *)
{
    TIdStore *company = Selected(cbCompany);
    if (!company) return;
    // The user and password typed for another company are not meant for this one.
    cbUser->SetText(QString());
    ebPassword->Clear();
    Variant groups;
    if (server().GetBGroupsList(company->id, groups) != 0) return;
    clearList(cbObject);
    clearList(cbUser);
    cbUser->SetText(QString());
    fillList(cbObject, groups, false);
    // A company with one object has it chosen; otherwise the users follow once a business group is chosen.
    if (cbObject->Items()->Count() == 1) cbObject->SetItemIndex(0);
    if (cbObject->ItemIndex() >= 0) {
        auto *first = dynamic_cast<TIdStore *>(cbObject->Items()->Objects(0));
        fillUsers(first ? first->id : QString(), company->id);
    }
}

void TfLogin::cbObjectChange(TObject *)
{
    TIdStore *object = Selected(cbObject);
    TIdStore *company = Selected(cbCompany);
    fillUsers(object ? object->id : QString(), company ? company->id : QString());
}

void TfLogin::cbUserChange(TObject *)
{
    ebPassword->Clear();
    ChangeAuthenticationType();
}

void TfLogin::cbLanguageChange(TObject *)
{
    langSurf = LanguageSuffixOf(cbLanguage->Text(), langSurf, true);
    SessionLogged(QStringLiteral("TfLogin.cbLanguageChange"), [&] { GetuLoginCaptions(langSurf); });
}

void TfLogin::btnCancelClick(TObject *)
{
    Application()->Terminate();
}

void TfLogin::btnConnectionClick(TObject *)
{
    const TConnectionSettingsOpener &open = ConnectionSettingsOpener();
    if (!open) {
        MessageDlgEx(QStringLiteral("Настройките за връзка със сървъра не са налични в тази версия на клиента.\r\n"
                                    "The connection settings are not available in this version of the client."),
                     mtInformation, MsgButtons({mbOK}), 0);
        return;
    }
    const QString procName = QStringLiteral("TfLogin.btnConnectionClick");
    QString notFound;
    SessionLogged(procName, [&] { notFound = ServerConstantText(server(), QStringLiteral("inf_ServerNotFound"), {}); });
    if (notFound.isEmpty()) notFound = BuiltInText(QStringLiteral("inf_ServerNotFound"));
    TConnectionSettingsRequest request;
    request.Owner = this;
    // The connection button keeps no suffix of its own: a language without one ("МАКЕДОНСКИ") gives none.
    request.CaptionSuffix = LanguageSuffixOf(cbLanguage->Text(), QString(), false);
    const int answer = open(request);
    address = request.AddressShown;
    port = request.PortShown;
    if (answer != mrOk) return;
    try {
        if (request.Address != address || request.Port != port) {
            address = request.Address;
            port = request.Port;
            // The lists come from the server now named: the data module's connection follows the saved settings.
            TDM *dm = dynamic_cast<TDM *>(Owner());
            if (!dm) dm = DM;
            if (dm) dm->SetUpRemoteCon();
            LoadCombosFromIni();
        }
        const QString custom = clientSection(sec_DBServer).Values(key_CustomConnection).trimmed();
        bool isNumber = false;
        const int customConnection = custom.toInt(&isNumber);
        if (!isNumber) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(custom));
        if (chooseDatabase(server(), customConnection == 1 ? QStringLiteral("1") : QStringLiteral("0")) == -1)
            throw Exception(notFound);
        clearList(cbUser);
        LoadCombosFromIni();
    } catch (const std::exception &e) {
        const QString text = ErrorMessageOf(e);
        TELException(text, procName);
        errorBox(text);
    }
}

void TfLogin::btnFingerPrintClick(TObject *)
{
    // Only the reader is asked for: the server hands out no stored fingerprints or digests before login, so
    // there is nothing to verify against. Without a reader the reader itself says so.
    auto *reader = new TFPScannerNITGEN_FDU01A(this);
    reader->setLangSurf(langSurf);
    reader->Free();
}

// ---- the logins of the data module ---------------------------------------------------------------------

namespace {

// What a failed attempt leaves for the next dialog.
struct TLoginMemory {
    bool failed = false;
    int company = -1, object = -1, language = -1;
    QString user;
};

TLoginMemory rememberOf(TfLogin &dlg)
{
    TLoginMemory m;
    m.failed = true;
    m.company = dlg.cbCompany->ItemIndex();
    m.object = dlg.cbObject->ItemIndex();
    m.language = dlg.cbLanguage->ItemIndex();
    m.user = dlg.cbUser->Text();
    return m;
}

void preset(TfLogin &dlg, const TLoginMemory &m)
{
    dlg.cbCompany->SetItemIndex(m.company);
    dlg.cbCompanyChange(&dlg);
    dlg.cbObject->SetItemIndex(m.object);
    dlg.cbObjectChange(&dlg);
    dlg.cbUser->SetText(m.user);
    dlg.cbUserChange(&dlg);
    dlg.cbLanguage->SetItemIndex(m.language);
    dlg.cbLanguageChange(&dlg);
}

// The no-connection text for the language list's text: built-in Bulgarian, the pre-login English text for the
// other languages of the table, none for any other.
QString noConnectionText(TDM &dm, const QString &languageText)
{
    if (languageText == QStringLiteral("БЪЛГАРСКИ")) return BuiltInText(QStringLiteral("err_NoConnToServer"));
    if (LanguageSuffixOf(languageText, QStringLiteral("?"), false) != QLatin1String("?")) {
        TStringList texts;
        texts.SetStrings(dm.plbslLogCont);
        return texts.Values(QStringLiteral("err_NoConnToServer_ENG"));
    }
    return QString();
}

}   // namespace

bool TDM::ManualServerLogin()
{
    beginLogin();
    loginDatabaseChoice(*this, QStringLiteral("TDM.ManualServerLogin"));
    bool success = false;
    TLoginMemory memory;
    QString attemptSuffix;
    ISplashIntf *splash = nullptr;
    for (;;) {
        TfLogin *dlg = new TfLogin(this);
        struct Free {
            TfLogin *&d;
            ~Free()
            {
                if (d) d->Free();
            }
        } freeDialog{dlg};
        if (auto *s = Supports<ISplashIntf>(Screen()->ActiveForm())) {
            splash = s;
            splash->NotifySplash(0);
        }
        if (memory.failed) preset(*dlg, memory);
        TModalResult result = dlg->ShowModal();
        if (result == mrOk) {
            TIdStore *userItem = TfLogin::Selected(dlg->cbUser);
            const QString userCode = userItem ? userItem->id : dlg->cbUser->Text();
            const QString password = dlg->ebPassword->Text();
            TIdStore *objectItem = TfLogin::Selected(dlg->cbObject);
            const QString objectId = objectItem ? objectItem->id : QString();
            // Without an object only the administrator may log in. Anyone else is told what is missing and gets
            // the dialog again with the choices made, as after a wrong password.
            if (!objectItem && userCode != kSysAdmin) {
                errorBox(GetMessageText(QStringLiteral("err_NoBGroup"), BuiltInText(QStringLiteral("err_NoBGroup"))));
                memory = rememberOf(*dlg);
                if (Application()->Terminated()) break;
                continue;
            }
            TIdStore *languageItem = TfLogin::Selected(dlg->cbLanguage);
            const QString languageId = languageItem ? languageItem->id : QStringLiteral("BUL");
            TIdStore *companyItem = TfLogin::Selected(dlg->cbCompany);
            const QString companyId = companyItem ? companyItem->id : QString();
            const QString digest = EncriptedPassword ? password : GetMD5String(password);
            try {
                attemptSuffix = LanguageSuffixOf(dlg->cbLanguage->Text(), attemptSuffix, false);
                Variant extra = extraParams();
                Variant conf;
                LocalData.UserRightsId.clear();
                const int answer = GetServerMethods()->LogIn(userCode, digest, objectId, companyId, languageId,
                                                             LocalData.UserRightsId, extra, conf);
                if (answer == 0) {
                    success = true;
                } else {
                    const QString text = refusalText(*this, answer, attemptSuffix);
                    if (answer == -1 || answer == -4 || answer == -5 || answer == -6) errorBox(text);
                }
                LoadLocalData(dlg->cbUser->Text(), digest, objectItem ? dlg->cbObject->Text() : QString(),
                              dlg->cbCompany->Text(), languageId, userCode, objectId, companyId);
                if (const TModalResult updateResult =
                        updateCheck(*this, conf, attemptSuffix, QStringLiteral("TDM.ManualServerLogin"));
                    updateResult != mrNone)
                    result = updateResult;
                // The steps after an accepted login log their own failures; a session lost among them ends the
                // login as a lost server does, never as a session that is silently not logged in.
                if (success && SessionLost())
                    throw ENetError(
                        QStringLiteral("The connection was lost right after the server accepted the login"));
                if (success) {
                    if (splash) splash->NotifySplash(1);
                    SaveUserInIni(userCode, objectId, companyId, languageId, dlg->Width());
                    StartTimer(conf);
                } else {
                    memory = rememberOf(*dlg);
                }
            } catch (const std::exception &e) {
                TELException log(SessionErrorText(e), QStringLiteral("TDM.ManualServerLogin"));
                if (SessionLost()) success = false;
                const QString text = noConnectionText(*this, dlg->cbLanguage->Text());
                if (!text.isEmpty()) errorBox(text);
                return success;
            }
        }
        if (success || result == mrCancel) {
            if (!success) doExit = true;
            break;
        }
        if (Application()->Terminated()) break;
    }
    return success;
}

bool TDM::AutoServerLogin()
{
    beginLogin();
    loginDatabaseChoice(*this, QStringLiteral("TDM.AutoServerLogin"));
    const TAutoLoginArgs args = ParseAutoLoginArgs(LoginCommandLine(), ExecutableDir());
    AutoLoginData.Action = args.Action;
    AutoLoginData.UserName = args.UserName;
    AutoLoginData.CompanyID = args.CompanyID;
    AutoLoginData.LanguageId = args.LanguageId;
    AutoLoginData.BGId = args.BGId;
    AutoLoginData.InfoFileName = args.InfoFileName;
    bool success = false;
    SessionLogged(QStringLiteral("TDM.AutoServerLogin"), [&] {
        const QString digest = GetMD5String(args.Password);
        Variant extra = extraParams();
        Variant conf;
        LocalData.UserRightsId.clear();
        // The proxy is asked for again for every call: a call may reopen the connection and free the old one.
        int answer = GetServerMethods()->LogIn(args.UserName, digest, args.BGId, args.CompanyID, args.LanguageId,
                                               LocalData.UserRightsId, extra, conf);
        if (answer != 0 && isDigest(args.Password)) {
            // A command line may carry the digest itself. Only a text of the digest's form is sent as it is, so a
            // typed password never travels to the server in clear.
            extra = extraParams();
            answer = GetServerMethods()->LogIn(args.UserName, args.Password, args.BGId, args.CompanyID, args.LanguageId,
                                               LocalData.UserRightsId, extra, conf);
        }
        success = answer == 0;
        Variant names;
        QString objectName, companyName;
        // After a refusal the server answers no reads: that failure is logged and the login's end still runs.
        SessionLogged(QStringLiteral("TDM.AutoServerLogin"), [&] {
            if (GetServerMethods()->RequestValue(
                    0,
                    QStringLiteral("N_Company LEFT JOIN N_Businessgroup ON N_Businessgroup.Comp_Id = N_Company.Id AND "
                                   "N_Businessgroup.Id = ") +
                        QuotedStr(args.BGId),
                    QStringLiteral("N_Businessgroup.Name,N_Company.Name"),
                    VarArrayOf(
                        {FilterRow(QStringLiteral("N_Company.Id"), QStringLiteral("="), Variant(args.CompanyID))}),
                    names, false) > 0 &&
                names.IsArray() && names.Count() >= 2) {
                objectName = VarToStr(names[names.LowBound()]);
                companyName = VarToStr(names[names.LowBound() + 1]);
            }
        });
        LoadLocalData(args.UserName, args.Password, objectName, companyName, args.LanguageId, args.UserName, args.BGId,
                      args.CompanyID);
        // A client restarted by its own update does not offer the update again: a server that names a version
        // the update does not bring would restart it without end.
        if (args.FromLoginFile) {
            TELException log(QStringLiteral("The client was restarted by its update; no further update is offered "
                                            "in this session"),
                             QStringLiteral("TDM.AutoServerLogin"));
        } else {
            updateCheck(*this, conf, QStringLiteral("_ENG"), QStringLiteral("TDM.AutoServerLogin"));
        }
        // A session lost among the steps after the accepted login ends the login: the program does not go on
        // on a session that is not logged in.
        if (success && SessionLost()) {
            success = false;
            TELException log(QStringLiteral("The connection was lost right after the server accepted the login"),
                             QStringLiteral("TDM.AutoServerLogin"));
        } else if (success) {
            StartTimer(conf);
        } else {
            // The password is never written to the log.
            TELException log(QStringLiteral("Log is not successful") + args.UserName + QLatin1Char(' ') +
                                 QStringLiteral("********") + QLatin1Char(' ') + args.BGId + QLatin1Char(' ') +
                                 args.CompanyID,
                             QStringLiteral("TDM.AutoServerLogin"));
        }
    });
    return success;
}

int TDM::ProccessAplicationParams()
{
    int result = 0;
    SessionLogged(QStringLiteral("TDM.ProccessAplicationParams"), [&] {
        result = AutoLoginData.Action == QLatin1String("xmlTransfer") ? DoXmlTransfer(QString()) : 1;
    });
    return result;
}

int TDM::DoXmlTransfer(const QString &FileName)
{
    if (!FileName.isEmpty()) AutoLoginData.InfoFileName = FileName;
    // The set imports every entry silently and writes the outcome back into its information file.
    SessionLogged(QStringLiteral("TDM.DoXmlTransfer"), [&] {
        TImportXMLSet set(AutoLoginData.InfoFileName);
        set.ImportTranfer();
    });
    return 0;
}
