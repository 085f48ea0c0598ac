// The peer of the report page view (ui/ReportPreview.h); RegisterAdvQtPeers registers it too.
#pragma once

#include "platform/qt/QtExport.h"

CORVAN_QT_API void RegisterReportPreviewQtPeer();
