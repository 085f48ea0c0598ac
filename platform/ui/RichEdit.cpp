#include "platform/ui/RichEdit.h"

#include <algorithm>

void TRichEdit::SetText(const QString &v)
{
    m_runs.clear();
    m_rich.clear();
    TCustomMemo::SetText(v);
}

void TRichEdit::SetRichText(const QString &Html)
{
    m_runs.clear();
    m_rich = Html;
    Changed(pcValue);
}

void TRichEdit::ColorRange(int Start, int Length, TColor Color, bool Bold)
{
    const int size = int(Text().size());
    const int from = std::clamp(Start, 0, size);
    const int to = std::clamp(Start + std::max(Length, 0), from, size);
    if (to == from) return;
    m_runs.append(TTextColorRun{from, to - from, Color, Bold});
    Changed(pcColor);
}
