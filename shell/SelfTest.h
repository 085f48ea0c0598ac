// The headless screen self-test of the client (switch --selftest): after the automatic login the main window's
// self-test walks every navigation tree, and the run is summed up: the screens opened, the catalogue rows that
// have a menu node, the time, and every line the log panel received.
#pragma once

#include "platform/qt/QtUIService.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdio>

class TfMain;

// A screen of the user's menu (one per FormID; favourites and the excluded FormIDs 60001..69999 left out).
struct TMenuScreen {
    int FormID = 0;
    QString Caption;
    QString FormClass;
    bool Registered = false;   // a loaded package registers its class
};
QList<TMenuScreen> MenuScreens();
// Whether the catalogue has a row for the FormID whose class a loaded package registers.
bool ScreenClassRegistered(int FormID);

struct TSelfTestResult {
    int ScreensOpened = 0;          // distinct menu screens that opened
    int MenuRows = 0;               // catalogue rows with a menu node
    int Expected = 0;               // of those, the ones whose class a package registers
    int CommandScreens = 0;         // screens the window check opened through the opened screens' commands
    int CommandsRun = 0;            // commands of the opened screens' menus and buttons the command run ran
    QStringList CommandsNotBuilt;   // command rows whose screen is not built yet
    QStringList CommandsKnown;      // findings of known faults owned elsewhere (SelfTestCommands.cpp)
    double Seconds = 0;
    QStringList LogLines;
    QList<int> Missing;   // registered menu screens that did not open
    QList<TMenuScreen> NotBuilt;
    int ExitCode = 0;   // 0 when nothing was logged and every registered menu screen opened
};
// Runs the self-test of Main and prints its summary to Out (none: silent).
TSelfTestResult RunScreenSelfTest(TfMain &Main, FILE *Out);

// What one command of the command run showed: its message boxes and questions, the dialogs it ran modally, and
// what is wrong in them (a box without a text, a lone "Не", a raw error text; a dialog without controls or with
// names for captions; a dialog that closes neither by Esc nor by its close button).
struct TCommandTrace {
    QStringList Boxes;
    QStringList Dialogs;
    QStringList Faults;
    bool WindowCheck = false;   // the dialogs are also looked at as the window check looks at windows
};

// The UI service of the headless run: no user answers, so message boxes and questions are logged (the log panel
// receives their text) and answered with their default; windows are drawn by the Qt renderer as usual. While a
// command of the command run runs (Trace set), what it shows is recorded and checked instead: a box is answered
// as before, a dialog is shown, looked at, and closed by Esc, else by its close button.
class TSelfTestUIService : public TQtUIService {
public:
    // No window system dialog blocks the run: the folder picker answers as a cancelled one and no printer is
    // offered to the report engine (nothing is printed).
    TSelfTestUIService();
    ~TSelfTestUIService() override;
    TModalResult MessageBox(const TMessageBoxRequest &request) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool OpenFileDialog(TFileDialogRequest &request) override;
    bool SaveFileDialog(TFileDialogRequest &request) override;
    bool ColorDialog(TColor &color) override;
    TModalResult RunModal(TCustomForm *form) override;
    // An address for the desktop's browser is kept in Opened, not opened: the run starts no program.
    bool OpenUrl(const QString &url) override;
    // A menu a command pops up is not shown (the run works the menus' items itself): recorded in Shown.
    void PopupMenu(TPopupMenu *menu, int x, int y) override;
    QStringList Opened;
    TCommandTrace *Trace = nullptr;
    QStringList Shown;   // the texts of the boxes and questions
};
