// Helpers of the print commands: the data connections of print forms (the report engine's data-set connections a
// form's reports read, owned by the data module and found by name), the print form read from the server, the
// messages of a print run and the user's remembered print form of a screen.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class TComponent;
class TDataSet;
class TIncClientDataSet;
class TRvProject;

// The dataset of server query SQL_ID under Filter (DM.CreateCDS(SQL_ID, Filter, Null, True, -1)), read by the data
// module's connection ConName, which is made (owned by the module, given that name) when the module has none. The
// caller frees the dataset (the connection lets go of it then); nullptr when it could not be made (logged).
STEMWERK_API TIncClientDataSet *CreateRaveConToCDS(const QString &ConName, int SQL_ID, const Variant &Filter);
// Makes the data module's connection ConName read DataSet: 0, or -1 when the module has no such connection
// (logged).
STEMWERK_API int ConnectRaveConToCDS(const QString &ConName, TDataSet *DataSet);
// Frees the first data connection Owner owns named ConName: 0 (also when there is none), -1 on failure (logged).
STEMWERK_API int DisposePFDataCon(const QString &ConName, TComponent *Owner);

// The dataset (query 155) of the company's print form PF_Id, or, for an empty PF_Id, of the default report form
// (Labels: label form) of FormId, on the first row the server gives whose sub-type is SubDoc_Id or none. Raises when
// there is none (a missing default with the text of err_NotFountDefPf). The caller frees it.
STEMWERK_API TIncClientDataSet *OpenPrintForm(const QString &PF_Id, int FormId, const QString &SubDoc_Id, bool Labels);
// Loads a print form's definition into the project and opens it; raises with what is wrong with it.
STEMWERK_API void OpenPrintProject(TRvProject *Project, const QByteArray &Definition, const QString &Name);
// The messages of a print run: a failure ("err_CommonError", a line break and the message) and a form whose first
// report cannot be selected ("err_LoadPrintForm").
STEMWERK_API void ShowPrintRunError(const QString &Message);
STEMWERK_API void ShowPrintFormLoadError();

// The print form last printed from a screen (the entry DefaultPF of the user's settings node Node, e.g.
// "Form_Id410"), and remembering one there; the node's other entries (size, filter, order) stay.
STEMWERK_API QString RememberedPrintForm(const QString &Node);
STEMWERK_API void RememberPrintForm(const QString &Node, const QString &PrintFormId);
