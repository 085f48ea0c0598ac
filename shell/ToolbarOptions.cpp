/*
 * Shows a modal dialog of four check boxes and carries their states to and from four actions of
 * the main window. The dialog itself holds only controls; ConfigToolBar fills the boxes, waits for
 * the modal result and writes back only on mrOk. The actions are found by name through the
 * function passed in, so this code needs no knowledge of the main window's class.
 */
#include "shell/ToolbarOptions.h"
#include "base/utils/CommonUtilsMessages.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"

TfToolbarOptions::TfToolbarOptions(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fToolbarOptions"));
    SetCaption(QStringLiteral("Настройка на Toolbar"));
    SetFormStyle(fsStayOnTop);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 260, 190);
    auto box = [&](const char *name, const char *caption, int top) {
        auto *b = new TCheckBox(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(this);
        b->SetCaption(QString::fromUtf8(caption));
        b->SetBounds(16, top, 220, 20);
        return b;
    };
    cbToolbar = box("cbToolbar", "Toolbar", 14);
    cbBigIcons = box("cbBigIcons", "Големи Икони", 40);
    cbCaptions = box("cbCaptions", "Надпис", 66);
    cbShortCuts = box("cbShortCuts", "Бързи клавиши", 92);
    // The modal result is what closes the dialog, so neither button has a click handler.
    auto button = [&](const char *name, const char *caption, int left, TModalResult result) {
        auto *b = new TButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(this);
        b->SetCaption(QString::fromUtf8(caption));
        b->SetBounds(left, 124, 100, 26);
        b->SetModalResult(result);
        return b;
    };
    btnSave = button("btnSave", "Запази", 16, mrOk);
    btnSave->SetDefault(true);
    btnCancel = button("btnCancel", "Отказ", 128, mrCancel);
    btnCancel->SetCancel(true);
}

void ConfigToolBar(TComponent *Owner, const std::function<TAction *(const QString &Name)> &Actions)
{
    // Declared outside the try so that the last line can free the dialog after a logged failure;
    // it stays null if the failure comes before the dialog exists.
    TfToolbarOptions *dlg = nullptr;
    try {
        TAction *visible = Actions(QStringLiteral("acVisibleToolbar"));
        TAction *caption = Actions(QStringLiteral("acShowCaption"));
        TAction *iconSize = Actions(QStringLiteral("acChangeIconSize"));
        TAction *shortCuts = Actions(QStringLiteral("acEnableShortCuts"));
        // All four are required before the dialog is made, since each is dereferenced below
        // without another test.
        if (!visible || !caption || !iconSize || !shortCuts)
            throw Exception(QStringLiteral("The main window lacks a tool-bar action"));
        dlg = New<TfToolbarOptions>(Owner);
        dlg->cbToolbar->SetChecked(visible->Checked());
        dlg->cbCaptions->SetChecked(caption->Checked());
        dlg->cbBigIcons->SetChecked(iconSize->Checked());
        dlg->cbShortCuts->SetChecked(shortCuts->Checked());
        if (dlg->ShowModal() == mrOk) {
            visible->SetChecked(dlg->cbToolbar->Checked());
            caption->SetChecked(dlg->cbCaptions->Checked());
            iconSize->SetChecked(dlg->cbBigIcons->Checked());
            shortCuts->SetChecked(dlg->cbShortCuts->Checked());
            // Executed only after all four states are set, so a handler that reads several
            // switches sees the final choice. acEnableShortCuts only receives its state and is not
            // executed.
            iconSize->Execute();
            caption->Execute();
            visible->Execute();
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral(" TfMain.acConfigToolBarExecute"));
    }
    if (dlg) FreeComponentNow(dlg);
}
