// Dialog components: open and save file dialogs with classic filter strings, and the colour dialog. Execute
// goes through the UI service.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/UiTypes.h"

#include <QtCore/QStringList>

class CORVAN_UI_API TOpenDialog : public TComponent {
public:
    using TComponent::TComponent;
    // "Text files (*.txt)|*.txt|All files|*.*": description and pattern pairs.
    const QString &Filter() const { return m_filter; }
    void SetFilter(const QString &f) { m_filter = f; }
    int FilterIndex() const { return m_filterIndex; }
    void SetFilterIndex(int i) { m_filterIndex = i; }
    const QString &InitialDir() const { return m_initialDir; }
    void SetInitialDir(const QString &d) { m_initialDir = d; }
    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &f) { m_fileName = f; }
    const QStringList &Files() const { return m_files; }
    const QString &DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const QString &e) { m_defaultExt = e; }
    const QString &Title() const { return m_title; }
    void SetTitle(const QString &t) { m_title = t; }
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool v) { m_multiSelect = v; }
    bool OverwritePrompt() const { return m_overwritePrompt; }
    void SetOverwritePrompt(bool v) { m_overwritePrompt = v; }
    // True when the user chose a file; FileName, Files and FilterIndex then hold the choice.
    virtual bool Execute();

protected:
    bool run(bool save);

private:
    QString m_filter, m_initialDir, m_fileName, m_defaultExt, m_title;
    QStringList m_files;
    int m_filterIndex = 1;
    bool m_multiSelect = false, m_overwritePrompt = false;
};

class CORVAN_UI_API TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    bool Execute() override;
};

class CORVAN_UI_API TColorDialog : public TComponent {
public:
    using TComponent::TComponent;
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; }
    bool Execute();

private:
    TColor m_color = clBlack;
};

// The (description, pattern) pairs of a filter string; a trailing odd part is ignored.
CORVAN_UI_API QList<QPair<QString, QString>> ParseDialogFilter(const QString &filter);
