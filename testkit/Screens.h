// Screens in tests (header only; the tests that include it link the base package): freeing the screens a test
// left open, counting them, finding the newest screen of a class, and a main window that does nothing.
#pragma once

#include "base/forms/Base.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/Forms.h"
#include "base/utils/uCorvanIntf.h"

// Frees every screen of class T still on Screen, newest first, and runs what their closing posted.
template <class T = TfBase> void FreeScreens()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i))) FreeComponentNow(f);
    Application()->ProcessMessages();
}

// The newest screen of class T that is not closed, or nullptr.
template <class T> T *FindOpenScreen()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i)); f && !f->Closed()) return f;
    return nullptr;
}

// The newest screen of class T, closed or not, or nullptr.
template <class T> T *FindScreen()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i))) return f;
    return nullptr;
}

// How many screens of class T there are, shown or not.
template <class T> int CountScreens()
{
    int n = 0;
    for (int i = 0; i < Screen()->FormCount(); ++i) n += dynamic_cast<T *>(Screen()->Forms(i)) != nullptr;
    return n;
}

// A main window whose every answer to the screens is to do nothing; a test overrides what it watches.
class TNullMainWindow : public TForm, public IMainFormIntf {
public:
    using TForm::TForm;
    void SetGlobalActionsEnabled(bool) override {}
    void SetActionsState(const QStringList &) override {}
    void SetFilterIndicator(bool) override {}
    void AddWindowTab(TControl *) override {}
    void DeleteWindowTab(int) override {}
    void SetMemos(int, const Variant &) override {}
    void AddMdiChildInTV(TControl *) override {}
    void DeleteMdiChildFromTV(TCustomForm *) override {}
    void SetMenuHolderEnabled(bool) override {}
    void SetSecondOrders(int, const Variant &) override {}
    TObject *GetClientInterface() override { return nullptr; }
    void setConnectionState(bool) override {}
    void WriteToLog(const QString &) override {}
    void ShowToastMessage(TComponent *, const QString &, int) override {}
    void SetFormStyle(int) override {}
};
