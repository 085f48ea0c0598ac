// The client's start: the command line, stopping other running copies of the client, the splash window, the
// data module (connection and login), the main window and the message loop.
#pragma once

#include "platform/ui/Forms.h"
#include "base/utils/ProcessUtils.h"
#include "base/utils/uCorvanIntf.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <sys/types.h>

class TLabel;
class TPanel;

// What the command line asks for. Arguments are those after the program's name.
struct TClientArgs {
    bool Valid = true;
    QString Error;                 // a clear message naming the bad argument
    int StopCount = 0;             // "-k" in any letter case, examined only with two or more arguments
    bool StopAfterStart = false;   // the first argument is exactly "-k"
    bool NoMainWindow = false;     // "-a" followed by "xmlTransfer" (any case), with two or more arguments
    bool TrayStart = false;        // the first argument is exactly "m", "M" or "-m"
    bool SelfTest = false;         // "--selftest": run the screen self-test after the login and end
    bool Help = false;             // "--help"
    QStringList LoginArgs;         // the switch/value pairs of the command-line login (-a -u -p -c -l -b -f)
    int Count = 0;                 // number of arguments
};
TClientArgs ParseClientArgs(const QStringList &Args);
QString ClientUsage();
// What the program says when its arguments ask for the command-line login without a user.
QString NoCommandLineUserText();

class TfSplashForm : public TForm, public ISplashIntf {
public:
    explicit TfSplashForm(TComponent *AOwner);
    void ShowSpashForm();
    void NotifySplash(int inOption) override;
    TPanel *pImage = nullptr;
    class TImage *imgSplash = nullptr;   // the picture of "SplashImage.jpg", when the working folder has one
    TLabel *lbVersion = nullptr;
    TLabel *lbLink = nullptr;
};

// The program body. The Qt application object exists already; returns the exit code.
int RunClient(const QStringList &Args);

// Before the Qt application exists (it needs a display): "--help" prints the usage (0), a command line that is
// not valid prints why and the usage (2); -1 means the start goes on.
int EarlyCommandLineExit(const QStringList &Args);

// Qt's own texts (dialogs, the edit fields' menu) in Bulgarian while the language is Bulgarian: Qt's translation
// from the Qt translations folder is installed, or removed for another language. True when it is installed.
bool UseQtTranslation(bool Bulgarian);
// Whether a language id of the login or the command line ("BUL", "ENG", ...; empty: the default) is Bulgarian.
bool IsBulgarianLanguage(const QString &LanguageId);
