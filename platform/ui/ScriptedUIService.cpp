/*
 * Stands in for the user in tests: dialogs are answered from a script instead of being drawn. The
 * Expect methods append to one queue shared by all kinds of question, so they must be called in
 * the order in which the code under test will ask. A question is normally recorded as a TShownItem
 * first and then passed to take, which removes the head of the queue or ends in fail with an
 * exception. Non-modal forms, toasts, pop-up menus, sounds, addresses and cursor changes are
 * merely recorded and use up no expectation.
 */
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace {
const char *kindName(TShownKind k)
{
    switch (k) {
    case TShownKind::MessageBox:
        return "message box";
    case TShownKind::Input:
        return "input question";
    case TShownKind::OpenFile:
        return "open dialog";
    case TShownKind::SaveFile:
        return "save dialog";
    case TShownKind::Color:
        return "colour dialog";
    case TShownKind::Modal:
        return "modal form";
    case TShownKind::Form:
        return "form";
    case TShownKind::Toast:
        return "toast";
    case TShownKind::Popup:
        return "pop-up menu";
    case TShownKind::Sound:
        return "sound";
    case TShownKind::Url:
        return "address";
    }
    return "?";
}
}   // namespace

TScriptedUIService::TScriptedUIService() = default;
TScriptedUIService::~TScriptedUIService() = default;

void TScriptedUIService::ExpectMessage(TModalResult answer, const QString &textContains)
{
    Expectation e{.Kind = TShownKind::MessageBox};
    e.Answer = answer;
    e.Match = textContains;
    m_queue.append(e);
}

void TScriptedUIService::ExpectInput(bool confirm, const QString &answer, const QString &promptContains)
{
    Expectation e{.Kind = TShownKind::Input};
    e.Confirm = confirm;
    e.Value = answer;
    e.Match = promptContains;
    m_queue.append(e);
}

void TScriptedUIService::ExpectOpenFile(const QString &fileName)
{
    Expectation e{.Kind = TShownKind::OpenFile};
    e.Value = fileName;
    m_queue.append(e);
}

void TScriptedUIService::ExpectSaveFile(const QString &fileName)
{
    Expectation e{.Kind = TShownKind::SaveFile};
    e.Value = fileName;
    m_queue.append(e);
}

void TScriptedUIService::ExpectColor(bool confirm, TColor color)
{
    Expectation e{.Kind = TShownKind::Color};
    e.Confirm = confirm;
    e.Color = color;
    m_queue.append(e);
}

void TScriptedUIService::ExpectModal(std::function<void(TCustomForm *)> script, const QString &className)
{
    Expectation e{.Kind = TShownKind::Modal};
    e.Script = std::move(script);
    e.Match = className;
    m_queue.append(e);
}

QList<TShownItem> TScriptedUIService::ShownOf(TShownKind kind) const
{
    QList<TShownItem> out;
    for (const TShownItem &i : m_shown)
        if (i.Kind == kind) out.append(i);
    return out;
}

// Empties the queue and the records but leaves the hooks, TextWidthPerChar and the toast counter,
// so a handle from before cannot equal that of a later toast.
void TScriptedUIService::Clear()
{
    m_queue.clear();
    m_shown.clear();
    m_failures.clear();
    m_cursors.clear();
    m_openToasts.clear();
}

// Records and reports before throwing, so the failure stays in Failures() even when the code under
// test swallows the exception.
void TScriptedUIService::fail(const QString &message)
{
    m_failures.append(message);
    if (OnFailure) OnFailure(message);
    throw EUnexpectedDialog(message);
}

// A wrong kind is refused before the head is removed, so that expectation stays pending; a text
// mismatch is found after the removal and uses it up. The comparison is case-sensitive, and an
// empty Match accepts anything.
TScriptedUIService::Expectation TScriptedUIService::take(TShownKind kind, const QString &what,
                                                         const QString &matchAgainst)
{
    if (m_queue.isEmpty()) fail(QStringLiteral("Unexpected %1: %2").arg(QString::fromLatin1(kindName(kind)), what));
    if (m_queue.first().Kind != kind)
        fail(QStringLiteral("Expected a %1 but a %2 was shown: %3")
                 .arg(QString::fromLatin1(kindName(m_queue.first().Kind)), QString::fromLatin1(kindName(kind)), what));
    Expectation e = m_queue.takeFirst();
    if (!e.Match.isEmpty() && !matchAgainst.contains(e.Match))
        fail(QStringLiteral("The %1 \"%2\" does not match \"%3\"")
                 .arg(QString::fromLatin1(kindName(kind)), what, e.Match));
    return e;
}

TModalResult TScriptedUIService::MessageBox(const TMessageBoxRequest &request)
{
    TShownItem item;
    item.Kind = TShownKind::MessageBox;
    item.Box = request;
    // Recorded before take, which may throw: an unexpected box is then still listed, with Result
    // mrNone.
    m_shown.append(item);
    Expectation e = take(TShownKind::MessageBox, request.Text, request.Text);
    m_shown.last().Result = e.Answer;
    return e.Answer;
}

bool TScriptedUIService::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    TShownItem item;
    item.Kind = TShownKind::Input;
    item.Caption = caption;
    item.Text = prompt;
    m_shown.append(item);
    Expectation e = take(TShownKind::Input, prompt, prompt);
    // A cancelled question leaves the caller's value untouched.
    if (e.Confirm) value = e.Value;
    return e.Confirm;
}

bool TScriptedUIService::OpenFileDialog(TFileDialogRequest &request)
{
    TShownItem item;
    item.Kind = TShownKind::OpenFile;
    // A copy taken before the answer is written, so the record keeps the file name the code
    // proposed.
    item.File = request;
    m_shown.append(item);
    Expectation e = take(TShownKind::OpenFile, request.Title, request.Title);
    if (e.Value.isEmpty()) return false;
    request.FileName = e.Value;
    request.Files = QStringList{e.Value};
    return true;
}

bool TScriptedUIService::SaveFileDialog(TFileDialogRequest &request)
{
    TShownItem item;
    item.Kind = TShownKind::SaveFile;
    item.File = request;
    m_shown.append(item);
    Expectation e = take(TShownKind::SaveFile, request.Title, request.Title);
    // Cancelling leaves the caller's request unchanged.
    if (e.Value.isEmpty()) return false;
    request.FileName = e.Value;
    request.Files = QStringList{e.Value};
    return true;
}

bool TScriptedUIService::ColorDialog(TColor &color)
{
    TShownItem item;
    item.Kind = TShownKind::Color;
    m_shown.append(item);
    Expectation e = take(TShownKind::Color, QStringLiteral("colour"), {});
    if (e.Confirm) color = e.Color;
    return e.Confirm;
}

TModalResult TScriptedUIService::RunModal(TCustomForm *form)
{
    // Only a head expectation with a class name claims the form. One with an empty Match does not,
    // so the hook is asked first and may take the form while that expectation stays queued.
    const bool named = !m_queue.isEmpty() && m_queue.first().Kind == TShownKind::Modal &&
        !m_queue.first().Match.isEmpty() && form->ClassName().contains(m_queue.first().Match);
    if (!named && OnUnscriptedModal && OnUnscriptedModal(form)) return form->ModalResult();
    TShownItem item;
    item.Kind = TShownKind::Modal;
    item.Caption = form->Caption();
    item.Text = form->ClassName();
    m_shown.append(item);
    // Kept because the script can open further dialogs that append to m_shown. With this form at 0
    // and a message box from the script at 1, last() would give the form's result to the box.
    const int index = int(m_shown.size()) - 1;
    // Taken before the script runs, so dialogs opened by the script meet the expectations queued
    // after this one.
    Expectation e = take(TShownKind::Modal, form->ClassName(), form->ClassName());
    TWeak<TCustomForm> weak(form);
    if (e.Script) e.Script(form);
    // The name comes from the recorded item because the form no longer exists.
    if (!weak) fail(QStringLiteral("The modal form %1 was freed inside its own modal loop").arg(item.Text));
    if (!form->ModalLoopStep()) {
        // Not reported through fail, which throws: the form still has to be ended with mrCancel
        // and its result returned.
        m_failures.append(QStringLiteral("The script left the modal form %1 open").arg(item.Text));
        if (OnFailure) OnFailure(m_failures.last());
        form->SetModalResult(mrCancel);
        if (!form->ModalLoopStep()) form->SetModalResult(mrCancel);   // the close was refused: end it anyway
    }
    m_shown[index].Result = form->ModalResult();
    return form->ModalResult();
}

void TScriptedUIService::FormShown(TCustomForm *form)
{
    TShownItem item;
    item.Kind = TShownKind::Form;
    item.Caption = form->Caption();
    item.Text = form->ClassName();
    m_shown.append(item);
}

int TScriptedUIService::ShowToast(const TToastRequest &request)
{
    TShownItem item;
    item.Kind = TShownKind::Toast;
    item.Text = request.Text;
    m_shown.append(item);
    // Handles count up from 1 and are not reused.
    int h = m_nextToast++;
    m_openToasts.append(h);
    return h;
}

void TScriptedUIService::CloseToast(int handle)
{
    // An unknown or already closed handle changes nothing, and the toast stays in Shown().
    m_openToasts.removeAll(handle);
}

void TScriptedUIService::PopupMenu(TPopupMenu *menu, int, int)
{
    TShownItem item;
    item.Kind = TShownKind::Popup;
    item.Caption = menu->Name();
    m_shown.append(item);
}

void TScriptedUIService::CursorChanged(TCursor cursor)
{
    m_cursors.append(cursor);
}

void TScriptedUIService::PlaySystemSound(const QString &alias)
{
    TShownItem item;
    item.Kind = TShownKind::Sound;
    item.Text = alias;
    m_shown.append(item);
}

bool TScriptedUIService::OpenUrl(const QString &url)
{
    TShownItem item;
    item.Kind = TShownKind::Url;
    item.Text = url;
    m_shown.append(item);
    return true;
}

int TScriptedUIService::TextWidth(const QString &text, const TFont &font)
{
    // Counts UTF-16 units and ignores the font: with 7 set, "Hello" gives 5 * 7 = 35.
    if (TextWidthPerChar > 0) return int(text.size()) * TextWidthPerChar;
    return TUIService::TextWidth(text, font);
}
