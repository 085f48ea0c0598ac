/*
 * Builds a modal script window in which three actions each serve both a button and a shortcut.
 * Loading replaces the editor's text with the decoded file under two header lines; running sends
 * whatever the editor then holds, headers included, to the server in one call. The editor's text
 * is the only thing the two share, so a typed script runs without any file. The returned number
 * alone decides which message is shown. ShowSqlWindow creates the window, runs it and frees it on
 * both the normal and the failing way out.
 */
#include "shell/SqlWindow.h"

#include "base/connection/DataModule.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/uServerMethods.h"
#include "platform/rtl/CodePages.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// The key is read as Latin-1, but the fallback holds Cyrillic and has to be decoded as UTF-8.
QString text(const char *key, const char *fallback)
{
    const QString k = QString::fromLatin1(key);
    return MessageTextOr(k, QString::fromUtf8(fallback));
}

// Puts the previous cursor back in the destructor, so it returns on an exception too. It restores
// the saved cursor, not a default one, which lets a wait run inside another.
class THourglass {
public:
    THourglass() : m_old(Screen()->Cursor()) { Screen()->SetCursor(crHourGlass); }
    ~THourglass() { Screen()->SetCursor(m_old); }

private:
    TCursor m_old;
};

}   // namespace

TfSQLExecute::TfSQLExecute(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fSQLExecute"));
    SetCaption(QStringLiteral("Изпълняване на скрипт"));
    SetBounds(0, 0, 516, 276);
    SetPosition(poMainFormCenter);
    SetKeyPreview(true);

    alSQL = new TActionList(this);
    alSQL->SetName(QStringLiteral("alSQL"));
    auto action = [&](const char *name, const char *caption, const char *shortCut,
                      void (TfSQLExecute::*handler)(TObject *)) {
        auto *a = new TAction(this);
        a->SetName(QString::fromLatin1(name));
        a->SetCaption(QString::fromUtf8(caption));
        a->SetShortCut(TextToShortCut(QString::fromLatin1(shortCut)));
        a->SetActionList(alSQL);
        a->OnExecute = TNotifyEvent(this, handler);
        return a;
    };
    acLoadScript = action("acLoadScript", "Зареди", "Ctrl+L", &TfSQLExecute::acLoadScriptExecute);
    acRunScript = action("acRunScript", "Изпълни", "Ctrl+Enter", &TfSQLExecute::acRunScriptExecute);
    acClose = action("acClose", "Затвори", "Ctrl+Q", &TfSQLExecute::acCloseExecute);

    pButtons = new TPanel(this);
    pButtons->SetName(QStringLiteral("pButtons"));
    pButtons->SetParent(this);
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(36);
    pButtons->SetCaption(QString());
    // Sets neither caption nor click handler: the button relies on its action for both, so a
    // change to the action covers button and shortcut together.
    auto button = [&](const char *name, TAction *a, int left) {
        auto *b = new TButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(pButtons);
        b->SetAction(a);
        b->SetBounds(left, 6, 96, 24);
        return b;
    };
    btnLoad = button("btnLoad", acLoadScript, 8);
    btnRun = button("btnRun", acRunScript, 306);
    btnRun->SetDefault(true);
    btnClose = button("btnClose", acClose, 408);
    btnClose->SetCancel(true);

    mSQL = new TMemo(this);
    mSQL->SetName(QStringLiteral("mSQL"));
    mSQL->SetParent(this);
    mSQL->SetAlign(alClient);
    mSQL->SetWordWrap(false);
    // Tab is typed into the script instead of moving the focus to a button.
    mSQL->SetWantTabs(true);
    mSQL->SetParentFont(false);
    mSQL->Font()->SetName(QStringLiteral("Courier New"));
    mSQL->Font()->SetSize(10);
    // The window opens with the focus in the script (a key typed at once goes into it, not to a button).
    SetActiveControl(mSQL);
    OnShow = TNotifyEvent(this, &TfSQLExecute::FormShow);
}

void TfSQLExecute::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfSQLExecute::LoadScript(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Файлът „%1“ не може да се отвори: %2").arg(FileName, f.errorString()));
    const QString body = DecodeText(f.readAll());
    mSQL->Lines()->Clear();
    mSQL->SetText(body);
    mSQL->Lines()->Insert(0, QStringLiteral("/* Файл: ") + FileName + QStringLiteral(" */"));
    mSQL->Lines()->Insert(1, QString());
}

// DM must exist here. The hourglass ends with this method, so it is gone before acRunScriptExecute
// shows its message.
int TfSQLExecute::RunScript()
{
    THourglass wait;
    return DM->GetServerMethods()->ExecuteSQLScript(mSQL->Text());
}

void TfSQLExecute::acLoadScriptExecute(TObject *)
{
    TFileDialogRequest r;
    r.DefaultExt = QStringLiteral("sql");
    r.Filter = QStringLiteral("SQL Script (*.sql)|*.sql|All files (*.*)|*.*");
    if (!UIService()->OpenFileDialog(r) || r.FileName.isEmpty()) return;
    LoadScript(r.FileName);
}

// Any non-zero answer counts as a failure. An exception from RunScript passes through, and then
// neither message appears.
void TfSQLExecute::acRunScriptExecute(TObject *)
{
    if (RunScript() != 0)
        MessageDlgEx(text("inf_OperationError", "Операцията не завърши успешно."), mtError, MsgButtons({mbOK}),
                     HelpContext());
    else
        MessageDlgEx(text("inf_OperationSuccess", "Операцията завърши успешно."), mtInformation, MsgButtons({mbOK}),
                     HelpContext());
}

void TfSQLExecute::acCloseExecute(TObject *)
{
    Close();
}

void ShowSqlWindow(TComponent *Owner)
{
    auto *w = New<TfSQLExecute>(Owner);
    // The window may be destroyed while its modal loop runs; the weak pointer then gives null and
    // the window isn't freed twice.
    TWeak<TfSQLExecute> weak(w);
    try {
        w->ShowModal();
    } catch (...) {
        if (TfSQLExecute *still = weak.get()) FreeComponentNow(still);
        throw;
    }
    if (TfSQLExecute *still = weak.get()) FreeComponentNow(still);
}
