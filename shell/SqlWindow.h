// The SQL script window: a script loaded from a file or typed in a fixed-pitch editor runs on the server as one
// batch (ExecuteSQLScript); the window says whether it succeeded with the message texts of the server.
#pragma once

#include "platform/ui/Forms.h"

class TAction;
class TActionList;
class TButton;
class TMemo;
class TPanel;

class TfSQLExecute : public TForm {
public:
    explicit TfSQLExecute(TComponent *AOwner);

    TMemo *mSQL = nullptr;
    TPanel *pButtons = nullptr;
    TActionList *alSQL = nullptr;
    TAction *acLoadScript = nullptr, *acRunScript = nullptr, *acClose = nullptr;
    TButton *btnLoad = nullptr, *btnRun = nullptr, *btnClose = nullptr;

    // Loads a script file into the editor, with the header lines "/* Файл: <name> */" and an empty line.
    void LoadScript(const QString &FileName);
    // The server's answer to the editor's text: 0 done.
    int RunScript();

    void acLoadScriptExecute(TObject *Sender);
    void acRunScriptExecute(TObject *Sender);
    void acCloseExecute(TObject *Sender);
    void FormShow(TObject *Sender);
};

// The main window's command (acSQLExecute): the window, modal, owned by the main window, freed afterwards.
void ShowSqlWindow(TComponent *Owner);
