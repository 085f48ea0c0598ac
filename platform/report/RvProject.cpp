/*
 * Keeps one parsed print form and runs a chosen report of it through an engine the project does
 * not own. The calls build on each other: loading fills the definition, opening makes it usable,
 * selecting picks an index, and Execute hands the engine a producer that lays out the pages.
 * Loading and closing both discard the parameters, so these must be set after the load. Pointers
 * to other components are non-owning and kept valid by free notifications.
 */
#include "platform/report/RvProject.h"

#include "platform/data/DataSet.h"
#include "platform/report/ReportBase.h"
#include "platform/report/ReportBands.h"
#include "platform/report/RvSystem.h"

#include <QtCore/QIODevice>

TRvDataSetConnection::TRvDataSetConnection(TComponent *AOwner) : TComponent(AOwner) {}

TRvDataSetConnection::~TRvDataSetConnection()
{
    // Going through the setter withdraws the free notification, so the dataset is not left
    // registered with a destroyed connection.
    SetDataSet(nullptr);
}

void TRvDataSetConnection::SetDataSet(TDataSet *Value)
{
    if (Value == m_dataSet) return;
    if (m_dataSet) m_dataSet->RemoveFreeNotification(this);
    m_dataSet = Value;
    if (m_dataSet) m_dataSet->FreeNotification(this);
}

void TRvDataSetConnection::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Cleared directly rather than through SetDataSet, which would call back into a dataset that
    // is already being removed.
    if (operation == opRemove && component == m_dataSet) m_dataSet = nullptr;
}

TRvProject::TRvProject(TComponent *AOwner) : TComponent(AOwner) {}

TRvProject::~TRvProject()
{
    SetEngine(nullptr);
    SetConnectionOwner(nullptr);
}

void TRvProject::SetEngine(TRvSystem *Value)
{
    if (Value == m_engine) return;
    if (m_engine) m_engine->RemoveFreeNotification(this);
    m_engine = Value;
    if (m_engine) m_engine->FreeNotification(this);
}

TComponent *TRvProject::ConnectionOwner() const
{
    // Not a mirror of the setter: after SetConnectionOwner(nullptr) this returns Owner(), which
    // can itself be null.
    return m_connectionOwner ? m_connectionOwner : Owner();
}

void TRvProject::SetConnectionOwner(TComponent *Value)
{
    if (Value == m_connectionOwner) return;
    if (m_connectionOwner) m_connectionOwner->RemoveFreeNotification(this);
    m_connectionOwner = Value;
    if (m_connectionOwner) m_connectionOwner->FreeNotification(this);
}

void TRvProject::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == m_engine) m_engine = nullptr;
    if (component == m_connectionOwner) m_connectionOwner = nullptr;
}

bool TRvProject::LoadFromStream(QIODevice &Stream)
{
    // A stream that is already open is read from its current position; one opened here is left
    // open.
    if (!Stream.isOpen() && !Stream.open(QIODevice::ReadOnly)) {
        Close();
        m_lastError = QStringLiteral("the print form cannot be read: %1").arg(Stream.errorString());
        return false;
    }
    return LoadFromBytes(Stream.readAll());
}

bool TRvProject::LoadFromBytes(const QByteArray &Bytes, const QString &FormName)
{
    // Closing first means a failed load leaves no earlier form behind.
    Close();
    // Parsed into a local, so a half-read definition never reaches m_definition.
    TReportDefinition def;
    QString error;
    if (!def.Load(Bytes, error, FormName)) {
        m_lastError = error;
        return false;
    }
    m_definition = std::move(def);
    m_loaded = true;
    m_lastError.clear();
    return true;
}

bool TRvProject::Open()
{
    if (!m_loaded) {
        m_lastError = QStringLiteral("no print form is loaded");
        return false;
    }
    m_active = true;
    return true;
}

void TRvProject::Close()
{
    m_active = false;
    m_loaded = false;
    // -1 means no report is chosen; a newly loaded form starts this way, and Open does not choose
    // one.
    m_selected = -1;
    m_definition = TReportDefinition();
    m_params.clear();
}

void TRvProject::SetActive(bool Value)
{
    // Not a plain toggle: false unloads the form, so a later true fails until another load.
    if (Value)
        Open();
    else
        Close();
}

QStringList TRvProject::ReportList() const
{
    QStringList names;
    if (!m_active) return names;
    for (const TReportDef &r : m_definition.Reports) names << r.Name;
    return names;
}

bool TRvProject::SelectReport(int Index)
{
    // With three reports, 0 to 2 are accepted; 3 is refused and the earlier choice stays.
    if (!m_active || Index < 0 || Index >= int(m_definition.Reports.size())) return false;
    m_selected = Index;
    return true;
}

bool TRvProject::SelectReport(const QString &Name, bool FullName)
{
    Q_UNUSED(FullName)   // a form's reports have no folders: the name is the full name
    if (!m_active) return false;
    const int i = m_definition.IndexOf(Name);
    return i >= 0 && SelectReport(i);
}

QString TRvProject::ReportDesc() const
{
    if (!m_active || m_selected < 0) return QString();
    // The index needs no range check here: SelectReport checked it, and the definition is replaced
    // only after Close has reset it.
    return m_definition.Reports[size_t(m_selected)].Description;
}

void TRvProject::SetParam(const QString &Name, const QString &Value)
{
    m_params[Name] = Value;
}

QString TRvProject::GetParam(const QString &Name) const
{
    // A lookup by find adds no entry; an unset parameter and an empty one both read as empty text.
    const auto it = m_params.find(Name);
    return it == m_params.end() ? QString() : it->second;
}

void TRvProject::ClearParams()
{
    m_params.clear();
}

TRvDataSetConnection *TRvProject::FindConnection(const QString &Name) const
{
    TComponent *owner = ConnectionOwner();
    if (!owner || Name.isEmpty()) return nullptr;
    // A component of that name but of another class gives nullptr, just as a missing one does.
    return dynamic_cast<TRvDataSetConnection *>(owner->FindComponent(Name));
}

bool TRvProject::Execute()
{
    if (!m_active) {
        m_lastError = QStringLiteral("the print form is not open");
        return false;
    }
    if (m_selected < 0) {
        m_lastError = QStringLiteral("no report of the print form is chosen");
        return false;
    }
    if (!m_engine) {
        m_lastError = QStringLiteral("the print form has no report system to run it");
        return false;
    }
    TReportData data;
    data.Params = m_params;
    data.Resolve = [this](const QString &view) -> TDataSet * {
        TRvDataSetConnection *c = FindConnection(view);
        return c ? c->DataSet() : nullptr;
    };
    const TReportDefinition &def = m_definition;
    const int index = m_selected;
    // The producer refers to m_definition itself, while the index and parameters are copies. The
    // form must therefore not be closed or reloaded during the run.
    m_engine->SetProducer([&def, index, data](TBaseReport &Report, QString &Error) {
        // The status window counts the pages and may stop the run.
        TReportData run = data;
        // The page callback is bound to this Report, so it goes into a copy of the captured data.
        // Aborted is asked after OnPageStart, so an abort made in that handler counts for the same
        // page.
        run.OnPage = [&Report](int Page) {
            if (Report.OnPageStart) Report.OnPageStart(Page);
            return !Report.Aborted();
        };
        // Pages are collected apart, so a failed run does not put partial output into the report's
        // document; a title already set there is kept.
        TReportDocument pages;
        if (!RunReport(def, index, run, pages, Error)) return false;
        TReportDocument &doc = Report.Document();
        if (doc.Title.isEmpty()) doc.Title = pages.Title;
        doc.Pages = std::move(pages.Pages);
        return true;
    });
    const bool ok = m_engine->Execute();
    // Removed on success and failure alike, because the producer points into this project and the
    // engine may outlive it.
    m_engine->SetProducer(nullptr);
    m_lastError = ok ? QString() : m_engine->LastError();
    return ok;
}
