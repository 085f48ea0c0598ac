// TRvProject: a print form loaded for printing. The print commands load a form's bytes into it (from the blob
// of S_AppPrintForms), open it, choose a report (SelectReport), read that report's description (ReportDesc, its
// data-connection list), set the report parameters and Execute it through the report system (Engine). The report
// reads its data views from TRvDataSetConnection components: each is found by its name among the components of
// the connection owner (the data module, which owns them).
#pragma once

#include "platform/report/ReportDefinition.h"
#include "platform/rtl/Classes.h"

#include <memory>

class QIODevice;
class TDataSet;
class TRvSystem;

// A data connection: the dataset a report's data view reads. It forgets a dataset that is freed.
class CORVAN_REPORT_API TRvDataSetConnection : public TComponent {
public:
    explicit TRvDataSetConnection(TComponent *AOwner);
    ~TRvDataSetConnection() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *Value);

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    TDataSet *m_dataSet = nullptr;
};

class CORVAN_REPORT_API TRvProject : public TComponent {
public:
    explicit TRvProject(TComponent *AOwner);
    ~TRvProject() override;

    // The report system that runs the reports; it is forgotten when freed.
    TRvSystem *Engine() const { return m_engine; }
    void SetEngine(TRvSystem *Value);
    // Whose components the data connections are (the data module); nullptr: the project's own owner.
    TComponent *ConnectionOwner() const;
    void SetConnectionOwner(TComponent *Value);

    // Loads a print form (the whole rest of the stream); false with the validator's message, and the project
    // closed and empty. LoadRaveBlob is the same for a blob stream.
    bool LoadFromStream(QIODevice &Stream);
    bool LoadFromBytes(const QByteArray &Bytes, const QString &FormName = QString());
    bool LoadRaveBlob(QIODevice &Stream) { return LoadFromStream(Stream); }

    // Open makes a loaded form active (false when none is loaded); Close makes it inactive and forgets the form,
    // the chosen report and the parameters.
    bool Open();
    void Close();
    bool Active() const { return m_active; }
    void SetActive(bool Value);

    // The names of the active form's reports (empty while inactive).
    QStringList ReportList() const;
    void GetReportList(QStringList &List) const { List = ReportList(); }
    bool SelectReport(int Index);
    bool SelectReport(const QString &Name, bool FullName = false);
    int SelectedReport() const { return m_selected; }
    // The chosen report's description (its data-connection list); empty when none is chosen.
    QString ReportDesc() const;

    void SetParam(const QString &Name, const QString &Value);
    QString GetParam(const QString &Name) const;
    void ClearParams();

    // The data connection of that name among the connection owner's components, or nullptr.
    TRvDataSetConnection *FindConnection(const QString &Name) const;

    // Runs the chosen report over the connections' datasets through the engine to its destination; false with
    // LastError when nothing was output.
    bool Execute();
    QString LastError() const { return m_lastError; }

    const TReportDefinition &Definition() const { return m_definition; }

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    TRvSystem *m_engine = nullptr;
    TComponent *m_connectionOwner = nullptr;
    TReportDefinition m_definition;
    bool m_loaded = false;
    bool m_active = false;
    int m_selected = -1;
    std::map<QString, QString> m_params;
    QString m_lastError;
};
