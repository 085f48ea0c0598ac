// The embeddable rich-text editing window: a format tool bar over a rich-text edit, the text exchanged as RTF
// (RichText) and read as HTML (htmlText), with a change event for its host. A host creates it, parents it (it
// then fills the parent) or shows it on its own (centred on its owner) and reads its text; it is no screen opened
// by FormID.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "platform/ui/Forms.h"

#include <QtCore/QByteArray>

#include <memory>

class TRichTextEdit;
class TRtfFormatBar;

class LEXICOR_API TfrtfEditor : public TForm {
public:
    explicit TfrtfEditor(TComponent *AOwner);
    ~TfrtfEditor() override;

    TRichTextEdit *reDescription = nullptr;
    std::unique_ptr<TRtfFormatBar> FormatBar;

    // The content as RTF; an empty control gives an empty RTF document. Set: unless a load is under way, the text
    // is loaded (a text the reader refuses keeps the part read, what was left out logged); no change event.
    QByteArray RichText();
    void SetRichText(const QByteArray &Value);
    // The content as HTML (empty after an error, logged).
    QString htmlText();
    // Runs with the rich edit as Sender when the text changes, not while RichText is assigned.
    TNotifyEvent OnChange;
    // Loads the bytes into the edit (RTF is recognised; other text loads as it is).
    static void LoadTextFromString(TRichTextEdit *aRichEdit, const QByteArray &aString);
    // Places the window into Parent, filling its client area.
    void Embed(TWinControl *Parent);
    // The tool bar from the text (also done on every move of the caret).
    void FormShow(TObject *Sender);

private:
    bool fBlocked = false;
};
