// The tool-bar options: four switches of the main window (tool bar shown, big icons, captions, shortcuts), saved
// into its actions and applied.
#pragma once

#include "platform/ui/Forms.h"

#include <functional>

class TAction;
class TButton;
class TCheckBox;

class TfToolbarOptions : public TForm {
public:
    explicit TfToolbarOptions(TComponent *AOwner);
    TCheckBox *cbToolbar = nullptr, *cbBigIcons = nullptr, *cbCaptions = nullptr, *cbShortCuts = nullptr;
    TButton *btnSave = nullptr, *btnCancel = nullptr;
};

// The main window's acConfigToolBar: the boxes start from acVisibleToolbar, acChangeIconSize, acShowCaption and
// acEnableShortCuts of Actions; "Запази" gives the actions the boxes' states and executes acChangeIconSize,
// acShowCaption and acVisibleToolbar in this order. Failures are logged under " TfMain.acConfigToolBarExecute".
void ConfigToolBar(TComponent *Owner, const std::function<TAction *(const QString &Name)> &Actions);
