// The data module's report project and the data connections of print forms.
#include "base/connection/DataModule.h"

#include "platform/report/RvProject.h"
#include "platform/report/RvSystem.h"

// The first call makes the report project and its four named data connections, all owned by the
// module; later calls find that project again by its component name.
TRvProject *TDM::RvProject()
{
    auto *project = dynamic_cast<TRvProject *>(FindComponent(QStringLiteral("RvProject")));
    if (!project) {
        project = new TRvProject(this);
        project->SetName(QStringLiteral("RvProject"));
        project->SetConnectionOwner(this);
        for (const char *name : {"dscMaster", "dscDetail", "dscDetail2", "dscDetailSub"}) {
            auto *connection = new TRvDataSetConnection(this);
            connection->SetName(QString::fromLatin1(name));
        }
    }
    // Compared on every call, not just at creation, so a project made earlier follows a changed
    // RvSystem.
    if (project->Engine() != RvSystem) project->SetEngine(RvSystem);
    return project;
}
