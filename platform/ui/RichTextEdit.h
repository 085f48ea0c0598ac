// The rich-text editing control: a formatted document the user types into and formats through its model
// (platform/report/RtfEditor.h), which holds the document, the caret and the formatting commands. The renderer
// shows the model's document and keeps its caret and selection in step with the model's; without a renderer the
// model alone is the control's content.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/report/RtfEditor.h"
#include "platform/ui/Controls.h"

class CORVAN_UI_API TRichTextEdit : public TCustomControl {
public:
    explicit TRichTextEdit(TComponent *AOwner);
    ~TRichTextEdit() override;

    TRtfEditorModel &Model() { return m_model; }
    const TRtfEditorModel &Model() const { return m_model; }

    // A read-only control shows its document and lets the caret move and select, no more.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);

    // Runs when the document's content changes (typing, a formatting command), not while the model loads a text.
    TNotifyEvent OnChange;
    // Runs when the caret or the selection moves, or the attributes of the text typed next change.
    TNotifyEvent OnSelectionChange;

    // Enter breaks the line (Tab and Escape keep their dialog meaning).
    bool WantsKey(Word key, TShiftState shift) const override;
    bool EffectiveReadOnly() const override { return m_readOnly; }

private:
    TRtfEditorModel m_model;
    bool m_readOnly = false;
};
