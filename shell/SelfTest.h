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

struct TSelfTestResult {
    int ScreensOpened = 0;    // distinct menu screens that opened
    int MenuRows = 0;         // catalogue rows with a menu node
    int Expected = 0;         // of those, the ones whose class a package registers
    int CommandScreens = 0;   // screens the window check opened through the opened screens' commands
    double Seconds = 0;
    QStringList LogLines;
    QList<int> Missing;   // registered menu screens that did not open
    QList<TMenuScreen> NotBuilt;
    int ExitCode = 0;   // 0 when nothing was logged and every registered menu screen opened
};
// Runs the self-test of Main and prints its summary to Out (none: silent).
TSelfTestResult RunScreenSelfTest(TfMain &Main, FILE *Out);

// The UI service of the headless run: no user answers, so message boxes and questions are logged (the log panel
// receives their text) and answered with their default; windows are drawn by the Qt renderer as usual.
class TSelfTestUIService : public TQtUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &request) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool OpenFileDialog(TFileDialogRequest &request) override;
    bool SaveFileDialog(TFileDialogRequest &request) override;
    bool ColorDialog(TColor &color) override;
    TModalResult RunModal(TCustomForm *form) override;
    // An address for the desktop's browser is kept in Opened, not opened: the run starts no program.
    bool OpenUrl(const QString &url) override;
    QStringList Opened;
    QStringList Shown;   // the texts of the boxes and questions
};
