// The program body of the client: command line, other copies stopped, splash, data module, main window, loop.
#include "shell/ClientStartup.h"
#include "shell/SelfTest.h"
#include "shell/Watchdog.h"
#include "shell/uMain.h"

#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uMessageForm.h"
#include "base/update/RestartLogin.h"
#include "base/forms/Packages.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsSystem.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/ProcessUtils.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "platform/qt/QtUIService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QTranslator>

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <sys/stat.h>

// ---- command line ----

QString ClientUsage()
{
    return QStringLiteral(
        "Употреба: CorvanClient [m|-m] [-k] [-u <потребител> -p <парола> -c <фирма> -b <обект> -l <език>]\n"
        "                       [-a xmlTransfer -f <папка>] [--selftest]\n"
        "  -k            спира другите стартирани копия на клиента на същия потребител\n"
        "  m, -m         стартира скрит в областта за уведомяване (само като първи аргумент)\n"
        "  -u -p -c -b -l  автоматичен вход: потребител, парола, фирма, обект, език\n"
        "  -a xmlTransfer -f <папка>  пренос на данни без главен прозорец\n"
        "  --login-file <файл>  автоматичен вход с данните от файла (само за потребителя), който се изтрива\n"
        "  --selftest    тест на всички екрани от менюто след автоматичния вход (без прозорци за потребителя)\n");
}

TClientArgs ParseClientArgs(const QStringList &Args)
{
    TClientArgs a;
    a.Count = int(Args.size());
    static const QStringList pairs = {"-a", "-u", "-p", "-c", "-l", "-b", "-f", LoginFileSwitch()};
    for (int i = 0; i < Args.size(); ++i) {
        const QString &s = Args.at(i);
        const QString low = s.toLower();
        if (low == QLatin1String("-k")) {
            if (a.Count >= 2) ++a.StopCount;
            if (i == 0 && s == QLatin1String("-k")) a.StopAfterStart = true;
            // "-k All" (the restart after an update): the word belongs to the switch.
            if (i + 1 < Args.size() && Args.at(i + 1).compare(QLatin1String("All"), Qt::CaseInsensitive) == 0) ++i;
            continue;
        }
        if (i == 0 && (s == QLatin1String("m") || s == QLatin1String("M") || s == QLatin1String("-m"))) {
            a.TrayStart = true;
            continue;
        }
        if (low == QLatin1String("--selftest")) {
            a.SelfTest = true;
            continue;
        }
        if (low == QLatin1String("--help") || low == QLatin1String("-h")) {
            a.Help = true;
            continue;
        }
        if (pairs.contains(low)) {
            if (i + 1 >= Args.size() || pairs.contains(Args.at(i + 1).toLower())) {
                a.Valid = false;
                a.Error = QStringLiteral("Ключът %1 изисква стойност.").arg(s);
                return a;
            }
            const QString value = Args.at(i + 1);
            if (low == QLatin1String("-a") && value.compare(QLatin1String("xmlTransfer"), Qt::CaseInsensitive) == 0 &&
                a.Count >= 2)
                a.NoMainWindow = true;
            a.LoginArgs << s << value;
            ++i;
            continue;
        }
        a.Valid = false;
        a.Error = s.startsWith(QLatin1Char('-')) ? QStringLiteral("Непознат ключ в командния ред: %1").arg(s)
                                                 : QStringLiteral("Неочаквана стойност в командния ред: %1").arg(s);
        return a;
    }
    return a;
}

QString NoCommandLineUserText()
{
    return QStringLiteral("Командният ред няма потребител (-u): автоматичният вход ще бъде отказан. "
                          "Стартирайте без аргументи за входа с диалог или добавете -u -p -c -b -l.");
}

// ---- splash ----

TfSplashForm::TfSplashForm(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fSplashForm"));
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 542, 300);
    SetCaption(QStringLiteral("Corvan"));
    pImage = new TPanel(this);
    pImage->SetName(QStringLiteral("pImage"));
    pImage->SetParent(this);
    pImage->SetAlign(alClient);
    pImage->SetColor(TColor(0x6B3A1F));
    pImage->Font()->SetColor(clWhite);
    pImage->Font()->SetSize(28);
    pImage->SetCaption(QStringLiteral("Corvan"));
    // A picture "SplashImage.jpg" in the working folder replaces the built-in one; one that cannot be read leaves
    // the built-in picture and is logged.
    if (QFileInfo(QStringLiteral("SplashImage.jpg")).isFile()) {
        try {
            imgSplash = new TImage(this);
            imgSplash->SetName(QStringLiteral("imgSplash"));
            imgSplash->SetParent(pImage);
            imgSplash->SetAlign(alClient);
            imgSplash->SetStretch(true);
            imgSplash->LoadFromFile(QStringLiteral("SplashImage.jpg"));
            pImage->SetCaption(QString());
        } catch (const std::exception &e) {
            if (imgSplash) FreeComponentNow(imgSplash);
            imgSplash = nullptr;
            TELException(QString::fromUtf8(e.what()), QStringLiteral("TfSplashForm.FormCreate"));
        }
    }
    lbVersion = new TLabel(this);
    lbVersion->SetName(QStringLiteral("lbVersion"));
    lbVersion->SetParent(pImage);
    lbVersion->SetBounds(16, 262, 250, 20);
    lbVersion->Font()->SetColor(clWhite);
    lbVersion->SetCaption(QStringLiteral("Version ") + ClientVersionText());
    lbLink = new TLabel(this);
    lbLink->SetName(QStringLiteral("lbLink"));
    lbLink->SetParent(pImage);
    lbLink->SetBounds(330, 262, 200, 20);
    lbLink->Font()->SetColor(clWhite);
    lbLink->SetCaption(QStringLiteral("corvan.example.bg"));
    lbLink->SetCursor(crHandPoint);
    // The maker's site opens with the desktop's opener; a failure is logged.
    lbLink->OnClick = [](TObject *) {
        try {
            ExecuteShellCommand(QStringLiteral("xdg-open https://corvan.example.bg"), true);
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), QStringLiteral("TfSplashForm.lbLinkClick"));
        }
    };
}

void TfSplashForm::ShowSpashForm()
{
    Show();
    Application()->ProcessMessages();
}

void TfSplashForm::NotifySplash(int inOption)
{
    if (inOption == 0)
        Hide();
    else if (inOption == 1)
        Show();
    Application()->ProcessMessages();
}

// ---- program body ----

int EarlyCommandLineExit(const QStringList &Args)
{
    const TClientArgs args = ParseClientArgs(Args);
    if (args.Help) {
        std::fprintf(stdout, "%s", ClientUsage().toUtf8().constData());
        return 0;
    }
    if (!args.Valid) {
        std::fprintf(stderr, "%s\n\n%s", args.Error.toUtf8().constData(), ClientUsage().toUtf8().constData());
        return 2;
    }
    return -1;
}

bool IsBulgarianLanguage(const QString &LanguageId)
{
    return LanguageId.trimmed().isEmpty() || LanguageId.contains(QLatin1String("BUL"), Qt::CaseInsensitive) ||
        LanguageId.trimmed().compare(QLatin1String("BG"), Qt::CaseInsensitive) == 0;
}

bool UseQtTranslation(bool Bulgarian)
{
    static QTranslator *translator = nullptr;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return false;
    if (!Bulgarian) {
        if (translator) QCoreApplication::removeTranslator(translator);
        return false;
    }
    if (!translator) {
        translator = new QTranslator(app);
        if (!translator->load(QStringLiteral("qtbase_bg"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            TELException(QStringLiteral("Qt's Bulgarian translation (qtbase_bg.qm) was not found in ") +
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                         QStringLiteral("UseQtTranslation"));
            delete translator;
            translator = nullptr;
            return false;
        }
    }
    return QCoreApplication::installTranslator(translator);
}

int RunClient(const QStringList &Args)
{
    const TClientArgs args = ParseClientArgs(Args);
    if (const int early = EarlyCommandLineExit(Args); early >= 0) return early;
    if (args.SelfTest && args.LoginArgs.indexOf(QStringLiteral("-u")) < 0) {
        std::fprintf(stderr, "--selftest изисква автоматичен вход (-u, -p, -c, -b, -l).\n");
        return 2;
    }
    // Qt's own texts in the session's language: the command line's, else Bulgarian until the login says otherwise.
    QString language;
    for (int i = 0; i + 1 < args.LoginArgs.size(); i += 2)
        if (args.LoginArgs.at(i).compare(QLatin1String("-l"), Qt::CaseInsensitive) == 0)
            language = args.LoginArgs.at(i + 1);
    UseQtTranslation(IsBulgarianLanguage(language));
    // 1. Other copies stopped before anything else.
    for (int i = 0; i < args.StopCount; ++i) StopProcess();
    // The login reads only its switch/value pairs.
    SetLoginCommandLine(args.LoginArgs);
    Application()->SetTitle(QStringLiteral("Corvan"));
    TQtUIService qtService;
    TSelfTestUIService selfTestService;
    TUIService *previous = SetUIService(args.SelfTest ? static_cast<TUIService *>(&selfTestService) : &qtService);
    // The tuned controls draw with the desktop's general font (the renderer substitutes the designed family) and
    // the resolution the renderer read from the real screen.
    SetDefaultFontFamily(QStringLiteral("DejaVu Sans"));
    SetScreenPixelsPerInch(Screen()->PixelsPerInch());

    // 3-4. The splash, at once with fewer than two arguments.
    auto *splash = new TfSplashForm(Application());
    splash->Construct();
    bool showMain = !args.NoMainWindow && !args.SelfTest;
    if (args.Count < 2) splash->ShowSpashForm();

    // 6. The data module connects and logs in.
    auto *dm = new TDM(Application());
    TfMain *main = nullptr;
    bool quitRequested = false;
    dm->Production()->Shell.OnQuitRequest = [&quitRequested](int code) {
        quitRequested = true;
        Application()->SetExitCode(code);
        Application()->Terminate();
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    };
    // Without any argument the login dialog; with one or more (even "-k" or "m" alone) the command-line login,
    // which a command line without a user refuses: the program then ends and says why.
    const bool commandLineLogin = args.Count > 0;
    if (commandLineLogin && args.LoginArgs.indexOf(QStringLiteral("-u")) < 0 &&
        args.LoginArgs.indexOf(QStringLiteral("-U")) < 0 && args.LoginArgs.indexOf(LoginFileSwitch()) < 0)
        std::fprintf(stderr, "%s\n", NoCommandLineUserText().toUtf8().constData());
    auto login = [dm, commandLineLogin] { return commandLineLogin ? dm->AutoServerLogin() : dm->ManualServerLogin(); };
    dm->Production()->Login.OnManualLogin = login;
    dm->Production()->Login.OnAutoLogin = login;
    dm->DataModuleCreate(dm);
    if (dm->ConBroker().Connected() && !quitRequested && !Application()->Terminated()) {
        UseQtTranslation(IsBulgarianLanguage(LocalData.LanguageID));
        RegisterShellTools();
        main = new TfMain(Application());
        Application()->SetMainForm(main);
        main->Construct();
        if (!main->FShowMainWindow) showMain = false;
        // The splash comes back once the main window exists, unless it is the active form (the login may have
        // hidden it, or it was never shown with two or more arguments).
        if (Screen()->ActiveForm() != splash && !args.SelfTest) splash->Show();
    } else {
        FreeComponentNow(dm);
        dm = nullptr;
        Application()->Terminate();
    }
    int exitCode = Application()->ExitCode();
    if (main && !Application()->Terminated()) {
        if (!main->Init()) Application()->Terminate();
        // The link went while the window loaded the session's data: the watchdog's check runs as soon as the
        // window is up, so the reconnection logs in again instead of an empty window waiting for the next check.
        if (dm->SessionLost() && !args.SelfTest)
            if (TConnectionWatchdog *watchdog = WatchdogOf(*main)) {
                TWeak<TConnectionWatchdog> weak(watchdog);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [weak] {
                        if (TConnectionWatchdog *w = weak.get()) w->tmrCheckConnectionTimer(w);
                    },
                    Qt::QueuedConnection);
            }
        // Started in the notification area; a desktop without one shows the window.
        TTrayIcon *tray = TrayIconOf(*main);
        if (args.TrayStart && tray && tray->TrayIn()) {
            main->bTrayStatusMinimize = true;
            showMain = false;
        }
    }
    if (args.StopAfterStart) StopProcess();
    FreeComponentNow(splash);

    if (main && args.SelfTest && !Application()->Terminated()) {
        main->ConfirmExit = false;
        main->Show();
        Application()->ProcessMessages();
        const TSelfTestResult r = RunScreenSelfTest(*main, stdout);
        std::fflush(stdout);
        exitCode = r.ExitCode;
        main->Close();
    } else if (main && !Application()->Terminated()) {
        if (showMain) main->Show();
        exitCode = QCoreApplication::exec();
        if (Application()->ExitCode() != 0) exitCode = Application()->ExitCode();
    } else {
        if (exitCode == 0) exitCode = 1;
        // Headless, what the start would have shown is printed instead.
        for (const QString &text : selfTestService.Shown) std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
    if (main) {
        TCloseAction action = caFree;
        main->FormClose(main, action);
        FreeComponentNow(main);
    }
    if (dm) FreeComponentNow(dm);
    Application()->ProcessMessages();
    SetUIService(previous);
    return exitCode;
}
