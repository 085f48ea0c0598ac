// A UI service for tests: answers from a queue of expectations, in order, and records everything shown.
//
// Each interaction takes the next expectation; one of another kind, or none left, is a failure: it is recorded
// (Failures()), reported through OnFailure (tests hook ADD_FAILURE there) and raised as EUnexpectedDialog so the
// code under test cannot go on as if a user had answered. A modal form runs the expectation's script (which
// fills edits, clicks buttons, may open further modal forms) and then ends as its ModalResult says; a script
// that leaves the form open is a failure and the form ends with mrCancel.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/UIService.h"

#include <QtCore/QList>
#include <functional>

CORVAN_RTL_EXCEPTION(EUnexpectedDialog, EUIServiceError)

enum class TShownKind { MessageBox, Input, OpenFile, SaveFile, Color, Modal, Form, Toast, Popup, Sound, Url };

struct CORVAN_UI_API TShownItem {
    TShownKind Kind = TShownKind::MessageBox;
    TMessageBoxRequest Box;    // MessageBox
    QString Caption;           // Input: caption; Modal/Form: the form's caption; Popup: menu name
    QString Text;              // Input: prompt; Toast: text; Modal/Form: class name; Sound: alias; Url: the address
    TFileDialogRequest File;   // OpenFile/SaveFile: the request as the code made it
    TModalResult Result = mrNone;   // MessageBox, Modal
};

class CORVAN_UI_API TScriptedUIService : public TUIService {
public:
    TScriptedUIService();
    ~TScriptedUIService() override;

    // Expectations. textContains / className, when not empty, must match what is shown.
    void ExpectMessage(TModalResult answer, const QString &textContains = {});
    void ExpectInput(bool confirm, const QString &answer = {}, const QString &promptContains = {});
    void ExpectOpenFile(const QString &fileName);   // empty: cancelled
    void ExpectSaveFile(const QString &fileName);   // empty: cancelled
    void ExpectColor(bool confirm, TColor color = clBlack);
    void ExpectModal(std::function<void(TCustomForm *)> script, const QString &className = {});
    int PendingExpectations() const { return int(m_queue.size()); }

    const QList<TShownItem> &Shown() const { return m_shown; }
    QList<TShownItem> ShownOf(TShownKind kind) const;
    const QStringList &Failures() const { return m_failures; }
    QList<TCursor> CursorHistory() const { return m_cursors; }
    QList<int> OpenToasts() const { return m_openToasts; }
    void Clear();

    // Called with the text of every failure (tests: [](const QString &m) { ADD_FAILURE() << m.toStdString(); }).
    std::function<void(const QString &)> OnFailure;
    // Offered every modal form that no expectation names by its class before the expectations are consulted;
    // true when the hook ran the form to its end (the busy window of a slow server call, which may come up
    // between any two steps of a test on a loaded machine). Such a form is not recorded as shown.
    std::function<bool(TCustomForm *)> OnUnscriptedModal;

    TModalResult MessageBox(const TMessageBoxRequest &request) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool OpenFileDialog(TFileDialogRequest &request) override;
    bool SaveFileDialog(TFileDialogRequest &request) override;
    bool ColorDialog(TColor &color) override;
    TModalResult RunModal(TCustomForm *form) override;
    void FormShown(TCustomForm *form) override;
    int ShowToast(const TToastRequest &request) override;
    void CloseToast(int handle) override;
    void PopupMenu(TPopupMenu *menu, int x, int y) override;
    void CursorChanged(TCursor cursor) override;
    void PlaySystemSound(const QString &alias) override;
    // Records the address and answers that it was opened.
    bool OpenUrl(const QString &url) override;
    // Text widths: the plain estimate, or, when a test sets a width per character, that many pixels a character.
    int TextWidth(const QString &text, const TFont &font) override;
    int TextWidthPerChar = 0;

private:
    struct Expectation {
        TShownKind Kind;
        TModalResult Answer = mrNone;
        bool Confirm = false;
        QString Value;
        QString Match;
        TColor Color = clBlack;
        std::function<void(TCustomForm *)> Script;
    };
    Expectation take(TShownKind kind, const QString &what, const QString &matchAgainst);
    [[noreturn]] void fail(const QString &message);
    QList<Expectation> m_queue;
    QList<TShownItem> m_shown;
    QStringList m_failures;
    QList<TCursor> m_cursors;
    QList<int> m_openToasts;
    int m_nextToast = 1;
};
