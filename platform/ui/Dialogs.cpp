/*
 * Copies a dialog's settings into a request, lets the UI service run it, and copies the choice
 * back only on success, so a cancelled dialog keeps its earlier name, list, filter index or
 * colour.
 */
#include "platform/ui/Dialogs.h"
#include "platform/ui/UIService.h"

#include <QtCore/QFileInfo>

bool TOpenDialog::run(bool save)
{
    TFileDialogRequest r;
    r.Title = m_title;
    r.Filter = m_filter;
    r.FilterIndex = m_filterIndex;
    r.InitialDir = m_initialDir;
    r.FileName = m_fileName;
    r.DefaultExt = m_defaultExt;
    r.MultiSelect = m_multiSelect;
    r.OverwritePrompt = m_overwritePrompt;
    bool ok = save ? UIService()->SaveFileDialog(r) : UIService()->OpenFileDialog(r);
    if (!ok) return false;
    m_fileName = r.FileName;
    // A save without an extension gets the default one.
    if (save && !m_defaultExt.isEmpty() && QFileInfo(m_fileName).suffix().isEmpty())
        m_fileName += QLatin1Char('.') + QString(m_defaultExt).remove(QLatin1Char('.'));
    // When the service gives no list, Files gets the single name, with any default extension
    // already added above.
    m_files = r.Files.isEmpty() ? QStringList{m_fileName} : r.Files;
    m_filterIndex = r.FilterIndex;
    return true;
}

bool TOpenDialog::Execute()
{
    return run(false);
}
bool TSaveDialog::Execute()
{
    return run(true);
}

bool TColorDialog::Execute()
{
    TColor c = m_color;
    if (!UIService()->ColorDialog(c)) return false;
    m_color = c;
    return true;
}

QList<QPair<QString, QString>> ParseDialogFilter(const QString &filter)
{
    QList<QPair<QString, QString>> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps over whole pairs only: "A|*.a|B" splits into three parts and gives the one pair (A,
    // *.a).
    for (int i = 0; i + 1 < parts.size(); i += 2) out.append({parts[i], parts[i + 1]});
    return out;
}
