/*
 * Wraps a rich-text edit and its format bar in a form that a host can show alone or embed. The
 * constructor wires the edit's events: caret moves refresh the bar, and text changes go to the
 * host's OnChange. SetRichText raises fBlocked while it loads, which silences OnChange and turns
 * away nested loads. Reading the text back logs an error and gives an empty result instead of
 * throwing.
 */
#include "nomenclatures/attachments/urtfEditor.h"

#include "base/office/RtfFormatBar.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QStringList>

namespace {

QString errorOf(const std::exception &e)
{
    const auto *x = dynamic_cast<const Exception *>(&e);
    return x ? x->Message() : QString::fromUtf8(e.what());
}

}   // namespace

TfrtfEditor::TfrtfEditor(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("frtfEditor"));
    SetCaption(QStringLiteral("Rich text"));
    SetBounds(0, 0, 640, 420);
    SetPosition(poOwnerFormCenter);
    SetKeyPreview(true);
    reDescription = new TRichTextEdit(this);
    reDescription->SetName(QStringLiteral("reDescription"));
    FormatBar = std::make_unique<TRtfFormatBar>(this, this, reDescription);
    reDescription->SetParent(this);
    reDescription->SetAlign(alClient);
    // The text typed into an empty editor: Arial Unicode MS, 8 points.
    reDescription->Model().SetFontName(QStringLiteral("Arial Unicode MS"));
    reDescription->Model().SetFontSize(8);
    reDescription->OnSelectionChange = TNotifyEvent([this](TObject *) {
        if (FormatBar) FormatBar->UpdateFromText();
    });
    // The host hears of a change only outside a load, with the edit as Sender; a host that set no
    // handler is skipped.
    reDescription->OnChange = TNotifyEvent([this](TObject *) {
        if (!fBlocked && OnChange) OnChange(reDescription);
    });
    OnShow = TNotifyEvent([this](TObject *s) { FormShow(s); });
}

TfrtfEditor::~TfrtfEditor() = default;

void TfrtfEditor::FormShow(TObject *)
{
    try {
        FormatBar->UpdateFromText();
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("FormShow"));
    }
}

QByteArray TfrtfEditor::RichText()
{
    try {
        return reDescription->Model().Rtf();
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("Get_RichText"));
        return QByteArray();
    }
}

void TfrtfEditor::SetRichText(const QByteArray &Value)
{
    // A host that assigns the text again while a load is running gets no effect, which stops a
    // loop between the two.
    if (fBlocked) return;
    fBlocked = true;
    try {
        LoadTextFromString(reDescription, Value);
    } catch (...) {
        // The flag must also drop on an error; left up, it would mute OnChange and make each later
        // SetRichText return at once.
        fBlocked = false;
        throw;
    }
    fBlocked = false;
    FormatBar->UpdateFromText();
}

QString TfrtfEditor::htmlText()
{
    try {
        return reDescription->Model().Html();
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("Get_htmltext"));
        return QString();
    }
}

void TfrtfEditor::LoadTextFromString(TRichTextEdit *aRichEdit, const QByteArray &aString)
{
    QString error;
    QStringList dropped;
    // On refusal the reader's error goes in front of the parts left out, so one log entry covers
    // both.
    if (!aRichEdit->Model().SetRtf(aString, &error, &dropped)) dropped.prepend(error);
    if (!dropped.isEmpty())
        TELException(
            QStringLiteral("Неподдържани части на текста не са заредени: %1").arg(dropped.join(QStringLiteral("; "))),
            QStringLiteral("TfrtfEditor.LoadTextFromString"));
}

void TfrtfEditor::Embed(TWinControl *Parent)
{
    SetBorderStyle(bsNone);
    SetParent(Parent);
    SetAlign(alClient);
    // Shown only once parent and alignment are set; showing also runs FormShow through OnShow.
    Show();
}
